/*
 * Registers the oscilloscope page: its title is the action text without '&' markers, create()
 * makes a ScopeWidget, and set-up shows it in a 1280×760 sub-window.
 */
#include "ScopePage.h"

#include "ScopeWidget.h"

#include <QAction>
#include <QMdiSubWindow>

PageRegistration scopePage()
{
    PageRegistration page;
    page.actionName = QStringLiteral("actionScope");
    page.title = [](const QAction &action) { return QString(action.text()).remove(QLatin1Char('&')); };
    page.create = [](MainWindow &) -> QWidget * { return new ScopeWidget; };
    page.setUp = [](MainWindow &, QMdiSubWindow &subWindow, QWidget &widget) {
        widget.show();
        subWindow.resize(1280, 760);
    };
    page.retranslate = [](QWidget &widget) { static_cast<ScopeWidget &>(widget).changeLanguage(); };
    return page;
}

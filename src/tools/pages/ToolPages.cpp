/*
 * Builds the registration record for each parameter tool page: the menu action it belongs to, a
 * translated title, a factory, a set-up step for the new sub-window and, for most pages, a
 * retranslate hook. Transfer Settings and Change Dat take their widget from getInstance and are
 * marked single-instance. The DCF generator and its About page build a new widget on each call.
 * The About page has no retranslate hook.
 */
#include "ToolPages.h"

#include "ChangeDatWidget.h"
#include "DCF_ConverterWidget.h"
#include "TransferSettingsWidget.h"
#include "app/MainWindow.h"

#include <QCoreApplication>
#include <QMdiSubWindow>

// Titles are the sub-windows' names, by which the main window finds them.

PageRegistration transferSettingsPage()
{
    PageRegistration page;
    page.actionName = QStringLiteral("actionR_W_Driver_Configuration");
    page.title = [](const QAction &) { return QCoreApplication::translate("ToolPages", "Transfer Settings"); };
    // getInstance hands back the same widget every time, which matches singleInstance.
    page.create = [](MainWindow &) -> QWidget * { return TransferSettingsWidget::getInstance(); };
    page.singleInstance = true;
    page.setUp = [](MainWindow &, QMdiSubWindow &subWindow, QWidget &widget) {
        widget.show();
        // Wider than the two-table form of old: the comparison adds the
        // unit, the file's and the drive's value.
        subWindow.resize(1040, 560);
    };
    // The static_cast is valid only because create always yields a TransferSettingsWidget.
    page.retranslate = [](QWidget &widget) { static_cast<TransferSettingsWidget &>(widget).changeLanguage(); };
    return page;
}

PageRegistration dcfConverterPage()
{
    PageRegistration page;
    page.actionName = QStringLiteral("actionDCF_Converter");
    page.title = [](const QAction &) { return QCoreApplication::translate("ToolPages", "DCF Generator"); };
    // A fresh widget per call gives each sub-window its own CDO list, read state and table.
    page.create = [](MainWindow &) -> QWidget * { return new DCF_ConverterWidget; };
    page.setUp = [](MainWindow &, QMdiSubWindow &subWindow, QWidget &) { subWindow.resize(640, 503); };
    page.retranslate = [](QWidget &widget) { static_cast<DCF_ConverterWidget &>(widget).changeLanguage(); };
    return page;
}

PageRegistration dcfAboutPage()
{
    PageRegistration page;
    page.actionName = QStringLiteral("actionAbout_DCF");
    page.title = [](const QAction &) { return QCoreApplication::translate("ToolPages", "About"); };
    page.create = [](MainWindow &) -> QWidget * { return new DcfAboutWidget; };
    page.setUp = [](MainWindow &, QMdiSubWindow &subWindow, QWidget &) { subWindow.resize(300, 160); };
    return page;
}

PageRegistration changeDatPage()
{
    PageRegistration page;
    page.actionName = QStringLiteral("actionChange_Dat");
    page.title = [](const QAction &) { return QCoreApplication::translate("ToolPages", "Change Dat"); };
    page.create = [](MainWindow &) -> QWidget * { return ChangeDatWidget::getInstance(); };
    page.singleInstance = true;
    // UniqueConnection keeps a single link if setUp runs again for the same shared widget, so one
    // dat change does not reach changeDat twice.
    page.setUp = [](MainWindow &window, QMdiSubWindow &subWindow, QWidget &widget) {
        // The main window reloads the dictionary and its pages follow.
        QObject::connect(&widget, SIGNAL(sigChangeDat(QString)), static_cast<QObject *>(&window),
                         SLOT(changeDat(QString)), Qt::UniqueConnection);
        widget.show();
        // Unlike the other pages, this window is sized to its content rather than to fixed
        // numbers.
        subWindow.adjustSize();
    };
    page.retranslate = [](QWidget &widget) { static_cast<ChangeDatWidget &>(widget).changeLanguage(); };
    return page;
}

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class MainWindow;
class QAction;
class QMdiSubWindow;
class QSettings;
class QWidget;

// What the main window needs to know of a page: which action opens it, the
// title of its sub-window, how the page is made and set up, whether it lives
// on after its sub-window closes, and what it adds to a project file. The
// main window opens, finds, retranslates, saves and restores every page
// through these entries alone.
struct PageRegistration
{
    // Object name of the action that opens the page; also the page's group
    // in a project file.
    QString actionName;
    // Title of the sub-window in the current language, from the action.
    std::function<QString(const QAction &action)> title;
    // Makes the page, or returns the one instance of a single-instance page.
    std::function<QWidget *(MainWindow &window)> create;
    // A single-instance page outlives its sub-window: closing hides the
    // sub-window and the next trigger shows it again. Other pages are
    // destroyed with their sub-window.
    bool singleInstance = false;
    // Optional: connections and size once the page sits in its sub-window
    // (the sub-window is placed inside the MDI area afterwards).
    std::function<void(MainWindow &window, QMdiSubWindow &subWindow, QWidget &page)> setUp;
    // Optional: the page's own texts after a language change (the title is
    // set again by the main window).
    std::function<void(QWidget &page)> retranslate;
    // Optional: content the page adds to a project file, written before the
    // group holding its geometry.
    std::function<void(QWidget &page, QSettings &file)> saveContent;
};

class PageRegistry
{
public:
    // A second registration under the same action name replaces the first.
    void add(PageRegistration registration);
    const PageRegistration *find(const QString &actionName) const;
    bool contains(const QString &actionName) const { return m_entries.contains(actionName); }
    QStringList actionNames() const { return m_order; }

private:
    QHash<QString, PageRegistration> m_entries;
    QStringList m_order;
};

// The pages of this build, one registration each (Pages.cpp).
void registerPages(PageRegistry &registry);

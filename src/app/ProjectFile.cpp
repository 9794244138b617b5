/*
 * Writes and reads project files as INI through QSettings. save writes to a sibling ".saving"
 * file, putting each open page's content before its geometry group, and renames that file over the
 * target only after a clean sync. open first checks that the file is readable and then closes all
 * sub-windows and restores the main window. It then walks the groups in their raw file order, so
 * each table's rows reach the temporary folder before the action that opens the table's page is
 * triggered.
 */
#include "ProjectFile.h"

#include "MainWindow.h"
#include "views/SpecialistTable.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <cstdio>

bool ProjectFile::save(MainWindow &window, const QString &path)
{
    // Written beside the target and renamed over it only when complete, so a
    // failure never leaves a half-written project where a good one was.
    const QString temporary = path + QStringLiteral(".saving");
    // A leftover from an earlier failed save is removed first; otherwise QSettings would read its
    // keys and carry them into the new file.
    QFile::remove(temporary);
    {
        QSettings file(temporary, QSettings::IniFormat);
        file.setIniCodec("UTF-8");
        file.beginGroup(QStringLiteral("MainWindow"));
        file.setValue(QStringLiteral("geometry"), window.geometry());
        file.setValue(QStringLiteral("isMaximized"), window.isMaximized());
        file.endGroup();
        for (QMdiSubWindow *sub : window.mdiArea()->subWindowList()) {
            const QString name = window.getActionNameBySubWindow(sub);
            // Sub-windows not opened through an action have no name and are not saved.
            if (name.isEmpty())
                continue;
            const PageRegistration *page = window.pages().find(name);
            // Page content goes before the page's own group so that open, which works in file
            // order, restores a table before triggering the action that shows it.
            if (page && page->saveContent && sub->widget())
                page->saveContent(*sub->widget(), file);
            file.beginGroup(name);
            file.setValue(QStringLiteral("geometry"), sub->geometry());
            file.setValue(QStringLiteral("isMaximized"), sub->isMaximized());
            file.endGroup();
        }
        file.sync();
        if (file.status() != QSettings::NoError) {
            QFile::remove(temporary);
            return false;
        }
    }
    // The QSettings object has gone out of scope here, so the temporary file is closed before it
    // is moved. On failure this function leaves the file at path untouched.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool ProjectFile::isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    // The + needs at least one character, so an empty name is refused; "Basic_Operation2" passes,
    // "a.b" does not.
    return plain.match(name).hasMatch();
}

bool ProjectFile::open(MainWindow &window, const QString &path, QStringList *refusedEntries)
{
    QFile check(path);
    // QSettings reports no error for a missing file, so readability is checked by opening the file
    // directly.
    if (!check.open(QIODevice::ReadOnly))
        return false;
    check.close();
    QSettings file(path, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    if (file.status() != QSettings::NoError)
        return false;

    // This runs only once the file is known to be readable, so a bad path leaves the open pages in
    // place.
    window.closeAllSubWindows();
    if (file.childGroups().contains(QStringLiteral("MainWindow"))) {
        const QRect rect = file.value(QStringLiteral("MainWindow/geometry")).toRect();
        if (rect.isValid())
            window.setGeometry(rect);
        if (file.value(QStringLiteral("MainWindow/isMaximized")).toBool())
            window.showMaximized();
        else
            window.showNormal();
    }
    // Groups in file order: table contents first become the tables' copies
    // in the temporary folder, then the pages are opened.
    const QStringList groups = groupsInFileOrder(path);
    QDir().mkpath(SpecialistTable::temporaryDir());
    for (const QString &group : qAsConst(groups)) {
        // "Table" is tested first, so a group holding both words is treated as a table; the
        // "MainWindow" group holds neither and is skipped.
        if (group.contains(QLatin1String("Table"))) {
            // Every occurrence of "Table" is removed: "BasicOperationTable" gives
            // "BasicOperation".
            const QString table = QString(group).remove(QStringLiteral("Table"));
            // The name becomes a file name in the temporary folder: a name
            // that is not plain could reach any file ("../sys/sys").
            if (!isPlainName(table)) {
                qWarning() << "Project entry refused, its name is not a plain table name:" << group;
                if (refusedEntries)
                    refusedEntries->append(group);
                continue;
            }
            SpecialistTable::restoreFromProject(file, group);
        } else if (group.contains(QLatin1String("action"))) {
            QAction *a = window.action(group);
            if (!a) {
                qWarning() << "Failed to find action with name:" << group;
                continue;
            }
            // Triggering opens the page as the menu would; the sub-window is then looked up by the
            // action's name.
            a->trigger();
            QMdiSubWindow *sub = window.getSubWindowByActionName(group);
            if (!sub) {
                qWarning() << "Failed to find subwindow for action name:" << group;
                continue;
            }
            const QRect rect = file.value(group + QStringLiteral("/geometry")).toRect();
            if (rect.isValid()) {
                sub->setGeometry(rect);
                window.placeInsideArea(sub); // saved on a larger screen, perhaps
            }
            if (file.value(group + QStringLiteral("/isMaximized")).toBool())
                sub->showMaximized();
        }
    }
    return true;
}

QStringList ProjectFile::groupsInFileOrder(const QString &path)
{
    // QSettings lists groups sorted; the pages open in the order saved.
    QStringList groups;
    QFile raw(path);
    if (!raw.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    // Only trimmed lines wrapped in brackets count: "[actionScope]" gives "actionScope". An
    // unreadable file gives an empty list, so open then restores only the main window and still
    // returns true.
    for (const QByteArray &line : raw.readAll().split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[') && t.endsWith(']'))
            groups << QString::fromUtf8(t.mid(1, t.size() - 2));
    }
    return groups;
}

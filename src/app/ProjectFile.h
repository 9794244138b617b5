#pragma once

#include <QString>
#include <QStringList>

class MainWindow;
class QSettings;

// Project files (".zp", INI format): the main window's geometry, then each
// open page in MDI order as a group named by its action, holding the
// sub-window's geometry, preceded by whatever the page adds (a table's rows
// as "<name>Table"). Opening closes every sub-window, turns table groups into
// the tables' copies in the temporary folder, and triggers the actions in
// file order.
class ProjectFile
{
public:
    static bool save(MainWindow &window, const QString &path);
    // Entries whose names are not plain names are refused and listed in
    // refusedEntries; the rest of the project still opens.
    static bool open(MainWindow &window, const QString &path, QStringList *refusedEntries = nullptr);
    // A name taken from a file that may become a file name: letters, digits
    // and underscores only, so that it cannot leave its folder.
    static bool isPlainName(const QString &name);

private:
    static QStringList groupsInFileOrder(const QString &path);
};

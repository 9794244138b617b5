#pragma once

#include <QString>
#include <QStringList>

// The parameter databases the user can switch between: the files remembered
// in the settings ("/sys/strDatFileList"), every ".dat3" file in the
// program's folder and the database in use, as absolute paths; files that
// vanished are dropped.
class DatFileList
{
public:
    // appDir: the program's folder, against which relative paths are taken.
    DatFileList(QString settingsFile, QString appDir);

    // Builds the list anew and stores it; returns it.
    QStringList refresh(const QString &currentDatPath);
    QStringList files() const { return m_files; }
    // The absolute, clean form of a database path.
    QString absolutePath(const QString &path) const;
    // Adds a file (when it exists and is not listed yet) and stores the list;
    // false when the file does not exist.
    bool add(const QString &path);

    QString lastFolder() const;
    void setLastFolder(const QString &folder);

    static QString listKey() { return QStringLiteral("/sys/strDatFileList"); }
    static QString folderKey() { return QStringLiteral("/sys/datFileDir"); }

private:
    void store();

    QString m_settingsFile;
    QString m_appDir;
    QStringList m_files;
};

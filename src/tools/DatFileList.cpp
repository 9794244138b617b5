/*
 * Builds the database list from three sources in order: the stored setting, the program folder's
 * .dat3 files sorted by name, then the current database. Each absolute path is kept once, and the
 * list is written back as one comma-joined setting.
 */
#include "DatFileList.h"

#include "settings/IniSettings.h"

#include <QDir>
#include <QFileInfo>

DatFileList::DatFileList(QString settingsFile, QString appDir)
    : m_settingsFile(std::move(settingsFile)), m_appDir(std::move(appDir))
{
}

QString DatFileList::absolutePath(const QString &path) const
{
    // Relative paths are taken against the program folder and absolute ones stand; cleanPath folds
    // "." and ".." so that duplicates compare equal.
    return QDir::cleanPath(QDir(m_appDir).absoluteFilePath(path));
}

QStringList DatFileList::refresh(const QString &currentDatPath)
{
    m_files.clear();
    const QString stored = readIniValue(m_settingsFile, listKey());
    for (const QString &entry : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString path = absolutePath(entry.trimmed());
        // Stored entries whose file vanished are skipped here, so store() drops them from the
        // setting.
        if (QFileInfo(path).isFile() && !m_files.contains(path))
            m_files << path;
    }
    const QDir dir(m_appDir);
    for (const QString &name : dir.entryList(QStringList{QStringLiteral("*.dat3")}, QDir::Files, QDir::Name)) {
        const QString path = absolutePath(name);
        if (!m_files.contains(path))
            m_files << path;
    }
    if (!currentDatPath.isEmpty()) {
        const QString current = absolutePath(currentDatPath);
        if (QFileInfo(current).isFile() && !m_files.contains(current))
            m_files << current;
    }
    store();
    return m_files;
}

bool DatFileList::add(const QString &path)
{
    const QString absolute = absolutePath(path);
    if (!QFileInfo(absolute).isFile())
        return false;
    if (!m_files.contains(absolute)) {
        m_files << absolute;
        // The settings file is rewritten only when the list actually grew.
        store();
    }
    return true;
}

QString DatFileList::lastFolder() const
{
    return readIniValue(m_settingsFile, folderKey());
}

void DatFileList::setLastFolder(const QString &folder)
{
    writeIniValue(m_settingsFile, folderKey(), folder);
}

void DatFileList::store()
{
    writeIniValue(m_settingsFile, listKey(), m_files.join(QLatin1Char(',')));
}

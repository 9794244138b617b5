/*
 * Reads and writes single UTF-8 INI keys, each call through its own QSettings.
 */
#include "IniSettings.h"

#include <QSettings>

QString readIniValue(const QString &file, const QString &key)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.value(key).toString();
}

void writeIniValue(const QString &file, const QString &key, const QString &value)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(key, value);
    // Writes to disk before returning.
    settings.sync();
}

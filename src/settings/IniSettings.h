#pragma once

#include <QString>

// One-key access to INI files. Every call opens the file anew, so settings
// written by one page are seen by the next reader at once.
QString readIniValue(const QString &file, const QString &key);
void writeIniValue(const QString &file, const QString &key, const QString &value);

// The application's settings file, relative to the working directory.
inline QString sysIniPath() { return QStringLiteral("./sys/sys.ini"); }

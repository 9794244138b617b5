/*
 * Reads and writes the update keys of one settings file through readIniValue and writeIniValue,
 * with no caching, so each getter sees the file as it is at that call. The two version getters
 * write their default back when the key is empty, so a first read can modify the file even though
 * the methods are const. Manifest locations come from the file when it names a URL, and otherwise
 * from the two addresses compiled in.
 */
#include "UpdateSettings.h"

#include "settings/IniSettings.h"

#include <utility>

// The maker's manifest locations, set when the program is built
// (MARLO_UPDATE_URL and MARLO_UPDATE_FALLBACK_URL in CMake).
#ifndef MARLO_UPDATE_URL
#error "MARLO_UPDATE_URL is set by src/update/CMakeLists.txt"
#endif

UpdateSettings::UpdateSettings(QString settingsFile) : m_file(std::move(settingsFile)) {}

QString UpdateSettings::valueOrDefault(const QString &key, const QString &fallback) const
{
    // The value is trimmed before the empty test, so a value made only of spaces counts as missing
    // and is overwritten with the fallback.
    const QString value = readIniValue(m_file, key).trimmed();
    if (!value.isEmpty())
        return value;
    writeIniValue(m_file, key, fallback);
    return fallback;
}

QString UpdateSettings::moduleVersion() const
{
    return valueOrDefault(QStringLiteral("/Update/moduleVersion"), QStringLiteral("0.0.1"));
}

void UpdateSettings::setModuleVersion(const QString &version) const
{
    writeIniValue(m_file, QStringLiteral("/Update/moduleVersion"), version);
}

QString UpdateSettings::skipVersion() const
{
    return valueOrDefault(QStringLiteral("/Update/skipVersion"), QStringLiteral("0.0.0"));
}

void UpdateSettings::setSkipVersion(const QString &version) const
{
    writeIniValue(m_file, QStringLiteral("/Update/skipVersion"), version);
}

bool UpdateSettings::automaticCheck() const
{
    // Only "0", after trimming, switches the check off. A missing key, an empty value, "false" or
    // "no" all leave it on.
    return readIniValue(m_file, QStringLiteral("/Update/autoCheck")).trimmed() != QLatin1String("0");
}

void UpdateSettings::setAutomaticCheck(bool on) const
{
    writeIniValue(m_file, QStringLiteral("/Update/autoCheck"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList UpdateSettings::manifestLocations() const
{
    const QString url = readIniValue(m_file, QStringLiteral("/Update/url")).trimmed();
    // When /Update/url is empty, /Update/fallbackUrl is not read at all: the built-in pair is
    // either used whole or replaced.
    if (url.isEmpty())
        return builtInLocations();
    QStringList locations{url};
    const QString fallback = readIniValue(m_file, QStringLiteral("/Update/fallbackUrl")).trimmed();
    if (!fallback.isEmpty())
        locations.append(fallback);
    return locations;
}

QStringList UpdateSettings::builtInLocations()
{
    // MARLO_UPDATE_FALLBACK_URL must be defined as well, or this line does not compile.
    return {QStringLiteral(MARLO_UPDATE_URL), QStringLiteral(MARLO_UPDATE_FALLBACK_URL)};
}

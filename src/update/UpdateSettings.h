#pragma once

#include <QString>
#include <QStringList>

// The update keys of the settings file (./sys/sys.ini in the program):
//   /Update/moduleVersion  installed version ("0.0.1" when empty, then written back)
//   /Update/skipVersion    version the user chose to skip ("0.0.0" when empty, then written back)
//   /Update/autoCheck      "0" switches the check at start-up off; anything else leaves it on
//   /Update/url            manifest location replacing the built-in ones (a company mirror)
//   /Update/fallbackUrl    second location tried when the first cannot be reached (with /Update/url)
class UpdateSettings
{
public:
    explicit UpdateSettings(QString settingsFile);

    QString moduleVersion() const;
    void setModuleVersion(const QString &version) const;
    QString skipVersion() const;
    void setSkipVersion(const QString &version) const;
    bool automaticCheck() const;
    void setAutomaticCheck(bool on) const;
    // The locations to ask, in order: /Update/url (and /Update/fallbackUrl)
    // when the file names one, else the two built-in ones.
    QStringList manifestLocations() const;

    static QStringList builtInLocations();

private:
    QString valueOrDefault(const QString &key, const QString &fallback) const;

    QString m_file;
};

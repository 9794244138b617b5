#pragma once

#include "UpdateManifest.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QNetworkAccessManager;
#include <QNetworkReply>

// One update check: the manifest is fetched from the first location; when
// that location cannot be reached, the next one is tried once. The reply is
// read asynchronously, so a check never blocks the caller's thread.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        UpdateAvailable, // the manifest names a newer version than the installed one
        UpToDate,
        Unreachable,     // no location answered
        Refused,         // a manifest arrived but was not accepted (see message)
    };
    struct Result
    {
        Outcome outcome = Outcome::Unreachable;
        ManifestEntry entry;  // valid for UpdateAvailable and UpToDate
        QString url;          // the location that answered last
        QString message;      // why the check failed or was refused
    };

    explicit UpdateCheck(QObject *parent = nullptr);

    void setLocations(const QStringList &locations) { m_locations = locations; }
    QStringList locations() const { return m_locations; }
    void setPlatformKey(const QString &key) { m_platformKey = key; }
    void setUserAgent(const QString &agent) { m_userAgent = agent; }
    void setModuleVersion(const QString &version) { m_moduleVersion = version; }
    QString moduleVersion() const { return m_moduleVersion; }

    // Starts the check; a running check is abandoned first.
    void start();
    bool isRunning() const { return m_reply != nullptr; }
    bool fallbackTried() const { return m_fallbackTried; }

signals:
    void finished(const UpdateCheck::Result &result);

private:
    void request(const QString &location);
    void onFinished();

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QStringList m_locations;
    int m_locationIndex = 0;
    bool m_fallbackTried = false;
    bool m_tooLarge = false;
    QString m_platformKey;
    QString m_userAgent;
    QString m_moduleVersion;
};

Q_DECLARE_METATYPE(UpdateCheck::Result)

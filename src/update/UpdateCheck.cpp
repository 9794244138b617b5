/*
 * Fetches a manifest from a list of locations and reports one Result per start(). start() resets
 * the position and the fallback flag, request() issues the GET with redirect, timeout and size
 * limits, and onFinished() turns the reply into an Outcome. A failed location leads to at most one
 * more: with locations A, B and C, a failure at A tries B, and a failure at B reports Unreachable
 * without trying C.
 */
#include "UpdateCheck.h"

#include "UpdateVersion.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// A stalled server must not keep a check open for ever.
constexpr int kTransferTimeoutMs = 30000;
constexpr int kMaxRedirects = 5;
} // namespace

UpdateCheck::UpdateCheck(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_platformKey(defaultPlatformKey())
{
    // Registration lets Result travel through queued signal connections.
    qRegisterMetaType<UpdateCheck::Result>();
}

void UpdateCheck::start()
{
    if (m_reply) {
        // Disconnecting first keeps the abandoned reply's finished signal from reaching onFinished
        // and ending the new check.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_locationIndex = 0;
    m_fallbackTried = false;
    if (m_locations.isEmpty()) {
        Result result;
        result.message = tr("No update location is set.");
        emit finished(result);
        return;
    }
    request(m_locations.first());
}

void UpdateCheck::request(const QString &location)
{
    QNetworkRequest request{QUrl(location)};
    // Redirects are followed, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(kTransferTimeoutMs);
    if (!m_userAgent.isEmpty())
        request.setRawHeader("User-Agent", m_userAgent.toUtf8());
    m_tooLarge = false;
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    // A huge manifest is cut off as soon as it shows itself, not read into memory.
    auto watchSize = [this, reply](qint64 received, qint64 total) {
        // total is -1 when the size is unknown, so the received count still catches a manifest
        // sent without Content-Length.
        if (received > kMaxManifestBytes || total > kMaxManifestBytes) {
            m_tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::downloadProgress, this, watchSize);
    connect(reply, &QNetworkReply::finished, this, &UpdateCheck::onFinished);
}

void UpdateCheck::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // deleteLater() keeps the reply usable until control returns to the event loop.
    reply->deleteLater();
    m_reply = nullptr;
    Result result;
    result.url = reply->url().toString();

    // Checked before the error, since the abort gives the reply an error too: an oversized
    // manifest is reported as Refused and never triggers the fallback.
    if (m_tooLarge) {
        result.outcome = Outcome::Refused;
        result.message = tr("The update manifest is too large.");
        emit finished(result);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << "Update check:" << result.url << reply->errorString();
        if (!m_fallbackTried && m_locationIndex + 1 < m_locations.size()) {
            m_fallbackTried = true;
            ++m_locationIndex;
            request(m_locations.at(m_locationIndex));
            return;
        }
        result.outcome = Outcome::Unreachable;
        result.message = tr("The update server could not be reached: %1").arg(reply->errorString());
        emit finished(result);
        return;
    }

    const ManifestParseResult parsed = parseManifest(reply->read(kMaxManifestBytes + 1), m_platformKey);
    if (!parsed.entry) {
        result.outcome = Outcome::Refused;
        result.message = parsed.error;
        emit finished(result);
        return;
    }
    result.entry = *parsed.entry;
    qDebug().noquote() << "latestVersion = " << result.entry.latestVersion;
    qDebug().noquote() << "moduleVersion =" << m_moduleVersion;
    // Anything isNewerVersion() does not call newer, an older version included, is reported as
    // UpToDate.
    result.outcome = isNewerVersion(result.entry.latestVersion, m_moduleVersion) ? Outcome::UpdateAvailable
                                                                                 : Outcome::UpToDate;
    emit finished(result);
}

/*
 * Streams one HTTP(S) response into a ".part" file while feeding each byte to a running SHA-256.
 * start() resets the counters, hash and flags and wires the reply's signals. onReadyRead appends
 * data and enforces the size cap, and onFinished checks the error, the length and the digest
 * before renaming the part file to its final name. Every failure goes through fail(), which drops
 * the reply, deletes both files and emits finished(false); m_failed then turns later callbacks
 * into no-ops.
 */
#include "PackageDownload.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {
constexpr int kTransferTimeoutMs = 60000;
constexpr int kMaxRedirects = 5;
} // namespace

PackageDownload::PackageDownload(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

PackageDownload::~PackageDownload()
{
    // Cancelling here deletes a half-written .part file; cancel() emits no finished signal.
    if (m_reply) {
        cancel();
    }
}

void PackageDownload::setFileName(const QString &name)
{
    // Never a path: a server-chosen "../../x" must not leave the folder.
    QString base = name;
    // Example: "..\..\x.zip" becomes "../../x.zip" and then "x.zip"; "dir/" leaves an empty last
    // part and so gets the default name.
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1).trimmed();
    // Nor a hidden file.
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base = defaultFileName();
    m_fileName = base;
}

QString PackageDownload::fileNameFromContentDisposition(const QByteArray &header)
{
    // The header is percent-decoded first, so filename="pkg%20v2.zip" yields pkg v2.zip; without a
    // filename="..." the capture is empty, which setFileName turns into the default name.
    const QString text = QUrl::fromPercentEncoding(header);
    static const QRegularExpression pattern(QStringLiteral("(.*)filename=\"(?<filename>.*)\""));
    return pattern.match(text).captured(QStringLiteral("filename"));
}

QString PackageDownload::partPath() const
{
    return QDir(m_directory).filePath(m_fileName + QStringLiteral(".part"));
}

QString PackageDownload::filePath() const
{
    return QDir(m_directory).filePath(m_fileName);
}

void PackageDownload::removeFiles()
{
    if (m_file.isOpen())
        m_file.close();
    // Both names derive from the current m_fileName, so a rename from Content-Disposition changes
    // which files this deletes.
    QFile::remove(partPath());
    QFile::remove(filePath());
}

void PackageDownload::start(const QUrl &url)
{
    if (m_reply)
        cancel();
    m_received = 0;
    m_verified = false;
    m_failed = false;
    m_hash.reset();
    // Without a checksum only the transport vouches for the package: then it
    // must be https (redirects never lead from https to http).
    if (m_expectedSha256.isEmpty() && url.scheme().toLower() != QLatin1String("https")) {
        fail(tr("A package without a SHA-256 checksum is only downloaded over https."));
        return;
    }
    if (!QDir().mkpath(m_directory)) {
        fail(tr("Cannot create the download folder %1.").arg(m_directory));
        return;
    }
    // Leftovers from an earlier run under the current name are deleted before the request is sent.
    removeFiles();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(kTransferTimeoutMs);
    if (!m_userAgent.isEmpty())
        request.setRawHeader("User-Agent", m_userAgent.toUtf8());
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &PackageDownload::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &PackageDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &PackageDownload::progress);
    connect(m_reply, &QNetworkReply::finished, this, &PackageDownload::onFinished);
}

void PackageDownload::onMetaDataChanged()
{
    // The name may change only before the first byte is written.
    if (m_file.isOpen() || !m_reply)
        return;
    const QByteArray disposition = m_reply->rawHeader("Content-Disposition");
    if (!disposition.isEmpty())
        setFileName(fileNameFromContentDisposition(disposition));
}

void PackageDownload::onReadyRead()
{
    if (!m_reply || m_failed)
        return;
    // The file is opened on the first readyRead or at finish, not in start(), so a name taken from
    // Content-Disposition still applies.
    if (!m_file.isOpen()) {
        m_file.setFileName(partPath());
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(tr("Cannot write %1: %2").arg(partPath(), m_file.errorString()));
            return;
        }
    }
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    // Checked before hashing or writing: with the default cap of 1073741824 bytes, the chunk that
    // pushes the total past it is never stored.
    if (m_received > m_maxBytes) {
        fail(tr("The package is larger than %1 bytes.").arg(m_maxBytes));
        return;
    }
    m_hash.addData(data);
    if (m_file.write(data) != data.size())
        fail(tr("Cannot write %1: %2").arg(partPath(), m_file.errorString()));
}

void PackageDownload::onFinished()
{
    if (!m_reply || m_failed)
        return;
    // Reads bytes still buffered in the reply, and opens the .part file even when the body is
    // empty.
    onReadyRead();
    if (m_failed)
        return;
    QNetworkReply *reply = m_reply;
    // Without a Content-Length header this is 0 and the length check is skipped; with 1000
    // announced and 600 received the download fails.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (reply->error() != QNetworkReply::NoError) {
        fail(tr("The download failed: %1").arg(reply->errorString()));
        return;
    }
    // A connection closed early without an error still must not pass as a package.
    if (announced > 0 && m_received != announced) {
        fail(tr("The download ended after %1 of %2 bytes.").arg(m_received).arg(announced));
        return;
    }
    if (!m_file.isOpen()) {
        m_file.setFileName(partPath());
        m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!m_file.flush()) {
        fail(tr("Cannot write %1: %2").arg(partPath(), m_file.errorString()));
        return;
    }
    m_file.close();
    // Both sides are lower-case hex: the setter lower-cases the expected digest and toHex() emits
    // lower case.
    if (!m_expectedSha256.isEmpty()) {
        const QByteArray actual = m_hash.result().toHex();
        if (actual != m_expectedSha256) {
            fail(tr("The package does not match its SHA-256 checksum and was deleted."));
            return;
        }
        m_verified = true;
    }
    // QFile::rename does not overwrite an existing file, so an older package under the final name
    // is removed first.
    QFile::remove(filePath());
    if (!QFile::rename(partPath(), filePath())) {
        fail(tr("Cannot move the package to %1.").arg(filePath()));
        return;
    }
    resetReply();
    emit finished(true, QString());
}

void PackageDownload::cancel()
{
    if (!m_reply)
        return;
    // Set before the reply is dropped so any callback still queued returns early.
    m_failed = true;
    resetReply();
    removeFiles();
}

void PackageDownload::fail(const QString &message)
{
    m_failed = true;
    m_verified = false;
    resetReply();
    removeFiles();
    emit finished(false, message);
}

void PackageDownload::resetReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Clearing m_reply and disconnecting before abort() keeps the finished signal raised by
    // abort() from reaching onFinished.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

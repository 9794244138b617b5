#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
#include <QNetworkReply>

// Downloads a package into "<directory>/<file name>.part" and moves it to its
// final name only when the transfer ended complete and, when a SHA-256 is
// expected, the digest matches. A transfer that stops part-way, is
// cancelled or does not match leaves no file under the final name and no
// ".part" file behind. A package without an expected SHA-256 is fetched only
// over https.
class PackageDownload : public QObject
{
    Q_OBJECT
public:
    explicit PackageDownload(QObject *parent = nullptr);
    ~PackageDownload() override;

    void setDirectory(const QString &directory) { m_directory = directory; }
    QString directory() const { return m_directory; }
    // A name from the server or the address is reduced to its last part;
    // an empty name or one starting with a dot becomes "QSU_Update.bin".
    void setFileName(const QString &name);
    QString fileName() const { return m_fileName; }
    void setUserAgent(const QString &agent) { m_userAgent = agent; }
    // Lower-case hexadecimal SHA-256 the package must have; empty for none.
    void setExpectedSha256(const QByteArray &hexDigest) { m_expectedSha256 = hexDigest.toLower(); }
    // Packages larger than this are cut off and refused.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    void start(const QUrl &url);
    void cancel();
    bool isRunning() const { return m_reply != nullptr; }

    // After a successful download: the package's path and whether its
    // SHA-256 was checked against the manifest.
    QString filePath() const;
    bool verified() const { return m_verified; }

    static QString defaultFileName() { return QStringLiteral("QSU_Update.bin"); }
    static QString fileNameFromContentDisposition(const QByteArray &header);

signals:
    void progress(qint64 received, qint64 total);
    void finished(bool ok, const QString &message);

private:
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    void fail(const QString &message);
    QString partPath() const;
    void removeFiles();
    void resetReply();

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QString m_directory;
    QString m_fileName = defaultFileName();
    QString m_userAgent;
    QByteArray m_expectedSha256;
    qint64 m_maxBytes = qint64(1) << 30;
    qint64 m_received = 0;
    bool m_verified = false;
    bool m_failed = false;
};

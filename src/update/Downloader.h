#pragma once

#include "update/PackageDownload.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;

// The download window: progress, time remaining, and the installation of the
// downloaded package into the program's folder followed by a restart.
// Installing never runs a program from the package other than the restart of
// the installed program, and only after the package passed every check.
class Downloader : public QWidget
{
    Q_OBJECT
public:
    explicit Downloader(QWidget *parent = nullptr);

    QLabel *downloadLabel() const { return m_downloadLabel; }
    QLabel *timeLabel() const { return m_timeLabel; }
    QLabel *verificationLabel() const { return m_verificationLabel; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QPushButton *openButton() const { return m_openButton; }
    QPushButton *stopButton() const { return m_stopButton; }
    PackageDownload &download() { return *m_download; }

    void setDownloadDir(const QString &dir) { m_download->setDirectory(dir); }
    // Where the package is installed and which of its programs is started
    // afterwards; the application's folder and file by default.
    void setProgramDir(const QString &dir) { m_programDir = dir; }
    void setRestartProgram(const QString &fileName) { m_restartProgram = fileName; }
    // Settings file in which the new version is recorded.
    void setSettingsFile(const QString &file) { m_settingsFile = file; }
    void setVersions(const QString &installed, const QString &latest);
    void setExpectedSha256(const QByteArray &hexDigest) { m_download->setExpectedSha256(hexDigest); }
    void setUpdateDatabase(bool update) { m_updateDatabase = update; }
    bool isMandatoryUpdate() const { return m_mandatoryUpdate; }

    // Texts of the progress labels.
    static QString sizeText(qint64 bytes);
    static QString timeRemainingText(qint64 received, qint64 total, qint64 elapsedSeconds);

signals:
    void downloadFinished(const QString &url, const QString &filepath);
    // The application should end: after a successful installation (the new
    // program is starting) or when a mandatory update was declined.
    void quitRequested();

public slots:
    void setUrlId(const QString &url) { m_url = url; }
    void startDownload(const QUrl &url);
    void setFileName(const QString &file) { m_download->setFileName(file); }
    void setUserAgentString(const QString &agent) { m_download->setUserAgent(agent); }
    void setUseCustomInstallProcedures(bool custom) { m_useCustomInstallProcedures = custom; }
    void setMandatoryUpdate(bool mandatory) { m_mandatoryUpdate = mandatory; }
    void openDownload();
    void installUpdate();
    void cancelDownload();
    void updateProgress(qint64 received, qint64 total);
    void moveZipAndExtract();

private:
    void finished(bool ok, const QString &message);
    void changeLanguage();
    void showFailure();
    QMessageBox *askQuestion(const QString &title, const QString &text, const QString &informative);

    PackageDownload *m_download;
    QLabel *m_iconLabel;
    QLabel *m_downloadLabel;
    QLabel *m_timeLabel;
    QLabel *m_verificationLabel;
    QProgressBar *m_progressBar;
    QPushButton *m_openButton;
    QPushButton *m_stopButton;
    QPointer<QMessageBox> m_question;
    QString m_url;
    QString m_programDir;
    QString m_restartProgram;
    QString m_settingsFile;
    QString m_installedVersion;
    QString m_latestVersion;
    qint64 m_startTime = 0;
    bool m_useCustomInstallProcedures = false;
    bool m_mandatoryUpdate = false;
    bool m_updateDatabase = false;
    bool m_downloaded = false;
};

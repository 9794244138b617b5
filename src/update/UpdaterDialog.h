/*
 * Declares the update dialog, its forwarded signals, and the slots that configure a check. Most of
 * these slots must be called before checkForUpdates, because the check and the Downloader read
 * their values only at that point or when Update is clicked. The fields starting with m_openUrl
 * are filled by onCheckFinished and read by setUpdateAvailable and the button slots. mustStayOpen
 * combines two flags to block closing, and the accessors expose child widgets and the Downloader.
 */
#pragma once

#include "update/UpdateCheck.h"

#include <QDialog>

class Downloader;
class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;

// The "Remote Update" dialog: asks the manifest locations for the latest
// version, offers a newer one with its change log, and hands the package to
// the Downloader. A silent check (notifyOnFinish off) stays hidden unless
// there is something to offer and deletes itself otherwise; a check the user
// asked for (notifyOnFinish on) shows every result.
class UpdaterDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UpdaterDialog(QWidget *parent = nullptr, const QString &settingsFile = QString());

    bool isUpdateAvailable() const { return m_updateAvailable; }
    bool isMandatoryUpdate() const { return m_mandatoryUpdate; }
    QString latestVersion() const { return m_latestVersion; }
    QString moduleVersion() const { return m_moduleVersion; }
    QString skipVersion() const { return m_skipVersion; }
    Downloader *downloader() const { return m_downloader; }
    // Returns a reference: m_check is created in the constructor and is never null.
    UpdateCheck &check() { return *m_check; }
    QTextBrowser *textBrowser() const { return m_textBrowser; }
    QLabel *newVersionLabel() const { return m_labelNewVersion; }
    QLabel *verificationLabel() const { return m_labelVerification; }
    QCheckBox *updateDatabaseBox() const { return m_checkBoxUpdateDat; }
    QCheckBox *automaticCheckBox() const { return m_checkBoxAutoCheck; }
    QPushButton *skipButton() const { return m_pushButtonSkip; }
    QPushButton *laterButton() const { return m_pushButtonLater; }
    QPushButton *updateButton() const { return m_pushButtonUpdate; }

signals:
    // Emitted on every outcome, success or failure, with the location the result came from.
    void checkingFinished(const QString &url);
    // Re-emitted from the Downloader's own downloadFinished through a signal-to-signal connection.
    void downloadFinished(const QString &url, const QString &filepath);
    void skipVersionChanged();
    // Forwarded from the Downloader. makeDialog connects it to quitting the application.
    void quitRequested();

public slots:
    void checkForUpdates();
    void setUrl(const QString &url);
    void setNotifyOnUpdate(bool notify) { m_notifyOnUpdate = notify; }
    void setNotifyOnFinish(bool notify) { m_notifyOnFinish = notify; }
    // The agent goes to the check now and is kept for the Downloader, which receives it when
    // Update is clicked.
    void setUserAgentString(const QString &agent) { m_check->setUserAgent(agent); m_userAgent = agent; }
    void setModuleVersion(const QString &version) { m_moduleVersion = version; }
    // With the downloader off, Update opens the package address in the browser instead.
    void setDownloaderEnabled(bool enabled) { m_downloaderEnabled = enabled; }
    void setDownloadDir(const QString &dir);
    void setPlatformKey(const QString &platformKey) { m_check->setPlatformKey(platformKey); }
    void setUseCustomInstallProcedures(bool custom);
    // A "mandatory-update" value in the manifest overrides this at the next result.
    void setMandatoryUpdate(bool mandatory) { m_mandatoryUpdate = mandatory; }
    void setUpdateAvailable(bool available);
    void on_pushButtonSkip_clicked();
    void on_pushButtonLater_clicked();
    void on_pushButtonUpdate_clicked();
    void changeLanguage();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onCheckFinished(const UpdateCheck::Result &result);
    void showStatus(const QString &text);
    // Both conditions must hold, so a mandatory flag with no update available still lets the
    // dialog close.
    bool mustStayOpen() const { return m_mandatoryUpdate && m_updateAvailable; }

    QString m_settingsFile;
    QStringList m_locations;
    QString m_moduleVersion;
    QString m_skipVersion;
    QString m_userAgent;
    QString m_openUrl;
    QString m_changelog;
    QString m_downloadUrl;
    QString m_latestVersion;
    QByteArray m_sha256;
    // These defaults make a dialog built without setters behave like a silent check that shows
    // only offers.
    bool m_notifyOnUpdate = true;
    bool m_notifyOnFinish = false;
    bool m_updateAvailable = false;
    bool m_downloaderEnabled = true;
    bool m_mandatoryUpdate = false;
    // Both objects are children of the dialog and are deleted with it.
    UpdateCheck *m_check;
    Downloader *m_downloader;

    QLabel *m_labelNewVersion;
    QLabel *m_labelVerification;
    QTextBrowser *m_textBrowser;
    QCheckBox *m_checkBoxUpdateDat;
    QCheckBox *m_checkBoxAutoCheck;
    QPushButton *m_pushButtonSkip;
    QPushButton *m_pushButtonLater;
    QPushButton *m_pushButtonUpdate;
};

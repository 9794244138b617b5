/*
 * Builds the update dialog, runs one check through UpdateCheck, and turns its result into what the
 * user sees and can do. The constructor reads the locations, installed version and skipped version
 * from the settings file once. checkForUpdates passes the locations and version to the check and
 * starts it. onCheckFinished stores the entry and calls setUpdateAvailable, which decides whether
 * the dialog shows, stays hidden or deletes itself. The Update button either opens a page in the
 * browser or configures and shows the Downloader, whose finish and quit signals are forwarded.
 */
#include "UpdaterDialog.h"

#include "Downloader.h"
#include "update/UpdateSettings.h"
#include "settings/IniSettings.h"

#include "settings/MyLinguist.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

UpdaterDialog::UpdaterDialog(QWidget *parent, const QString &settingsFile)
    : QDialog(parent), m_settingsFile(settingsFile.isEmpty() ? sysIniPath() : settingsFile),
      m_check(new UpdateCheck(this)), m_downloader(new Downloader(this))
{
    setObjectName(QStringLiteral("UpdaterDialog"));
    // Settings are read once here; later edits to the file are not seen by this dialog. The
    // version getters write their defaults back, so constructing a dialog can add those keys to
    // the file.
    const UpdateSettings settings(m_settingsFile);
    m_locations = settings.manifestLocations();
    m_moduleVersion = settings.moduleVersion();
    m_skipVersion = settings.skipVersion();
    // The Downloader gets an absolute path, so a relative settings file name is resolved against
    // the current directory now.
    m_downloader->setSettingsFile(QFileInfo(m_settingsFile).absoluteFilePath());

    m_labelNewVersion = new QLabel(this);
    m_labelNewVersion->setObjectName(QStringLiteral("labelNewVersion"));
    QFont bold = m_labelNewVersion->font();
    bold.setBold(true);
    m_labelNewVersion->setFont(bold);
    m_textBrowser = new QTextBrowser(this);
    m_textBrowser->setObjectName(QStringLiteral("textBrowser"));
    m_textBrowser->setOpenExternalLinks(true);
    m_labelVerification = new QLabel(this);
    m_labelVerification->setObjectName(QStringLiteral("labelVerification"));
    m_labelVerification->setWordWrap(true);
    m_checkBoxUpdateDat = new QCheckBox(this);
    m_checkBoxUpdateDat->setObjectName(QStringLiteral("checkBoxUpdateDat"));
    m_checkBoxAutoCheck = new QCheckBox(this);
    m_checkBoxAutoCheck->setObjectName(QStringLiteral("checkBoxAutoCheck"));
    // The box is checked before the toggled connection below exists, so setting its initial state
    // does not write back to the file.
    m_checkBoxAutoCheck->setChecked(settings.automaticCheck());
    m_pushButtonSkip = new QPushButton(this);
    m_pushButtonSkip->setObjectName(QStringLiteral("pushButtonSkip"));
    m_pushButtonLater = new QPushButton(this);
    m_pushButtonLater->setObjectName(QStringLiteral("pushButtonLater"));
    m_pushButtonUpdate = new QPushButton(this);
    m_pushButtonUpdate->setObjectName(QStringLiteral("pushButtonUpdate"));
    // As the default button, Update is triggered by Enter.
    m_pushButtonUpdate->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_pushButtonSkip);
    buttons->addStretch();
    buttons->addWidget(m_pushButtonLater);
    buttons->addWidget(m_pushButtonUpdate);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_labelNewVersion);
    layout->addWidget(m_textBrowser, 1);
    layout->addWidget(m_labelVerification);
    layout->addWidget(m_checkBoxUpdateDat);
    layout->addWidget(m_checkBoxAutoCheck);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(m_pushButtonSkip, &QPushButton::clicked, this, &UpdaterDialog::on_pushButtonSkip_clicked);
    connect(m_pushButtonLater, &QPushButton::clicked, this, &UpdaterDialog::on_pushButtonLater_clicked);
    connect(m_pushButtonUpdate, &QPushButton::clicked, this, &UpdaterDialog::on_pushButtonUpdate_clicked);
    connect(m_checkBoxAutoCheck, &QCheckBox::toggled, this,
            [this](bool on) { UpdateSettings(m_settingsFile).setAutomaticCheck(on); });
    connect(m_check, &UpdateCheck::finished, this, &UpdaterDialog::onCheckFinished);
    connect(m_downloader, &Downloader::downloadFinished, this, &UpdaterDialog::downloadFinished);
    connect(m_downloader, &Downloader::quitRequested, this, &UpdaterDialog::quitRequested);
    connect(MyLinguist::getInstance(), &MyLinguist::sigLanguageChanged, this, &UpdaterDialog::changeLanguage);
    // Sets all texts now, and again on every language-change signal connected above.
    changeLanguage();
    // The offer widgets start hidden, and only setUpdateAvailable shows them. "Later" stays
    // visible so status messages can be dismissed.
    m_labelNewVersion->hide();
    m_labelVerification->hide();
    m_checkBoxUpdateDat->hide();
    m_pushButtonSkip->hide();
    m_pushButtonUpdate->hide();
}

void UpdaterDialog::changeLanguage()
{
    setWindowTitle(tr("Remote Update"));
    // Before a check, m_latestVersion is empty, so the label reads just "New Version ".
    m_labelNewVersion->setText(tr("New Version") + QLatin1Char(' ') + m_latestVersion);
    m_checkBoxUpdateDat->setText(tr("Update marlo.dat3"));
    m_checkBoxUpdateDat->setToolTip(
        tr("If your product is customized, please do not update marlo.dat3. If done mistakenly, go to the \ninstallation "
           "directory and replace the original marlo.dat3 with the marlo.dat3 from the backup folder."));
    m_checkBoxAutoCheck->setText(tr("Check for updates when the program starts"));
    m_pushButtonSkip->setText(tr("Skip This Version"));
    m_pushButtonLater->setText(tr("Later"));
    m_pushButtonUpdate->setText(tr("Update"));
}

void UpdaterDialog::setUrl(const QString &url)
{
    // Replaces the whole list, fallback included. The change takes effect at the next
    // checkForUpdates.
    m_locations = QStringList{url};
}

void UpdaterDialog::setDownloadDir(const QString &dir)
{
    m_downloader->setDownloadDir(dir);
}

void UpdaterDialog::setUseCustomInstallProcedures(bool custom)
{
    m_downloader->setUseCustomInstallProcedures(custom);
}

void UpdaterDialog::checkForUpdates()
{
    // Locations and version are handed over on every call, so setUrl or setModuleVersion made
    // after construction apply here.
    m_check->setLocations(m_locations);
    m_check->setModuleVersion(m_moduleVersion);
    // A silent check shows nothing while it runs.
    if (m_notifyOnFinish)
        showStatus(tr("Checking for updates..."));
    m_check->start();
}

void UpdaterDialog::showStatus(const QString &text)
{
    m_textBrowser->setPlainText(text);
    // Any status text makes a hidden dialog visible.
    if (isHidden())
        show();
}

void UpdaterDialog::onCheckFinished(const UpdateCheck::Result &result)
{
    switch (result.outcome) {
    case UpdateCheck::Outcome::UpdateAvailable:
    case UpdateCheck::Outcome::UpToDate:
        // Both outcomes keep the entry, so an up-to-date result still records the latest version
        // and its addresses.
        m_openUrl = result.entry.openUrl;
        m_changelog = result.entry.changelog;
        m_downloadUrl = result.entry.downloadUrl;
        m_latestVersion = result.entry.latestVersion;
        m_sha256 = result.entry.sha256;
        // The mandatory flag is overwritten only when the manifest states it. Otherwise the value
        // from setMandatoryUpdate, false by default, stays.
        if (result.entry.mandatory)
            m_mandatoryUpdate = *result.entry.mandatory;
        // The signal fires before the dialog decides whether to show, and carries the location the
        // result came from.
        emit checkingFinished(result.url);
        setUpdateAvailable(result.outcome == UpdateCheck::Outcome::UpdateAvailable);
        return;
    case UpdateCheck::Outcome::Unreachable:
    case UpdateCheck::Outcome::Refused:
        qWarning().noquote() << "Update check:" << result.message;
        // Clearing availability makes mustStayOpen false, so a failed check never blocks closing.
        m_updateAvailable = false;
        emit checkingFinished(result.url);
        if (m_notifyOnFinish)
            showStatus(tr("The update check failed.") + QLatin1Char('\n') + result.message);
        else if (isHidden())
            deleteLater();
        return;
    }
}

void UpdaterDialog::setUpdateAvailable(bool available)
{
    m_updateAvailable = available;
    if (!available) {
        // The text is set before the notification test, and showStatus then shows that same text.
        m_textBrowser->setPlainText(tr("MarloServo3 is up to date!\n"));
        if (m_notifyOnFinish)
            showStatus(m_textBrowser->toPlainText());
        else if (isHidden())
            deleteLater();
        return;
    }
    // With both notifications off, the result is stored but nothing is shown, and the hidden
    // dialog is not deleted.
    if (!m_notifyOnUpdate && !m_notifyOnFinish)
        return;
    m_textBrowser->setMarkdown(m_changelog);
    m_labelNewVersion->setText(tr("New Version") + QLatin1Char(' ') + m_latestVersion);
    // The verification label and the database box apply only to a download inside the program. An
    // open page, or a disabled downloader, hides them.
    const bool toDownload = m_openUrl.isEmpty() && m_downloaderEnabled;
    m_labelVerification->setVisible(toDownload);
    m_labelVerification->setText(m_sha256.isEmpty()
                                     ? tr("The update server names no checksum: the package cannot be verified and is accepted over https only.")
                                     : tr("The package will be verified against its SHA-256 checksum."));
    m_checkBoxUpdateDat->setVisible(toDownload);
    m_pushButtonUpdate->show();
    // A mandatory update can be neither skipped nor put off.
    m_pushButtonSkip->setVisible(!m_mandatoryUpdate);
    m_pushButtonLater->setVisible(!m_mandatoryUpdate);
    // A skipped version is not offered again unprompted; asked for, or
    // mandatory, it is.
    if (m_latestVersion == m_skipVersion && !m_notifyOnFinish && !m_mandatoryUpdate) {
        m_labelNewVersion->hide();
        return;
    }
    m_labelNewVersion->show();
    if (isHidden()) {
        // A mandatory update holds the whole program until it is installed.
        setWindowModality(m_mandatoryUpdate ? Qt::ApplicationModal : Qt::NonModal);
        show();
    }
}

void UpdaterDialog::on_pushButtonSkip_clicked()
{
    // The signal fires only on a change, but the setting is written in every case, so the file
    // ends up holding the shown version.
    if (m_skipVersion != m_latestVersion) {
        m_skipVersion = m_latestVersion;
        emit skipVersionChanged();
    }
    UpdateSettings(m_settingsFile).setSkipVersion(m_skipVersion);
    close();
}

void UpdaterDialog::on_pushButtonLater_clicked()
{
    close();
}

void UpdaterDialog::on_pushButtonUpdate_clicked()
{
    if (!m_openUrl.isEmpty()) {
        // An open page takes precedence over any download. The dialog stays open afterwards.
        QDesktopServices::openUrl(QUrl(m_openUrl));
        return;
    }
    // A browser download counts as installed right away: the module version becomes the latest and
    // is written, so later checks compare against it.
    if (!m_downloaderEnabled) {
        QDesktopServices::openUrl(QUrl(m_downloadUrl));
        m_moduleVersion = m_latestVersion;
        UpdateSettings(m_settingsFile).setModuleVersion(m_moduleVersion);
        return;
    }
    m_downloader->setFileName(m_downloadUrl.section(QLatin1Char('/'), -1));
    m_downloader->setMandatoryUpdate(m_mandatoryUpdate);
    m_downloader->setUpdateDatabase(m_checkBoxUpdateDat->isChecked());
    m_downloader->setExpectedSha256(m_sha256);
    m_downloader->setVersions(m_moduleVersion, m_latestVersion);
    m_downloader->setUserAgentString(m_userAgent);
    // In place of the dialog, which steps aside for it.
    m_downloader->setWindowModality(m_mandatoryUpdate ? Qt::ApplicationModal : Qt::NonModal);
    m_downloader->adjustSize();
    // Centres the downloader over the dialog by moving it by the offset between the frame centre
    // and its own centre.
    m_downloader->move(frameGeometry().center() - m_downloader->rect().center());
    m_downloader->show();
    m_downloader->startDownload(QUrl(m_downloadUrl));
    // hide() rather than close(), so closeEvent is not run and WA_DeleteOnClose does not free the
    // dialog, which owns the running downloader.
    hide();
}

void UpdaterDialog::reject()
{
    // Escape and other reject paths do nothing while a mandatory update is on offer.
    if (!mustStayOpen())
        QDialog::reject();
}

void UpdaterDialog::closeEvent(QCloseEvent *event)
{
    // While a mandatory update is on offer, closing is refused until the downloader is visible,
    // that is, until the Update button has started the download.
    if (mustStayOpen() && !m_downloader->isVisible())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

/*
 * Runs the update download window. startDownload resets the labels and starts the PackageDownload,
 * whose progress signal feeds updateProgress and whose finished signal leads to finished. On
 * success the verification result is shown, downloadFinished is emitted, and installUpdate asks
 * the user; accepting runs moveZipAndExtract, which installs through PackageInstaller, starts the
 * installed program again and emits quitRequested. Declining a mandatory update, or cancelling
 * one, also emits quitRequested; declining an optional one reveals the Open button to install
 * later. Only one question box exists at a time, tracked by m_question.
 */
#include "Downloader.h"

#include "update/PackageInstaller.h"
#include "settings/IniSettings.h"
#include "settings/MyLinguist.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtMath>

Downloader::Downloader(QWidget *parent)
    : QWidget(parent, Qt::Window), m_download(new PackageDownload(this)),
      m_programDir(QCoreApplication::applicationDirPath()),
      m_restartProgram(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
      m_settingsFile(QFileInfo(sysIniPath()).absoluteFilePath())
{
    setObjectName(QStringLiteral("Downloader"));
    // Default folder, replaced by setDownloadDir.
    m_download->setDirectory(QDir::homePath() + QStringLiteral("/Downloads/"));

    m_iconLabel = new QLabel(this);
    m_iconLabel->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(48, 48));
    m_downloadLabel = new QLabel(this);
    m_downloadLabel->setObjectName(QStringLiteral("downloadLabel"));
    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    m_timeLabel->setWordWrap(true);
    m_verificationLabel = new QLabel(this);
    m_verificationLabel->setObjectName(QStringLiteral("verificationLabel"));
    m_verificationLabel->setWordWrap(true);
    m_progressBar = new QProgressBar(this);
    m_openButton = new QPushButton(this);
    m_openButton->setObjectName(QStringLiteral("openButton"));
    m_stopButton = new QPushButton(this);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));

    auto *texts = new QVBoxLayout;
    texts->addWidget(m_downloadLabel);
    texts->addWidget(m_timeLabel);
    texts->addWidget(m_progressBar);
    texts->addWidget(m_verificationLabel);
    auto *top = new QHBoxLayout;
    top->addWidget(m_iconLabel, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_stopButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // Hidden until the user declines the installation question, and hidden again by each new
    // download.
    m_openButton->setEnabled(false);
    m_openButton->hide();
    connect(m_openButton, &QPushButton::clicked, this, &Downloader::openDownload);
    connect(m_stopButton, &QPushButton::clicked, this, &Downloader::cancelDownload);
    connect(m_download, &PackageDownload::progress, this, &Downloader::updateProgress);
    connect(m_download, &PackageDownload::finished, this, &Downloader::finished);
    connect(MyLinguist::getInstance(), &MyLinguist::sigLanguageChanged, this, &Downloader::changeLanguage);
    changeLanguage();
}

void Downloader::changeLanguage()
{
    setWindowTitle(tr("Updater"));
    m_openButton->setText(tr("Open"));
    // The button text follows whether a download is running, matching cancelDownload, which only
    // asks while one runs and otherwise closes.
    m_stopButton->setText(m_download->isRunning() ? tr("Stop") : tr("Close"));
}

void Downloader::setVersions(const QString &installed, const QString &latest)
{
    m_installedVersion = installed;
    m_latestVersion = latest;
}

void Downloader::showFailure()
{
    m_iconLabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    m_progressBar->hide();
}

void Downloader::startDownload(const QUrl &url)
{
    m_iconLabel->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(48, 48));
    m_progressBar->show();
    // Replaces any value set through setUrlId; this string is what downloadFinished reports.
    m_url = url.toString();
    m_downloaded = false;
    m_progressBar->setValue(0);
    m_stopButton->setText(tr("Stop"));
    m_downloadLabel->setText(tr("Downloading updates"));
    m_timeLabel->setText(tr("Time remaining") + QStringLiteral(": ") + tr("unknown"));
    m_verificationLabel->clear();
    m_openButton->setEnabled(false);
    m_openButton->hide();
    // Whole seconds since the epoch, the time base of the remaining-time estimate.
    m_startTime = QDateTime::currentSecsSinceEpoch();
    m_download->start(url);
}

// Binary units: 1536 bytes gives "1.50 KB", 5242880 gives "5.00 MB"; anything below 1024 is shown
// in bytes.
QString Downloader::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return tr("%1 bytes").arg(bytes);
    if (bytes < 1048576)
        return tr("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 2);
    return tr("%1 MB").arg(double(bytes) / 1048576.0, 0, 'f', 2);
}

// The rate is the average since the start. Example: 2 MB received after 4 s of a 10 MB package
// gives 0.5 MB/s and 16 s left, "16 seconds". Above 7200 s the hours are rounded (9000 s gives 3
// hours); above 60 s the minutes (3000 s gives 50).
QString Downloader::timeRemainingText(qint64 received, qint64 total, qint64 elapsedSeconds)
{
    // An empty text tells the caller to keep the label as it is; this covers the first second and
    // an unknown total.
    if (elapsedSeconds <= 0 || received <= 0 || total <= 0)
        return QString();
    const double rate = double(received) / double(elapsedSeconds);
    const double seconds = double(total - received) / rate;
    if (seconds > 7200) {
        const int hours = qRound(seconds / 3600.0);
        return hours <= 1 ? tr("about one hour") : tr("about %1 hours").arg(hours);
    }
    if (seconds > 60) {
        const int minutes = qRound(seconds / 60.0);
        return minutes <= 1 ? tr("1 minute") : tr("%1 minutes").arg(minutes);
    }
    const int whole = qRound(seconds);
    return whole <= 1 ? tr("1 second") : tr("%1 seconds").arg(whole);
}

void Downloader::updateProgress(qint64 received, qint64 total)
{
    if (total > 0) {
        m_progressBar->setMinimum(0);
        m_progressBar->setMaximum(100);
        // Computed in 64 bits before the cast, so large packages do not overflow: 512 of 2048
        // bytes gives 25.
        m_progressBar->setValue(int(received * 100 / total));
        m_downloadLabel->setText(tr("Downloading updates") + QStringLiteral(" (") + sizeText(received) + QLatin1Char(' ')
                                 + tr("of") + QLatin1Char(' ') + sizeText(total) + QLatin1Char(')'));
    } else {
        // Unknown size: a busy bar.
        m_progressBar->setMinimum(0);
        m_progressBar->setMaximum(0);
        m_downloadLabel->setText(tr("Downloading updates") + QStringLiteral(" (") + sizeText(received) + QLatin1Char(')'));
    }
    // With an unknown total this is always empty, so the label keeps "unknown".
    const QString remaining = timeRemainingText(received, total, QDateTime::currentSecsSinceEpoch() - m_startTime);
    if (!remaining.isEmpty())
        m_timeLabel->setText(tr("Time remaining") + QStringLiteral(": ") + remaining);
}

void Downloader::finished(bool ok, const QString &message)
{
    // The download has ended either way, so the button now closes the window.
    m_stopButton->setText(tr("Close"));
    if (!ok) {
        qWarning().noquote() << "Update download:" << message;
        showFailure();
        m_downloadLabel->setText(tr("The update was not downloaded."));
        // The download's own message is shown to the user as well as logged.
        m_timeLabel->setText(message);
        m_verificationLabel->clear();
        adjustSize();
        return;
    }
    // openDownload accepts the package only while this flag is set.
    m_downloaded = true;
    // Resets the range in case the busy bar of an unknown size was showing.
    m_progressBar->setMaximum(100);
    m_progressBar->setValue(100);
    m_verificationLabel->setText(m_download->verified()
                                     ? tr("Verified: the package matches the SHA-256 checksum named by the update server.")
                                     : tr("Not verified: the update server names no checksum for this package."));
    adjustSize();
    // Emitted before installUpdate, so receivers hear of the file even when custom install
    // procedures skip the question.
    emit downloadFinished(m_url, m_download->filePath());
    installUpdate();
}

QMessageBox *Downloader::askQuestion(const QString &title, const QString &text, const QString &informative)
{
    // A previous box is scheduled for deletion so only one question is live; the QPointer clears
    // itself when a box closes and deletes itself.
    if (m_question)
        m_question->deleteLater();
    m_question = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
    m_question->setInformativeText(informative);
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    return m_question;
}

void Downloader::installUpdate()
{
    // With custom procedures the caller installs the package, so nothing is asked here.
    if (m_useCustomInstallProcedures)
        return;
    m_downloadLabel->setText(tr("Download complete!"));
    m_timeLabel->setText(tr("The installer will open separately") + QStringLiteral("..."));
    const QString text = m_mandatoryUpdate
                             ? tr("In order to install the update, you may need to quit the application. This is a "
                                  "mandatory update, exiting now will close the application")
                             : tr("In order to install the update, you may need to quit the application.");
    // The box covers the window: it repeats whether the package was verified.
    QMessageBox *box = askQuestion(tr("Updater"), QStringLiteral("<h3>") + text + QStringLiteral("</h3>"),
                                   m_verificationLabel->text() + QStringLiteral("\n\n")
                                       + tr("Click \"OK\" to begin installing the update"));
    box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Ok);
    // OK installs; Cancel on a mandatory update ends the program; otherwise the Open button stays
    // available to install later.
    connect(box, &QMessageBox::finished, this, [this](int result) {
        if (result == QMessageBox::Ok) {
            moveZipAndExtract();
        } else if (m_mandatoryUpdate) {
            emit quitRequested();
        } else {
            m_openButton->setEnabled(true);
            m_openButton->show();
            m_timeLabel->setText(tr("Click the \"Open\" button to apply the update"));
        }
    });
    // open() returns at once; the choice arrives through the finished signal.
    box->open();
}

void Downloader::openDownload()
{
    // The file is checked on disk too, since it may have been moved or removed after the download.
    if (!m_downloaded || !QFileInfo::exists(m_download->filePath())) {
        QMessageBox::critical(this, tr("Error"), tr("Cannot find downloaded update!"));
        return;
    }
    // The user's own choice: install now, as the question offered.
    installUpdate();
}

void Downloader::moveZipAndExtract()
{
    InstallRequest request;
    request.packagePath = m_download->filePath();
    request.programDir = m_programDir;
    request.installedVersion = m_installedVersion;
    request.newVersion = m_latestVersion;
    request.replaceDatabase = m_updateDatabase;
    request.settingsFile = m_settingsFile;
    QString error;
    // On failure nothing is restarted and the window stays open with the error.
    if (!PackageInstaller::install(request, &error)) {
        qWarning().noquote() << "Update not installed:" << error;
        showFailure();
        m_downloadLabel->setText(tr("The update was not installed; the program is unchanged."));
        m_timeLabel->setText(error);
        adjustSize();
        return;
    }
    const QString program = QDir(m_programDir).filePath(m_restartProgram);
    m_downloadLabel->setText(tr("The update is installed."));
    // The current folder is passed as the working folder of the restarted program.
    if (!PackageInstaller::startRestart(program, QDir::currentPath())) {
        qWarning().noquote() << "Cannot start" << program;
        // The installation stands even though the restart failed, so the program does not quit and
        // the user starts it by hand.
        m_timeLabel->setText(tr("Please start the program again."));
        return;
    }
    // Quitting is asked for only after the restart has started.
    emit quitRequested();
}

void Downloader::cancelDownload()
{
    // With no download running the button reads "Close"; a mandatory update that did not get
    // installed still ends the program.
    if (!m_download->isRunning()) {
        // A mandatory update that could not be installed ends the program
        // as declining it does.
        if (m_mandatoryUpdate)
            emit quitRequested();
        close();
        return;
    }
    const QString text = m_mandatoryUpdate ? tr("Are you sure you want to cancel the download? This is a mandatory "
                                                "update, exiting now will close the application")
                                           : tr("Are you sure you want to cancel the download?");
    QMessageBox *box = askQuestion(tr("Updater"), text, QString());
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    connect(box, &QMessageBox::finished, this, [this](int result) {
        if (result != QMessageBox::Yes)
            return;
        // Cancelled only after the user confirms with Yes; any other answer keeps the download
        // running.
        m_download->cancel();
        hide();
        if (m_mandatoryUpdate)
            emit quitRequested();
    });
    box->open();
}

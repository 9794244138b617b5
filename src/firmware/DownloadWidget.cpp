/*
 * Runs the firmware page: a panel shows the chosen firmware file, the drive's version and CRC, the
 * progress bar, the rate, the elapsed time and a log. The panel passes the download itself to its
 * FirmwareDownload object. The chosen file path is saved in the ini file and restored when the
 * panel is built. A download click first asks FirmwareDownload for the drive's version;
 * dealDriveVersion may ask the user before it calls start(), and later signals fill the bar, the
 * labels and the log. DownloadWidget holds one panel for the current connection type and replaces
 * it when that type changes, but not while its download object is busy.
 */
#include "DownloadWidget.h"

#include "app/PageRegistry.h"
#include "comm/CANopenProtocol.h"
#include "comm/CommDialog.h"
#include "comm/RS232Protocol.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"
#include "settings/IniSettings.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr quint32 kSoftwareVersion = 0x100A00;
constexpr quint32 kProgramCrc = 0x1F5601;
const QString kPathKey = QStringLiteral("/Firmware/firmwareFilePath");
// Green marks a running or finished download. Red is set by dealDownloadError after any warning,
// and the next download click sets green again.
const QString kGreenChunk = QStringLiteral("QProgressBar::chunk{background:rgb(44,195,12)}");
const QString kRedChunk = QStringLiteral("QProgressBar::chunk { background-color: rgb(237, 14, 12); }");

// The objects read while the panel is visible. showEvent adds this list and hideEvent removes the
// same list, so the two calls stay paired.
QList<quint32> pageObjects()
{
    return {kSoftwareVersion, kProgramCrc};
}
} // namespace

// The protocol is chosen once, from the link: CAN uses the CANopen instance, and both serial links
// use the RS232 instance. The download object is a child of the panel.
DownloadPanel::DownloadPanel(Link link, QWidget *parent)
    : MyWidget(parent),
      m_link(link),
      m_download(new FirmwareDownload(link == Link::CAN ? static_cast<PollingProtocol *>(CANopenProtocol::getInstance())
                                                         : static_cast<PollingProtocol *>(RS232Protocol::getInstance()),
                                      this))
{
    m_group = new QGroupBox(this);
    m_pathEdit = new QLineEdit(m_group);
    m_pathEdit->setReadOnly(true);
    m_infoBox = new QTextEdit(m_group);
    m_infoBox->setReadOnly(true);
    m_infoBox->setMaximumHeight(70);
    m_loadButton = new QPushButton(m_group);
    m_loadButton->setObjectName(QStringLiteral("pushButtonLoadFile"));
    m_downloadButton = new QPushButton(m_group);
    m_downloadButton->setObjectName(QStringLiteral("pushButtonDownLoad"));
    // Stays disabled until parseFile loads a valid file.
    m_downloadButton->setEnabled(false);
    m_versionLabel = new QLabel(m_group);
    m_versionEdit = new QLineEdit(m_group);
    m_versionEdit->setReadOnly(true);
    m_crcLabel = new QLabel(m_group);
    m_crcEdit = new QLineEdit(m_group);
    m_crcEdit->setReadOnly(true);
    m_progress = new QProgressBar(m_group);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setStyleSheet(kGreenChunk);
    m_timeLabel = new QLabel(QStringLiteral("0.000 s"), m_group);
    m_rateLabel = new QLabel(m_group);
    m_log = new QTextEdit(m_group);
    m_log->setObjectName(QStringLiteral("textEditLog"));
    m_log->setReadOnly(true);
    m_note = new QLabel(m_group);
    m_note->setWordWrap(true);
    m_hint = new QLabel(m_group);
    m_hint->setWordWrap(true);
    // The latency hint is shown only on the RS485 link.
    m_hint->setVisible(link == Link::RS485);

    auto *grid = new QGridLayout(m_group);
    grid->addWidget(m_pathEdit, 0, 0, 1, 3);
    grid->addWidget(m_loadButton, 0, 3);
    grid->addWidget(m_infoBox, 1, 0, 1, 3);
    grid->addWidget(m_downloadButton, 1, 3);
    grid->addWidget(m_versionLabel, 2, 0);
    grid->addWidget(m_versionEdit, 2, 1, 1, 3);
    grid->addWidget(m_crcLabel, 3, 0);
    grid->addWidget(m_crcEdit, 3, 1, 1, 3);
    grid->addWidget(m_progress, 4, 0, 1, 3);
    grid->addWidget(m_timeLabel, 4, 3);
    grid->addWidget(m_rateLabel, 5, 0, 1, 4);
    grid->addWidget(m_log, 6, 0, 1, 4);
    grid->addWidget(m_note, 7, 0, 1, 4);
    grid->addWidget(m_hint, 8, 0, 1, 4);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_group);

    connect(m_loadButton, &QPushButton::clicked, this, &DownloadPanel::on_pushButtonLoadFile_clicked);
    connect(m_downloadButton, &QPushButton::clicked, this, &DownloadPanel::on_pushButtonDownLoad_clicked);
    // Only successful reads reach the fields. A failed read leaves the old text in place.
    connect(MySubject::getInstance(), &MySubject::updateData, this,
            [this](uint od, const QString &text, bool ok) {
                if (ok)
                    dealReceiveData(od, text);
            });
    connect(m_download, &FirmwareDownload::sigMessage, this, &DownloadPanel::dealMessage);
    connect(m_download, &FirmwareDownload::sigProgress, m_progress, &QProgressBar::setValue);
    connect(m_download, &FirmwareDownload::updateDownloadTime, this, &DownloadPanel::onUpdateDownloadTime);
    connect(m_download, &FirmwareDownload::sigRate, this, &DownloadPanel::dealRate);
    connect(m_download, &FirmwareDownload::sigDriveVersion, this, &DownloadPanel::dealDriveVersion);
    connect(m_download, &FirmwareDownload::sigDownloadEnded, this, &DownloadPanel::dealEnded);
    // sigFinished comes after the version check and returns the buttons to idle. When dealEnded
    // runs after a successful download, the object is still busy verifying.
    connect(m_download, &FirmwareDownload::sigFinished, this, [this] { setRunning(false); });
    connect(CommDialog::getInstance(), &CommDialog::commSignal, this, &DownloadPanel::dealCommunication);
    // Sets all texts first, then restores the last chosen file from the settings.
    changeLanguage();
    loadFirmwareFile();
}

DownloadPanel::~DownloadPanel()
{
    // A page closed while a download runs stops it: the link returns to polling.
    if (m_download->isBusy())
        m_download->stop();
}

void DownloadPanel::changeLanguage()
{
    if (m_link == Link::RS232)
        m_group->setTitle(tr("RS232 Download "));
    else if (m_link == Link::RS485)
        m_group->setTitle(tr("RS485 Download"));
    else
        m_group->setTitle(tr("CAN Download"));
    m_loadButton->setText(tr("Load File"));
    // The text follows the live state, so a language switch during a download keeps "Stop".
    m_downloadButton->setText(m_download->isBusy() ? tr("Stop") : tr("Download"));
    m_versionLabel->setText(tr("SoftWare Version:"));
    m_crcLabel->setText(tr("Current FW CRC:"));
    m_note->setText(tr("Note: if the communication break while downloading, please first power-on\n again, then press "
                       "[Download] button, and finally connect. Otherwise will fail."));
    m_hint->setText(tr("To boost download speed with 485, adjust the 485 port as follows: \n1.Device Manager -> 2.Port "
                       "Properties -> 3.Port Settings -> 4.Advanced\n -> 5.Set Latency Timer(milliseconds) to 1."));
    // The description is rewritten only for a valid file; otherwise the box keeps its current
    // text.
    if (m_file.isValid())
        m_infoBox->setPlainText(m_file.description());
}

void DownloadPanel::showEvent(QShowEvent *event)
{
    MyWidget::showEvent(event);
    // Version and CRC are polled only while the page is visible; hideEvent removes them before the
    // base class handles the hide.
    addReadODs(pageObjects(), true);
}

void DownloadPanel::hideEvent(QHideEvent *event)
{
    removeReadODs(pageObjects(), true);
    MyWidget::hideEvent(event);
}

void DownloadPanel::loadFirmwareFile()
{
    // The saved path is used only while it still names an existing file with a firmware extension.
    // Otherwise the file dialog starts on the desktop and downloading stays off.
    const QString path = readIniValue(sysIniPath(), kPathKey);
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isFile() && FirmwareFile::hasFirmwareExtension(path)) {
        parseFile(path);
        return;
    }
    m_filePath = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    m_downloadButton->setEnabled(false);
}

void DownloadPanel::parseFile(const QString &path)
{
    // The path is kept and shown even when loading fails, so the next dialog opens there.
    m_filePath = path;
    m_pathEdit->setText(QDir::toNativeSeparators(path));
    QString reason;
    // On failure the reason is logged under "Warning", and through showMsg this also turns the bar
    // red.
    if (!m_file.load(path, &reason)) {
        m_infoBox->clear();
        showMsg(tr("Warning"), reason);
        m_downloadButton->setEnabled(false);
        return;
    }
    m_infoBox->setPlainText(m_file.description());
    m_downloadButton->setEnabled(true);
}

void DownloadPanel::on_pushButtonLoadFile_clicked()
{
    Global *g = Global::getInstance();
    // The connection check pauses while the modal dialog is open. It resumes after the dialog
    // closes, whether or not a file was chosen.
    g->stopConnectCheck();
    const QString start = m_filePath.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : m_filePath;
    const QString path = QFileDialog::getOpenFileName(this, tr("Select Marlo File"), start, tr("Marlo Files(*.Marlo)"));
    g->startConnectCheck();
    // Cancelling leaves the saved path and the loaded file unchanged.
    if (path.isEmpty())
        return;
    writeIniValue(sysIniPath(), kPathKey, path);
    parseFile(path);
}

void DownloadPanel::on_pushButtonDownLoad_clicked()
{
    // The same button stops whatever runs (version read, download or verification) and sets the
    // buttons back to idle.
    if (m_download->isBusy()) {
        m_download->stop();
        setRunning(false);
        return;
    }
    // The file is read from disk again on each start, so a file changed since it was chosen is
    // sent as it is now.
    if (!m_filePath.isEmpty())
        m_file.load(m_filePath);
    m_progress->setStyleSheet(kGreenChunk);
    if (!m_file.isValid()) {
        QMessageBox::warning(this, tr("Warning"), tr("You should load firmware first!"));
        return;
    }
    // A connectState of 1 means an open link; readDriveVersion makes the same check.
    if (Global::getInstance()->connectState != 1) {
        QMessageBox::warning(this, tr("Warning"), tr("Please connect driver first!"));
        return;
    }
    m_progress->setValue(0);
    // What will happen: the drive's version first, then the download.
    if (m_download->readDriveVersion())
        setRunning(true);
}

// Called when the version read ends. A missing version, or one that FirmwareFile::fitsDrive
// rejects, raises a yes/no question that defaults to No; any answer other than Yes stops here.
// Example: the read fails, an information line is logged, the question names the file's firmware,
// the user answers Yes, and start(m_file) runs.
void DownloadPanel::dealDriveVersion(const QString &version, bool ok)
{
    QString question;
    if (!ok) {
        showMsg(tr("Information"), tr("The drive did not give its software version."));
        question = tr("The drive did not give its software version: it cannot be told whether the firmware \"%1\" fits. "
                      "Download it anyway?").arg(m_file.firmwareName());
    } else {
        m_versionEdit->setText(version);
        showMsg(tr("Information"),
                tr("Drive software version: %1; firmware in the file: %2.").arg(version, m_file.firmwareName()));
        if (!FirmwareFile::fitsDrive(m_file.firmwareName(), version))
            question = tr("The firmware \"%1\" does not fit the connected drive (%2). Download it anyway?")
                           .arg(m_file.firmwareName(), version);
    }
    if (!question.isEmpty()) {
        const auto answer = QMessageBox::question(this, tr("Warning"), question, QMessageBox::Yes | QMessageBox::No,
                                                  QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            showMsg(tr("Information"), tr("Download stopped!"));
            setRunning(false);
            return;
        }
    }
    // start() refuses, with a warning, if the link closed or the file became invalid meanwhile;
    // the buttons then return to idle.
    if (!m_download->start(m_file))
        setRunning(false);
}

// Load stays locked while anything runs, so the file cannot change under a transfer.
void DownloadPanel::setRunning(bool running)
{
    m_downloadButton->setText(running ? tr("Stop") : tr("Download"));
    m_loadButton->setEnabled(!running);
}

void DownloadPanel::dealEnded()
{
    // After a successful download the object is still busy verifying, so the button keeps "Stop".
    // Load is enabled again in either case.
    m_downloadButton->setText(m_download->isBusy() ? tr("Stop") : tr("Download"));
    m_loadButton->setEnabled(true);
}

void DownloadPanel::dealMessage(FirmwareDownload::MessageKind kind, const QString &text)
{
    switch (kind) {
    case FirmwareDownload::MessageKind::Status:
        showMsg(tr("Download Status"), text);
        break;
    case FirmwareDownload::MessageKind::Warning:
        showMsg(tr("Warning"), text);
        break;
    case FirmwareDownload::MessageKind::Info:
        showMsg(tr("Information"), text);
        break;
    }
}

// Title and message are HTML-escaped and appended as one line. Only a title equal to the
// translated "Warning" marks an error. Load is enabled only when nothing runs, so every log line
// also refreshes that button.
void DownloadPanel::showMsg(QString title, QString message)
{
    m_log->append(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>: ") + message.toHtmlEscaped());
    if (title == tr("Warning"))
        dealDownloadError();
    m_loadButton->setEnabled(!m_download->isBusy());
}

void DownloadPanel::dealDownloadError()
{
    m_progress->setStyleSheet(kRedChunk);
    m_downloadButton->setText(m_download->isBusy() ? tr("Stop") : tr("Download"));
}

void DownloadPanel::onUpdateDownloadTime(qlonglong time)
{
    // Milliseconds become seconds with three decimals: 12345 shows as "12.345 s".
    m_timeLabel->setText(QStringLiteral("%1 s").arg(time / 1000.0, 0, 'f', 3));
}

// Rate and time left are appended only when known. For the first call from start() (rate 0,
// secondsLeft -1) the label reads "0 of N bytes". For 7000 of 70000 bytes at 1400 bytes/s it adds
// ", 1400 bytes/s, 45.0 s left".
void DownloadPanel::dealRate(qint64 sent, qint64 total, double rate, double secondsLeft)
{
    QString text = tr("%1 of %2 bytes").arg(sent).arg(total);
    if (rate > 0)
        text += QStringLiteral(", ") + tr("%1 bytes/s").arg(rate, 0, 'f', 0);
    if (secondsLeft >= 0)
        text += QStringLiteral(", ") + tr("%1 s left").arg(secondsLeft, 0, 'f', 1);
    m_rateLabel->setText(text);
}

void DownloadPanel::dealReceiveData(uint od, QString strData)
{
    if (od == kSoftwareVersion) {
        m_versionEdit->setText(strData);
    } else if (od == kProgramCrc) {
        bool ok = false;
        // The CRC arrives as decimal text and is shown as upper-case hex with no prefix: "255"
        // becomes "FF". Text that is not a number leaves the field unchanged.
        const qulonglong crc = strData.toULongLong(&ok);
        if (ok)
            m_crcEdit->setText(QString::number(crc, 16).toUpper());
    }
}

void DownloadPanel::dealCommunication()
{
    // Only a link that is not open is handled here.
    if (Global::getInstance()->connectState == 1)
        return;
    m_loadButton->setEnabled(true);
    // A version read or a verification in progress is left to finish on its own; setRunning then
    // reflects whether anything still runs.
    if (m_download->isDownloading()) {
        // A download whose link closed has failed.
        m_download->stop();
        showMsg(tr("Warning"), tr("The connection closed during the download."));
    }
    setRunning(m_download->isBusy());
}

// ---- The page -------------------------------------------------------------------

DownloadWidget::DownloadWidget(QWidget *parent) : MyWidget(parent)
{
    // Zero margins, so the panel fills the page.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setDownloadWidget();
    // Every connection change may replace the panel.
    connect(CommDialog::getInstance(), &CommDialog::commSignal, this, &DownloadWidget::setDownloadWidget);
}

// Connection type 1 gives RS485, types 2 to 4 give CAN, and any other value gives RS232.
DownloadPanel::Link DownloadWidget::linkFor(int connectionType)
{
    if (connectionType == 1)
        return DownloadPanel::Link::RS485;
    if (connectionType >= 2 && connectionType <= 4)
        return DownloadPanel::Link::CAN;
    return DownloadPanel::Link::RS232;
}

void DownloadWidget::setDownloadWidget()
{
    const DownloadPanel::Link wanted = linkFor(Global::getInstance()->connectionType);
    // The panel is kept when it already serves the wanted link, or while its download object is
    // busy, so a running transfer is never destroyed; the swap waits for a later commSignal.
    if (m_panel && (m_panel->link() == wanted || m_panel->download().isBusy()))
        return;
    // On the first call m_panel is null, and deleting null does nothing.
    delete m_panel;
    switch (wanted) {
    case DownloadPanel::Link::RS232: m_panel = new RS232_DownloadWidget(this); break;
    case DownloadPanel::Link::RS485: m_panel = new RS485DownloadWidget(this); break;
    case DownloadPanel::Link::CAN: m_panel = new CANDownloadWidget(this); break;
    }
    // The new panel goes into the page layout; the old one left the layout when it was deleted.
    layout()->addWidget(m_panel);
}

void DownloadWidget::changeLanguage()
{
    if (m_panel)
        m_panel->changeLanguage();
}

PageRegistration firmwarePage()
{
    PageRegistration page;
    page.actionName = QStringLiteral("actionLoad_Firmware");
    // The title is the action's text without accelerator ampersands: "&Load Firmware" becomes
    // "Load Firmware".
    page.title = [](const QAction &action) { return QString(action.text()).remove(QLatin1Char('&')); };
    page.create = [](MainWindow &) -> QWidget * { return new DownloadWidget; };
    page.setUp = [](MainWindow &, QMdiSubWindow &subWindow, QWidget &) { subWindow.resize(620, 640); };
    // The cast holds because create always builds a DownloadWidget.
    page.retranslate = [](QWidget &widget) { static_cast<DownloadWidget &>(widget).changeLanguage(); };
    return page;
}

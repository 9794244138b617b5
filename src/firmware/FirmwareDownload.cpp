/*
 * Runs one firmware download as a state machine. The states go Idle, ReadingVersion, Idle for the
 * version read before a download, and Idle, Downloading, Verifying, Idle for the download itself.
 * The transfer runs on the protocol thread. Its events come back through a reporter that queues
 * each call to the application object's thread, and dealEvent handles them there. A
 * DownloadConnectionChecker watches for silence: it triggers resends and finally dealGiveUp. A
 * version read ends through the queued sigTransferFinished. Every path back to Idle passes through
 * resumePolling, except a give-up during the download.
 */
#include "FirmwareDownload.h"

#include "DownloadConnectionChecker.h"
#include "comm/CANopenProtocol.h"
#include "comm/RS232Protocol.h"
#include "dictionary/Global.h"
#include "dictionary/SegmentedUpload.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace {
// The drive's software version object; it is read before a download and again to verify it
// afterwards.
constexpr quint32 kSoftwareVersion = 0x100A00;
// The elapsed time shown while a download runs is refreshed this often.
constexpr int kClockMs = 50;
} // namespace

FirmwareDownload::FirmwareDownload(PollingProtocol *protocol, QObject *parent)
    : QObject(parent), m_protocol(protocol), m_checker(new DownloadConnectionChecker(this)), m_clockTimer(new QTimer(this))
{
    // Registered so the enum can travel through queued signal connections.
    qRegisterMetaType<FirmwareDownload::MessageKind>("FirmwareDownload::MessageKind");
    m_clockTimer->setInterval(kClockMs);
    // Emits the milliseconds since m_clock started, and m_clock starts only at the drive's first
    // reply.
    connect(m_clockTimer, &QTimer::timeout, this, [this] { emit updateDownloadTime(m_clock.elapsed()); });
    // A resend repeats the protocol's last request; a give-up ends the current read or download in
    // dealGiveUp.
    connect(m_checker, &DownloadConnectionChecker::sigResend, this, [this] { m_protocol->resendLastRequest(); });
    connect(m_checker, &DownloadConnectionChecker::sigGiveUp, this, &FirmwareDownload::dealGiveUp);
    // Queued, because the protocol emits from its own thread.
    connect(m_protocol, &PollingProtocol::sigTransferFinished, this, &FirmwareDownload::dealTransferFinished,
            Qt::QueuedConnection);
}

FirmwareDownload::~FirmwareDownload()
{
    if (m_transfer)
        m_transfer->cancel();
}

PollingProtocol *FirmwareDownload::protocolForConnection()
{
    // Types 2 and above use CANopen; 0 and 1 use the RS232 protocol.
    if (Global::getInstance()->connectionType >= 2)
        return CANopenProtocol::getInstance();
    return RS232Protocol::getInstance();
}

void FirmwareDownload::setCheckInterval(int ms)
{
    m_checker->setInterval(ms);
}

void FirmwareDownload::emitMessage(MessageKind kind, const char *text, const QString &detail)
{
    // Empty or null text leaves only the detail; when both are present they are joined by one
    // space.
    QString line = text && *text ? tr(text) : QString();
    if (!detail.isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + detail;
    emit sigMessage(kind, line);
}

bool FirmwareDownload::readDriveVersion()
{
    Global *g = Global::getInstance();
    // Returns false with no signal when busy or when the link is closed, so no sigDriveVersion
    // follows.
    if (isBusy() || g->connectState != 1)
        return false;
    m_phase = Phase::ReadingVersion;
    m_versionReadSilent = false;
    // Global's connection check pauses for the read; resumePolling brings it back when the read
    // ends.
    g->stopConnectCheck();
    // The read ends through dealTransferFinished, or through dealGiveUp if the drive stays silent.
    m_versionRead = std::make_shared<SegmentedUpload>(kSoftwareVersion, 4);
    m_checker->startDownloadConnectCheck();
    m_protocol->runTransfer(m_versionRead);
    return true;
}

bool FirmwareDownload::start(const FirmwareFile &file)
{
    Global *g = Global::getInstance();
    if (!file.isValid()) {
        emitMessage(MessageKind::Warning, QT_TRANSLATE_NOOP("FirmwareDownload", "You should load firmware first!"));
        return false;
    }
    if (g->connectState != 1) {
        emitMessage(MessageKind::Warning, QT_TRANSLATE_NOOP("FirmwareDownload", "You should connect to driver first!"));
        return false;
    }
    // Checked after the file and link checks, so those cases still log a warning; a busy object
    // refuses silently.
    if (isBusy())
        return false;
    m_phase = Phase::Downloading;
    // The connection type is fixed for this download and chooses both the transfer and the silence
    // message, even if Global changes later.
    m_connectionType = g->connectionType;
    m_expectedVersion = file.carriedVersion();
    m_versionAfter.clear();
    g->stopConnectCheck();
    // The QPointer drops events that are still queued after this object is destroyed.
    const QPointer<FirmwareDownload> self(this);
    FirmwareTransfer::Reporter reporter = [self](const DownloadEvent &event) {
        // From the protocol thread to this object's thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, event] {
            if (self)
                self->dealEvent(event);
        }, Qt::QueuedConnection);
    };
    // Type 0 gets the bootloader text dialogue; any other type gets the segmented download, whose
    // last argument is true only for type 1.
    if (m_connectionType == 0)
        m_transfer = std::make_shared<BootloaderDialogue>(file.image(), file.firmwareName(), reporter);
    else
        m_transfer = std::make_shared<ProgramDownload>(file.image(), reporter, m_connectionType == 1);
    // Resets the page's bar and rate label before any event arrives; -1 marks the time left as
    // unknown.
    emit sigProgress(0);
    emit sigRate(0, file.image().size(), 0.0, -1.0);
    m_checker->startDownloadConnectCheck();
    m_protocol->runTransfer(m_transfer);
    return true;
}

void FirmwareDownload::stop()
{
    // Stopping while idle does nothing and emits nothing.
    if (m_phase == Phase::Idle)
        return;
    const bool wasDownloading = m_phase == Phase::Downloading;
    if (m_transfer)
        m_transfer->cancel();
    m_transfer.reset();
    m_versionRead.reset();
    m_checker->stopDownloadConnectCheck();
    m_clockTimer->stop();
    m_phase = Phase::Idle;
    emitMessage(MessageKind::Info, QT_TRANSLATE_NOOP("FirmwareDownload", "Download stopped!"));
    resumePolling();
    // sigDownloadEnded is emitted only if a transfer was running, so each download still gets
    // exactly one; a stopped read or verification emits only sigFinished(false).
    if (wasDownloading)
        emit sigDownloadEnded(false);
    emit sigFinished(false);
}

void FirmwareDownload::resumePolling()
{
    // Leaves the download state: the formula objects are read again, then
    // normal polling; Global's connection check runs again.
    Global::getInstance()->updateFormulaODValue();
}

void FirmwareDownload::dealEvent(const DownloadEvent &event)
{
    // Events still queued from a stopped transfer arrive after m_transfer was reset, and they are
    // ignored.
    if (m_phase != Phase::Downloading || !m_transfer)
        return; // from a transfer that was stopped
    switch (event.kind) {
    case DownloadEvent::Kind::FirstReply:
        // Timing starts at the first reply, so time spent waiting for the drive counts toward
        // neither the clock nor the rate.
        m_clock.start();
        m_clockTimer->start();
        break;
    case DownloadEvent::Kind::Progress: {
        emit sigProgress(event.percent);
        // Example: 7000 bytes after 2 s gives 3500 bytes/s, and with a 70000-byte image, 63000 /
        // 3500 = 18 s left. Before the first reply the clock is invalid, so the rate is 0 and the
        // time left is -1.
        const double seconds = m_clock.isValid() ? m_clock.nsecsElapsed() / 1e9 : 0.0;
        const double rate = seconds > 0 ? event.bytesSent / seconds : 0.0;
        const double left = rate > 0 ? (event.total - event.bytesSent) / rate : -1.0;
        emit sigRate(event.bytesSent, event.total, rate, left);
        break;
    }
    case DownloadEvent::Kind::Ended:
        if (event.success) {
            emit sigProgress(100);
            emitMessage(MessageKind::Status, event.text);
        } else {
            emitMessage(MessageKind::Warning, event.text, event.detail);
        }
        endDownload(event.success);
        // A failure resumes polling here; a success leaves that to dealVersionRead after the
        // verify read.
        if (!event.success)
            resumePolling();
        break;
    }
}

void FirmwareDownload::dealGiveUp()
{
    if (m_phase == Phase::ReadingVersion || m_phase == Phase::Verifying) {
        // The version read went unanswered: SegmentedUpload has no end of
        // its own for silence.
        m_versionRead.reset();
        m_versionReadSilent = true;
        dealVersionRead(false, QString());
        return;
    }
    if (m_phase != Phase::Downloading || !m_transfer)
        return;
    // The step is read before giving up, so the message names where the transfer stalled.
    const int step = m_transfer->step();
    m_transfer->giveUp();
    m_transfer->cancel();
    const char *text = DownloadConnectionChecker::silenceMessage(m_connectionType, step);
    // An empty message for this type and step falls back to the generic text.
    if (!*text)
        text = QT_TRANSLATE_NOOP("FirmwareDownload", "Unknown error during download! Please Check Connection!");
    emitMessage(MessageKind::Warning, text);
    endDownload(false);
    Global *g = Global::getInstance();
    {
        // Out of the download state, so that a link opened again polls.
        MySpinLockGuard guard(g->m_spinLock);
        g->commState = 0;
    }
    // The drive is gone: the communication dialog closes the link.
    emit g->sigDisconnected();
}

void FirmwareDownload::endDownload(bool success)
{
    m_checker->stopDownloadConnectCheck();
    m_clockTimer->stop();
    // Sends the final time once more, since the timer can miss the last interval. The clock is
    // invalid if the drive never answered.
    if (m_clock.isValid())
        emit updateDownloadTime(m_clock.elapsed());
    m_transfer.reset();
    emit sigDownloadEnded(success);
    // A failure ends here. A success moves to Verifying and reads the version again after
    // m_verifyDelayMs.
    if (!success) {
        m_phase = Phase::Idle;
        emit sigFinished(false);
        return;
    }
    m_phase = Phase::Verifying;
    QTimer::singleShot(m_verifyDelayMs, this, &FirmwareDownload::verifyVersion);
}

void FirmwareDownload::verifyVersion()
{
    // A stop() during the delay set the phase to Idle, so the timer then does nothing.
    if (m_phase != Phase::Verifying)
        return;
    // A closed link counts as no answer.
    if (Global::getInstance()->connectState != 1) {
        dealVersionRead(false, QString());
        return;
    }
    m_versionReadSilent = false;
    m_versionRead = std::make_shared<SegmentedUpload>(kSoftwareVersion, 4);
    m_checker->startDownloadConnectCheck();
    m_protocol->runTransfer(m_versionRead);
}

void FirmwareDownload::dealTransferFinished()
{
    // Only a finished version read is handled here; the download reports through its own events.
    if (!m_versionRead || !m_versionRead->isFinished())
        return;
    // The local copy keeps the upload alive after the member is reset, so its result can still be
    // read.
    const std::shared_ptr<SegmentedUpload> read = m_versionRead;
    m_versionRead.reset();
    m_checker->stopDownloadConnectCheck();
    dealVersionRead(read->succeeded(), QString::fromLatin1(read->bytes()));
}

void FirmwareDownload::dealVersionRead(bool ok, const QString &version)
{
    m_checker->stopDownloadConnectCheck();
    // Before a download the version is only reported, and the page decides whether to start.
    if (m_phase == Phase::ReadingVersion) {
        m_phase = Phase::Idle;
        if (ok)
            m_versionBefore = version;
        resumePolling();
        emit sigDriveVersion(version, ok);
        return;
    }
    if (m_phase != Phase::Verifying)
        return;
    m_phase = Phase::Idle;
    m_versionAfter = ok ? version : QString();
    // Success needs an answer, and if the image carries a version the answer must equal it.
    // Example: expected "2.1" and the drive reports "2.0", which gives a warning and
    // sigFinished(false). If the image has no version, any answer confirms, and an unchanged
    // version is only noted.
    bool confirmed = true;
    if (!ok) {
        emitMessage(MessageKind::Warning,
                    QT_TRANSLATE_NOOP("FirmwareDownload", "The drive did not give its software version after the download."));
        confirmed = false;
    } else if (!m_expectedVersion.isEmpty()) {
        confirmed = version == m_expectedVersion;
        if (confirmed)
            emit sigMessage(MessageKind::Info, tr("The drive now runs the new firmware: %1.").arg(version));
        else
            emit sigMessage(MessageKind::Warning,
                            tr("The drive reports %1, not the version of the image (%2): it does not run the new firmware.")
                                .arg(version, m_expectedVersion));
    } else if (!m_versionBefore.isEmpty() && version == m_versionBefore) {
        emit sigMessage(MessageKind::Info,
                        tr("The drive still reports %1; the image names no version to compare.").arg(version));
    } else {
        emit sigMessage(MessageKind::Info, tr("The drive now reports software version %1.").arg(version));
    }
    resumePolling();
    emit sigFinished(confirmed);
}

/*
 * Carries a firmware image into the drive's bootloader in one of two ways, both run as transfers
 * on the protocol thread. The shared base holds the image, the step number and the cancelled and
 * ended flags. It delays requests with sendLater and reports the first reply, progress and the
 * outcome through the Reporter callback. end reports exactly once and hands the link back with
 * finishTransfer. ProgramDownload is a request-and-reply sequence over program objects that
 * advances only on a reply naming its step's object. BootloaderDialogue exchanges raw text lines
 * and sends the image in whole blocks.
 */
#include "FirmwareTransfer.h"

#include "DownloadSegment.h"
#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

namespace {
constexpr quint8 kCmdRead = 0x40;
constexpr quint8 kCmdWrite1 = 0x2F;
constexpr quint8 kCmdWrite2 = 0x2B;
constexpr quint8 kCmdInitiateDownload = 0x20;
} // namespace

// These texts are only marked for translation; DownloadEvent carries them untranslated, and they
// are translated in the "FirmwareDownload" context where they are shown.
const char *const FirmwareTransfer::kFinished = QT_TRANSLATE_NOOP("FirmwareDownload", "Download Finished!");
const char *const FirmwareTransfer::kVersionError = QT_TRANSLATE_NOOP("FirmwareDownload", "Firmware version error!");
const char *const FirmwareTransfer::kDataWrong =
    QT_TRANSLATE_NOOP("FirmwareDownload", "Firmware data is wrong, please check!");
const char *const FirmwareTransfer::kProgrammingError =
    QT_TRANSLATE_NOOP("FirmwareDownload", "Programming error! Please Check Connection and Firmware!");
const char *const FirmwareTransfer::kRefused = QT_TRANSLATE_NOOP("FirmwareDownload", "The drive refused the download:");
const char *const FirmwareTransfer::kTooShort =
    QT_TRANSLATE_NOOP("FirmwareDownload", "The image is shorter than one block of the serial bootloader (4120 characters).");

FirmwareTransfer::FirmwareTransfer(QByteArray image, Reporter reporter)
    : m_image(std::move(image)), m_report(std::move(reporter))
{
}

void FirmwareTransfer::sendLater(int ms, Link &link, quint32 od, quint8 cmd, quint32 data)
{
    // Set before the timer starts, so replies arriving during the delay are seen as not being the
    // awaited answer (isWaiting).
    m_waiting = true;
    // The timer holds only a weak pointer, so a transfer destroyed before it fires is skipped
    // rather than used. weak_from_this requires the transfer to be owned by a shared_ptr.
    const std::weak_ptr<FirmwareTransfer> weak = weak_from_this();
    Link *target = &link; // the protocol, which outlives its transfers
    QTimer::singleShot(ms, Qt::PreciseTimer, [weak, target, od, cmd, data] {
        const std::shared_ptr<FirmwareTransfer> self = weak.lock();
        if (!self)
            return;
        Global *g = Global::getInstance();
        // The flags are read under Global's spin lock. The request is dropped if the transfer has
        // ended or been cancelled, or if the global commState is no longer this transfer's receive
        // state 4.
        MySpinLockGuard guard(g->m_spinLock);
        self->m_waiting = false;
        if (self->m_cancelled || self->m_ended || g->commState != self->receiveState())
            return;
        target->sendRequest(od, cmd, data);
    });
}

void FirmwareTransfer::noteReply()
{
    if (m_firstReplySeen)
        return;
    m_firstReplySeen = true;
    DownloadEvent e;
    e.kind = DownloadEvent::Kind::FirstReply;
    if (m_report)
        m_report(e);
}

void FirmwareTransfer::reportProgress(int percent, qint64 bytesSent)
{
    DownloadEvent e;
    e.kind = DownloadEvent::Kind::Progress;
    e.percent = percent;
    e.bytesSent = bytesSent;
    e.total = m_image.size();
    if (m_report)
        m_report(e);
}

void FirmwareTransfer::end(Link &link, bool success, const char *text, const QString &detail)
{
    // Makes end idempotent: a second call neither reports again nor calls finishTransfer again.
    if (m_ended)
        return;
    m_ended = true;
    DownloadEvent e;
    e.kind = DownloadEvent::Kind::Ended;
    e.success = success;
    e.text = text;
    e.detail = detail;
    e.total = m_image.size();
    if (m_report)
        m_report(e);
    link.finishTransfer();
}

// ---- Segmented download -------------------------------------------------------

ProgramDownload::ProgramDownload(QByteArray image, Reporter reporter, bool overSerial)
    : FirmwareTransfer(std::move(image), std::move(reporter)), m_overSerial(overSerial)
{
}

void ProgramDownload::logStep(const char *step) const
{
    qDebug().noquote() << (m_overSerial ? QStringLiteral("RS485_232DownloadState::") : QStringLiteral("CANDownloadState::"))
                              + QLatin1String(step);
}

void ProgramDownload::start(Link &link)
{
    // Resetting position and progress lets a fresh start begin at the first segment.
    m_step = 0;
    m_pos = 0;
    m_reportedPercent = -1;
    // The answer to this read only opens the sequence; step 0 does not use its value.
    link.sendRequest(kProgramCrc, kCmdRead, 0);
}

void ProgramDownload::handleReply(const Reply &reply, Link &link)
{
    if (m_cancelled || m_ended)
        return;
    noteReply();
    if (isWaiting()) {
        // A repeated answer to the request before the one that is due.
        qDebug() << "firmware download: reply while the next request is due - ignored";
        return;
    }
    // Any refusal ends the transfer, with step 6 as the end step. kHardwareError reports the
    // version-error text; any other code reports the refusal text with the abort-code text as
    // untranslated detail.
    if (!reply.ok) {
        m_step = 6;
        if (reply.data == kHardwareError)
            end(link, false, kVersionError);
        else
            end(link, false, kRefused, Global::getInstance()->getAbortCodeText(reply.data));
        return;
    }
    switch (m_step) {
    case 0:
        logStep("Firmware");
        m_step = 1;
        sendLater(200, link, kProgramControl, kCmdWrite1, 0); // stop the program
        break;
    case 1:
        logStep("Bootloader");
        // In steps 1, 2 and 4, a reply for another object changes nothing and sends nothing, so
        // the transfer keeps waiting for the right one.
        if (reply.od == kProgramControl) {
            m_step = 2;
            sendLater(200, link, kProgramControl, kCmdWrite1, 3); // erase it
        }
        break;
    case 2:
        logStep("Erase");
        if (reply.od == kProgramControl) {
            m_step = 3;
            sendLater(500, link, kProgramData, kCmdInitiateDownload, 0);
        }
        break;
    case 3:
        // Each acknowledged segment sends the next one. sendNextSegment switches to step 4 itself
        // when it sends the last segment.
        if (reply.od == kProgramData)
            sendNextSegment(link);
        break;
    case 4:
        logStep("Finished");
        if (reply.od == kProgramData) {
            m_step = 5;
            m_pos = 0;
            link.sendRequest(kProgramControl, kCmdWrite1, 1); // start the new program
        }
        break;
    case 5:
        // Any successful reply in step 5 counts as the answer to start-program; no object check is
        // made here.
        logStep("Success");
        m_step = 0;
        end(link, true, kFinished);
        break;
    default:
        break;
    }
}

void ProgramDownload::sendNextSegment(Link &link)
{
    const DownloadSegment segment = DownloadSegment::at(m_image, m_pos);
    if (segment.last) {
        qDebug() << "firmware download: last segment" << m_pos + 7 << m_image.size();
        m_step = 4;
    }
    // The position moves past this segment before it is sent, so the next acknowledgement
    // continues from there.
    m_pos = segment.nextPos;
    // A report per percent, not per segment: each one wakes the receiver's thread.
    if (segment.progress != m_reportedPercent || segment.last) {
        m_reportedPercent = segment.progress;
        // The last report gives the full image size as bytes sent; earlier reports give the
        // position after the current segment.
        reportProgress(segment.progress, segment.last ? m_image.size() : m_pos);
    }
    link.sendRequest(segment.frameOd(), segment.command(), segment.frameData());
}

// ---- Serial bootloader dialogue ----------------------------------------------------

BootloaderDialogue::BootloaderDialogue(QByteArray image, QString firmwareName, Reporter reporter)
    : FirmwareTransfer(std::move(image), std::move(reporter)), m_name(std::move(firmwareName))
{
}

void BootloaderDialogue::start(Link &link)
{
    m_buffer.clear();
    m_block = 0;
    // blockCount rounds down, so 10000 characters give 2 blocks of 4120. An image under 4120
    // characters ends at once with step 7, before anything is sent.
    if (blockCount() == 0) {
        m_step = 7;
        end(link, false, kTooShort);
        return;
    }
    m_step = 1;
    link.sendBytes(QByteArrayLiteral("hi\r"));
    // The running program jumps into its bootloader, which answers the "hi".
    sendLater(500, link, kRebootObject, kCmdWrite2, 0x55AA);
}

void BootloaderDialogue::handleReply(const Reply &, Link &)
{
    // The dialogue reads raw bytes (handleBytes); no frame reaches it.
}

void BootloaderDialogue::handleBytes(const QByteArray &bytes, Link &link)
{
    if (m_cancelled || m_ended)
        return;
    noteReply();
    m_buffer.append(bytes);
    // Only the last 4096 bytes are kept, so a long run of unmatched text cannot grow the buffer
    // without limit.
    if (m_buffer.size() > 4096)
        m_buffer.remove(0, m_buffer.size() - 4096);
    // Answers are judged only once a line end has arrived, except in step 6, where the answer to
    // "go" is inspected as soon as any bytes come.
    if (!m_buffer.endsWith('\n') && m_step != 6)
        return;
    switch (m_step) {
    case 1:
        if (m_buffer.contains("bootloader")) {
            m_buffer.clear();
            m_step = 2;
            link.sendBytes(m_name.toLatin1() + '\r');
        }
        break;
    case 2:
        if (m_buffer.contains("right")) {
            m_buffer.clear();
            m_step = 3;
            link.sendBytes(QByteArrayLiteral("e\r"));
        }
        break;
    case 3:
        if (m_buffer.contains("erased successfully")) {
            m_buffer.clear();
            m_step = 4;
            link.sendBytes(QByteArrayLiteral("w\r"));
        }
        break;
    case 4:
        if (m_buffer.contains("switch to block receive mode...")) {
            m_buffer.clear();
            m_step = 5;
            // Each "switch to block receive mode..." is answered with exactly one block; step 5
            // then waits for its confirmation.
            sendBlock(link);
        }
        break;
    case 5:
        if (m_buffer.contains("programmed.")) {
            m_buffer.clear();
            // m_block already counts the block just confirmed: with 3 blocks, the first
            // "programmed." reports 33 percent and 4120 characters.
            reportProgress(m_block * 100 / blockCount(), qint64(m_block) * kBlockLength);
            if (m_block < blockCount()) {
                m_step = 4;
                link.sendBytes(QByteArrayLiteral("w\r"));
            } else {
                m_step = 6;
                link.sendBytes(QByteArrayLiteral("go\r"));
            }
        } else if (m_buffer.contains("wrong data")) {
            m_buffer.clear();
            m_step = 7;
            end(link, false, kDataWrong);
        }
        break;
    case 6: {
        // "0" alone means success even before its line end. Any other non-empty answer counts as a
        // failure only once a line end has come, so a partial answer is left to wait.
        const QByteArray answer = m_buffer.trimmed();
        if (answer.isEmpty())
            break;
        if (answer == "0") {
            m_buffer.clear();
            m_step = 0;
            end(link, true, kFinished);
        } else if (m_buffer.endsWith('\n')) {
            m_step = 7;
            end(link, false, kProgrammingError);
        }
        break;
    }
    default:
        break;
    }
}

void BootloaderDialogue::sendBlock(Link &link)
{
    // Called only while m_block is below blockCount, so each block is a full 4120 characters. It
    // goes out as 206 writes of 20 characters followed by a carriage return.
    const QByteArray block = m_image.mid(m_block * kBlockLength, kBlockLength);
    for (int i = 0; i < kChunksPerBlock; ++i)
        link.sendBytes(block.mid(i * kChunkLength, kChunkLength));
    link.sendBytes(QByteArrayLiteral("\r"));
    ++m_block;
}

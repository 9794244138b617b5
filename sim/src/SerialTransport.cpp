/*
 * Presents the simulated drive on a pseudo-terminal reached through a symlink at a chosen path.
 * Bytes read from the master side go one of two ways: to the drive as text while it does not
 * answer frames, or into a buffer that is scanned for checksummed frames addressed to this node.
 * For each such frame, its eight SDO bytes go to the SdoServer, and the reply is wrapped in node
 * id and checksum. Replies then pass through the FaultInjector, which may drop, corrupt, hold,
 * delay or split them. A gap timer throws away a partial frame after 20 ms of quiet.
 */
#include "SerialTransport.h"

#include "Drive.h"
#include "FaultInjector.h"
#include "SdoServer.h"
#include "comm/SerialFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
// A partial frame followed by this much quiet is line noise.
constexpr int kFrameGapMs = 20;
} // namespace

SerialTransport::SerialTransport(Drive &drive, FaultInjector &faults, QObject *parent)
    : QObject(parent), m_drive(drive), m_faults(faults),
      m_sdo(std::make_unique<SdoServer>(drive, drive.config().forcedAborts))
{
    // On the serial link a write reply carries the value the object now holds.
    m_sdo->setWriteReplyEchoesValue(true);
    m_gapTimer = new QTimer(this);
    m_gapTimer->setSingleShot(true);
    m_gapTimer->setInterval(kFrameGapMs);
    connect(m_gapTimer, &QTimer::timeout, this, [this] {
        if (!m_buffer.isEmpty()) {
            log("discarded", m_buffer);
            m_buffer.clear();
        }
    });
    connect(&m_drive, &Drive::textOut, this, &SerialTransport::writeText);
    // Switching between text and frame handling drops any partial frame and any unfinished SDO
    // transfer.
    connect(&m_drive, &Drive::modeChanged, this, [this] {
        m_buffer.clear();
        m_sdo->reset();
    });
}

SerialTransport::~SerialTransport()
{
    close();
}

// Creates the pty, sets the slave side to raw mode, and makes the master non-blocking so the read
// loop in readAvailable ends once drained. An existing symlink is replaced, but any other file at
// linkPath makes the call fail. Every failure after openpty calls close to release both fds.
bool SerialTransport::open(const QString &linkPath, QString *error)
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        if (error)
            *error = QStringLiteral("openpty failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_slaveName = QString::fromLocal8Bit(name);
    termios tio{};
    if (tcgetattr(m_slave, &tio) == 0) {
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tcsetattr(m_slave, TCSANOW, &tio);
    }
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    const QFileInfo link(linkPath);
    const QByteArray linkBytes = QFile::encodeName(linkPath);
    if (link.isSymLink()) {
        ::unlink(linkBytes.constData());
    } else if (link.exists()) {
        if (error)
            *error = QStringLiteral("%1 exists and is not a symlink").arg(linkPath);
        close();
        return false;
    }
    if (::symlink(name, linkBytes.constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot create %1: %2").arg(linkPath, QString::fromLocal8Bit(strerror(errno)));
        close();
        return false;
    }
    m_linkPath = linkPath;
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SerialTransport::readAvailable);
    return true;
}

// Fds are set to -1 and the link path is cleared, so a second call does nothing more. The link is
// removed only if it is still a symlink.
void SerialTransport::close()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (!m_linkPath.isEmpty()) {
        const QByteArray linkBytes = QFile::encodeName(m_linkPath);
        if (QFileInfo(m_linkPath).isSymLink())
            ::unlink(linkBytes.constData());
        m_linkPath.clear();
    }
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}

void SerialTransport::log(const char *dir, const QByteArray &bytes) const
{
    if (!m_drive.config().verbose)
        return;
    QTextStream(stderr) << "serial " << dir << ": " << bytes.toHex(' ').toUpper() << "\n";
}

void SerialTransport::readAvailable()
{
    QByteArray incoming;
    char chunk[512];
    for (;;) {
        // Reads until read returns 0 or fails with anything but EINTR, such as EAGAIN on the
        // non-blocking fd.
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n > 0) {
            incoming.append(chunk, static_cast<int>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (incoming.isEmpty())
        return;
    // In text mode any partial frame is discarded. A silent fault keeps the text from the drive
    // but leaves it logged.
    if (!m_drive.answersFrames()) {
        if (m_drive.config().verbose)
            QTextStream(stderr) << "serial rx text: " << incoming.toHex(' ').toUpper() << "\n";
        m_buffer.clear();
        if (!m_faults.silent())
            m_drive.serialText(incoming);
        return;
    }
    // The last three bytes are kept across calls, so "hi\r" is seen even when split between reads.
    for (char ch : incoming) {
        m_lastThree.append(ch);
        if (m_lastThree.size() > 3)
            m_lastThree.remove(0, m_lastThree.size() - 3);
        if (m_lastThree == "hi\r")
            m_drive.noteHello();
    }
    m_buffer.append(incoming);
    processFrames();
    // The gap timer restarts with every chunk while a partial frame remains and stops once the
    // buffer is empty.
    if (m_buffer.isEmpty())
        m_gapTimer->stop();
    else
        m_gapTimer->start();
}

void SerialTransport::processFrames()
{
    const quint8 id = m_drive.config().nodeId;
    // The loop also stops if the drive leaves frame mode partway through the buffer. A bad
    // checksum drops one byte to resynchronise, so a stray byte before a frame costs one pass.
    while (m_buffer.size() >= SerialFrame::kLength && m_drive.answersFrames()) {
        const QByteArray frame = m_buffer.left(SerialFrame::kLength);
        if (!SerialFrame::hasValidChecksum(frame)) {
            // Not a frame start: drop one byte and look again.
            m_buffer.remove(0, 1);
            continue;
        }
        m_buffer.remove(0, SerialFrame::kLength);
        // Valid frames for another node are consumed without a reply.
        if (SerialFrame::nodeId(frame) != id) {
            log("rx other node", frame);
            continue;
        }
        handleFrame(frame);
    }
}

void SerialTransport::handleFrame(const QByteArray &frame)
{
    log("rx", frame);
    if (m_faults.silent())
        return;
    // Byte 0 is the node id and bytes 1 to 8 are the SDO request. The reply is built the same way,
    // with a checksum over the first nine bytes, ten bytes in all.
    const QByteArray reply = m_sdo->handle(frame.mid(1, 8));
    if (reply.isEmpty())
        return;
    QByteArray out(1, static_cast<char>(m_drive.config().nodeId));
    out.append(reply);
    out.append(static_cast<char>(SerialFrame::checksum(out)));
    log("reply", out); // as the drive means it, before any link fault
    sendReply(out);
}

void SerialTransport::sendReply(QByteArray reply)
{
    // Faults are applied in this order: drop, then corrupt checksum (before anything is prepended,
    // so byte 9 is still this reply's checksum), then stray bytes. Last comes holding: a held
    // reply goes out in front of the next one, or this reply is held back.
    if (m_faults.dropReply()) {
        log("tx dropped", reply);
        return;
    }
    if (m_faults.corruptChecksum())
        reply[9] = static_cast<char>(reply.at(9) ^ 0x5A);
    reply.prepend(m_faults.strayBytes());
    if (!m_held.isEmpty()) {
        reply.prepend(m_held);
        m_held.clear();
    } else if (m_faults.mergeReply()) {
        log("tx held", reply);
        m_held = reply;
        return;
    }
    if (m_faults.delayMs() > 0)
        QTimer::singleShot(m_faults.delayMs(), this, [this, reply] { writeNow(reply); });
    else
        writeNow(reply);
}

void SerialTransport::writeNow(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    // The first half goes out now and the rest 5 ms later; the timer checks m_master again in case
    // the pty was closed meanwhile.
    if (m_faults.splitReplies() && bytes.size() > 1) {
        const int cut = bytes.size() / 2;
        log("tx part", bytes.left(cut));
        (void)::write(m_master, bytes.constData(), static_cast<size_t>(cut));
        const QByteArray rest = bytes.mid(cut);
        QTimer::singleShot(5, this, [this, rest] {
            log("tx part", rest);
            if (m_master >= 0)
                (void)::write(m_master, rest.constData(), static_cast<size_t>(rest.size()));
        });
        return;
    }
    log("tx", bytes);
    (void)::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The drive's text output skips framing and every reply fault except silence.
void SerialTransport::writeText(const QByteArray &text)
{
    if (m_master < 0 || m_faults.silent())
        return;
    if (m_drive.config().verbose)
        QTextStream(stderr) << "serial tx text: " << text.toHex(' ').toUpper() << " \""
                            << QString::fromLatin1(text).trimmed() << "\"\n";
    (void)::write(m_master, text.constData(), static_cast<size_t>(text.size()));
}

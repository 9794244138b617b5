/*
 * Answers SDO requests of eight bytes, with Drive doing the actual object access. handle
 * dispatches on the command byte: segment requests continue the transfer held in m_up or m_down,
 * while a new initiation resets both and may be answered at once by a configured forced abort.
 * Each direction remembers its last reply, so a request repeated after a lost reply gets the same
 * answer instead of a toggle error.
 */
#include "SdoServer.h"

#include "Drive.h"
#include "comm/SdoFrame.h"

SdoServer::SdoServer(Drive &drive, const QHash<quint32, quint32> &forcedAborts)
    : m_drive(drive), m_forcedAborts(forcedAborts)
{
}

void SdoServer::reset()
{
    m_up = Upload();
    m_down = Download();
}

QByteArray SdoServer::abortReply(quint32 od, quint32 code)
{
    // The abort code goes in the data bytes.
    return SdoFrame::build(0x80, od, code);
}

QByteArray SdoServer::handle(const QByteArray &request)
{
    // Requests of the wrong size are dropped without a reply.
    if (request.size() != SdoFrame::kLength)
        return {};
    const quint8 cmd = SdoFrame::command(request);
    const quint32 od = SdoFrame::od(request);
    const quint32 data = SdoFrame::data(request);

    // Download segments: command specifier 0 (toggle, unused count, last bit).
    if ((cmd & 0xE0) == 0x00)
        return downloadSegment(request);
    // Upload segment requests 0x60 / 0x70.
    if ((cmd & 0xEF) == 0x60)
        return uploadSegment(cmd);
    // A client abort ends any transfer and gets no reply.
    if (cmd == 0x80) {
        reset();
        return {};
    }
    // Accepts 0x40 (upload), 0x20 and 0x21 (segmented download), and 0x22, 0x23, 0x27, 0x2B and
    // 0x2F (expedited download, with the mask matching the four sized forms).
    const bool known = cmd == 0x40 || cmd == 0x20 || cmd == 0x21 || (cmd & 0xF3) == 0x23 || cmd == 0x22;
    if (!known)
        return abortReply(od, Abort::InvalidCommand);
    // A new transfer ends any unfinished one.
    reset();
    // Forced aborts are keyed by od and checked before the drive is asked.
    const auto forced = m_forcedAborts.constFind(od);
    if (forced != m_forcedAborts.constEnd())
        return abortReply(od, *forced);
    if (cmd == 0x40)
        return initiateUpload(od);
    if (cmd == 0x20 || cmd == 0x21)
        return initiateDownload(cmd, od);
    return expeditedDownload(cmd, od, data);
}

QByteArray SdoServer::initiateUpload(quint32 od)
{
    // A segmented object is read whole up front; the 0x41 reply announces its size in bytes.
    if (m_drive.isSegmented(od)) {
        QByteArray bytes;
        const quint32 abort = m_drive.readSegmented(od, &bytes);
        if (abort)
            return abortReply(od, abort);
        m_up.active = true;
        m_up.od = od;
        m_up.data = bytes;
        m_up.pos = 0;
        m_up.expectedToggle = 0;
        return SdoFrame::build(0x41, od, static_cast<quint32>(bytes.size()));
    }
    quint32 raw = 0;
    int bytes = 0;
    const quint32 abort = m_drive.read(od, &raw, &bytes);
    if (abort)
        return abortReply(od, abort);
    // The byte count goes into the command: 1 byte gives 0x4F, 2 give 0x4B, 3 give 0x47, and
    // anything else 0x43.
    const quint8 reply = bytes == 1 ? 0x4F : bytes == 2 ? 0x4B : bytes == 3 ? 0x47 : 0x43;
    return SdoFrame::build(reply, od, raw);
}

QByteArray SdoServer::uploadSegment(quint8 cmd)
{
    const int toggle = (cmd >> 4) & 1;
    if (!m_up.active) {
        // The same request again after a lost reply gets the same segment.
        if (!m_up.lastReply.isEmpty() && toggle == ((static_cast<quint8>(m_up.lastReply.at(0)) >> 4) & 1))
            return m_up.lastReply;
        return abortReply(0, Abort::InvalidCommand);
    }
    if (toggle != m_up.expectedToggle) {
        if (!m_up.lastReply.isEmpty())
            return m_up.lastReply;
        m_up.active = false;
        return abortReply(m_up.od, Abort::ToggleBit);
    }
    // 10 bytes go out as segments of 7 and 3, the second marked last. 14 bytes go out as 7, 7 and
    // an empty last segment.
    const int n = qMin(7, m_up.data.size() - m_up.pos);
    QByteArray reply(SdoFrame::kLength, '\0');
    // The last segment is the one with fewer than seven bytes (an empty one
    // after a size that is a multiple of seven).
    const bool last = n < 7;
    // Toggle in bit 4, unused bytes in bits 1 to 3, last flag in bit 0. With toggle 1 and n = 3
    // this gives 0x19.
    reply[0] = static_cast<char>((toggle << 4) | ((7 - n) << 1) | (last ? 1 : 0));
    for (int i = 0; i < n; ++i)
        reply[1 + i] = m_up.data.at(m_up.pos + i);
    m_up.pos += n;
    m_up.expectedToggle ^= 1;
    m_up.lastReply = reply;
    if (last) {
        m_up.active = false;
        m_up.data.clear();
    }
    return reply;
}

QByteArray SdoServer::expeditedDownload(quint8 cmd, quint32 od, quint32 data)
{
    int length = -1;
    if (cmd & 0x01) // size indicated: 4 - n bytes
        length = 4 - ((cmd >> 2) & 3);
    const quint32 abort = m_drive.write(od, data, length);
    if (abort)
        return abortReply(od, abort);
    quint32 raw = 0;
    int bytes = 0;
    // The echoed value stays 0 unless echoing is on, the object is numeric and reading it back
    // succeeds.
    if (!m_writeReplyEchoes || m_drive.isSegmented(od) || m_drive.read(od, &raw, &bytes))
        raw = 0;
    return SdoFrame::build(0x60, od, raw);
}

QByteArray SdoServer::initiateDownload(quint8 cmd, quint32 od)
{
    Q_UNUSED(cmd);
    // Only checks that the object takes a segmented download; nothing is written until the last
    // segment arrives.
    const quint32 abort = m_drive.canDownloadSegmented(od);
    if (abort)
        return abortReply(od, abort);
    m_down.active = true;
    m_down.od = od;
    m_down.data.clear();
    m_down.expectedToggle = 0;
    return SdoFrame::build(0x60, od, 0);
}

QByteArray SdoServer::downloadSegment(const QByteArray &request)
{
    const quint8 cmd = static_cast<quint8>(request.at(0));
    const int toggle = (cmd >> 4) & 1;
    if (!m_down.active) {
        // The last segment sent again after its reply was lost.
        if (request == m_down.lastSegment && !m_down.lastReply.isEmpty())
            return m_down.lastReply;
        return abortReply(0, Abort::InvalidCommand);
    }
    if (toggle != m_down.expectedToggle) {
        if (request == m_down.lastSegment)
            return m_down.lastReply;
        const quint32 od = m_down.od;
        m_down = Download();
        return abortReply(od, Abort::ToggleBit);
    }
    // For example, command 0x0B has 5 unused bytes, so 2 data bytes follow.
    const int n = 7 - ((cmd >> 1) & 7);
    m_down.data.append(request.mid(1, n));
    m_down.expectedToggle ^= 1;
    m_down.lastSegment = request;
    // The acknowledgement names the object being written.
    QByteArray reply = SdoFrame::build(static_cast<quint8>(0x20 | (toggle << 4)), m_down.od, 0);
    // On the last segment the whole value is written in one call, and a drive abort replaces the
    // acknowledgement. lastSegment and lastReply stay set, so a repeat of this segment is answered
    // again.
    if (cmd & 0x01) {
        const quint32 abort = m_drive.writeSegmented(m_down.od, m_down.data);
        const quint32 od = m_down.od;
        m_down.active = false;
        m_down.data.clear();
        if (abort)
            reply = abortReply(od, abort);
    }
    m_down.lastReply = reply;
    return reply;
}

/*
 * Runs two reply-driven transfers over a Link. ScopeDriverUpload reads the recorder's buffer
 * object, either in one short reply or segment by segment, and decodes it into its own copy of the
 * recording. ScopeComputerSampling reads the active channel objects in turn, passes each value to
 * a sink and slips in writes queued in Global between reads. Each handleReply either sends the
 * next request or calls finishTransfer, and replies after that are ignored.
 */
#include "ScopeTransfers.h"

#include "dictionary/Global.h"

#include <QDebug>

namespace {
constexpr quint8 kCmdRead = 0x40;
// Reply announcing a segmented read, with the total size in data.
constexpr quint8 kReplySegmented = 0x41;
} // namespace

// ---- Driver upload ---------------------------------------------------------------

ScopeDriverUpload::ScopeDriverUpload(const ScopeRecording &recording)
    : m_recording(recording), m_decoder(&m_recording)
{
    // The decoder appends to these channels, so old samples are cleared first.
    m_recording.clearSamples();
}

void ScopeDriverUpload::start(Link &link)
{
    // Segment requests alternate 0x60 and 0x70, starting from 0x60 on each start.
    m_nextSegmentCmd = 0x60;
    link.sendRequest(ScopeObjects::kBuffer, kCmdRead, 0);
}

ScopeRecording ScopeDriverUpload::takeRecording()
{
    return m_recording;
}

void ScopeDriverUpload::finish(Link &link)
{
    m_finished = true;
    // Leftover bytes mean the buffer length is not a whole number of records.
    if (m_decoder.pendingBytes() != 0) {
        qDebug() << "scope upload: the buffer ends inside a record," << m_decoder.pendingBytes() << "bytes left over";
        m_malformed = true;
    }
    link.finishTransfer();
}

void ScopeDriverUpload::handleReply(const Reply &reply, Link &link)
{
    if (m_finished)
        return;
    if (!reply.ok) {
        // A refused request keeps its abort code from data and ends the upload.
        m_abortCode = reply.data;
        finish(link);
        return;
    }
    if (reply.cmd == kReplySegmented) {
        m_announced = reply.data;
        link.sendRequest(ScopeObjects::kBuffer, m_nextSegmentCmd, 0);
        return;
    }
    // Up to four bytes sit in data, low byte first: n=2 with data 0x1234 feeds 0x34, 0x12.
    if (const int n = expeditedReplyLength(reply.cmd)) { // a buffer of four bytes or less
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes.append(static_cast<char>((reply.data >> (8 * i)) & 0xFF));
        m_bytes += n;
        m_decoder.feed(bytes);
        finish(link);
        return;
    }
    if ((reply.cmd & 0xE0) != 0x00) {
        m_malformed = true;
        finish(link);
        return;
    }
    // Bits 1-3: unused bytes of the seven; bit 0: the last segment.
    const int n = 7 - ((reply.cmd >> 1) & 7);
    m_decoder.feed(reply.segment.left(n));
    m_bytes += n;
    if ((reply.cmd & 0x01) != 0 || n < 7) {
        // The total is checked only when a size was announced.
        if (m_announced > 0 && m_bytes != m_announced)
            m_malformed = true;
        finish(link);
        return;
    }
    m_nextSegmentCmd = m_nextSegmentCmd == 0x60 ? 0x70 : 0x60;
    link.sendRequest(ScopeObjects::kBuffer, m_nextSegmentCmd, 0);
}

// ---- Computer sampling -----------------------------------------------------------

ScopeComputerSampling::ScopeComputerSampling(const ScopeSetup &setup, SampleSink sink, int samplesPerChannel)
    : m_sink(std::move(sink)), m_limit(samplesPerChannel)
{
    Global *g = Global::getInstance();
    for (int c : setup.activeChannels()) {
        const quint32 od = setup.channelOd[c];
        // Signedness comes from the object's data type in Global, so values arrive already
        // decoded.
        m_channels << Channel{c, od, scopeSampleBytes(od), scopeTypeIsSigned(g->getDataType(od))};
    }
}

void ScopeComputerSampling::start(Link &link)
{
    m_index = 0;
    // With no channels the transfer ends at once.
    if (m_channels.isEmpty()) {
        m_finished = true;
        link.finishTransfer();
        return;
    }
    link.sendRequest(m_channels.first().od, kCmdRead, 0);
}

bool ScopeComputerSampling::sendQueuedWrite(Link &link)
{
    // Called on the protocol thread, where Global's lock is held.
    Global *g = Global::getInstance();
    MySpinLockGuard guard(g->m_spinLock);
    // Entries with no write command are dropped and the next is tried. Sending one sets m_writing,
    // so the next reply is taken as its answer.
    while (!g->m_writeODHash.isEmpty()) {
        const auto it = g->m_writeODHash.begin();
        const quint32 od = it.key();
        const quint32 value = it.value();
        g->m_writeODHash.erase(it);
        const quint8 cmd = g->getWriteCmd(od);
        if (cmd == 0)
            continue;
        m_writing = true;
        link.sendRequest(od, cmd, value);
        return true;
    }
    return false;
}

void ScopeComputerSampling::readNextChannel(Link &link)
{
    // Round robin: with three channels the index runs 0, 1, 2, 0, and so on.
    m_index = (m_index + 1) % m_channels.size();
    link.sendRequest(m_channels.at(m_index).od, kCmdRead, 0);
}

void ScopeComputerSampling::handleReply(const Reply &reply, Link &link)
{
    if (m_finished)
        return;
    bool refusedRead = false;
    if (m_writing) {
        // The write's answer; the channel read that was due comes next. A
        // refused write is the writer's concern, not the recording's.
        m_writing = false;
        if (reply.ok)
            Global::getInstance()->setCurrentValue(reply.od, Global::getInstance()->valueToString(reply.od, reply.data, {}));
    } else {
        Channel &ch = m_channels[m_index];
        // An accepted reply that is not expedited counts no sample and does not stop the
        // recording.
        if (reply.ok && expeditedReplyLength(reply.cmd) > 0) {
            ++ch.count;
            m_sink(ch.number, scopeRawValue(reply.data, ch.bytes, ch.isSigned));
        } else if (!reply.ok) {
            m_abortCode = reply.data;
            refusedRead = true;
        }
    }
    bool done = m_stopRequested || refusedRead;
    // With a limit, sampling stops only when every channel has reached it: at limit 100, channels
    // at 100 and 99 go on. A limit of 0 runs until stopped.
    if (m_limit > 0 && !done) {
        done = true;
        for (const Channel &ch : qAsConst(m_channels))
            done = done && ch.count >= m_limit;
    }
    if (done) {
        m_finished = true;
        link.finishTransfer();
        return;
    }
    // A queued write goes before the next channel read, which follows on its reply.
    if (sendQueuedWrite(link))
        return;
    readNextChannel(link);
}

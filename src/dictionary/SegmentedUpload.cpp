/*
 * Reads one whole object over a Link as a small state machine. start() resets the result and sends
 * a read (0x40). Each handleReply() does one of four things: records an abort, takes an expedited
 * value, answers a segmented start (0x41) with the first segment request, or appends a segment and
 * asks for the next one with the toggle flipped between 0x60 and 0x70. finish() marks the read
 * done and hands the link back, and later replies are ignored.
 */
#include "SegmentedUpload.h"

namespace {
constexpr quint8 kCmdRead = 0x40;
constexpr quint8 kReplySegmented = 0x41;
} // namespace

SegmentedUpload::SegmentedUpload(quint32 od, int receiveState) : m_od(od), m_receiveState(receiveState) {}

void SegmentedUpload::start(Link &link)
{
    m_bytes.clear();
    m_abortCode = 0;
    m_malformed = false;
    m_finished = false;
    m_nextSegmentCmd = 0x60;
    link.sendRequest(m_od, kCmdRead, 0);
}

void SegmentedUpload::finish(Link &link)
{
    m_finished = true;
    link.finishTransfer();
}

void SegmentedUpload::handleReply(const Reply &reply, Link &link)
{
    if (m_finished)
        return;
    if (!reply.ok) {
        m_abortCode = reply.data;
        finish(link);
        return;
    }
    if (reply.cmd == kReplySegmented) {
        m_announcedSize = reply.data;
        link.sendRequest(m_od, m_nextSegmentCmd, 0);
        return;
    }
    if (const int n = expeditedReplyLength(reply.cmd)) {
        for (int i = 0; i < n; ++i)
            m_bytes.append(static_cast<char>((reply.data >> (8 * i)) & 0xFF));
        finish(link);
        return;
    }
    if ((reply.cmd & 0xE0) != 0x00) {
        m_malformed = true; // the protocol hands only answers to our request
        finish(link);
        return;
    }
    // A segment: bits 1-3 count the unused bytes, bit 0 marks the last one.
    const int n = 7 - ((reply.cmd >> 1) & 7);
    // Example: cmd 0x05 has 2 in bits 1-3, so n is 5 and bit 0 ends the read. cmd 0x00 takes all
    // seven bytes and asks for another segment.
    m_bytes.append(reply.segment.left(n));
    const bool last = (reply.cmd & 0x01) != 0 || n < 7;
    if (last) {
        // The size is checked only when the start announced one. A string that is shorter or
        // longer is marked malformed, but the transfer still ends normally.
        if (m_announcedSize > 0 && quint32(m_bytes.size()) != m_announcedSize)
            m_malformed = true;
        finish(link);
        return;
    }
    m_nextSegmentCmd = m_nextSegmentCmd == 0x60 ? 0x70 : 0x60;
    link.sendRequest(m_od, m_nextSegmentCmd, 0);
}

#pragma once

#include "DriveTransfer.h"

// Reads one object whole, however long it is: an expedited reply gives its
// bytes at once, a segmented one (0x41) is followed by segment requests with
// alternating toggle until the last segment. The oscilloscope's sample
// buffer and string objects are read this way.
class SegmentedUpload : public DriveTransfer
{
public:
    explicit SegmentedUpload(quint32 od, int receiveState = 3);

    int receiveState() const override { return m_receiveState; }
    void start(Link &link) override;
    void handleReply(const Reply &reply, Link &link) override;

    bool isFinished() const { return m_finished; }
    // Whether the drive gave the whole object; otherwise abortCode() says why.
    bool succeeded() const { return m_finished && m_abortCode == 0 && !m_malformed; }
    quint32 abortCode() const { return m_abortCode; }
    QByteArray bytes() const { return m_bytes; }

private:
    void finish(Link &link);

    quint32 m_od;
    int m_receiveState;
    quint8 m_nextSegmentCmd = 0x60;
    quint32 m_announcedSize = 0;
    QByteArray m_bytes;
    quint32 m_abortCode = 0;
    bool m_malformed = false;
    bool m_finished = false;
};

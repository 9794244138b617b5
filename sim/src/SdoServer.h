#pragma once

#include <QByteArray>
#include <QHash>

class Drive;

// The SDO server of one link: turns an 8-byte request (command, index,
// subindex, four data bytes) into the 8-byte reply. Serial frames carry the
// same eight bytes between node id and checksum, so both transports share
// it. Expedited reads and writes, segmented upload (Visible String objects
// and the sample buffer) and segmented download with toggle checks.
class SdoServer
{
public:
    explicit SdoServer(Drive &drive, const QHash<quint32, quint32> &forcedAborts = {});

    // Empty when the request gets no reply (an abort from the client).
    QByteArray handle(const QByteArray &request);
    void reset();
    // The serial protocol's write reply echoes the value the object now
    // holds; a CANopen write reply carries none (bytes 4-7 reserved, zero).
    void setWriteReplyEchoesValue(bool echo) { m_writeReplyEchoes = echo; }

    static QByteArray abortReply(quint32 od, quint32 code);

private:
    QByteArray initiateUpload(quint32 od);
    QByteArray uploadSegment(quint8 cmd);
    QByteArray expeditedDownload(quint8 cmd, quint32 od, quint32 data);
    QByteArray initiateDownload(quint8 cmd, quint32 od);
    QByteArray downloadSegment(const QByteArray &request);

    Drive &m_drive;
    QHash<quint32, quint32> m_forcedAborts;
    bool m_writeReplyEchoes = false;

    struct Upload {
        bool active = false;
        quint32 od = 0;
        QByteArray data;
        int pos = 0;
        int expectedToggle = 0;
        QByteArray lastReply;
    } m_up;
    struct Download {
        bool active = false;
        quint32 od = 0;
        QByteArray data;
        int expectedToggle = 0;
        QByteArray lastSegment;
        QByteArray lastReply;
    } m_down;
};

#pragma once

#include <QByteArray>
#include <QtGlobal>

// Data bytes of an expedited read reply, by its command byte; 0 for any
// other command. 0x42 (size not indicated) is taken as one byte, as the
// drives send it.
inline int expeditedReplyLength(quint8 replyCmd)
{
    switch (replyCmd) {
    case 0x4F:
    case 0x42:
        return 1;
    case 0x4B:
        return 2;
    case 0x47:
        return 3;
    case 0x43:
        return 4;
    default:
        return 0;
    }
}

// A long exchange with the drive that takes the link over for a while: the
// oscilloscope upload, a firmware download, a settings transfer. The polling
// protocol hands it every reply that answers its last request while Global's
// receive state (commState) is the transfer's own; the transfer sends its
// next request through the Link and tells the protocol when it is done, and
// polling resumes. The polling rules stay in the protocol; what a transfer
// does with the replies stays in the transfer, which needs no window.
class DriveTransfer
{
public:
    // One reply, already matched to the transfer's last request.
    struct Reply
    {
        quint32 od = 0;     // the object the reply names (0 for a segment reply)
        quint8 cmd = 0;     // reply command byte
        quint32 data = 0;   // data bytes 4..7 (the abort code when ok is false)
        QByteArray segment; // the seven bytes after the command byte
        bool ok = true;     // false: the drive refused the request (0x80)
    };

    // What the protocol offers a running transfer; called on the protocol
    // thread from start() and handleReply() only.
    class Link
    {
    public:
        // Sends one request; its reply is the next one handed to the transfer.
        virtual void sendRequest(quint32 od, quint8 cmd, quint32 data) = 0;
        // Ends the transfer: the receive state returns to normal polling.
        virtual void finishTransfer() = 0;
        // Writes bytes as they are, outside the frame layout (a text
        // dialogue); the connection check's resend repeats them.
        virtual void sendBytes(const QByteArray &bytes) = 0;

    protected:
        ~Link() = default;
    };

    virtual ~DriveTransfer() = default;

    // Global::commState while the transfer runs: 2 or 3 (oscilloscope), 4
    // (firmware download: no frame spacing, no resends by the connection check).
    virtual int receiveState() const = 0;
    // Sends the first request.
    virtual void start(Link &link) = 0;
    virtual void handleReply(const Reply &reply, Link &link) = 0;
    // A transfer that speaks a text dialogue instead of frames (the serial
    // bootloader) gets every byte received while it runs, undecoded.
    virtual bool takesRawBytes() const { return false; }
    virtual void handleBytes(const QByteArray &bytes, Link &link)
    {
        Q_UNUSED(bytes);
        Q_UNUSED(link);
    }
};

#pragma once

#include "DriveProtocol.h"

#include <QByteArray>
#include <QObject>

class Global;
class QThread;

// The request/reply rules that every drive link follows, whatever its frames
// look like: one request outstanding at a time; after connecting, the objects
// used by unit formulas are read once; then every reply triggers the next
// request — a pending write if any, otherwise the next object of the two
// polling lists, alternately; polling restarts when a window shrank a list
// under its index; segmented reads of string objects; frame spacing.
//
// A link (serial, CANopen) derives from this class and supplies only its
// frame layer: how a request frame is built, how bytes reach the wire, and
// how a received frame is split into the fields of a Reply.
//
// Threads: the object lives on a worker thread of its own, started by the
// constructor. Everything that touches the link or the protocol's request
// fields runs there; calls from other threads (Global's connection check on
// the GUI thread) are queued to it. Global's request state is only read or
// changed under Global's lock.
class PollingProtocol : public QObject, public DriveProtocol
{
    Q_OBJECT
public:
    // Fields of a received frame that the shared rules need.
    struct Reply
    {
        quint8 cmd = 0;        // reply command byte
        quint32 od = 0;        // index high << 16 | index low << 8 | subindex
        quint32 data = 0;      // the four data bytes, least significant first
        QByteArray segment;    // the seven bytes a segment reply may carry
    };

    explicit PollingProtocol(QObject *parent = nullptr);
    ~PollingProtocol() override;

    // DriveProtocol. Thread-safe: from another thread the call is queued to
    // the protocol thread, in call order.
    void request(quint32 od, quint8 cmd, qint32 data) override;
    void resendLastRequest() override;
    void clearReceiveBuffer() override;
    void setReadListSelector(int selector) override;

    int readListSelector() const;
    quint32 lastOD() const;
    quint8 lastCmd() const;

    QThread *workerThread() const { return m_thread; }
    // Stops the worker thread; the object is not usable afterwards.
    void shutdown();

    // Nanoseconds on the process-wide clock that spaces the frames.
    static qint64 clockNsecs();

    static constexpr int kFrameSpacingMs = 10;

signals:
    // Every frame written to the link, with the clock time of the write.
    void sigFrameSent(QByteArray frame, qint64 nsecs);
    // A request of normal polling has been answered: the request's object and
    // command (0x40 for a whole string read), the value or abort code, and
    // whether the drive accepted it. Emitted after the reply is published.
    void sigRequestAnswered(uint od, uint cmd, uint data, bool ok);

protected:
    // ---- Frame layer, supplied by the link; called on the protocol thread
    // with Global's lock held.
    virtual QByteArray buildRequestFrame(quint32 od, quint8 cmd, quint32 data) const = 0;
    // Writes one frame to the link; false when it could not be written.
    virtual bool transmit(const QByteArray &frame) = 0;
    // Forgets the bytes received but not yet consumed.
    virtual void dropReceivedBytes() = 0;
    // Hands one decoded reply to the windows (rs232Signal / CANSignal).
    virtual void publish(uint od, uint data, const QByteArray &bytes, bool ok) = 0;
    // Whether a reply command answers the segment request sent (0x60 or
    // 0x70). A link whose segment replies carry the toggle says so here; by
    // default every reply is taken.
    virtual bool isSegmentReplyFor(quint8 replyCmd, quint8 requestCmd) const;

    // ---- Shared rules; protocol thread only.
    // Sends a request and remembers it as the last one.
    void write(quint32 od, quint8 cmd, quint32 data);
    // Writes a frame, spaced at least 10 ms from the previous one outside a download.
    void writeArray(const QByteArray &frame);
    // Sends the last frame again.
    void resend();
    // One complete, well-formed reply of the link (takes Global's lock).
    void handleReply(const Reply &reply);

    void readNext();
    void writeNextOD();
    void readOnce();

    // Hooks for the oscilloscope states; the pages that run them fill these in.
    virtual void handleScopeComputerState(quint32 od, quint32 value, bool ok);
    virtual void handleScopeDriverState(quint32 od, quint32 value, bool ok);

    Global *global() const { return m_global; }

    quint8 m_lastCmd = 0;
    quint32 m_lastData = 0;
    quint32 m_lastOD = 0;
    QByteArray m_sendArray;
    int m_readListSelector = 0;
    // 0 plain object; 1 a string object is being read; 2 its last segment arrived.
    int m_stringState = 0;
    QByteArray m_stringBytes;

private:
    // Decodes the value of a reply by the last request; false for an error reply.
    quint32 decode(const Reply &reply, bool &ok);
    void handleFormulaState(quint32 od, quint32 value, bool ok);
    void handleNormalState(quint32 od, quint32 value, bool ok);
    void restartPolling();
    bool runOnProtocolThread(void (PollingProtocol::*method)());

    Global *m_global = nullptr;
    QThread *m_thread = nullptr;
    qint64 m_lastFrameNsecs = -1;
};

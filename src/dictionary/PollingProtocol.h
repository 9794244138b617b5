#pragma once

#include "DriveProtocol.h"
#include "DriveTransfer.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <atomic>
#include <memory>

class Global;
class QThread;

// The request/reply rules that every drive link follows, whatever its frames
// look like: one request outstanding at a time; after connecting, the objects
// used by unit formulas are read once; then every reply triggers the next
// request — a pending write if any, otherwise the next object of the two
// polling lists, alternately; polling restarts when a window shrank a list
// under its index; segmented reads of string objects; frame spacing.
//
// Every reply is checked against the request it claims to answer (object,
// command, segment toggle) before anything is published. A reply that does
// not answer the last request is dropped; the connection check of Global
// repeats the request after a silent tick and declares the link lost after
// five. Only an answer counts as a reply seen, so a drive that keeps giving
// wrong answers ends as a lost link, never as a silent stall.
//
// Long transfers (DriveTransfer) get every answer while Global's receive
// state is theirs; polling resumes when they finish.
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
class PollingProtocol : public QObject, public DriveProtocol, private DriveTransfer::Link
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

    // Hands the link to a transfer: sets Global's receive state to the
    // transfer's and sends its first request. Thread-safe (queued to the
    // protocol thread). sigTransferFinished follows when it is done; a
    // transfer whose receive state is changed from outside is abandoned.
    void runTransfer(std::shared_ptr<DriveTransfer> transfer);

    // Frames follow each other without the 10 ms spacing. For the fuzzing
    // harnesses only, which must not sleep between replies.
    void disableFrameSpacingForFuzzing() { m_spacingEnabled = false; }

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
    // A transfer started by runTransfer has finished, or was abandoned
    // because the receive state was changed from outside.
    void sigTransferFinished();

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
    // The value an accepted write reply stands for: by default the value
    // written (a CANopen write reply carries none: its bytes 4-7 are
    // reserved). A link whose write reply echoes the value says so here.
    virtual quint32 writtenValue(quint32 replyData, quint32 requestData) const;
    // Clock time at which the last frame handed to transmit() actually left:
    // by default when transmit() returned. A link whose adapter writes later
    // on a thread of its own reports that time here (-1: not yet written).
    virtual qint64 lastFrameWrittenNsecs(qint64 handedOverNsecs, qint64 transmitReturnedNsecs) const;
    // The bits of a segmented-read start (0x41) that give the string's size.
    virtual quint32 announcedSizeMask() const;
    // Whether a string read in segments is published only once two reads in
    // a row agree. Serial segments name no object and carry an 8-bit
    // checksum only, so torn or shifted bytes can pass as a segment; CAN
    // frames are guarded by the bus.
    virtual bool confirmsSegmentedStrings() const { return false; }
    bool confirmedString(quint32 od, const QByteArray &bytes);
    static bool hasControlBytes(const QByteArray &text);

    // ---- Shared rules; protocol thread only.
    // Sends a request and remembers it as the last one.
    void write(quint32 od, quint8 cmd, quint32 data);
    // Writes a frame, spaced at least 10 ms from the actual send of the
    // previous one outside a download.
    void writeArray(const QByteArray &frame);
    // Sends the last frame again.
    void resend();
    // One complete, well-formed reply of the link (takes Global's lock).
    void handleReply(const Reply &reply);
    // Bytes received while a transfer that takes raw bytes runs: handed to
    // it, and true. False when no such transfer runs (takes Global's lock).
    bool passRawBytes(const QByteArray &bytes);
    // Whether a reply answers the last request: its object (aborts too), a
    // reply command that fits the request command, the segment toggle.
    // A segmented-upload start (0x41) fits a polled read only of a string.
    bool answersLastRequest(const Reply &reply, bool segmentedUploadAllowed) const;

    void readNext();
    void writeNextOD();
    void readOnce();

    Global *global() const { return m_global; }

    quint8 m_lastCmd = 0;
    quint32 m_lastData = 0;
    quint32 m_lastOD = 0;
    QByteArray m_sendArray;
    int m_readListSelector = 0;
    // 0 plain object; 1 a string object is being read.
    int m_stringState = 0;
    QByteArray m_stringBytes;
    quint32 m_announcedSize = 0; // of the string being read, as far as announcedSizeMask() covers
    // The last complete segmented read of each string object, and how many
    // reads in a row have not agreed (confirmsSegmentedStrings).
    QHash<quint32, QByteArray> m_lastStringRead;
    int m_unconfirmedStringReads = 0;
    static constexpr int kMaxUnconfirmedStringReads = 4;
    bool m_skipUnconfirmedString = false;

private:
    // A request answered in full: a value, a whole string, or a refusal.
    struct Answer
    {
        quint32 od = 0;
        quint8 cmd = 0; // the request's command; 0x40 for a whole string read
        quint32 value = 0;
        QByteArray bytes;
        bool ok = true;
    };
    // Takes an accepted reply into the request under way; true with the
    // answer when the request is complete, false when the next segment of a
    // string has been asked for.
    // rejected: the reply cannot belong to the transfer under way and is
    // dropped like a reply to another request.
    bool takeReply(const Reply &reply, Answer &answer, bool &rejected);
    void handleFormulaState(const Answer &answer);
    void handleNormalState(const Answer &answer);
    // DriveTransfer::Link
    void sendRequest(quint32 od, quint8 cmd, quint32 data) override;
    void finishTransfer() override;
    void sendBytes(const QByteArray &bytes) override;
    void startTransfer(const std::shared_ptr<DriveTransfer> &transfer);
    void restartPolling();
    bool runOnProtocolThread(void (PollingProtocol::*method)());
    // Called on the protocol thread just before it waits for events.
    void sleepOutFrameSpacing();

    Global *m_global = nullptr;
    QThread *m_thread = nullptr;
    qint64 m_lastHandOverNsecs = -1; // when the last frame was given to transmit()
    qint64 m_lastFrameNsecs = -1;    // when transmit() returned
    bool m_spacingDue = false;       // a spaced frame went out; its spacing is not yet slept out
    std::atomic<bool> m_spacingEnabled{true};
    std::shared_ptr<DriveTransfer> m_transfer;
};

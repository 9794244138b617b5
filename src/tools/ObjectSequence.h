#pragma once

#include "dictionary/DriveTransfer.h"
#include "dictionary/SegmentedUpload.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

class PollingProtocol;

// Global::commState while a settings transfer has the link.
constexpr int kSettingsTransferState = 5;

// One object of a settings transfer: read it, or write a raw value and read
// it back.
struct SequenceStep
{
    quint32 od = 0;
    bool write = false;
    quint32 raw = 0;     // the value written
    quint8 writeCmd = 0; // the write request's command byte
    // Read the object back after the write. A command object (store,
    // reboot) is not: its reading means something else.
    bool readBack = true;
};

// What became of one step.
struct StepOutcome
{
    int index = -1;
    quint32 od = 0;
    bool ok = false;          // the value was read (after the write, for a write step)
    bool written = false;     // a write step whose write the drive accepted
    quint32 abortCode = 0;    // the drive's refusal, when ok is false
    bool malformed = false;   // the drive's answer did not make a value
    QString value;            // decimal text (the text for a string object)
};
Q_DECLARE_METATYPE(StepOutcome)

// The objects of a backup, restore or DCF read, one request at a time over
// the link the protocol hands over: a read (segmented for strings) per read
// step, a write followed by a read per write step. The protocol's frame
// spacing and Global's connection check apply as to every request. Runs on
// the protocol thread; the outcomes reach a SequenceRun on its own thread.
class ObjectSequence : public DriveTransfer
{
public:
    // Receives the outcomes; posted to the receiver's thread while it exists.
    class Channel
    {
    public:
        void post(std::function<void()> call);
        void attach(QObject *receiver);
        void detach();

    private:
        QMutex m_mutex;
        QObject *m_receiver = nullptr;
    };

    ObjectSequence(QList<SequenceStep> steps, std::shared_ptr<Channel> channel,
                   std::function<void(const StepOutcome &)> onOutcome, std::function<void()> onDone);

    int receiveState() const override { return kSettingsTransferState; }
    void start(Link &link) override;
    void handleReply(const Reply &reply, Link &link) override;

    // Ends the sequence at the next reply (the step under way is not reported).
    void cancel() { m_cancelled = true; }

private:
    // The link as the upload of one object sees it: its end is the end of
    // the step, not of the transfer.
    class StepLink : public Link
    {
    public:
        Link *outer = nullptr;
        bool finished = false;
        void sendRequest(quint32 od, quint8 cmd, quint32 data) override { outer->sendRequest(od, cmd, data); }
        void finishTransfer() override { finished = true; }
        void sendBytes(const QByteArray &bytes) override { outer->sendBytes(bytes); }
    };

    void beginStep(Link &link);
    void beginRead(Link &link);
    void report(const StepOutcome &outcome, Link &link);
    QString valueText(quint32 od, const QByteArray &bytes) const;

    QList<SequenceStep> m_steps;
    std::shared_ptr<Channel> m_channel;
    std::function<void(const StepOutcome &)> m_onOutcome;
    std::function<void()> m_onDone;
    int m_index = 0;
    bool m_writing = false;
    bool m_written = false;
    std::unique_ptr<SegmentedUpload> m_upload;
    StepLink m_stepLink;
    std::atomic<bool> m_cancelled{false};
    bool m_done = false;
};

// Runs a list of steps on the link of a protocol and reports each outcome in
// the thread of this object (the GUI thread, or the command line's). A lost
// link, or another part of the program taking the link over, ends the run
// and says where it stopped.
class SequenceRun : public QObject
{
    Q_OBJECT
public:
    explicit SequenceRun(QObject *parent = nullptr);
    ~SequenceRun() override;

    // Starts the steps; false with the reason when the link is not free for
    // it (not connected, another transfer, or still starting up).
    bool start(const QList<SequenceStep> &steps, PollingProtocol *protocol, QString *reason);
    // Ends the run now; the link is handed back to polling at the drive's
    // next answer.
    void stop();
    bool isRunning() const { return m_running; }
    int stepCount() const { return m_steps.size(); }
    int doneCount() const { return m_done; }

signals:
    void sigStepDone(StepOutcome outcome);
    // complete: every step was done. Otherwise stopReason says where and why it stopped.
    void sigFinished(bool complete, QString stopReason);

private:
    void dealOutcome(const StepOutcome &outcome);
    void dealDone();
    void end(bool complete, const QString &reason);
    QString stoppedText(const QString &cause) const;

    QList<SequenceStep> m_steps;
    std::shared_ptr<ObjectSequence::Channel> m_channel;
    std::shared_ptr<ObjectSequence> m_sequence;
    QList<QMetaObject::Connection> m_connections;
    // Notices a link closed by the user, which is no loss and sends no signal.
    QTimer *m_linkWatch = nullptr;
    bool m_running = false;
    int m_done = 0;
};

/*
 * Runs a list of read and write steps over a link, one request at a time, and carries each result
 * back to a QObject on another thread. ObjectSequence is driven by start and handleReply on the
 * protocol thread. Each reply either completes a write or feeds the current SegmentedUpload
 * through a StepLink; once a step ends, its StepOutcome is posted through the shared Channel
 * before the next step begins. SequenceRun owns the Channel and the sequence, checks that the link
 * is free, and turns posted outcomes, the done call, the link watch and takeovers into sigStepDone
 * and a single sigFinished. The cross-thread calls are cancel, through an atomic flag, and detach,
 * under the Channel's mutex.
 */
#include "ObjectSequence.h"

#include "dictionary/Global.h"
#include "dictionary/PollingProtocol.h"
#include "ParameterFiles.h"

#include <QCoreApplication>
#include <QMutexLocker>

// ---- Channel ---------------------------------------------------------------

void ObjectSequence::Channel::post(std::function<void()> call)
{
    // The lock keeps a detach on the other thread from landing between the check and the post;
    // once detached, posts are dropped.
    QMutexLocker locker(&m_mutex);
    if (m_receiver)
        QMetaObject::invokeMethod(m_receiver, std::move(call), Qt::QueuedConnection);
}

void ObjectSequence::Channel::attach(QObject *receiver)
{
    QMutexLocker locker(&m_mutex);
    m_receiver = receiver;
}

void ObjectSequence::Channel::detach()
{
    QMutexLocker locker(&m_mutex);
    m_receiver = nullptr;
}

// ---- ObjectSequence (protocol thread) -----------------------------------------

ObjectSequence::ObjectSequence(QList<SequenceStep> steps, std::shared_ptr<Channel> channel,
                               std::function<void(const StepOutcome &)> onOutcome, std::function<void()> onDone)
    : m_steps(std::move(steps)), m_channel(std::move(channel)), m_onOutcome(std::move(onOutcome)),
      m_onDone(std::move(onDone))
{
}

void ObjectSequence::start(Link &link)
{
    // m_cancelled is not reset here, so a sequence cancelled before start ends at once.
    m_index = 0;
    m_done = false;
    beginStep(link);
}

void ObjectSequence::beginStep(Link &link)
{
    // Ending sets m_done so later replies are ignored, posts the done call, then hands the link
    // back through finishTransfer.
    if (m_cancelled || m_index >= m_steps.size()) {
        m_done = true;
        // The callback is copied into the posted lambda, so running it later does not read members
        // of the sequence.
        auto onDone = m_onDone;
        m_channel->post([onDone] { onDone(); });
        link.finishTransfer();
        return;
    }
    const SequenceStep &step = m_steps.at(m_index);
    // m_written records whether this step's write was accepted, for the read-back outcome.
    m_written = false;
    if (step.write) {
        m_writing = true;
        link.sendRequest(step.od, step.writeCmd, step.raw);
        return;
    }
    beginRead(link);
}

void ObjectSequence::beginRead(Link &link)
{
    m_writing = false;
    // Each step gets a fresh upload, which signals its end through m_stepLink; that flag is reset
    // here.
    m_upload = std::make_unique<SegmentedUpload>(m_steps.at(m_index).od, kSettingsTransferState);
    m_stepLink.outer = &link;
    m_stepLink.finished = false;
    m_upload->start(m_stepLink);
}

void ObjectSequence::handleReply(const Reply &reply, Link &link)
{
    if (m_done)
        return;
    if (m_cancelled) {
        // A cancelled sequence drops this reply, and the step under way is never reported.
        beginStep(link); // ends the sequence
        return;
    }
    const SequenceStep &step = m_steps.at(m_index);
    if (m_writing) {
        if (!reply.ok) {
            StepOutcome outcome;
            outcome.od = step.od;
            // The data of a refused write's reply is its abort code; no read-back follows a
            // refusal.
            outcome.abortCode = reply.data;
            report(outcome, link);
            return;
        }
        m_written = true;
        if (!step.readBack) {
            StepOutcome outcome;
            outcome.od = step.od;
            outcome.ok = true;
            outcome.written = true;
            report(outcome, link);
            return;
        }
        beginRead(link);
        return;
    }
    // The step link is pointed at this reply's link before the upload sends any request through
    // it.
    m_stepLink.outer = &link;
    m_upload->handleReply(reply, m_stepLink);
    // The upload has not called finishTransfer on the step link yet, so the next reply goes to it
    // as well.
    if (!m_stepLink.finished)
        return;
    StepOutcome outcome;
    outcome.od = step.od;
    outcome.written = m_written;
    if (m_upload->succeeded()) {
        outcome.ok = true;
        outcome.value = valueText(step.od, m_upload->bytes());
        // A value read is also stored as the object's current value in the database.
        Global::getInstance()->setCurrentValue(step.od, outcome.value);
    } else {
        outcome.abortCode = m_upload->abortCode();
        // A failed upload with abort code 0 ended without a drive abort, so the answer counts as
        // malformed.
        outcome.malformed = m_upload->abortCode() == 0;
    }
    report(outcome, link);
}

QString ObjectSequence::valueText(quint32 od, const QByteArray &bytes) const
{
    Global *g = Global::getInstance();
    if (g->isVisibleString(od)) {
        QByteArray text = bytes;
        // A string ends at its first NUL; any bytes after it are dropped.
        const int nul = text.indexOf('\0');
        if (nul >= 0)
            text.truncate(nul);
        return g->valueToString(od, 0, text);
    }
    quint32 raw = 0;
    // Up to four bytes are read little-endian: bytes 34 12 give 0x1234, and no bytes give 0.
    for (int i = qMin(bytes.size(), 4) - 1; i >= 0; --i)
        raw = (raw << 8) | static_cast<quint8>(bytes.at(i));
    return g->valueToString(od, raw, bytes);
}

void ObjectSequence::report(const StepOutcome &outcome, Link &link)
{
    StepOutcome done = outcome;
    // The step index is stamped here so the receiver can count finished steps.
    done.index = m_index;
    auto onOutcome = m_onOutcome;
    m_channel->post([onOutcome, done] { onOutcome(done); });
    // The upload is released and the next step begins at once, still inside this reply's handling.
    m_upload.reset();
    ++m_index;
    beginStep(link);
}

// ---- SequenceRun (its own thread) --------------------------------------------

SequenceRun::SequenceRun(QObject *parent) : QObject(parent), m_linkWatch(new QTimer(this))
{
    // Registration lets StepOutcome travel through queued signals.
    qRegisterMetaType<StepOutcome>();
    m_linkWatch->setInterval(200);
    connect(m_linkWatch, &QTimer::timeout, this, [this] {
        // State 1 is connected, as start() requires; state 0 is reported as a lost link and any
        // other value as a closed one.
        const int state = Global::getInstance()->connectState;
        if (state != 1)
            end(false, stoppedText(state == 0 ? tr("the link was lost") : tr("the link was closed")));
    });
}

SequenceRun::~SequenceRun()
{
    // Detaching first stops outcomes posted from now on reaching this object; cancel makes the
    // protocol thread stop at its next reply.
    if (m_channel)
        m_channel->detach();
    if (m_sequence)
        m_sequence->cancel();
}

bool SequenceRun::start(const QList<SequenceStep> &steps, PollingProtocol *protocol, QString *reason)
{
    Global *g = Global::getInstance();
    if (m_running) {
        *reason = tr("A transfer is running already.");
        return false;
    }
    // reason is written on every failure path, so it must not be null.
    if (!protocol || g->connectState != 1) {
        *reason = tr("You should connect to driver first!");
        return false;
    }
    if (g->commState != 0) {
        if (g->commState == 1)
            *reason = tr("The drive is still being read after connecting; try again in a moment.");
        else if (g->commState == kSettingsTransferState)
            *reason = tr("The last transfer is still waiting for the drive's answer; try again in a moment.");
        else
            *reason = tr("The link is busy with the oscilloscope or a firmware download.");
        return false;
    }
    m_steps = steps;
    m_done = 0;
    // Each run gets its own channel; detaching the old one drops outcomes still coming from an
    // earlier sequence.
    if (m_channel)
        m_channel->detach();
    m_channel = std::make_shared<ObjectSequence::Channel>();
    m_channel->attach(this);
    m_sequence = std::make_shared<ObjectSequence>(
        steps, m_channel, [this](const StepOutcome &o) { dealOutcome(o); }, [this] { dealDone(); });
    m_running = true;
    m_connections << connect(g, &Global::sigDisconnected, this, [this] {
        end(false, stoppedText(tr("the link was lost")));
    });
    // The protocol ends a transfer whose receive state another part of the
    // program changed (a new connection, a database switch).
    m_connections << connect(protocol, &PollingProtocol::sigTransferFinished, this, [this] {
        // A run whose outcomes have all arrived is left to dealDone; only a run with steps left
        // counts as taken over.
        if (m_running && m_done < m_steps.size())
            end(false, stoppedText(tr("the link was taken over by another request")));
    }, Qt::QueuedConnection);
    // With no steps, neither the link watch nor a transfer is started.
    if (steps.isEmpty()) {
        // Nothing to do: done, but after the caller has seen the start.
        QMetaObject::invokeMethod(this, [this] { end(true, QString()); }, Qt::QueuedConnection);
        return true;
    }
    m_linkWatch->start();
    protocol->runTransfer(m_sequence);
    return true;
}

void SequenceRun::stop()
{
    end(false, stoppedText(tr("stopped by the user")));
}

QString SequenceRun::stoppedText(const QString &cause) const
{
    // m_done is both the number of reported steps and the index of the step under way: with 3 of
    // 10 done, the fourth step's object is named.
    if (m_done < m_steps.size())
        return tr("Stopped at object %1 (%2 of %3 done): %4.")
            .arg(odText(m_steps.at(m_done).od))
            .arg(m_done)
            .arg(m_steps.size())
            .arg(cause);
    return tr("Stopped: %1.").arg(cause);
}

void SequenceRun::dealOutcome(const StepOutcome &outcome)
{
    if (!m_running)
        return;
    // Outcome index 4 gives 5 done, since indexes start at 0.
    m_done = outcome.index + 1;
    emit sigStepDone(outcome);
}

void SequenceRun::dealDone()
{
    if (!m_running)
        return;
    // A run is complete only when every step was reported; a sequence that ended earlier, such as
    // a cancelled one, gets a stop text.
    if (m_done >= m_steps.size())
        end(true, QString());
    else
        end(false, stoppedText(tr("the transfer ended early")));
}

void SequenceRun::end(bool complete, const QString &reason)
{
    // Only the first call acts, so a run emits sigFinished once.
    if (!m_running)
        return;
    m_running = false;
    m_linkWatch->stop();
    if (m_sequence)
        m_sequence->cancel();
    for (const auto &c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
    // After detaching, outcomes of the cancelled sequence that are still in flight are dropped.
    if (m_channel)
        m_channel->detach();
    emit sigFinished(complete, reason);
}

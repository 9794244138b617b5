/*
 * Runs scope recordings on the connected drive and hands the results to its own thread through Qt
 * signals. In computer mode, a sampling transfer on the protocol thread pushes values into a
 * mutex-guarded queue that a 20 ms timer drains. In driver mode, the set-up is written through
 * Global, the control object is written to arm and then polled until it reads 0, and a
 * ScopeDriverUpload fetches the recording; it re-arms unless the run is single or a stop was
 * requested. readSetup and reread instead poll the set-up objects and rebuild a ScopeSetup from
 * their values. Protocol answers arrive through queued connections made at each start, and every
 * path leaves through end, which returns to Idle.
 */
#include "ScopeAcquisition.h"

#include "ScopeTransfers.h"
#include "dictionary/Global.h"
#include "dictionary/PollingProtocol.h"

#include <QDebug>
#include <QTime>

namespace {
constexpr quint8 kCmdRead = 0x40;

// What a reread reads back before the upload: the channel slots, the
// timing and the trigger.
const QList<quint32> &setupObjects()
{
    // takeSetupValue goes on only after every one of these objects has answered.
    static const QList<quint32> ods{0x230001, 0x230002, 0x230003, 0x230004, 0x230005, 0x230006, 0x230008,
                                    0x230009, 0x23000A, 0x23000B, 0x23000C, 0x23000D, 0x23000E};
    return ods;
}

// The channels a recorder's slots record: slot n is channel n; the 32-bit
// slot of a pair (0x230005 for channels 1-2, 0x230006 for 3-4) fills the
// first channel of its pair that has no object of its own.
void channelsFromSlots(const QHash<quint32, quint32> &values, ScopeSetup *s)
{
    for (int c = 0; c < kScopeChannels; ++c) {
        const quint32 slot = values.value(ScopeObjects::kChannelSlot1 + static_cast<quint32>(c));
        // A slot value below 256 means no channel. Otherwise the object is the value shifted right
        // 8 bits: 0x12345620 gives object 0x123456.
        s->channelOd[c] = slot >= 256 ? slot >> 8 : 0;
    }
    for (int pair = 0; pair < 2; ++pair) {
        const quint32 wide = values.value(pair == 0 ? ScopeObjects::kWideSlotA : ScopeObjects::kWideSlotB);
        if (wide < 256)
            continue;
        // A 32-bit slot fills only the first empty channel of its pair (channels 0-1 or 2-3); if
        // both channels already have objects, it is dropped.
        for (int c = 2 * pair; c < 2 * pair + 2; ++c) {
            if (s->channelOd[c] == 0) {
                s->channelOd[c] = wide >> 8;
                break;
            }
        }
    }
}
} // namespace

ScopeAcquisition::ScopeAcquisition(QObject *parent) : QObject(parent)
{
    m_drainTimer.setInterval(20);
    connect(&m_drainTimer, &QTimer::timeout, this, &ScopeAcquisition::drainSamples);
    // A closed or lost link ends any running recording through dealDisconnected.
    connect(Global::getInstance(), &Global::sigDisconnected, this, &ScopeAcquisition::dealDisconnected);
}

ScopeAcquisition::~ScopeAcquisition()
{
    // Stops a running sampling transfer and removes any polling entries this object added.
    if (m_sampling)
        m_sampling->stop();
    removeControlFromPolling();
}

PollingProtocol *ScopeAcquisition::protocol() const
{
    // Null when the current protocol is not a PollingProtocol; start and readDriveSetup then
    // refuse.
    return dynamic_cast<PollingProtocol *>(Global::getInstance()->currentProtocol());
}

qint64 ScopeAcquisition::uploadBytes() const
{
    return m_upload ? m_upload->bytesReceived() : 0;
}

qint64 ScopeAcquisition::uploadAnnounced() const
{
    return m_upload ? m_upload->bytesAnnounced() : 0;
}

void ScopeAcquisition::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit sigStateChanged(state);
}

ScopeRecording ScopeAcquisition::emptyRecording() const
{
    Global *g = Global::getInstance();
    ScopeRecording r;
    r.setup = m_setup;
    for (int c = 0; c < kScopeChannels; ++c) {
        ScopeChannel &ch = r.channels[c];
        ch.od = m_setup.channelOd[c];
        // A channel counts as enabled only when its slot maps to an object; the data type is
        // looked up only for enabled channels.
        ch.enabled = ch.od != 0;
        ch.dataType = ch.enabled ? g->getDataType(ch.od) : QString();
    }
    return r;
}

bool ScopeAcquisition::start(bool single, QString *error, int samplesPerChannel)
{
    Global *g = Global::getInstance();
    const auto refuse = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // A refusal only fills the error text and returns false; the state is not touched.
    if (isRunning())
        return refuse(tr("A recording is already running."));
    if (g->connectState != 1)
        return refuse(tr("You should connect driver first!"));
    m_protocol = protocol();
    if (!m_protocol)
        return refuse(tr("You should connect driver first!"));
    QString problem;
    // In driver mode the writes are built and checked together; in computer mode the set-up is
    // only checked. Any problem refuses before anything is started.
    const QList<ScopeWrite> writes = m_setup.mode == ScopeMode::Driver ? scopeSetupWrites(m_setup, &problem) : QList<ScopeWrite>();
    if (m_setup.mode == ScopeMode::Computer)
        problem = scopeSetupProblem(m_setup);
    if (!problem.isEmpty())
        return refuse(problem);

    m_single = single;
    m_stopRequested = false;
    m_recording = emptyRecording();
    m_clock.start();
    // Connections from the previous run are dropped first, so each answer reaches dealAnswered
    // only once.
    for (const auto &c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
    // The protocol emits on its own thread; the queued connections run these handlers on this
    // object's thread.
    m_connections << connect(m_protocol, &PollingProtocol::sigRequestAnswered, this, &ScopeAcquisition::dealAnswered,
                             Qt::QueuedConnection);
    m_connections << connect(m_protocol, &PollingProtocol::sigTransferFinished, this,
                             &ScopeAcquisition::dealTransferFinished, Qt::QueuedConnection);

    if (m_setup.mode == ScopeMode::Computer) {
        setState(State::Sampling);
        // Samples arrive on the protocol thread; they wait in a queue that
        // outlives this object and are taken in on this thread.
        m_samples = std::make_shared<SampleQueue>();
        std::shared_ptr<SampleQueue> queue = m_samples;
        // The callback runs on the protocol thread and touches only the queue, under its mutex.
        // The queue is captured by shared_ptr, so it stays valid even if this object is gone.
        m_sampling = std::make_shared<ScopeComputerSampling>(m_setup, [queue](int channel, double value) {
            QMutexLocker locker(&queue->mutex);
            queue->samples.append({channel, value});
        }, samplesPerChannel);
        m_drainTimer.start();
        m_protocol->runTransfer(m_sampling);
        return true;
    }

    setState(State::Configuring);
    m_pendingWrites.clear();
    for (const ScopeWrite &w : writes) {
        // A write Global does not accept ends the run and refuses. Each accepted write is
        // remembered until dealAnswered sees the drive acknowledge it.
        if (!g->insertWriteOD(w.od, w.text, w.unit)) {
            end(tr("The set-up could not be written to %1.").arg(scopeObjectName(w.od)));
            return refuse(tr("The set-up could not be written to %1.").arg(scopeObjectName(w.od)));
        }
        m_pendingWrites.insert(w.od);
    }
    qDebug().noquote() << "Start at:" << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    // True means the set-up writes have started; the outcome comes later through sigStopped.
    return true;
}

bool ScopeAcquisition::reread(QString *error)
{
    return readDriveSetup(false, error);
}

bool ScopeAcquisition::readSetup(QString *error)
{
    return readDriveSetup(true, error);
}

bool ScopeAcquisition::readDriveSetup(bool only, QString *error)
{
    Global *g = Global::getInstance();
    // The check also sets m_protocol, which startUpload later uses.
    if (isRunning() || g->connectState != 1 || !(m_protocol = protocol())) {
        if (error)
            *error = isRunning() ? tr("A recording is already running.") : tr("You should connect driver first!");
        return false;
    }
    // A set-up read is always single, so after its upload the run ends instead of re-arming.
    m_single = true;
    m_stopRequested = false;
    // readSetup (only true) stops once the set-up is read; reread then also waits for the drive's
    // recording and uploads it.
    m_setupOnly = only;
    if (!only)
        m_recording = emptyRecording();
    m_clock.start();
    for (const auto &c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
    m_connections << connect(m_protocol, &PollingProtocol::sigRequestAnswered, this, &ScopeAcquisition::dealAnswered,
                             Qt::QueuedConnection);
    m_connections << connect(m_protocol, &PollingProtocol::sigTransferFinished, this,
                             &ScopeAcquisition::dealTransferFinished, Qt::QueuedConnection);
    m_setupValues.clear();
    setState(State::ReadingSetup);
    // Global's poll list is shared with the protocol thread, so it is changed only under the spin
    // lock; each set-up object is added once.
    MySpinLockGuard guard(g->m_spinLock);
    for (quint32 od : setupObjects())
        if (!g->m_readODList.contains(od))
            g->m_readODList.append(od);
    return true;
}

void ScopeAcquisition::takeSetupValue(quint32 od, quint32 data)
{
    Global *g = Global::getInstance();
    // A repeated answer overwrites the earlier value; nothing happens until all thirteen objects
    // have a value.
    m_setupValues.insert(od, data);
    for (quint32 o : setupObjects())
        if (!m_setupValues.contains(o))
            return;
    {
        MySpinLockGuard guard(g->m_spinLock);
        // Once every value is in, the set-up objects are taken off polling so they are not read
        // again.
        for (quint32 o : setupObjects())
            g->m_readODList.removeOne(o);
    }
    ScopeSetup s;
    s.mode = ScopeMode::Driver;
    channelsFromSlots(m_setupValues, &s);
    const auto text = [&](quint32 o) { return g->valueToString(o, m_setupValues.value(o), {}); };
    s.sampleTime = text(ScopeObjects::kSampleTime);
    s.samples = text(ScopeObjects::kSamples);
    s.offsetText = text(ScopeObjects::kTriggerOffset);
    s.triggerMode = m_setupValues.value(ScopeObjects::kTriggerMode);
    const quint32 source = m_setupValues.value(ScopeObjects::kTriggerSource);
    // As with the channel slots, a source below 256 means no trigger object.
    s.triggerEnabled = source >= 256;
    s.triggerOd = source >= 256 ? source >> 8 : 0;
    s.levelUnit = QStringLiteral("DEC");
    s.levelText = text(ScopeObjects::kTriggerLevel);
    s.maskText = QString::number(m_setupValues.value(ScopeObjects::kTriggerMask), 16).toUpper();
    // readSetup adopts the set-up without checking it and ends with no error.
    if (m_setupOnly) {
        m_setup = s;
        emit sigSetupRead();
        end(QString());
        return;
    }
    // reread ends with scopeSetupProblem's reason when the drive's set-up is unusable, and m_setup
    // keeps its earlier value.
    const QString problem = scopeSetupProblem(s);
    if (!problem.isEmpty()) {
        end(tr("The drive's recording cannot be read: %1").arg(problem));
        return;
    }
    m_setup = s;
    m_recording = emptyRecording();
    emit sigSetupRead();
    waitForRecording();
}

void ScopeAcquisition::arm()
{
    setState(State::Arming);
    // Writing 1 to the control object starts a recording; dealAnswered waits for the drive to
    // acknowledge this write.
    if (!Global::getInstance()->insertWriteOD(ScopeObjects::kControl, QStringLiteral("1"), QStringLiteral("DEC")))
        end(tr("The recording could not be started."));
}

void ScopeAcquisition::waitForRecording()
{
    setState(State::Waiting);
    Global *g = Global::getInstance();
    MySpinLockGuard guard(g->m_spinLock);
    // The control object is polled from here on; dealAnswered starts the upload when it reads 0.
    if (!g->m_readODList.contains(ScopeObjects::kControl))
        g->m_readODList.append(ScopeObjects::kControl);
}

void ScopeAcquisition::removeControlFromPolling()
{
    Global *g = Global::getInstance();
    MySpinLockGuard guard(g->m_spinLock);
    g->m_readODList.removeOne(ScopeObjects::kControl);
    // The set-up objects are removed only in ReadingSetup, the state that added them.
    if (m_state == State::ReadingSetup)
        for (quint32 od : setupObjects())
            g->m_readODList.removeOne(od);
}

void ScopeAcquisition::startUpload()
{
    removeControlFromPolling();
    setState(State::Uploading);
    m_upload = std::make_shared<ScopeDriverUpload>(emptyRecording());
    m_protocol->runTransfer(m_upload);
}

void ScopeAcquisition::dealAnswered(uint od, uint cmd, uint data, bool ok)
{
    // Read answers carry command 0x40; every other command is treated as a write answer.
    const bool isRead = cmd == kCmdRead;
    switch (m_state) {
    case State::Configuring:
        // Configuring reacts only to write answers for pending objects. The first refusal ends the
        // run; the last acknowledgement arms the recording.
        if (isRead || !m_pendingWrites.contains(od))
            return;
        if (!ok) {
            end(tr("The drive refused the set-up of %1: %2")
                    .arg(scopeObjectName(od), Global::getInstance()->getAbortCodeText(data)));
            return;
        }
        m_pendingWrites.remove(od);
        if (m_pendingWrites.isEmpty())
            arm();
        return;
    case State::Arming:
        if (isRead || od != ScopeObjects::kControl)
            return;
        if (!ok) {
            end(tr("The drive refused to start a recording: %1").arg(Global::getInstance()->getAbortCodeText(data)));
            return;
        }
        waitForRecording();
        return;
    case State::ReadingSetup:
        if (!isRead || !setupObjects().contains(od))
            return;
        if (!ok) {
            end(tr("The drive refused to give its recording set-up: %1").arg(Global::getInstance()->getAbortCodeText(data)));
            return;
        }
        takeSetupValue(od, data);
        return;
    case State::Waiting:
        // Refusals and non-zero values are ignored, so polling simply continues until a successful
        // read returns 0.
        if (isRead && od == ScopeObjects::kControl && ok && data == 0)
            startUpload();
        return;
    default:
        return;
    }
}

void ScopeAcquisition::drainSamples()
{
    if (!m_samples)
        return;
    QVector<QPair<int, double>> samples;
    {
        QMutexLocker locker(&m_samples->mutex);
        // The queue is swapped out under its lock, so the lock is held only briefly. Samples taken
        // while not in Sampling are discarded.
        samples.swap(m_samples->samples);
    }
    if (m_state != State::Sampling)
        return;
    for (const auto &s : qAsConst(samples)) {
        m_recording.channels[s.first].raw.append(s.second);
        emit sigSampleAdded(s.first, s.second);
    }
}

void ScopeAcquisition::dealTransferFinished()
{
    // sigTransferFinished is not tied to one transfer, so each branch first checks that its own
    // transfer is the one that finished. A zero abort code ends quietly; any other ends with its
    // text.
    if (m_state == State::Sampling && m_sampling && m_sampling->isFinished()) {
        drainSamples();
        const quint32 abort = m_sampling->lastAbortCode();
        m_sampling.reset();
        end(abort ? tr("The drive refused a channel read: %1").arg(Global::getInstance()->getAbortCodeText(abort)) : QString());
        return;
    }
    if (m_state != State::Uploading || !m_upload || !m_upload->isFinished())
        return;
    // Moving the upload out leaves m_upload null, so a later finish signal passes the check above
    // and does nothing.
    const std::shared_ptr<ScopeDriverUpload> upload = std::move(m_upload);
    if (!upload->succeeded()) {
        end(upload->abortCode() ? tr("The drive refused the upload: %1").arg(Global::getInstance()->getAbortCodeText(upload->abortCode()))
                                : tr("The recording arrived incomplete."));
        return;
    }
    m_recording = upload->takeRecording();
    Global *g = Global::getInstance();
    // The formula objects' current values are saved with the recording.
    for (quint32 od : g->formulaODListFull())
        m_recording.formulaValues.append({od, g->getCurrentValue(od)});
    qDebug() << "scope upload:" << upload->bytesReceived() << "bytes," << m_recording.rowCount() << "records";
    emit sigRecordingFinished();
    // The state is checked again because slots of sigRecordingFinished have already run and may
    // have ended the run.
    if (m_single || m_stopRequested || m_state != State::Uploading) {
        end(QString());
        return;
    }
    m_recording = emptyRecording();
    arm();
}

void ScopeAcquisition::stop()
{
    switch (m_state) {
    case State::Idle:
        return;
    case State::Sampling:
        if (m_sampling)
            m_sampling->stop(); // ends at the next reply
        // Samples still queued are drained before end, so they join the recording.
        drainSamples();
        end(QString());
        return;
    case State::Uploading:
        m_stopRequested = true; // the upload under way completes, then nothing more
        return;
    default:
        end(QString());
        return;
    }
}

void ScopeAcquisition::linkDown()
{
    dealDisconnected();
}

void ScopeAcquisition::dealDisconnected()
{
    if (!isRunning())
        return;
    if (m_sampling) {
        m_sampling->stop();
        drainSamples();
    }
    // Dropping the upload makes its later finish signal a no-op in dealTransferFinished.
    m_upload.reset();
    end(tr("The link to the drive was closed or lost."));
}

void ScopeAcquisition::end(const QString &error)
{
    m_drainTimer.stop();
    removeControlFromPolling();
    m_pendingWrites.clear();
    // In computer mode, the formula values are taken at the end unless they are already there.
    if (m_state == State::Sampling && m_recording.formulaValues.isEmpty()) {
        Global *g = Global::getInstance();
        for (quint32 od : g->formulaODListFull())
            m_recording.formulaValues.append({od, g->getCurrentValue(od)});
    }
    for (const auto &c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
    setState(State::Idle);
    if (!error.isEmpty())
        qWarning().noquote() << "scope:" << error;
    qDebug().noquote() << "Stop at:" << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) << "Function took"
                       << elapsedMs() << "ms to run.";
    // An empty error means the run ended normally or was stopped.
    emit sigStopped(error);
}

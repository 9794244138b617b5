#pragma once

#include "ScopeRecording.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QVector>
#include <memory>

class PollingProtocol;
class ScopeDriverUpload;
class ScopeComputerSampling;

// Runs recordings on the open drive link, for the page and the command-line
// tool alike (GUI or main thread).
//
// "Driver": the set-up is written first and its writes awaited (they leave
// in no fixed order), then 1 is written to the control object, which is then
// polled with the other objects until it reads 0; the record buffer is then
// uploaded and decoded (ScopeDriverUpload). Continuous recording re-arms at
// once. "Computer": the channel objects are read in turn
// (ScopeComputerSampling), each reply one sample.
class ScopeAcquisition : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Configuring, Arming, ReadingSetup, Waiting, Uploading, Sampling };
    Q_ENUM(State)

    explicit ScopeAcquisition(QObject *parent = nullptr);
    ~ScopeAcquisition() override;

    void setSetup(const ScopeSetup &setup) { m_setup = setup; }
    const ScopeSetup &setup() const { return m_setup; }

    // Starts a recording; false with a sentence for the user when it cannot.
    // single: one recording (Driver mode) and stop; otherwise re-armed until stop().
    // samplesPerChannel: Computer mode stops after that many samples (0: on stop()).
    bool start(bool single, QString *error, int samplesPerChannel = 0);
    // Uploads the drive's last recording again without a new one (Driver
    // mode). The set-up it was made with is read from the drive first, so
    // the records decode whatever the page's fields say; setup() holds it
    // afterwards (sigSetupRead).
    bool reread(QString *error);
    // Only reads the recorder's set-up from the drive into setup()
    // (sigSetupRead), then stops; the recording shown stays.
    bool readSetup(QString *error);
    // Whether what runs is only readSetup().
    bool isReadingSetupOnly() const { return m_state == State::ReadingSetup && m_setupOnly; }
    void stop();
    // The link is gone (lost, or closed by the user): whatever runs ends
    // with a message.
    void linkDown();

    State state() const { return m_state; }
    bool isRunning() const { return m_state != State::Idle; }
    // The recording being made (Computer mode) or the last one finished.
    const ScopeRecording &recording() const { return m_recording; }
    // Bytes of the upload under way: received so far and announced (0 before the start).
    qint64 uploadBytes() const;
    qint64 uploadAnnounced() const;
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }

signals:
    // Computer mode: channel got its next sample (already in recording()).
    void sigSampleAdded(int channel, double raw);
    // A recording has been uploaded and decoded; recording() holds it.
    void sigRecordingFinished();
    // Nothing runs any more; error is empty after a normal end.
    void sigStopped(QString error);
    void sigStateChanged(ScopeAcquisition::State state);
    // reread() has read the drive's set-up into setup().
    void sigSetupRead();

private:
    void setState(State state);
    void dealAnswered(uint od, uint cmd, uint data, bool ok);
    void dealTransferFinished();
    void drainSamples();
    void dealDisconnected();
    void arm();
    void waitForRecording();
    void takeSetupValue(quint32 od, quint32 data);
    bool readDriveSetup(bool only, QString *error);
    void startUpload();
    void end(const QString &error);
    void removeControlFromPolling();
    ScopeRecording emptyRecording() const;
    PollingProtocol *protocol() const;

    ScopeSetup m_setup;
    ScopeRecording m_recording;
    State m_state = State::Idle;
    bool m_single = true;
    bool m_stopRequested = false;
    bool m_setupOnly = false;
    QSet<quint32> m_pendingWrites;
    QHash<quint32, quint32> m_setupValues; // set-up objects read back from the drive
    std::shared_ptr<ScopeDriverUpload> m_upload;
    std::shared_ptr<ScopeComputerSampling> m_sampling;
    PollingProtocol *m_protocol = nullptr;
    QList<QMetaObject::Connection> m_connections;
    QElapsedTimer m_clock;

    // "Computer" samples handed over from the protocol thread.
    struct SampleQueue
    {
        QMutex mutex;
        QVector<QPair<int, double>> samples;
    };
    std::shared_ptr<SampleQueue> m_samples;
    QTimer m_drainTimer;
};

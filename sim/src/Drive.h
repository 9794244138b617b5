#pragma once

#include "ErrorIoLogic.h"
#include "FirmwareReceiver.h"
#include "MotorModel.h"
#include "ObjectStore.h"
#include "ScopeRecorder.h"
#include "SimConfig.h"

#include <QElapsedTimer>
#include <QObject>

class QTimer;

// The simulated drive: the object dictionary with the behaviour behind its
// objects, the axis, the oscilloscope, faults and I/O, firmware handling and
// the run mode (running, rebooting, bootloader). Transports hand it decoded
// requests; it knows nothing about frames.
class Drive : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Running, Rebooting, Bootloader };

    static constexpr qint64 kTickNs = 62500; // base tick of 62.5 us

    explicit Drive(const SimConfig &config, QObject *parent = nullptr);
    ~Drive() override;

    // Loads the parameter database; false with a message when it cannot.
    bool load(QString *error);

    Mode mode() const { return m_mode; }
    bool answersFrames() const { return m_mode == Mode::Running; }
    const SimConfig &config() const { return m_config; }
    ObjectStore &store() { return m_store; }
    MotorModel &motor() { return m_motor; }
    ScopeRecorder &scope() { return m_scope; }
    FirmwareReceiver &firmware() { return m_firmware; }

    // ---- Object access (abort code or 0) ------------------------------------
    quint32 read(quint32 od, quint32 *raw, int *bytes);
    // Objects read by segmented upload (Visible String, sample buffer).
    bool isSegmented(quint32 od) const;
    quint32 readSegmented(quint32 od, QByteArray *data);
    // lengthBytes: 1, 2, 3 or 4 from the command, -1 when not indicated.
    quint32 write(quint32 od, quint32 value, int lengthBytes);
    quint32 canDownloadSegmented(quint32 od) const;
    quint32 writeSegmented(quint32 od, const QByteArray &data);

    // ---- Faults -----------------------------------------------------------------
    bool raiseFault(int fault);
    void clearFaults();

    // ---- Serial text ------------------------------------------------------------
    // Characters received while the bootloader (or the reboot) owns the line.
    void serialText(const QByteArray &bytes);
    // "hi" + CR seen on the line while the firmware ran.
    void noteHello();

    // Runs simulated time up to now.
    void advance();

    // The demo motion (--demo) is still running: nobody has taken over.
    bool demoRunning() const { return m_demo; }

signals:
    void textOut(const QByteArray &text);
    void modeChanged(Drive::Mode mode);

private:
    void applyWrite(quint32 od, quint32 value);
    void startDemo();
    void setDemoTarget();
    double countsPerTurn() const;
    void updateLoads(double seconds);
    void updateLiveObjects();
    quint32 powerOnMinutes() const
    {
        return 120 + static_cast<quint32>(m_clock.isValid() ? m_clock.elapsed() / 60000 : 0);
    }
    void reboot();
    void enterBootloader();
    void finishReboot();
    ScopeRecorder::Setup scopeSetup() const;
    quint32 sampleValue(quint32 od);
    ErrorIoLogic::Snapshot snapshot() const;
    // A current of the axis model in the database's counts.
    qint32 currentRaw(double milliamperes) const;

    SimConfig m_config;
    ObjectStore m_store;
    MotorModel m_motor;
    ScopeRecorder m_scope;
    ErrorIoLogic m_errors;
    FirmwareReceiver m_firmware;
    Mode m_mode = Mode::Running;
    QElapsedTimer m_clock;
    qint64 m_ticksDone = 0;
    qint64 m_enabledTicks = 0;
    double m_driveLoad = 0.0;     // I2t loads, 0.1 %
    double m_motorLoad = 0.0;
    double m_currentRawPerMilliampere = 1.0;
    bool m_demo = false;
    bool m_demoForward = true;
    qint64 m_demoTicksLeft = 0;   // until the demo reverses
    qint64 m_helloAtMs = -1;
    QTimer *m_tickTimer = nullptr;
    QTimer *m_rebootTimer = nullptr;
};

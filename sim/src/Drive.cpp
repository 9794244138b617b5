/*
 * Simulates the drive behind the transports. It loads the parameter database into an object store,
 * steps a motor model in fixed ticks of real elapsed time, and copies the model's state and
 * derived quantities into live objects. It also serves object reads and writes, returning SDO
 * abort codes. Every accepted read or write first catches simulated time up through advance; a
 * write then checks its value, stores it and applies side effects such as the control word, scope,
 * saving, faults and reboot. A mode (running, rebooting, bootloader) gates the simulation, and
 * serial text during start-up or in the bootloader goes to the firmware model, whose output is
 * emitted as textOut.
 */
#include "Drive.h"

#include "SimDefaults.h"
#include "SimObjects.h"
#include "dictionary/Global.h"

#include <QFileInfo>
#include <QTimer>

#include <cmath>

using namespace SimObjects;

namespace {
// Simulated time that is not caught up after a stall (a stopped process)
// is skipped rather than computed.
constexpr qint64 kMaxCatchUpTicks = 160000;
// A handshake recorded by noteHello counts for enterBootloader only if it came at most this long
// before the jump.
constexpr qint64 kHelloWindowMs = 3000;

// The demo: profile velocity mode, +1000 rpm and -600 rpm, 4 s each.
constexpr double kDemoForwardRpm = 1000.0;
constexpr double kDemoBackwardRpm = -600.0;
// Ticks per half period: 4 s in nanoseconds divided by the tick length, using integer division.
constexpr qint64 kDemoHalfPeriodTicks = 4 * 1000000000LL / Drive::kTickNs;

// Thermal time constant of the load estimates.
constexpr double kLoadTimeConstantS = 10.0;
constexpr double kPi = 3.14159265358979323846;
} // namespace

Drive::Drive(const SimConfig &config, QObject *parent)
    : QObject(parent),
      m_config(config),
      m_motor(config.seed),
      m_scope([this](quint32 od) { return sampleValue(od); }),
      m_errors(m_store),
      m_firmware(config.firmwareName, config.rejectFirmware, config.firmwareOut)
{
    // advance derives ticks from the elapsed clock, not from timeouts, so timer jitter does not
    // change simulated time. The 5 ms interval only sets how often the live objects refresh.
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(5);
    connect(m_tickTimer, &QTimer::timeout, this, &Drive::advance);
    // The timer is single-shot. reboot starts it with rebootMs, and a handshake during start-up
    // stops it to keep the drive in the bootloader.
    m_rebootTimer = new QTimer(this);
    m_rebootTimer->setSingleShot(true);
    connect(m_rebootTimer, &QTimer::timeout, this, &Drive::finishReboot);
}

Drive::~Drive() = default;

bool Drive::load(QString *error)
{
    // Checking for the file first gives a missing database its own message, separate from one that
    // cannot be read.
    if (!QFileInfo(m_config.dbPath).isFile()) {
        if (error)
            *error = QStringLiteral("parameter database %1 not found").arg(m_config.dbPath);
        return false;
    }
    Global *g = Global::getInstance();
    g->setDatFilePath(m_config.dbPath);
    if (!g->loadODDatabase()) {
        if (error)
            *error = QStringLiteral("cannot read parameter database %1").arg(m_config.dbPath);
        return false;
    }
    m_store.loadFromDictionary(m_config.model);
    // The axis model works in mA; the database says how measured currents
    // are scaled on the wire (1 mA or 10 mA per count, by drive family).
    m_currentRawPerMilliampere = 1.0;
    // Example: if "1" Ap converts to 100 raw, the factor is 100 / 1000 = 0.1 raw per mA. A failed
    // or non-positive conversion keeps 1.0.
    if (g->getUnitList(CurrentActual).contains(QStringLiteral("Ap"))) {
        bool converted = false;
        const qint64 rawPerAmpere = g->textToRaw(CurrentActual, QStringLiteral("1"), QStringLiteral("Ap"), &converted);
        if (converted && rawPerAmpere > 0)
            m_currentRawPerMilliampere = rawPerAmpere / 1000.0;
    }
    const QList<quint32> unconverted =
        SimDefaults::apply(m_store, SimDefaults::supplyForModel(m_config.model), m_config.nodeId);
    if (m_config.verbose) {
        for (quint32 od : unconverted)
            qWarning("marlo-drive-sim: no default for %06X: the database has no such unit for it", od);
    }
    m_errors.setPhysicalInputs(m_config.inputs);
    // The clock and the tick counter start together, so the first advance has no backlog.
    m_clock.start();
    m_ticksDone = 0;
    if (m_config.demo)
        startDemo();
    // Each configured fault goes through raiseFault, skipping the 1..32 check that write applies
    // to RaiseFault.
    for (int f : m_config.faults)
        raiseFault(f);
    // The live objects are filled before the timer starts, so the first read already sees values.
    updateLiveObjects();
    m_tickTimer->start();
    return true;
}

// ---------------------------------------------------------------------------
// Simulated time

qint32 Drive::currentRaw(double milliamperes) const
{
    // The value is rounded to the nearest count: 1234 mA at 0.1 raw per mA gives 123.4, which
    // becomes 123.
    return static_cast<qint32>(std::lround(milliamperes * m_currentRawPerMilliampere));
}

ErrorIoLogic::Snapshot Drive::snapshot() const
{
    ErrorIoLogic::Snapshot s;
    // The conversion uses the model's fixed counts per turn, not countsPerTurn(), and truncates
    // toward zero.
    s.rpm = static_cast<qint32>(m_motor.velocity() * 60.0 / MotorModel::kCountsPerTurn);
    s.current = currentRaw(m_motor.currentReading());
    s.mode = m_motor.modeDisplay();
    s.pwm = m_motor.state() == MotorModel::State::OperationEnabled ? 1 : 0;
    // The history keeps bus voltage and temperature in the live objects' 0.1 V and 0.1 °C.
    if (m_store.contains(DcBusVoltage) && m_store.contains(DriveTemperature)) {
        // When either object is missing, dcVoltage and temperature keep the Snapshot defaults.
        s.dcVoltage = static_cast<qint32>(m_store.raw(DcBusVoltage));
        s.temperature = static_cast<qint32>(m_store.signedValue(DriveTemperature));
    }
    return s;
}

quint32 Drive::sampleValue(quint32 od)
{
    switch (od) {
    case StatusWord: return m_motor.statusWord();
    case PositionActual:
    case PositionActualInternal: return static_cast<quint32>(m_motor.position());
    case VelocityActual: return static_cast<quint32>(m_motor.velocityReading());
    // Signed readings are passed on as their 32-bit pattern, so -5 becomes 0xFFFFFFFB.
    case CurrentActual: return static_cast<quint32>(static_cast<qint32>(currentRaw(m_motor.currentReading())));
    case TorqueActual: return static_cast<quint32>(static_cast<qint32>(m_motor.torqueReading()));
    case ModeDisplay: return static_cast<quint32>(static_cast<qint32>(m_motor.modeDisplay()));
    default: return m_store.raw(od);
    }
}

void Drive::advance()
{
    if (!m_clock.isValid())
        return;
    const qint64 ticks = m_clock.nsecsElapsed() / kTickNs;
    qint64 todo = ticks - m_ticksDone;
    // The counter moves on even when the drive is not running, so time spent rebooting or in the
    // bootloader is never caught up.
    m_ticksDone = ticks;
    // Ticks beyond the cap are dropped, because m_ticksDone has already moved past them.
    if (todo > kMaxCatchUpTicks)
        todo = kMaxCatchUpTicks;
    if (m_mode != Mode::Running)
        return;
    MotorModel::Targets t;
    t.position = m_store.signedValue(TargetPosition);
    t.velocity = m_store.signedValue(TargetVelocity);
    // The target torque is truncated to 16 bits.
    t.torque = static_cast<qint16>(m_store.signedValue(TargetTorque));
    t.profileVelocity = m_store.raw(ProfileVelocity);
    t.acceleration = m_store.raw(ProfileAcceleration);
    t.deceleration = m_store.raw(ProfileDeceleration);
    m_motor.setTargets(t);
    const double dt = kTickNs * 1e-9;
    while (todo > 0) {
        const qint64 n = m_demo ? qMin(todo, m_demoTicksLeft) : todo;
        for (qint64 i = 0; i < n; ++i) {
            m_motor.step(dt);
            m_scope.tick();
        }
        if (m_motor.state() == MotorModel::State::OperationEnabled)
            m_enabledTicks += n;
        // The loads are integrated once per chunk, using the current at the end of the chunk.
        updateLoads(static_cast<double>(n) * dt);
        todo -= n;
        if (m_demo && (m_demoTicksLeft -= n) <= 0) {
            m_demoForward = !m_demoForward;
            setDemoTarget();
            // Only the velocity target changes at a flip; the other targets stay as read before
            // the loop.
            t.velocity = m_store.signedValue(TargetVelocity);
            m_motor.setTargets(t);
        }
    }
    updateLiveObjects();
}

double Drive::countsPerTurn() const
{
    const double increments = m_store.raw(EncoderIncrements);
    const double revolutions = m_store.raw(EncoderRevolutions);
    // Counts per turn come from the encoder increments and revolutions. If either is zero, the
    // model's constant is used.
    return increments > 0 && revolutions > 0 ? increments / revolutions : MotorModel::kCountsPerTurn;
}

void Drive::startDemo()
{
    // As if the tool had chosen profile velocity mode and written 6, 7, 15.
    m_store.setRaw(ModeOfOperation, 3);
    m_motor.setMode(3);
    m_demoForward = true;
    setDemoTarget();
    // Each control word goes to the motor in turn, not only the last one. The store is left
    // holding 0x0F.
    for (quint16 cw : {quint16(0x06), quint16(0x07), quint16(0x0F)}) {
        m_store.setRaw(ControlWord, cw);
        m_motor.setControlWord(cw);
    }
    // A later write to ControlWord, ModeOfOperation or TargetVelocity clears the flag.
    m_demo = true;
}

void Drive::setDemoTarget()
{
    const double rpm = m_demoForward ? kDemoForwardRpm : kDemoBackwardRpm;
    // Example: 1000 rpm at 10000 counts per turn gives 1000 × 10000 / 60 = 166666.67, rounded to
    // 166667 counts/s; -600 rpm gives -100000, stored as its 32-bit pattern.
    m_store.setRaw(TargetVelocity, static_cast<quint32>(static_cast<qint32>(std::lround(rpm * countsPerTurn() / 60.0))));
    m_demoTicksLeft = kDemoHalfPeriodTicks;
}

void Drive::updateLoads(double seconds)
{
    // I2t: the square of the current relative to the rated one, filtered.
    const double iq = std::fabs(static_cast<double>(m_motor.currentReading()));
    const double motorRatedPeak = m_store.raw(RatedCurrent) * std::sqrt(2.0);
    const double driveRatedPeak = m_store.raw(DriveRatedCurrent) * 1000.0 * std::sqrt(2.0);
    // The load is in per mille of the squared ratio, so a current equal to the rated peak gives a
    // target of 1000. When a rated value is 0, the target is 0.
    const double motorTarget = motorRatedPeak > 0 ? 1000.0 * std::pow(iq / motorRatedPeak, 2) : 0.0;
    const double driveTarget = driveRatedPeak > 0 ? 1000.0 * std::pow(iq / driveRatedPeak, 2) : 0.0;
    // The filter is discretised exactly, so the result does not depend on chunk size. Ten seconds
    // at constant current covers 1 - e^-1, about 63%, of the gap.
    const double a = 1.0 - std::exp(-seconds / kLoadTimeConstantS);
    m_motorLoad += (motorTarget - m_motorLoad) * a;
    m_driveLoad += (driveTarget - m_driveLoad) * a;
}

void Drive::updateLiveObjects()
{
    m_errors.setMinutes(powerOnMinutes());
    m_errors.refresh(m_motor.state() == MotorModel::State::OperationEnabled);
    const bool reported = m_errors.faultReported();
    // The motor is put into fault only when it is not already there, and is released once no fault
    // is reported.
    if (reported && m_motor.state() != MotorModel::State::Fault)
        m_motor.setFaultActive(true);
    else if (!reported)
        m_motor.setFaultActive(false);
    m_motor.setWarning(m_store.raw(WarningWord) != 0);
    // The live objects take their values through sampleValue, so reads and the scope see the same
    // conversions.
    for (quint32 od : {StatusWord, PositionActual, PositionActualInternal, VelocityActual, CurrentActual,
                       TorqueActual, ModeDisplay})
        m_store.setRaw(od, sampleValue(od));

    // The loops: demand = actual + the lag of the position loop.
    const double v = m_motor.velocity();
    const double kp = m_store.raw(PosLoopKp) / 10.0;
    // The lag is v/kp × (1 - ff/1000), with feed-forward capped at 1000 (no lag). Example: v 10000
    // and Kp raw 200 give kp 20 and a lag of 500; with feed-forward 500 the lag is 250.
    const double lag = kp > 0 ? v / kp * (1.0 - qMin(1000u, m_store.raw(SpeedFeedForward)) / 1000.0) : 0.0;
    auto setSigned = [this](quint32 od, double x) { m_store.setRaw(od, static_cast<quint32>(static_cast<qint32>(std::lround(x)))); };
    setSigned(SpeedDemand, v);
    setSigned(FollowingError, lag);
    setSigned(PositionDemand, m_motor.position() + lag);
    setSigned(TorqueDemand, m_motor.torqueReading());

    // Field-oriented currents and voltages (d current held at zero).
    const double iq = m_motor.currentReading();
    // At least one pole pair is assumed, so the angle and electrical speed never collapse to zero.
    const double polePairs = qMax(1u, m_store.raw(PolePairs));
    const double theta = polePairs * 2.0 * kPi * m_motor.position() / countsPerTurn();
    // Only phases U and V are written.
    setSigned(CurrentU, currentRaw(-iq * std::sin(theta)));
    setSigned(CurrentV, currentRaw(-iq * std::sin(theta - 2.0 * kPi / 3.0)));
    const double rpm = v * 60.0 / countsPerTurn();
    const double omegaE = polePairs * 2.0 * kPi * rpm / 60.0;
    const double vq = m_store.raw(PhaseResistance) / 10.0 * iq / 1000.0
                      + m_store.raw(BackEmfConstant) / 10.0 * std::sqrt(2.0 / 3.0) * rpm / 1000.0;
    const double vd = -omegaE * m_store.raw(PhaseInductance) / 100000.0 * iq / 1000.0;
    setSigned(VoltageQ, vq * 10.0);
    setSigned(VoltageD, vd * 10.0);

    // Monitor: supply and temperatures drift slowly around their nominal
    // values; the load warms the drive and the motor.
    const double t = static_cast<double>(m_ticksDone) * kTickNs * 1e-9;
    auto nominal = [this](quint32 od) {
        const ObjectStore::Object *o = m_store.find(od);
        // The nominal value is the object's default read as signed. A missing object gives 0,
        // which keeps its simulated value at zero.
        return o ? static_cast<double>(static_cast<qint32>(o->defaultRaw)) : 0.0;
    };
    const double motorRated = m_store.raw(RatedCurrent) * std::sqrt(2.0);
    // The supply sags by up to 1%, reached at or above the rated peak current.
    const double sag = motorRated > 0 ? 0.01 * qMin(1.0, std::fabs(iq) / motorRated) : 0.0;
    setSigned(DcBusVoltage, nominal(DcBusVoltage) * (1.0 + 0.004 * std::sin(2.0 * kPi * t / 23.0) - sag));
    setSigned(DriveTemperature, nominal(DriveTemperature) * (1.0 + 0.02 * std::sin(2.0 * kPi * t / 170.0)) + m_driveLoad * 0.1);
    setSigned(MotorTemperature, nominal(MotorTemperature) * (1.0 + 0.015 * std::sin(2.0 * kPi * t / 240.0)) + m_motorLoad * 0.2);
    setSigned(DriveLoad, m_driveLoad);
    setSigned(MotorLoad, m_motorLoad);
    m_store.setRaw(PowerOnTime, powerOnMinutes());
    // Run time starts at 45 minutes and adds whole minutes of enabled ticks (60e9 ns each).
    m_store.setRaw(RunTime, 45 + static_cast<quint32>(m_enabledTicks * kTickNs / 60000000000LL));
    m_store.setRaw(ScopeControl, m_scope.isRecording() ? 1 : 0);
    m_store.setRaw(ProgramCrc, m_firmware.crc());
}

// ---------------------------------------------------------------------------
// Object access

quint32 Drive::read(quint32 od, quint32 *raw, int *bytes)
{
    // A refused read returns before advance, so it does not move simulated time.
    const quint32 abort = m_store.checkRead(od);
    if (abort)
        return abort;
    advance();
    const ObjectStore::Object *o = m_store.find(od);
    *raw = o->raw;
    *bytes = o->bytes;
    return Abort::None;
}

bool Drive::isSegmented(quint32 od) const
{
    const ObjectStore::Object *o = m_store.find(od);
    return o && o->isString;
}

quint32 Drive::readSegmented(quint32 od, QByteArray *data)
{
    const quint32 abort = m_store.checkRead(od);
    if (abort)
        return abort;
    advance();
    if (od == ScopeBuffer)
        *data = m_scope.buffer();
    else if (od == ProgramData)
        *data = m_firmware.image();
    else
        *data = m_store.text(od);
    return Abort::None;
}

quint32 Drive::write(quint32 od, quint32 value, int lengthBytes)
{
    // The object is looked up before the check but used only after checkWrite passes.
    const ObjectStore::Object *o = m_store.find(od);
    const quint32 abort = m_store.checkWrite(od, lengthBytes);
    if (abort)
        return abort;
    advance();
    if (o->isString) {
        // An expedited write to a string object: the bytes given, up to a NUL.
        QByteArray t;
        // A length of -1 (not given) counts as 4 bytes. Bytes are taken low byte first and stop at
        // the first zero: 0x00434241 gives "ABC".
        const int n = lengthBytes < 0 ? 4 : lengthBytes;
        for (int i = 0; i < n && ((value >> (8 * i)) & 0xFF); ++i)
            t.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        return writeSegmented(od, t);
    }
    // A refused value returns here and leaves the store and the motor unchanged.
    switch (od) {
    case ModeOfOperation:
        if (!MotorModel::isSupportedMode(static_cast<qint8>(value)))
            return Abort::InvalidValue;
        break;
    case StoreParameters:
        if (value != StoreSignature)
            return Abort::InvalidValue;
        break;
    case SaveControl:
        if (value != 1 && value != 10)
            return Abort::InvalidValue;
        break;
    case SaveMotor:
        if (value != 1)
            return Abort::InvalidValue;
        break;
    case Reboot:
        if (value != 0xAA55 && value != 0x55AA)
            return Abort::InvalidValue;
        break;
    case ProgramControl: {
        // The firmware model acts on the command now, before the value is stored; any abort it
        // returns is passed on.
        const quint32 a = m_firmware.control(static_cast<quint8>(value));
        if (a)
            return a;
        break;
    }
    case RaiseFault:
        if (value < 1 || value > 32)
            return Abort::InvalidValue;
        break;
    default:
        break;
    }
    if (m_demo && (od == ControlWord || od == ModeOfOperation || od == TargetVelocity))
        m_demo = false; // the user takes over the axis
    m_store.setRaw(od, value);
    // applyWrite receives the value as the store holds it after setRaw.
    applyWrite(od, m_store.raw(od));
    updateLiveObjects();
    return Abort::None;
}

quint32 Drive::canDownloadSegmented(quint32 od) const
{
    const quint32 abort = m_store.checkWrite(od, -1);
    if (abort)
        return abort;
    // The -1 length means none was given. Only string objects take a segmented download.
    return m_store.find(od)->isString ? Abort::None : Abort::WrongLength;
}

quint32 Drive::writeSegmented(quint32 od, const QByteArray &data)
{
    const quint32 abort = canDownloadSegmented(od);
    if (abort)
        return abort;
    // A program image goes to the firmware model, not to the store. Live objects are refreshed so
    // that ProgramCrc follows the image.
    if (od == ProgramData) {
        const quint32 a = m_firmware.imageReceived(data);
        updateLiveObjects();
        return a;
    }
    m_store.setText(od, data);
    return Abort::None;
}

ScopeRecorder::Setup Drive::scopeSetup() const
{
    ScopeRecorder::Setup s;
    // The six channel slots are consecutive object numbers starting at ScopeSlot1.
    for (int i = 0; i < 6; ++i)
        s.channelSlots[i] = m_store.raw(ScopeSlot1 + static_cast<quint32>(i));
    s.sampleTime = m_store.raw(ScopeSampleTime);
    s.offset = m_store.signedValue(ScopeOffset);
    s.samples = m_store.raw(ScopeSamples);
    s.triggerMode = m_store.raw(ScopeTriggerMode);
    s.triggerSource = m_store.raw(ScopeTriggerSource);
    s.triggerLevel = m_store.signedValue(ScopeTriggerLevel);
    s.triggerMask = m_store.raw(ScopeTriggerMask);
    // When object 0x23000F exists and is non-zero, it caps the sample count.
    if (m_store.contains(0x23000F) && m_store.raw(0x23000F) > 0)
        s.samples = qMin(s.samples, m_store.raw(0x23000F));
    return s;
}

void Drive::applyWrite(quint32 od, quint32 value)
{
    switch (od) {
    case ControlWord:
        m_motor.setControlWord(static_cast<quint16>(value));
        break;
    case ModeOfOperation:
        m_motor.setMode(static_cast<qint8>(value));
        break;
    case ScopeControl:
        if (value == 1)
            m_scope.arm(scopeSetup());
        else
            m_scope.stop();
        break;
    case StoreParameters:
    case SaveMotor:
        m_store.saveWritable();
        break;
    case SaveControl:
        if (value == 10) {
            m_demo = false;
            m_store.restoreDefaults();
            m_motor.setMode(static_cast<qint8>(m_store.signedValue(ModeOfOperation)));
        } else {
            m_store.saveWritable();
        }
        break;
    case Reboot:
        // After the reply has gone out.
        QTimer::singleShot(0, this, value == 0xAA55 ? &Drive::reboot : &Drive::enterBootloader);
        break;
    case ProgramControl:
        // Starting the program after a new image was written runs the new
        // image, which reports its own version.
        if (value == 1 && m_firmware.hasNewImage()) {
            const QByteArray version = m_firmware.takeInstalledVersion();
            if (!version.isEmpty())
                m_store.setText(SoftwareVersion, version);
        }
        break;
    case RaiseFault:
        raiseFault(static_cast<int>(value));
        break;
    case ClearFaults:
        clearFaults();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Faults

bool Drive::raiseFault(int fault)
{
    // When the error logic refuses the fault, the live objects are not refreshed.
    if (!m_errors.raise(fault, snapshot()))
        return false;
    updateLiveObjects();
    return true;
}

void Drive::clearFaults()
{
    m_errors.clearAll();
    updateLiveObjects();
}

// ---------------------------------------------------------------------------
// Run modes

void Drive::reboot()
{
    m_scope.stop();
    m_firmware.enterBootloader();
    // While rebooting, advance skips the simulation, and the firmware is already in its bootloader
    // so that a handshake during start-up can be answered.
    m_mode = Mode::Rebooting;
    emit modeChanged(m_mode);
    m_rebootTimer->start(m_config.rebootMs);
}

void Drive::finishReboot()
{
    m_rebootTimer->stop();
    // Values that were never saved are lost across a reboot.
    m_store.restoreSaved();
    const QByteArray version = m_firmware.takeInstalledVersion();
    if (!version.isEmpty())
        m_store.setText(SoftwareVersion, version);
    m_motor.reset();
    m_demo = false;
    m_scope.stop();
    m_errors.clearAll();
    // The time spent rebooting is skipped, so the motor does not run through a backlog.
    m_ticksDone = m_clock.nsecsElapsed() / kTickNs;
    m_mode = Mode::Running;
    updateLiveObjects();
    emit modeChanged(m_mode);
}

void Drive::enterBootloader()
{
    m_rebootTimer->stop();
    m_scope.stop();
    m_motor.reset();
    m_demo = false;
    m_firmware.enterBootloader();
    m_mode = Mode::Bootloader;
    emit modeChanged(m_mode);
    // m_helloAtMs is -1 when no handshake is pending. A handshake inside the window is replayed to
    // the firmware as "hi\r".
    if (m_helloAtMs >= 0 && m_clock.elapsed() - m_helloAtMs <= kHelloWindowMs) {
        // The handshake came just before the jump into the bootloader.
        bool leave = false;
        const QByteArray out = m_firmware.textInput(QByteArrayLiteral("hi\r"), &leave);
        if (!out.isEmpty())
            emit textOut(out);
    }
    // Clearing it means each handshake is used at most once.
    m_helloAtMs = -1;
}

void Drive::noteHello()
{
    // If the clock has not started, the handshake is recorded at time 0.
    m_helloAtMs = m_clock.isValid() ? m_clock.elapsed() : 0;
}

void Drive::serialText(const QByteArray &bytes)
{
    bool leave = false;
    // During a reboot, only text the firmware answers stops the reboot timer; other text is
    // dropped and the reboot finishes.
    if (m_mode == Mode::Rebooting) {
        // A handshake during start-up keeps the drive in its bootloader.
        const QByteArray out = m_firmware.textInput(bytes, &leave);
        if (out.isEmpty())
            return;
        m_rebootTimer->stop();
        m_mode = Mode::Bootloader;
        emit modeChanged(m_mode);
        emit textOut(out);
        return;
    }
    if (m_mode != Mode::Bootloader)
        return;
    const QByteArray out = m_firmware.textInput(bytes, &leave);
    if (!out.isEmpty())
        emit textOut(out);
    // When the firmware sets leave, the drive starts running as after a finished reboot.
    if (leave)
        finishReboot();
}

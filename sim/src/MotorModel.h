#pragma once

#include <QtGlobal>
#include <random>

// One axis: the CiA 402 power state machine driven by the control word, the
// operation modes, and a rigid motor with a ramped speed, a position that
// integrates it and a current that follows acceleration and friction. Time
// advances in fixed steps; reported speed and current carry a little noise.
class MotorModel
{
public:
    enum class State {
        NotReady, SwitchOnDisabled, ReadyToSwitchOn, SwitchedOn, OperationEnabled, QuickStopActive, Fault
    };

    static constexpr double kCountsPerTurn = 10000.0;

    explicit MotorModel(quint32 seed = 1);

    void reset();
    // Control word written; the state machine reacts at once.
    void setControlWord(quint16 cw);
    // False for a mode the drive does not have.
    static bool isSupportedMode(qint8 mode);
    void setMode(qint8 mode) { m_mode = mode; }

    // Set-points read by the controller (targets and profile).
    struct Targets {
        qint32 position = 0;
        qint32 velocity = 0;
        qint16 torque = 0;         // per mille of rated torque
        quint32 profileVelocity = 166667;
        quint32 acceleration = 1000000;
        quint32 deceleration = 1000000;
    };
    void setTargets(const Targets &t) { m_targets = t; }

    // A fault condition is present (error words non-zero) or gone.
    void setFaultActive(bool active);
    void setWarning(bool warning) { m_warning = warning; }

    void step(double dt);

    State state() const { return m_state; }
    quint16 statusWord() const;
    qint8 modeDisplay() const { return m_mode; }
    qint32 position() const { return static_cast<qint32>(m_position); }
    qint32 velocityReading() const { return static_cast<qint32>(m_velocity + m_velNoise); }
    qint16 currentReading() const { return static_cast<qint16>(m_current); }
    qint16 torqueReading() const { return static_cast<qint16>(m_current / 2.0); }
    double velocity() const { return m_velocity; }

private:
    double rampTowards(double target, double dt) const;

    State m_state = State::SwitchOnDisabled;
    quint16 m_lastControlWord = 0;
    qint8 m_mode = 3;
    Targets m_targets;
    bool m_faultActive = false;
    bool m_warning = false;
    bool m_targetReached = true;
    bool m_newSetpoint = false;
    double m_setpoint = 0.0;      // latched profile position target
    double m_position = 0.0;
    double m_velocity = 0.0;
    double m_current = 0.0;
    double m_velNoise = 0.0;
    std::mt19937 m_rng;
    std::normal_distribution<double> m_noise{0.0, 1.0};
};

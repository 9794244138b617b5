/*
 * Simulates one axis: setControlWord drives the power state machine of the CiA 402 drive profile,
 * statusWord reports it, and step advances velocity, position and motor current by dt seconds for
 * the operation mode in m_mode. Targets come from m_targets; a set-point edge latches the position
 * target into m_setpoint. setFaultActive forces the Fault state, and a fault reset can leave it
 * only once the fault is inactive.
 */
#include "MotorModel.h"

#include <algorithm>
#include <cmath>

MotorModel::MotorModel(quint32 seed) : m_rng(seed) {}

// Position and set-point are left as they are; only the state machine, mode 3, the motion and the
// flags start anew.
void MotorModel::reset()
{
    m_state = State::SwitchOnDisabled;
    m_lastControlWord = 0;
    m_mode = 3;
    m_velocity = 0.0;
    m_current = 0.0;
    m_targetReached = true;
    m_newSetpoint = false;
}

bool MotorModel::isSupportedMode(qint8 mode)
{
    switch (mode) {
    case -4: case -3: case 1: case 3: case 4: case 6: case 7: case 8: case 9: case 10:
        return true;
    default:
        return false;
    }
}

void MotorModel::setFaultActive(bool active)
{
    m_faultActive = active;
    // Clearing the fault does not leave the Fault state; that takes a rising edge of control word
    // bit 7.
    if (active)
        m_state = State::Fault;
}

void MotorModel::setControlWord(quint16 cw)
{
    // Fault reset and new set-point act on rising edges only, so holding a bit set repeats
    // nothing.
    const bool faultResetEdge = (cw & 0x80) && !(m_lastControlWord & 0x80);
    const bool setpointEdge = (cw & 0x10) && !(m_lastControlWord & 0x10);
    m_lastControlWord = cw;

    if (m_state == State::Fault) {
        if (faultResetEdge && !m_faultActive)
            m_state = State::SwitchOnDisabled;
        return;
    }
    // Bit 1 clear disables the voltage; bit 1 set with bit 2 clear is a quick stop; cmd keeps bits
    // 0..3 and 7, so 0x07 switches on and 0x0F enables operation, and a set bit 7 blocks both.
    const bool disableVoltage = !(cw & 0x02);
    const bool quickStop = (cw & 0x06) == 0x02;
    const quint16 cmd = cw & 0x8F;
    switch (m_state) {
    case State::NotReady:
    case State::SwitchOnDisabled:
        // Shutdown needs bits 1 and 2 set with bits 0 and 7 clear, e.g. 0x0006.
        if ((cw & 0x87) == 0x06)
            m_state = State::ReadyToSwitchOn;
        break;
    case State::ReadyToSwitchOn:
        if (disableVoltage || quickStop)
            m_state = State::SwitchOnDisabled;
        else if (cmd == 0x07)
            m_state = State::SwitchedOn;
        else if (cmd == 0x0F)
            m_state = State::OperationEnabled;
        break;
    case State::SwitchedOn:
        if (disableVoltage || quickStop)
            m_state = State::SwitchOnDisabled;
        else if ((cw & 0x87) == 0x06)
            m_state = State::ReadyToSwitchOn;
        else if (cmd == 0x0F)
            m_state = State::OperationEnabled;
        break;
    case State::OperationEnabled:
        if (disableVoltage)
            m_state = State::SwitchOnDisabled;
        else if (quickStop)
            m_state = State::QuickStopActive;
        else if ((cw & 0x87) == 0x06)
            m_state = State::ReadyToSwitchOn;
        else if (cmd == 0x07)
            m_state = State::SwitchedOn;
        break;
    case State::QuickStopActive:
        if (disableVoltage)
            m_state = State::SwitchOnDisabled;
        break;
    case State::Fault:
        break;
    }
    if (m_state == State::OperationEnabled && setpointEdge) {
        // Bit 6 asks for a target relative to the last one.
        m_setpoint = (cw & 0x40) ? m_setpoint + m_targets.position : m_targets.position;
        m_newSetpoint = true;
        m_targetReached = false;
    }
    // Outside operation the set-point follows the position, so enabling does not start a move to
    // an old target.
    if (m_state != State::OperationEnabled)
        m_setpoint = m_position;
}

quint16 MotorModel::statusWord() const
{
    quint16 sw = 0;
    switch (m_state) {
    case State::NotReady: sw = 0x0000; break;
    case State::SwitchOnDisabled: sw = 0x0040; break;
    case State::ReadyToSwitchOn: sw = 0x0031; break;
    case State::SwitchedOn: sw = 0x0033; break;
    case State::OperationEnabled: sw = 0x0037; break;
    case State::QuickStopActive: sw = 0x0017; break;
    case State::Fault: sw = 0x0008; break;
    }
    // E.g. operation enabled with the target reached gives 0x0037 | 0x0200 | 0x0400 = 0x0637.
    sw |= 0x0200; // remote
    if (m_warning)
        sw |= 0x0080;
    if (m_targetReached)
        sw |= 0x0400;
    if (m_state == State::OperationEnabled && m_newSetpoint)
        sw |= 0x1000; // set-point acknowledged
    return sw;
}

double MotorModel::rampTowards(double target, double dt) const
{
    // Speeding up means a larger magnitude in the same direction (or from standstill); slowing
    // down and reversing use the deceleration.
    const bool speedingUp = std::fabs(target) > std::fabs(m_velocity) && target * m_velocity >= 0.0;
    const double limit = (speedingUp ? m_targets.acceleration : m_targets.deceleration) * dt;
    // The step is at least 1 each call, so a tiny dt still moves; e.g. velocity 100, target 300,
    // acceleration 1000, dt 0.01 gives limit 10 and velocity 110.
    const double dv = std::clamp(target - m_velocity, -std::max(limit, 1.0), std::max(limit, 1.0));
    return m_velocity + dv;
}

void MotorModel::step(double dt)
{
    const double before = m_velocity;
    double torqueCmd = 0.0;
    const bool enabled = m_state == State::OperationEnabled;
    if (enabled) {
        switch (m_mode) {
        case 1: // profile position
        case 6: { // homing: towards position zero
            const double goal = m_mode == 6 ? 0.0 : m_setpoint;
            const double err = goal - m_position;
            const double vmax = std::max<double>(m_targets.profileVelocity, 1.0);
            // Speed that still allows stopping at the goal with the deceleration.
            const double stopSpeed = std::sqrt(2.0 * std::max<double>(m_targets.deceleration, 1.0) * std::fabs(err));
            // The lowest of profile velocity, stopping speed and 50 × error; e.g. error 1000 and
            // deceleration 10000 give a stopping speed of about 4472 and 50000 from the error
            // term, so a profile velocity of 3000 wins.
            const double want = std::copysign(std::min({vmax, stopSpeed, std::fabs(err) * 50.0}), err);
            m_velocity = rampTowards(want, dt);
            m_targetReached = std::fabs(err) < 10.0 && std::fabs(m_velocity) < 50.0;
            // Homing snaps the position to exactly zero once reached.
            if (m_targetReached && m_mode == 6)
                m_position = 0.0;
            break;
        }
        case -4: // pulse train: the pulse input counts into the target position
        case 7:  // interpolated position
        case 8: { // cyclic position: follows the target with a stiff loop
            const double err = m_targets.position - m_position;
            // The velocity demand is 200 × the position error, limited by the ramp.
            m_velocity = rampTowards(err * 200.0, dt);
            m_targetReached = std::fabs(err) < 10.0;
            break;
        }
        case -3: // speed control from the speed reference
        case 3:
        case 9:
            m_velocity = rampTowards(m_targets.velocity, dt);
            m_targetReached = std::fabs(m_targets.velocity - m_velocity) < 1.0;
            break;
        case 4:
        case 10: {
            torqueCmd = m_targets.torque;
            // Torque accelerates against viscous friction.
            const double accel = torqueCmd * 2000.0 - m_velocity * 0.5;
            // The speed settles where the two terms cancel, at 4000 × torque.
            m_velocity += accel * dt;
            m_targetReached = true;
            break;
        }
        default:
            break;
        }
    } else {
        // Quick stop and disabled states brake to standstill.
        const double brake = (m_state == State::QuickStopActive ? 4.0 : 1.0) * std::max<double>(m_targets.deceleration, 1.0) * dt;
        m_velocity = std::fabs(m_velocity) <= brake ? 0.0 : m_velocity - std::copysign(brake, m_velocity);
        // A quick stop ends in switch-on disabled once the axis stands still.
        if (m_state == State::QuickStopActive && m_velocity == 0.0)
            m_state = State::SwitchOnDisabled;
    }
    m_position += m_velocity * dt;
    const double accel = dt > 0.0 ? (m_velocity - before) / dt : 0.0;
    // Current in mA: inertia, viscous friction and a little noise around zero.
    const double target = enabled ? accel * 0.0008 + m_velocity * 0.002 + torqueCmd * 2.0 : 0.0;
    // First-order lag with a time constant of 0.5 ms; for dt = 62.5e-6 s the current moves an
    // eighth of the way per step.
    m_current += (target - m_current) * std::min(1.0, dt * 2000.0);
    const double noise = m_noise(m_rng);
    // Velocity noise grows with speed and is zero at standstill; current noise is added only while
    // enabled.
    m_velNoise = std::fabs(m_velocity) > 0.0 ? noise * (2.0 + std::fabs(m_velocity) * 0.002) : 0.0;
    if (enabled)
        m_current += noise * 0.3;
}

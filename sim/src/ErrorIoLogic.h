#pragma once

#include <QtGlobal>

class ObjectStore;

// Faults, warnings and digital I/O of the drive. Faults are numbered 1..32:
// 1..16 are bits 0..15 of error word 1 (0x2601), 17..32 bits 0..15 of error
// word 2 (0x2602). A fault shows in its word only while its mask bit
// (0x2605/1, 0x2605/4) is set; a reported fault is written to the error
// history (0x2610..0x2617, subindices 1..8, the oldest entry replaced) and
// stops the axis. Inputs: real state = physical state or simulation bit,
// internal state = real state XOR polarity. Outputs: an output with a
// function is on while the axis is enabled, a simulation bit forces it on,
// and the polarity inverts the real state.
class ErrorIoLogic
{
public:
    struct Snapshot {
        qint32 dcVoltage = 480;   // 0.1 V
        qint32 rpm = 0;
        qint32 current = 0;
        qint32 temperature = 350; // 0.1 °C
        qint8 mode = 0;
        quint8 pwm = 0;
    };

    explicit ErrorIoLogic(ObjectStore &store) : m_store(store) {}

    // Returns false for a fault number outside 1..32.
    bool raise(int fault, const Snapshot &snapshot);
    void clearAll();
    void setPhysicalInputs(quint16 bits) { m_physicalInputs = bits; }
    void setMinutes(quint32 minutes) { m_minutes = minutes; }

    // Recomputes the error words and I/O states into the store.
    void refresh(bool axisEnabled);
    bool faultReported() const;
    quint32 pendingFaults() const { return m_pending; }

private:
    ObjectStore &m_store;
    quint32 m_pending = 0;
    quint32 m_minutes = 0;
    quint32 m_lastHistoryTime = 0;
    int m_nextHistory = 0;
    quint16 m_physicalInputs = 0;
};

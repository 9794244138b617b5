/*
 * Keeps the pending faults as one 32-bit word, fault n in bit n-1, and mirrors them into the
 * store. raise records a fault and, when its mask bit is set, writes a history entry; refresh
 * rebuilds the error words, the warning word and the digital I/O from the store's mask, simulation
 * and polarity objects.
 */
#include "ErrorIoLogic.h"

#include "ObjectStore.h"
#include "SimObjects.h"

#include <algorithm>

using namespace SimObjects;

bool ErrorIoLogic::raise(int fault, const Snapshot &s)
{
    if (fault < 1 || fault > 32)
        return false;
    const quint32 bit = 1u << (fault - 1);
    // Mask 1 covers faults 1..16 and mask 2, shifted up, covers faults 17..32, matching the bit
    // layout of m_pending.
    const quint32 mask = m_store.raw(ErrorMask1) | (m_store.raw(ErrorMask2) << 16);
    // The fault stays pending even when masked, so unmasking it later makes refresh and
    // faultReported show it.
    m_pending |= bit;
    if (!(mask & bit))
        return true;
    // The history keeps eight entries; the time in minutes orders them.
    const quint32 time = std::max(m_minutes, m_lastHistoryTime + 1);
    m_lastHistoryTime = time;
    const quint32 base = ErrorHistoryFirst + (static_cast<quint32>(m_nextHistory) << 8);
    // Eight slots used round-robin: the ninth fault overwrites the slot of the first.
    m_nextHistory = (m_nextHistory + 1) % 8;
    m_store.setRaw(base + 1, static_cast<quint32>(fault));
    m_store.setRaw(base + 2, static_cast<quint32>(s.dcVoltage));
    m_store.setRaw(base + 3, static_cast<quint32>(s.rpm));
    m_store.setRaw(base + 4, static_cast<quint32>(s.current));
    m_store.setRaw(base + 5, static_cast<quint32>(s.temperature));
    // Cast through quint8 so a negative mode such as -3 is stored as 253, not sign-extended.
    m_store.setRaw(base + 6, static_cast<quint32>(static_cast<quint8>(s.mode)));
    m_store.setRaw(base + 7, time);
    m_store.setRaw(base + 8, s.pwm);
    return true;
}

void ErrorIoLogic::clearAll()
{
    m_pending = 0;
}

bool ErrorIoLogic::faultReported() const
{
    const quint32 mask = m_store.raw(ErrorMask1) | (m_store.raw(ErrorMask2) << 16);
    return (m_pending & mask) != 0;
}

void ErrorIoLogic::refresh(bool axisEnabled)
{
    m_store.setRaw(ErrorWord1, m_pending & 0xFFFF & m_store.raw(ErrorMask1));
    m_store.setRaw(ErrorWord2, (m_pending >> 16) & m_store.raw(ErrorMask2));
    m_store.setRaw(WarningWord, m_store.raw(Warning));

    const quint32 inReal = m_physicalInputs | m_store.raw(DioInSimulation);
    m_store.setRaw(DioInReal, inReal);
    m_store.setRaw(DioInInternal, inReal ^ m_store.raw(DioInPolarity));

    quint32 outLogical = m_store.raw(DioOutSimulation);
    // Five outputs, bits 0..4: one with a function is on only while the axis is enabled, while
    // simulation bits stay on regardless.
    for (int i = 0; i < 5; ++i) {
        if (axisEnabled && m_store.raw(DioOutFunction1 + static_cast<quint32>(i)) != 0)
            outLogical |= 1u << i;
    }
    m_store.setRaw(DioOutReal, outLogical ^ m_store.raw(DioOutPolarity));
}

/*
 * Records scope data for the simulated drive. arm resolves the channels, clamps the sample time
 * and count, and sizes one record. tick, called once per base tick, acts only on every
 * sampleTime-th tick: it tests the trigger until it fires, then appends one record. Before the
 * trigger, records go to a pretrigger ring that becomes the start of the buffer when the trigger
 * fires. Once the buffer holds samples records, tick cuts it to that size and disarms. Values come
 * from the ValueSource given at construction.
 */
#include "ScopeRecorder.h"

#include <algorithm>

namespace {
// A slot below 256 is empty (od 0, bytes 0). Otherwise the low byte is a bit length: slot
// 0x60640020 gives od 0x606400 and 4 bytes.
ScopeRecorder::Channel channelOf(quint32 slot)
{
    ScopeRecorder::Channel c;
    if (slot < 256)
        return c;
    const int bits = static_cast<int>(slot & 0xFF);
    c.od = slot >> 8;
    c.bytes = bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
    return c;
}
} // namespace

// Example: with slots 1 and 2 used and slot 5 set, the wide channel comes after channels 1 and 2.
// With slot 1 empty, it takes channel 1's place.
QList<ScopeRecorder::Channel> ScopeRecorder::channelsOf(const Setup &setup)
{
    Channel ch[4];
    QList<Channel> extra[2];
    for (int i = 0; i < 4; ++i)
        ch[i] = channelOf(setup.channelSlots[i]);
    for (int pair = 0; pair < 2; ++pair) {
        const Channel wide = channelOf(setup.channelSlots[4 + pair]);
        if (!wide.od)
            continue;
        if (!ch[2 * pair].od)
            ch[2 * pair] = wide;
        else if (!ch[2 * pair + 1].od)
            ch[2 * pair + 1] = wide;
        else
            extra[pair].append(wide);
    }
    QList<Channel> out;
    for (int pair = 0; pair < 2; ++pair) {
        for (int i = 2 * pair; i < 2 * pair + 2; ++i) {
            if (ch[i].od)
                out.append(ch[i]);
        }
        out.append(extra[pair]);
    }
    return out;
}

void ScopeRecorder::arm(const Setup &setup)
{
    m_setup = setup;
    // A sample time of at least 1 keeps the modulo in tick from dividing by zero.
    m_setup.sampleTime = std::max<quint32>(setup.sampleTime, 1);
    m_setup.samples = std::min<quint32>(std::max<quint32>(setup.samples, 1), kMaxRecords);
    m_channels = channelsOf(m_setup);
    m_recordBytes = 0;
    for (const Channel &c : m_channels)
        m_recordBytes += c.bytes;
    if (m_recordBytes > 0)
        m_setup.samples = std::min<quint32>(m_setup.samples, static_cast<quint32>(kMaxBufferBytes / m_recordBytes));
    m_buffer.clear();
    m_pretrigger.clear();
    m_tickCount = 0;
    m_havePrevious = false;
    // A trigger source below 256 means no trigger, and recording starts at once.
    m_triggered = m_setup.triggerSource < 256;
    // With no channels the recorder never arms.
    m_armed = m_recordBytes > 0;
}

void ScopeRecorder::stop()
{
    m_armed = false;
}

// The mask (bit 2) is applied first. Bit 1 selects an unsigned compare; otherwise the value is
// sign-extended by the source's width, and the level is read to match. The first call only stores
// the value, so a trigger needs two samples. With level 100, a rise from 99 to 100 counts as
// rising.
bool ScopeRecorder::triggerFired(quint32 raw)
{
    const Channel src = channelOf(m_setup.triggerSource);
    quint32 v = raw;
    if (m_setup.triggerMode & 0x04)
        v &= m_setup.triggerMask;
    qint64 value;
    if (m_setup.triggerMode & 0x02) {
        value = v;
    } else if (src.bytes == 1) {
        value = static_cast<qint8>(v);
    } else if (src.bytes == 2) {
        value = static_cast<qint16>(v);
    } else {
        value = static_cast<qint32>(v);
    }
    const qint64 level = (m_setup.triggerMode & 0x02) ? static_cast<qint64>(static_cast<quint32>(m_setup.triggerLevel))
                                                      : m_setup.triggerLevel;
    bool fired = false;
    if (m_havePrevious) {
        const bool rising = m_previous < level && value >= level;
        const bool falling = m_previous > level && value <= level;
        if (m_setup.triggerMode & 0x08)
            fired = rising || falling;
        else if (m_setup.triggerMode & 0x01)
            fired = rising;
        else
            fired = falling;
    }
    m_previous = value;
    m_havePrevious = true;
    return fired;
}

void ScopeRecorder::takeRecord()
{
    QByteArray record;
    record.reserve(m_recordBytes);
    for (const Channel &c : m_channels) {
        const quint32 v = m_source(c.od);
        for (int i = 0; i < c.bytes; ++i)
            record.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    if (m_triggered) {
        m_buffer.append(record);
        return;
    }
    // The offset is clamped to [0, samples - 1] records, and an offset of 0 keeps no pre-trigger
    // records.
    const int keep = std::clamp<qint32>(m_setup.offset, 0, static_cast<qint32>(m_setup.samples) - 1) * m_recordBytes;
    if (keep <= 0)
        return;
    m_pretrigger.append(record);
    if (m_pretrigger.size() > keep)
        m_pretrigger.remove(0, m_pretrigger.size() - keep);
}

void ScopeRecorder::tick()
{
    if (!m_armed)
        return;
    // With sampleTime 4, records are taken on ticks 0, 4, 8 and so on after arming.
    if (m_tickCount++ % m_setup.sampleTime != 0)
        return;
    // The trigger is tested only on sample ticks. The record taken on the firing tick follows the
    // pre-trigger records.
    if (!m_triggered && triggerFired(m_source(m_setup.triggerSource >> 8))) {
        m_triggered = true;
        m_buffer = m_pretrigger;
        m_pretrigger.clear();
    }
    takeRecord();
    if (m_buffer.size() >= static_cast<int>(m_setup.samples) * m_recordBytes) {
        m_buffer.truncate(static_cast<int>(m_setup.samples) * m_recordBytes);
        m_armed = false;
    }
}

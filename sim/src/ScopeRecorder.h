#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>
#include <functional>

// The drive's own oscilloscope. Arming takes the set-up (channel slots,
// sample time, count, trigger) and then, at every simulated base tick of
// 62.5 us, takes one record every "sample time" ticks: the active channels
// in channel order, each little-endian with the width its mapping names.
// Records before the trigger are kept only as far as the trigger offset asks.
class ScopeRecorder
{
public:
    struct Setup {
        quint32 channelSlots[6] = {0, 0, 0, 0, 0, 0}; // 0x230001 .. 0x230006: od << 8 | bit length
        quint32 sampleTime = 1;                // in base ticks
        qint32 offset = 0;                     // records kept from before the trigger
        quint32 samples = 1000;
        quint32 triggerMode = 1;               // bit 0 rising, 1 unsigned, 2 mask, 3 both edges
        quint32 triggerSource = 0;             // od << 8 | bit length, below 256 = none
        qint32 triggerLevel = 0;
        quint32 triggerMask = 0xFFFFFFFF;
    };
    struct Channel {
        quint32 od = 0;
        int bytes = 0;
    };

    static constexpr quint32 kMaxRecords = 65535;
    static constexpr int kMaxBufferBytes = 1 << 20;

    // The channels a set-up records, in record order: slot n is channel n;
    // the 32-bit slot of a pair (5 for channels 1 and 2, 6 for 3 and 4)
    // takes the place of the first empty channel of its pair.
    static QList<Channel> channelsOf(const Setup &setup);

    using ValueSource = std::function<quint32(quint32 od)>;
    explicit ScopeRecorder(ValueSource source) : m_source(std::move(source)) {}

    void arm(const Setup &setup);
    void stop();
    // One base tick of simulated time.
    void tick();

    bool isRecording() const { return m_armed; }
    QByteArray buffer() const { return m_buffer; }
    int recordBytes() const { return m_recordBytes; }

private:
    bool triggerFired(quint32 value);
    void takeRecord();

    ValueSource m_source;
    Setup m_setup;
    QList<Channel> m_channels;
    int m_recordBytes = 0;
    bool m_armed = false;
    bool m_triggered = false;
    bool m_havePrevious = false;
    qint64 m_previous = 0;
    quint32 m_tickCount = 0;
    QByteArray m_buffer;
    QByteArray m_pretrigger; // ring of the last records before the trigger
};

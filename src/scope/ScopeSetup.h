#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Objects of the drive's recorder (index 0x2300).
namespace ScopeObjects {
constexpr quint32 kChannelSlot1 = 0x230001; // .. 0x230004: channels 1-4, objects of 16 bits or less
constexpr quint32 kWideSlotA = 0x230005;    // 32-bit object of channel 1 or 2
constexpr quint32 kWideSlotB = 0x230006;    // 32-bit object of channel 3 or 4
constexpr quint32 kControl = 0x230007;      // write 1 to record; reads 0 when done
constexpr quint32 kSampleTime = 0x230008;   // in units of 62.5 us
constexpr quint32 kTriggerOffset = 0x230009;
constexpr quint32 kSamples = 0x23000A;
constexpr quint32 kTriggerMode = 0x23000B;
constexpr quint32 kTriggerSource = 0x23000C;
constexpr quint32 kTriggerLevel = 0x23000D;
constexpr quint32 kTriggerMask = 0x23000E;
constexpr quint32 kBuffer = 0x230010;
} // namespace ScopeObjects

// Trigger mode bits of kTriggerMode.
namespace ScopeTriggerBits {
constexpr quint32 kRising = 0x01;   // clear: falling edge
constexpr quint32 kUnsigned = 0x02; // clear: signed comparison
constexpr quint32 kMask = 0x04;     // the mask is and-ed before comparing
constexpr quint32 kBothEdges = 0x08;
} // namespace ScopeTriggerBits

constexpr int kScopeChannels = 4;
constexpr double kScopeTickUs = 62.5;

enum class ScopeMode { Driver, Computer };

// One write of the recorder's set-up: object, value text and its unit, as
// Global::insertWriteOD takes them.
struct ScopeWrite
{
    quint32 od = 0;
    QString text;
    QString unit;
    bool operator==(const ScopeWrite &o) const { return od == o.od && text == o.text && unit == o.unit; }
};

// What a recording is made of: mode, channels and, for the drive's own
// recorder, the sample time, count and trigger. The texts are kept as the
// user typed them; a file stores them that way.
struct ScopeSetup
{
    ScopeMode mode = ScopeMode::Driver;
    quint32 channelOd[kScopeChannels] = {0, 0, 0, 0}; // 0: channel off
    QString sampleTime = QStringLiteral("1");         // ticks of 62.5 us
    QString samples = QStringLiteral("1000");
    quint32 triggerMode = ScopeTriggerBits::kRising;
    bool triggerEnabled = false;
    quint32 triggerOd = 0;
    QString levelUnit = QStringLiteral("DEC");
    QString levelText = QStringLiteral("0");
    QString offsetText = QStringLiteral("0");
    QString maskText; // hexadecimal, used when triggerMode has kMask

    QList<int> activeChannels() const; // 0-based channel numbers with an object
    double sampleTimeUs() const;       // sample period in microseconds (0 when the text is no number)
};

// The object's name in the current language, or "6063:00" when it has none.
QString scopeObjectName(quint32 od);

// The value that names an object in a channel or trigger slot: the od in
// upper-case hex followed by its bit length as two hex digits
// (0x606C00, 32 bits -> "606C0020").
QString scopeMappingText(quint32 od);
// Bytes one sample of an object takes in a record: bit length / 8.
int scopeSampleBytes(quint32 od);
// The slot a channel's object goes to: its own (0x230001 + channel) for
// objects of 16 bits or less, else the 32-bit slot of its pair.
quint32 scopeSlotFor(int channel, quint32 od);

// Writes that put a set-up into the drive, in the order they must reach it.
// Unused slots are cleared; a pair whose 32-bit slot is not taken gets it
// cleared too. Empty when the set-up has an error (error says which).
QList<ScopeWrite> scopeSetupWrites(const ScopeSetup &setup, QString *error);
// The reason a set-up cannot record, or empty: no channel, one object on two
// channels, two 32-bit objects in one pair, a width the recorder does not take.
QString scopeSetupProblem(const ScopeSetup &setup);

#pragma once

#include "ScopeRecording.h"

#include <QStringList>
#include <QVector>

// A channel's samples in a display unit, converted in one pass: the unit's
// formula is looked up and compiled once, and a formula that is a straight
// line in N (nearly all of them) becomes one multiply-add per sample.
// "DEC" gives the raw values, "HEX" the raw bits as an unsigned 32-bit
// number. False with a reason when the formula cannot be evaluated (a
// referenced object without a value).
bool scopeConvertChannel(quint32 od, const QString &unit, const QVector<double> &raw, QVector<double> *out,
                         QString *error = nullptr);

// Figures of one channel between two sample indexes (both included).
struct ScopeStatistics
{
    int count = 0;
    double min = 0, max = 0, mean = 0, rms = 0;
    double peakToPeak() const { return max - min; }
};
ScopeStatistics scopeStatistics(const QVector<double> &values, int first, int last);

// The recording as a table of raw whole numbers, four fields a row ("0" for
// a channel without samples, empty past a channel's end): the rows of a
// scope file, and with a tab the text put on the clipboard.
QString scopeSampleRows(const ScopeRecording &recording, QChar separator);

// The recording as CSV: a time column (ms, or the sample number in
// "Computer" mode) and each enabled channel in its unit, with a header line
// naming the channels and units. values[c] are channel c's samples in units[c].
QString scopeCsv(const ScopeRecording &recording, const QVector<double> values[kScopeChannels],
                 const QStringList &units, const QStringList &names);

// A time in microseconds with its unit: a whole number of milliseconds as
// "2ms", else one decimal in us, ms or s ("62.5us", "150.1ms").
QString scopeFormatTime(double us);
// A frequency in Hz with one decimal in Hz, kHz, MHz or GHz ("250.0kHz").
QString scopeFormatFrequency(double hz);

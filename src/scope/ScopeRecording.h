#pragma once

#include "ScopeSetup.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

// One channel of a recording: its object, the object's data type, and every
// sample as the drive gave it (raw whole numbers, before unit conversion).
struct ScopeChannel
{
    quint32 od = 0;
    QString dataType;       // "Integer32" ...; empty when the channel is off
    bool enabled = false;
    QVector<double> raw;    // whole numbers, exact up to 2^53
};

// A recording: the set-up it was made with, the values the unit formulas
// referred to at the time, and the samples of the four channels.
struct ScopeRecording
{
    ScopeSetup setup;
    // od -> value text of every object the unit formulas refer to ("" when
    // it had no value), so that a file shows physical units without a drive.
    QList<QPair<quint32, QString>> formulaValues;
    ScopeChannel channels[kScopeChannels];

    int rowCount() const; // the largest sample count of the four channels
    bool isEmpty() const { return rowCount() == 0; }
    void clearSamples();
    // Sample period in microseconds; 0 in "Computer" mode, where samples
    // are counted, not timed.
    double sampleTimeUs() const;
};

// Splits the drive's record buffer into samples: each record holds the
// active channels in channel order, each little-endian with its object's
// width, signed or not by its data type. Bytes may come in pieces of any
// size; a record split between two pieces is taken when it is complete.
class ScopeRecordDecoder
{
public:
    // channels: the recording whose channel list (od, dataType, enabled)
    // names what a record holds; samples are appended to it.
    explicit ScopeRecordDecoder(ScopeRecording *recording);

    int recordBytes() const { return m_recordBytes; }
    void feed(const QByteArray &bytes);
    // Bytes received that do not fill a record.
    int pendingBytes() const { return m_buffer.size() - m_parsePos; }
    qint64 recordsDecoded() const { return m_records; }

private:
    struct Field
    {
        int channel;
        int bytes;
        bool isSigned;
    };
    ScopeRecording *m_recording;
    QList<Field> m_fields;
    int m_recordBytes = 0;
    QByteArray m_buffer;
    int m_parsePos = 0;
    qint64 m_records = 0;
};

// Whether a data type text names a signed integer ("Integer16").
bool scopeTypeIsSigned(const QString &dataType);
// A raw value of width bytes (little-endian, already assembled) as the
// number its data type means.
double scopeRawValue(quint32 bits, int bytes, bool isSigned);

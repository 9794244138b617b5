/*
 * Keeps a recording's samples per channel and turns the drive's record bytes into them. The
 * decoder's constructor fixes the record layout once, from the channels that are enabled and have
 * a nonzero od. Each call to feed then appends one value to every one of those channels for each
 * complete record, so they grow in step.
 */
#include "ScopeRecording.h"

#include <algorithm>

// Takes the longest channel, so a channel that is off, with no samples, does not lower the count.
int ScopeRecording::rowCount() const
{
    int rows = 0;
    for (const ScopeChannel &c : channels)
        rows = std::max(rows, c.raw.size());
    return rows;
}

void ScopeRecording::clearSamples()
{
    for (ScopeChannel &c : channels)
        c.raw.clear();
}

double ScopeRecording::sampleTimeUs() const
{
    return setup.mode == ScopeMode::Driver ? setup.sampleTimeUs() : 0.0;
}

bool scopeTypeIsSigned(const QString &dataType)
{
    return dataType.startsWith(QLatin1String("Integer"));
}

// Only the low 1 or 2 bytes count for narrow widths, and the signed casts sign-extend them: bits
// 0xFF with 1 byte gives -1 when signed and 255 when not. Any width other than 1 or 2 uses all 32
// bits.
double scopeRawValue(quint32 bits, int bytes, bool isSigned)
{
    if (!isSigned)
        return bytes == 1 ? double(bits & 0xFFu) : bytes == 2 ? double(bits & 0xFFFFu) : double(bits);
    if (bytes == 1)
        return static_cast<qint8>(bits & 0xFFu);
    if (bytes == 2)
        return static_cast<qint16>(bits & 0xFFFFu);
    return static_cast<qint32>(bits);
}

ScopeRecordDecoder::ScopeRecordDecoder(ScopeRecording *recording) : m_recording(recording)
{
    for (int c = 0; c < kScopeChannels; ++c) {
        const ScopeChannel &ch = recording->channels[c];
        // Skipped channels take no bytes in a record and get no samples.
        if (!ch.enabled || ch.od == 0)
            continue;
        const int bytes = scopeSampleBytes(ch.od);
        m_fields << Field{c, bytes, scopeTypeIsSigned(ch.dataType)};
        m_recordBytes += bytes;
    }
}

void ScopeRecordDecoder::feed(const QByteArray &bytes)
{
    // With no fields nothing is buffered, so pendingBytes stays 0.
    if (m_recordBytes <= 0)
        return;
    m_buffer.append(bytes);
    const auto *data = reinterpret_cast<const quint8 *>(m_buffer.constData());
    while (m_buffer.size() - m_parsePos >= m_recordBytes) {
        int at = m_parsePos;
        for (const Field &f : qAsConst(m_fields)) {
            quint32 v = 0;
            // Little-endian assembly: bytes 0x34 0x12 give 0x1234.
            for (int i = f.bytes - 1; i >= 0; --i)
                v = (v << 8) | data[at + i];
            at += f.bytes;
            m_recording->channels[f.channel].raw.append(scopeRawValue(v, f.bytes, f.isSigned));
        }
        // A trailing partial record stays after m_parsePos until a later feed completes it.
        m_parsePos = at;
        ++m_records;
    }
    // Drop what has been decoded once it is the larger part, so the buffer
    // stays small without copying on every piece.
    if (m_parsePos > 4096 && m_parsePos * 2 > m_buffer.size()) {
        m_buffer.remove(0, m_parsePos);
        m_parsePos = 0;
    }
}

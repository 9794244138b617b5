/*
 * Cuts an image into 8-byte segment frames carrying seven data bytes each. at() builds the frame
 * for a position, with its command byte, the position after it and a progress percentage.
 * frameOd() and frameData() read fields back out of the built frame.
 */
#include "DownloadSegment.h"

DownloadSegment DownloadSegment::at(const QByteArray &image, int pos)
{
    DownloadSegment s;
    const int length = image.size();
    // The toggle flips every seven bytes: positions 0 and 14 give 0, while 7 and 21 give 1.
    const int toggle = (pos / 7) % 2;
    s.bytes = QByteArray(8, '\0');
    if (length < pos + 7) {
        const int n = qMax(0, length - pos);
        // Last segment: toggle in bit 4, the unused count 7 - n in bits 1-3, and bit 0 set.
        // Example: toggle 0 with n = 3 gives 0x0F - 6 = 0x09.
        s.bytes[0] = static_cast<char>((toggle ? 0x1F : 0x0F) - 2 * n);
        for (int i = 0; i < n; ++i)
            s.bytes[1 + i] = image.at(pos + i);
        s.last = true;
        s.nextPos = pos + n;
        s.progress = 100;
    } else {
        s.bytes[0] = static_cast<char>(toggle << 4);
        for (int i = 0; i < 7; ++i)
            s.bytes[1 + i] = image.at(pos + i);
        s.nextPos = pos + 7;
        // The product is taken in 64 bits, so pos * 100 cannot overflow for large images.
        s.progress = static_cast<int>(static_cast<qint64>(pos) * 100 / qMax(1, length));
    }
    for (int i = 1; i < 8; ++i) {
        const char c = s.bytes.at(i);
        if (c >= 'A' && c <= 'Z')
            s.bytes[i] = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

quint32 DownloadSegment::frameOd() const
{
    const auto b = [this](int i) { return static_cast<quint32>(static_cast<quint8>(bytes.at(i))); };
    return (b(2) << 16) | (b(1) << 8) | b(3);
}

quint32 DownloadSegment::frameData() const
{
    quint32 v = 0;
    // Bytes 4-7 are read least significant first.
    for (int i = 7; i >= 4; --i)
        v = (v << 8) | static_cast<quint8>(bytes.at(i));
    return v;
}

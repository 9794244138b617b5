/*
 * Builds and decodes the serial protocol's 10-byte frames, whose layout is the SDO frame's shifted
 * one byte to make room for the node id in byte 0.
 */
#include "SerialFrame.h"

namespace SerialFrame {

quint8 checksum(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (int i = 0; i < 9 && i < bytes.size(); ++i)
        sum = static_cast<quint8>(sum + static_cast<quint8>(bytes.at(i)));
    // Two's complement of the sum of bytes 0..8: a sum of 0xF3 gives 0x0D, and a sum of 0 gives
    // 0x100, which the cast turns to 0.
    return static_cast<quint8>(0x100 - sum);
}

bool hasValidChecksum(const QByteArray &frame)
{
    // The size test comes first, so byte 9 is read only from a frame of exactly ten bytes.
    return frame.size() == kLength && checksum(frame) == static_cast<quint8>(frame.at(9));
}

QByteArray build(quint8 node, quint8 cmd, quint32 objectOd, quint32 value)
{
    QByteArray f(kLength, '\0');
    f[0] = static_cast<char>(node);
    f[1] = static_cast<char>(cmd);
    f[2] = static_cast<char>((objectOd >> 8) & 0xFF);
    f[3] = static_cast<char>((objectOd >> 16) & 0xFF);
    f[4] = static_cast<char>(objectOd & 0xFF);
    for (int i = 0; i < 4; ++i)
        f[5 + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    f[9] = static_cast<char>(checksum(f));
    return f;
}

QByteArray buildSegment(quint8 node, quint8 cmd, const QByteArray &sevenBytes)
{
    QByteArray f(kLength, '\0');
    f[0] = static_cast<char>(node);
    f[1] = static_cast<char>(cmd);
    // Fewer than seven bytes leave the rest zero.
    for (int i = 0; i < 7 && i < sevenBytes.size(); ++i)
        f[2 + i] = sevenBytes.at(i);
    f[9] = static_cast<char>(checksum(f));
    return f;
}

quint32 od(const QByteArray &f)
{
    return static_cast<quint32>(static_cast<quint8>(f.at(3))) << 16
         | static_cast<quint32>(static_cast<quint8>(f.at(2))) << 8
         | static_cast<quint32>(static_cast<quint8>(f.at(4)));
}

quint32 data(const QByteArray &f)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(f.at(5 + i));
    return v;
}

} // namespace SerialFrame

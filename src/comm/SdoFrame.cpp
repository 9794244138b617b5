/*
 * Packs and unpacks the 8 data bytes of a CANopen SDO frame; an od value keeps the subindex in its
 * low byte and the 16-bit index above it.
 */
#include "SdoFrame.h"

namespace SdoFrame {

QByteArray build(quint8 cmd, quint32 objectOd, quint32 value)
{
    QByteArray f(kLength, '\0');
    f[0] = static_cast<char>(cmd);
    // od 0x123401 puts 0x34 in byte 1, 0x12 in byte 2 and the subindex 0x01 in byte 3.
    f[1] = static_cast<char>((objectOd >> 8) & 0xFF);
    f[2] = static_cast<char>((objectOd >> 16) & 0xFF);
    f[3] = static_cast<char>(objectOd & 0xFF);
    for (int i = 0; i < 4; ++i)
        f[4 + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return f;
}

quint32 od(const QByteArray &f)
{
    return static_cast<quint32>(static_cast<quint8>(f.at(2))) << 16
         | static_cast<quint32>(static_cast<quint8>(f.at(1))) << 8
         | static_cast<quint32>(static_cast<quint8>(f.at(3)));
}

quint32 data(const QByteArray &f)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(f.at(4 + i));
    return v;
}

} // namespace SdoFrame

#pragma once

#include <QByteArray>
#include <QtGlobal>

// The 8 data bytes of a CANopen SDO frame: command, index low/high,
// subindex, four data bytes (least significant first). Requests go to
// identifier 0x600 + node id, replies come from 0x580 + node id.
namespace SdoFrame {

constexpr int kLength = 8;
constexpr quint32 kRequestBase = 0x600;
constexpr quint32 kReplyBase = 0x580;

QByteArray build(quint8 cmd, quint32 od, quint32 data);
inline quint8 command(const QByteArray &f) { return static_cast<quint8>(f.at(0)); }
// od of a frame: index high << 16 | index low << 8 | subindex.
quint32 od(const QByteArray &frame);
// Data bytes 4..7, least significant first.
quint32 data(const QByteArray &frame);

} // namespace SdoFrame

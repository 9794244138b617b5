#pragma once

#include <QByteArray>
#include <QtGlobal>

// The 10-byte frame of the serial drive protocol, shared by requests and
// replies: node id, command, index low/high, subindex, four data bytes
// (least significant first) and a checksum that makes the sum of all ten
// bytes 0 modulo 256.
namespace SerialFrame {

constexpr int kLength = 10;

quint8 checksum(const QByteArray &firstNineBytes);
bool hasValidChecksum(const QByteArray &frame);

QByteArray build(quint8 nodeId, quint8 cmd, quint32 od, quint32 data);
// A segment reply: bytes 2..8 carry up to seven data bytes.
QByteArray buildSegment(quint8 nodeId, quint8 cmd, const QByteArray &sevenBytes);

inline quint8 nodeId(const QByteArray &f) { return static_cast<quint8>(f.at(0)); }
inline quint8 command(const QByteArray &f) { return static_cast<quint8>(f.at(1)); }
// od of a frame: index high << 16 | index low << 8 | subindex.
quint32 od(const QByteArray &frame);
// Data bytes 5..8, least significant first.
quint32 data(const QByteArray &frame);

} // namespace SerialFrame

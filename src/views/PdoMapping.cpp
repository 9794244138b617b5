/*
 * Packs and unpacks PDO mapping values and derives the mapping and communication objects of PDO 1
 * to 8. Each object is given as an od, with the index in the upper bits and the subindex in the
 * low byte.
 */
#include "PdoMapping.h"

#include "dictionary/Global.h"
#include "dictionary/ValueConversion.h"

namespace PdoMapping {

quint32 encode(const Entry &e)
{
    // Example: index 0x6040, subindex 0 and 16 bits give 0x60400010.
    return (quint32(e.index) << 16) | (quint32(e.subIndex) << 8) | e.bits;
}

Entry decode(quint32 value)
{
    Entry e;
    e.index = static_cast<quint16>(value >> 16);
    e.subIndex = static_cast<quint8>((value >> 8) & 0xFF);
    e.bits = static_cast<quint8>(value & 0xFF);
    return e;
}

Entry entryFor(quint32 od)
{
    Entry e;
    e.index = static_cast<quint16>(od >> 8);
    e.subIndex = static_cast<quint8>(od & 0xFF);
    const int bits = bitLengthOfType(Global::getInstance()->getDataType(od));
    // A length of 0 or less, or above 32 bits, is stored as 0.
    e.bits = static_cast<quint8>(bits > 0 && bits <= 32 ? bits : 0);
    return e;
}

quint32 mappingObject(Direction direction, int pdo)
{
    // Example: receive PDO 3 gives (0x1600 + 2) << 8 = 0x160200.
    return quint32((direction == Direction::Receive ? 0x1600 : 0x1A00) + pdo - 1) << 8;
}

quint32 communicationObject(Direction direction, int pdo)
{
    return quint32((direction == Direction::Receive ? 0x1400 : 0x1800) + pdo - 1) << 8;
}

QString describe(quint32 value)
{
    const Entry e = decode(value);
    if (e.isEmpty())
        return QString();
    const QString key = QStringLiteral("%1.%2").arg(e.index, 4, 16, QLatin1Char('0')).arg(e.subIndex, 2, 16, QLatin1Char('0')).toUpper();
    const QString name = Global::getInstance()->getODName(e.od());
    return QStringLiteral("%1  %2 bit  %3").arg(key).arg(e.bits).arg(name).trimmed();
}

} // namespace PdoMapping

#pragma once

#include <QString>

// The entries of a PDO mapping object (0x1600.. receive, 0x1A00.. transmit):
// the mapped object's index in bits 16..31, subindex in bits 8..15 and its
// length in bits in bits 0..7.
namespace PdoMapping {

enum class Direction { Receive, Transmit };

struct Entry
{
    quint16 index = 0;
    quint8 subIndex = 0;
    quint8 bits = 0;
    quint32 od() const { return (quint32(index) << 8) | subIndex; }
    bool isEmpty() const { return index == 0 && subIndex == 0 && bits == 0; }
};

quint32 encode(const Entry &entry);
Entry decode(quint32 value);
// The entry for an object of the dictionary, its length from its data type;
// bits is 0 when the type has no fixed length.
Entry entryFor(quint32 od);

// Mapping object of PDO n (1..8): 0x1600 + n - 1 or 0x1A00 + n - 1, as od of subindex 0.
quint32 mappingObject(Direction direction, int pdo);
// Communication object of PDO n: 0x1400 + n - 1 or 0x1800 + n - 1.
quint32 communicationObject(Direction direction, int pdo);

// "6040.00  16 bit  Controlword" for a mapping value; empty for an empty entry.
QString describe(quint32 value);

} // namespace PdoMapping

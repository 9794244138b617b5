#pragma once

#include <QString>

// Conversions between drive values and the texts shown to the user that do
// not depend on the object dictionary.

// Drops a leading "0x", removes every space and parses base 16; invalid text gives 0.
quint32 hexTextToUInt(const QString &text);
qint32 hexTextToInt(const QString &text);

// Nearest integer, halves rounded upward (2.5 -> 3, -2.5 -> -2).
qint64 roundHalfUp(double x);

// Byte count of a data type's value ("Unsigned16" -> 16); 0 when it has no digits.
int bitLengthOfType(const QString &dataType);

// Command byte of an expedited write for a data type, 0 for types written otherwise.
quint8 writeCmdOfType(const QString &dataType);

// Decimal text of a raw 32-bit value received for an object of the given type.
// Visible String objects are the received bytes read as Latin-1.
QString rawToDecimalText(const QString &dataType, quint32 raw, const QByteArray &bytes);

// Hexadecimal display of a decimal value text for an object of the given type;
// "ERROR" for types without a fixed width.
QString decimalToHexText(const QString &dataType, const QString &decText);

// The characters packed into a raw value, low byte first ("ASCII" display).
QString decimalToAsciiText(const QString &decText);
// The reverse: the first character becomes the low byte.
quint32 asciiTextToRaw(const QString &text);

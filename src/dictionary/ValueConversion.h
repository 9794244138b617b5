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
// The reverse: the first character becomes the low byte; characters are
// Latin-1, as they are shown.
quint32 asciiTextToRaw(const QString &text);

// ---- Numbers typed by the user --------------------------------------------

// A number in the C decimal form: optional sign, digits with an optional
// fraction, optional exponent ("-1.5", "2e3"). Nothing else: no hex, no
// words, no "inf" or "nan", no expression. Surrounding spaces are allowed.
bool parseCDecimal(QStringView text, double *value);

// A number in the C decimal form or, failing that, in the form of the
// default QLocale ("1,5" where the comma is the decimal point). Only finite
// values are accepted.
bool parseUserNumber(const QString &text, double *value);

// A whole number in decimal: optional sign and digits. Sets *tooLarge when
// the digits are a whole number beyond 64 bits (it is then refused as out of
// range rather than as text).
bool parseWholeDecimal(QStringView text, qint64 *value, bool *tooLarge);

// Nearest integer, halves rounded upward, when it fits into 64 bits; false
// for NaN, infinities and values beyond the 64-bit range (a cast of those is
// undefined behaviour).
bool roundHalfUpChecked(double x, qint64 *rounded);

// ---- Type ranges -----------------------------------------------------------

// The values an integer data type holds ("Unsigned8": 0..255, "Integer16":
// -32768..32767). False for types without a numeric range (Visible String).
bool valueRangeOfType(const QString &dataType, qint64 *min, qint64 *max);

// A decimal value with a fixed number of decimals, trailing zeros dropped
// (2 decimals of 1.5 give "1.5", of 3 give "3"); never "-0".
QString formatDecimals(double value, int decimals);

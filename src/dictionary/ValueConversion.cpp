/*
 * Converts between raw 32-bit drive values and the texts shown or typed, with the data type given
 * by its name ("Unsigned16", "Visible String"). The raw converters mask or sign-extend to the
 * type's width, and the hex and ASCII views handle bytes low first. The parsers check the whole
 * text by hand before any library conversion, so only plain numbers get through. formatDecimals()
 * builds its digits itself in the common case and falls back to QString::number otherwise.
 */
#include "ValueConversion.h"

#include <QRegularExpression>
#include <QLocale>
#include <QStringView>
#include <cmath>
#include <charconv>
#include <limits>

namespace {
// Only a lowercase "0x" prefix is removed. Spaces anywhere are dropped, so "12 34" parses as
// 0x1234.
QString cleanHexText(const QString &text)
{
    QString t = text;
    if (t.startsWith(QLatin1String("0x")))
        t.remove(0, 2);
    t.remove(QLatin1Char(' '));
    return t;
}
} // namespace

quint32 hexTextToUInt(const QString &text)
{
    bool ok = false;
    const quint32 v = cleanHexText(text).toUInt(&ok, 16);
    // A failed parse and the text "0" both give 0, so the result cannot tell them apart.
    return ok ? v : 0;
}

qint32 hexTextToInt(const QString &text)
{
    bool ok = false;
    const qint32 v = cleanHexText(text).toInt(&ok, 16);
    return ok ? v : 0;
}

qint64 roundHalfUp(double x)
{
    // floor(x + 0.5): 2.5 gives floor(3.0) = 3, and -2.5 gives floor(-2.0) = -2. The range is not
    // checked here; roundHalfUpChecked() does that.
    return static_cast<qint64>(std::floor(x + 0.5));
}

int bitLengthOfType(const QString &dataType)
{
    // Takes the first run of digits anywhere in the name: "Integer32" gives 32, "Visible String"
    // gives 0.
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    const auto m = digits.match(dataType);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

quint8 writeCmdOfType(const QString &dataType)
{
    // The three commands stand for one, two and four data bytes. Signedness does not change the
    // command.
    if (dataType == QLatin1String("Unsigned8") || dataType == QLatin1String("Integer8"))
        return 0x2F;
    if (dataType == QLatin1String("Unsigned16") || dataType == QLatin1String("Integer16"))
        return 0x2B;
    if (dataType == QLatin1String("Unsigned32") || dataType == QLatin1String("Integer32"))
        return 0x23;
    return 0;
}

// Masks the raw value to the type's width and, for Integer types, casts it to the signed type of
// that width. Raw 0xFF gives "-1" as Integer8 and "255" as Unsigned8. Unknown types give an empty
// string.
QString rawToDecimalText(const QString &dataType, quint32 raw, const QByteArray &bytes)
{
    if (dataType == QLatin1String("Unsigned8"))
        return QString::number(raw & 0xFFu);
    if (dataType == QLatin1String("Unsigned16"))
        return QString::number(raw & 0xFFFFu);
    if (dataType == QLatin1String("Unsigned32"))
        return QString::number(raw);
    if (dataType == QLatin1String("Integer8"))
        return QString::number(static_cast<qint8>(raw & 0xFFu));
    if (dataType == QLatin1String("Integer16"))
        return QString::number(static_cast<qint16>(raw & 0xFFFFu));
    if (dataType == QLatin1String("Integer32"))
        return QString::number(static_cast<qint32>(raw));
    if (dataType == QLatin1String("Visible String"))
        return QString::fromLatin1(bytes);
    return QString();
}

QString decimalToHexText(const QString &dataType, const QString &decText)
{
    const int bits = bitLengthOfType(dataType);
    int width = 0;
    if (bits == 8)
        width = 2;
    else if (bits == 16)
        width = 4;
    else if (bits == 32)
        width = 8;
    if (width == 0 || dataType == QLatin1String("Visible String"))
        return QStringLiteral("ERROR");
    // Non-numeric text reads as 0 and gives all zeros. A negative value keeps its minus sign and
    // pads one digit less: "-5" as Integer16 gives "-005", while "255" as Unsigned8 gives "FF".
    const qint64 value = decText.toLongLong();
    const QString digits = QString::number(value < 0 ? -value : value, 16).toUpper();
    if (value < 0)
        return QLatin1Char('-') + digits.rightJustified(width - 1, QLatin1Char('0'));
    return digits.rightJustified(width, QLatin1Char('0'));
}

QString decimalToAsciiText(const QString &decText)
{
    // Only the low 32 bits are used. A negative text such as "-1" becomes 0xFFFFFFFF through the
    // unsigned cast.
    const quint64 value = static_cast<quint64>(decText.toLongLong());
    QString hex = QString::number(value & 0xFFFFFFFFu, 16);
    // fromHex needs whole bytes, so an odd digit count gets a leading zero. 0 becomes "00", a
    // single zero byte.
    if (hex.size() % 2)
        hex.prepend(QLatin1Char('0'));
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // fromHex yields the most significant byte first, and reversing puts the low byte first:
    // 0x4142 gives the bytes 0x42, 0x41, shown as "BA".
    std::reverse(bytes.begin(), bytes.end());
    // With the size: the QByteArray overload stops at the first zero byte,
    // and a zero low byte is a character like any other here.
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

quint32 asciiTextToRaw(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    quint32 raw = 0;
    // Walks from the last character to the first, so the first character ends as the low byte.
    // "BA" gives 0x41, then 0x41*256 + 0x42 = 0x4142. Beyond four characters the unsigned product
    // wraps, leaving only the first four.
    for (int i = bytes.size() - 1; i >= 0; --i)
        raw = raw * 256u + static_cast<quint8>(bytes.at(i));
    return raw;
}

bool parseCDecimal(QStringView text, double *value)
{
    const QStringView t = text.trimmed();
    const int n = t.size();
    int i = 0;
    const auto digitAt = [&t](int k) { return t.at(k).unicode() >= '0' && t.at(k).unicode() <= '9'; };
    // The text is scanned against the grammar first, and nothing is converted unless every
    // character is consumed.
    if (i < n && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        ++i;
    int digits = 0;
    while (i < n && digitAt(i)) {
        ++i;
        ++digits;
    }
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && digitAt(i)) {
            ++i;
            ++digits;
        }
    }
    // digits counts integer and fraction digits together. So ".5" and "5." pass, but "." or a sign
    // alone fail.
    if (digits == 0)
        return false;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
            ++i;
        // An exponent marker needs at least one digit after its optional sign, so "1e" and "1e+"
        // fail.
        if (i == n || !digitAt(i))
            return false;
        while (i < n && digitAt(i))
            ++i;
    }
    if (i != n)
        return false;
    // Only digits, signs, '.' and 'e' are left. from_chars ignores the
    // process locale (strtod would read "1.5" as 1 under a German one).
    const int start = t.at(0) == QLatin1Char('+') ? 1 : 0;
    double d = 0;
    char buffer[64];
    // from_chars does not take a leading '+', which is why start skips it. Texts that do not fit
    // the 64-byte buffer go through QLocale::c() instead.
    if (n - start < static_cast<int>(sizeof buffer)) {
        for (int k = start; k < n; ++k)
            buffer[k - start] = static_cast<char>(t.at(k).unicode());
        const auto parsed = std::from_chars(buffer, buffer + (n - start), d);
        if (parsed.ec != std::errc())
            return false; // out of the double range
    } else {
        d = QLocale::c().toDouble(t.mid(start).toString());
    }
    // *value is written only at the very end, so it stays unchanged on every failure.
    if (!std::isfinite(d))
        return false;
    *value = d;
    return true;
}

bool parseUserNumber(const QString &text, double *value)
{
    // The C form is tried first, so "1.5" is accepted under any locale. The default locale is
    // consulted only when that fails, and not at all when it is the C locale.
    if (parseCDecimal(text, value))
        return true;
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return false;
    // The locale's own form: its digits, signs, decimal point, group separator
    // and exponent only, so that QLocale's leniency lets no word through.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (QChar c : trimmed) {
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == locale.decimalPoint()
                             || c == locale.groupSeparator() || c == locale.negativeSign()
                             || c == locale.positiveSign() || c == locale.exponential()
                             || c == locale.exponential().toUpper();
        if (!allowed)
            return false;
    }
    bool ok = false;
    const double d = locale.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(d))
        return false;
    *value = d;
    return true;
}

bool parseWholeDecimal(QStringView text, qint64 *value, bool *tooLarge)
{
    *tooLarge = false;
    const QStringView t = text.trimmed();
    int i = 0;
    const bool negative = !t.isEmpty() && t.at(0) == QLatin1Char('-');
    if (!t.isEmpty() && (negative || t.at(0) == QLatin1Char('+')))
        ++i;
    // An empty text or a sign alone is refused as text, with *tooLarge false.
    if (i == t.size())
        return false;
    quint64 magnitude = 0;
    for (; i < t.size(); ++i) {
        const char16_t u = t.at(i).unicode();
        // Any non-digit makes the whole text a format error, even after an overflow was seen. So
        // "99999999999999999999x" is not reported as too large.
        if (u < '0' || u > '9') {
            *tooLarge = false;
            return false;
        }
        // (2^64 - 1 - 9) / 10 = 1844674407370955160. Above it one more digit could overflow 64
        // bits, and every such value is already beyond qint64, so stopping the accumulation loses
        // nothing.
        if (magnitude > (std::numeric_limits<quint64>::max() - 9) / 10)
            *tooLarge = true; // keep checking: "1e400" style junk is text, not range
        else
            magnitude = magnitude * 10 + (u - '0');
    }
    if (*tooLarge)
        return false;
    // A negative number may reach 2^63. So "-9223372036854775808" is accepted, while the same
    // digits without the sign are too large.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    if (magnitude > limit) {
        *tooLarge = true;
        return false;
    }
    *value = negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
    return true;
}

bool roundHalfUpChecked(double x, qint64 *rounded)
{
    // 2^62 is far beyond any 32-bit object and exactly representable.
    constexpr double kLimit = 4611686018427387904.0;
    // NaN fails isfinite. The bounds keep x + 0.5 and the cast in roundHalfUp within qint64.
    if (!std::isfinite(x) || x >= kLimit || x <= -kLimit)
        return false;
    *rounded = roundHalfUp(x);
    return true;
}

bool valueRangeOfType(const QString &dataType, qint64 *min, qint64 *max)
{
    struct Range
    {
        const char *type;
        qint64 min, max;
    };
    // Integer32's minimum is a 64-bit literal so that its negation stays negative in the qint64
    // field.
    static const Range ranges[] = {
        {"Unsigned8", 0, 0xFF},           {"Unsigned16", 0, 0xFFFF},          {"Unsigned32", 0, 0xFFFFFFFFLL},
        {"Integer8", -0x80, 0x7F},        {"Integer16", -0x8000, 0x7FFF},     {"Integer32", -0x80000000LL, 0x7FFFFFFF},
    };
    // Lookup is by exact name. Any other type returns false and leaves *min and *max untouched.
    for (const Range &r : ranges) {
        if (dataType == QLatin1String(r.type)) {
            *min = r.min;
            *max = r.max;
            return true;
        }
    }
    return false;
}

QString formatDecimals(double value, int decimals)
{
    // The powers table covers 0..15 only, so 16 and 17 decimals take the QString::number path.
    decimals = qBound(0, decimals, 17);
    static const double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double scaled = decimals <= 15 && std::isfinite(value) ? std::fabs(value) * powers[decimals] : -1;
    // Below 2^53 every integer is exact in a double. Example: 1.5 with 3 decimals scales to 1500;
    // the loop strips two zeros, leaving units 15 with fraction 1, printed as "1.5".
    if (scaled >= 0 && scaled < 9007199254740992.0) {
        // Below 2^53 the scaled value is an exact integer once rounded:
        // digits by hand, for this runs for every value shown.
        quint64 units = static_cast<quint64>(std::llround(scaled));
        // Taken before stripping, so a negative value that rounds to zero, such as -0.001 with 2
        // decimals, prints "0" without a sign.
        const bool zero = units == 0;
        int fraction = decimals;
        while (fraction > 0 && units % 10 == 0) {
            units /= 10;
            --fraction;
        }
        QChar buffer[40];
        int pos = 40;
        // Fraction digits are written right to left, leading zeros included. 0.005 with 3 decimals
        // gives units 5 and fraction 3, so "005", then the point, then "0": "0.005".
        for (int i = 0; i < fraction; ++i) {
            buffer[--pos] = QLatin1Char(char('0' + units % 10));
            units /= 10;
        }
        if (fraction > 0)
            buffer[--pos] = QLatin1Char('.');
        // A do-while, so that a zero integer part still writes one "0".
        do {
            buffer[--pos] = QLatin1Char(char('0' + units % 10));
            units /= 10;
        } while (units);
        if (value < 0 && !zero)
            buffer[--pos] = QLatin1Char('-');
        return QString(buffer + pos, 40 - pos);
    }
    // Fallback for 16 or 17 decimals, non-finite values and magnitudes too large for the exact
    // path. Trailing zeros and a bare point are cut from the formatted text.
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        int end = text.size();
        while (text.at(end - 1) == QLatin1Char('0'))
            --end;
        if (text.at(end - 1) == QLatin1Char('.'))
            --end;
        text.truncate(end);
    }
    // Rounding a small negative value here can print "-0", which is replaced by "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

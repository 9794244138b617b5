#include "ValueConversion.h"

#include <QRegularExpression>
#include <cmath>

namespace {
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
    return static_cast<qint64>(std::floor(x + 0.5));
}

int bitLengthOfType(const QString &dataType)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    const auto m = digits.match(dataType);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

quint8 writeCmdOfType(const QString &dataType)
{
    if (dataType == QLatin1String("Unsigned8") || dataType == QLatin1String("Integer8"))
        return 0x2F;
    if (dataType == QLatin1String("Unsigned16") || dataType == QLatin1String("Integer16"))
        return 0x2B;
    if (dataType == QLatin1String("Unsigned32") || dataType == QLatin1String("Integer32"))
        return 0x23;
    return 0;
}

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
    const qint64 value = decText.toLongLong();
    const QString digits = QString::number(value < 0 ? -value : value, 16).toUpper();
    if (value < 0)
        return QLatin1Char('-') + digits.rightJustified(width - 1, QLatin1Char('0'));
    return digits.rightJustified(width, QLatin1Char('0'));
}

QString decimalToAsciiText(const QString &decText)
{
    const quint64 value = static_cast<quint64>(decText.toLongLong());
    QString hex = QString::number(value & 0xFFFFFFFFu, 16);
    if (hex.size() % 2)
        hex.prepend(QLatin1Char('0'));
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    std::reverse(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes);
}

quint32 asciiTextToRaw(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    quint32 raw = 0;
    for (int i = bytes.size() - 1; i >= 0; --i)
        raw = raw * 256u + static_cast<quint8>(bytes.at(i));
    return raw;
}

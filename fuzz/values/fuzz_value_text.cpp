// Text typed in a unit: the first byte picks the object and unit, the rest
// is the text. Whatever converts must be a value the object's type holds,
// and it must be stable: text -> raw -> shown text -> raw gives the same raw
// value and the same shown text again. A refusal always says why.
#include "ValueFixture.h"

using namespace valuefuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 256)
        return 0;
    const Case &c = cases().at(data[0] % cases().size());
    const QString unit = QString::fromLatin1(c.unit);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
    Global *g = Global::getInstance();

    const ConvertedValue first = g->rawFromText(c.od, text, unit);
    if (!first.ok) {
        if (first.reason.isEmpty())
            fail("refused without a reason", c, text, QString());
        return 0;
    }
    const QString type = g->getDataType(c.od);
    const int bits = g->getBitLength(c.od);
    qint64 min = 0, max = 0;
    if (!valueRangeOfType(type, &min, &max))
        fail("a non-numeric object took a number", c, text, QString::number(first.raw));
    // HEX and ASCII give the bit pattern: a signed type also takes the
    // patterns of its negative values.
    const bool isPattern = unit == QLatin1String("HEX") || unit == QLatin1String("ASCII");
    const qint64 highest = isPattern && min < 0 ? 2 * max + 1 : max;
    if (first.raw < min || first.raw > highest)
        fail("accepted a value out of the type's range", c, text, QString::number(first.raw));

    // As the drive sends it back: the decimal text of the received value.
    const QString received = g->valueToString(c.od, quint32(first.raw), QByteArray());
    const ConvertedValue shown = g->displayText(c.od, unit, received);
    if (!shown.ok)
        fail("an accepted value does not show", c, text, received + QStringLiteral(": ") + shown.reason);
    const ConvertedValue again = g->rawFromText(c.od, shown.text, unit);
    if (!again.ok)
        fail("the shown text does not convert back", c, text, shown.text + QStringLiteral(": ") + again.reason);
    if (pattern(again.raw, bits) != pattern(first.raw, bits))
        fail("text -> raw -> text -> raw is not stable", c, text,
             QStringLiteral("%1 -> \"%2\" -> %3").arg(first.raw).arg(shown.text).arg(again.raw));
    const QString shownAgain = g->displayText(c.od, unit, g->valueToString(c.od, quint32(again.raw), QByteArray())).text;
    if (shownAgain != shown.text)
        fail("the shown text changes on the second round", c, text, shown.text + QStringLiteral(" / ") + shownAgain);
    return 0;
}

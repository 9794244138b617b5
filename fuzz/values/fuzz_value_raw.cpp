// A raw value received for an object: the first byte picks the object and
// unit, the next four are the raw value (low byte first), the rest the bytes
// of a string reply. Every raw value of a numeric type shows, and the shown
// text converts back to the same raw value; a string object shows its bytes.
#include "ValueFixture.h"

using namespace valuefuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5 || size > 64)
        return 0;
    const Case &c = cases().at(data[0] % cases().size());
    const QString unit = QString::fromLatin1(c.unit);
    const quint32 wire = quint32(data[1]) | quint32(data[2]) << 8 | quint32(data[3]) << 16 | quint32(data[4]) << 24;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 5), int(size - 5));
    Global *g = Global::getInstance();

    const QString received = g->valueToString(c.od, wire, bytes);
    const ConvertedValue shown = g->displayText(c.od, unit, received);
    const QString context = QStringLiteral("raw %1 received as \"%2\"").arg(wire).arg(received);
    if (g->isVisibleString(c.od)) {
        if (!shown.ok || shown.text != QString::fromLatin1(bytes))
            fail("a string is not shown as its bytes", c, shown.text, context);
        return 0;
    }
    if (!shown.ok)
        fail("a raw value of the type does not show", c, QString(), context + QStringLiteral(": ") + shown.reason);
    const ConvertedValue back = g->rawFromText(c.od, shown.text, unit);
    if (!back.ok)
        fail("the shown text does not convert back", c, shown.text, context + QStringLiteral(": ") + back.reason);
    const int bits = g->getBitLength(c.od);
    if (pattern(back.raw, bits) != pattern(wire, bits))
        fail("raw -> text -> raw is not the same raw value", c, shown.text,
             context + QStringLiteral(", back %1").arg(back.raw));
    return 0;
}

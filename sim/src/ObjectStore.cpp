/*
 * Builds and holds the simulated drive's object dictionary, keyed by od (index << 8 | subindex).
 * loadFromDictionary clears everything and adds each object the Global database lists. It then
 * adds the built-in and error-history objects the database lacks, turns the two segmented objects
 * into strings, and sets subindex 0 of each multi-subindex index to its highest subindex. add
 * records each od once in m_order and counts it under its index in m_indexes, which checkRead and
 * checkWrite use to tell NoSubIndex from NoObject. Numeric values live in raw, masked to the
 * object's size; string values live in text.
 */
#include "ObjectStore.h"

#include "SimObjects.h"
#include "dictionary/Global.h"
#include "dictionary/ValueConversion.h"

namespace {
// One fallback object: od as index << 8 | subindex, the data type spelled as the database spells
// it, and whether it is read-only.
struct BuiltIn {
    quint32 od;
    const char *type;
    bool readOnly;
};

// Objects every drive firmware has, whatever the parameter database lists.
const BuiltIn kBuiltIns[] = {
    {0x100000, "Unsigned32", true},     {0x100800, "Visible String", true},
    {0x100A00, "Visible String", true}, {0x101001, "Unsigned32", false},
    {0x1F5001, "Visible String", false}, {0x1F5101, "Unsigned8", false},
    {0x1F5601, "Unsigned32", true},
    {0x201001, "Unsigned16", false},    {0x201002, "Unsigned16", false},
    {0x201003, "Unsigned16", false},    {0x201004, "Unsigned16", false},
    {0x201005, "Unsigned16", false},    {0x201006, "Unsigned16", false},
    {0x201007, "Unsigned16", false},    {0x201008, "Unsigned16", false},
    {0x201009, "Unsigned16", false},    {0x20100A, "Unsigned16", true},
    {0x20100B, "Unsigned16", true},     {0x20100D, "Unsigned16", false},
    {0x20100E, "Unsigned16", false},    {0x20100F, "Unsigned16", false},
    {0x201010, "Unsigned16", false},    {0x201011, "Unsigned16", false},
    {0x201012, "Unsigned16", false},    {0x201013, "Unsigned16", false},
    {0x201014, "Unsigned16", true},
    {0x230001, "Unsigned32", false},    {0x230002, "Unsigned32", false},
    {0x230003, "Unsigned32", false},    {0x230004, "Unsigned32", false},
    {0x230005, "Unsigned32", false},    {0x230006, "Unsigned32", false},
    {0x230007, "Unsigned8", false},     {0x230008, "Unsigned16", false},
    {0x230009, "Integer32", false},     {0x23000A, "Unsigned16", false},
    {0x23000B, "Unsigned8", false},     {0x23000C, "Unsigned32", false},
    {0x23000D, "Integer32", false},     {0x23000E, "Unsigned32", false},
    {0x230010, "Visible String", true},
    {0x260100, "Unsigned16", true},     {0x260200, "Unsigned16", true},
    {0x260501, "Unsigned16", false},    {0x260504, "Unsigned16", false},
    {0x268000, "Unsigned16", true},
    {0x2FF001, "Unsigned16", false},    {0x2FF003, "Unsigned16", false},
    {0x2FFF00, "Unsigned16", false},
    {SimObjects::RaiseFault, "Unsigned8", false}, {SimObjects::ClearFaults, "Unsigned8", false},
    {SimObjects::Warning, "Unsigned16", false},
    {0x604000, "Unsigned16", false},    {0x604100, "Unsigned16", true},
    {0x606000, "Integer8", false},      {0x606100, "Integer8", true},
    {0x606300, "Integer32", true},      {0x606400, "Integer32", true},
    {0x606C00, "Integer32", true},      {0x607100, "Integer16", false},
    {0x607700, "Integer16", true},      {0x607800, "Integer16", true},
    {0x607A00, "Integer32", false},     {0x608100, "Unsigned32", false},
    {0x608300, "Unsigned32", false},    {0x608400, "Unsigned32", false},
    {0x60FF00, "Integer32", false},
};

// Keeps the two's-complement bit pattern cut to the object's size, so -1 with 2 bytes gives
// 0xFFFF.
quint32 encode(qint64 v, int bytes)
{
    return static_cast<quint32>(v) & ObjectStore::maskFor(bytes);
}
} // namespace

// The separate branch for 4 bytes avoids shifting a 32-bit value by 32. A string object (0 bytes)
// gets mask 0, so masking its raw value gives 0.
quint32 ObjectStore::maskFor(int bytes)
{
    return bytes >= 4 ? 0xFFFFFFFFu : ((1u << (8 * bytes)) - 1u);
}

// Sizes come from the type's bit length: 8 gives 1 byte, 16 gives 2, and any other length gives 4.
// Adding an od again replaces its Object but keeps its first place in m_order and counts its index
// only once.
void ObjectStore::add(quint32 od, const QString &type, bool readOnly, bool writeOnly)
{
    Object o;
    o.dataType = type;
    // Only the exact type name "Visible String" makes a string object.
    o.isString = type == QLatin1String("Visible String");
    const int bits = bitLengthOfType(type);
    o.bytes = o.isString ? 0 : (bits == 8 ? 1 : bits == 16 ? 2 : 4);
    o.readOnly = readOnly;
    o.writeOnly = writeOnly;
    // For example, 0xFFFF from defaultFor for an Unsigned16 object stays 0xFFFF after the round
    // trip through qint32 and the 2-byte mask.
    o.defaultRaw = encode(static_cast<qint32>(defaultFor(od)), o.bytes);
    o.raw = o.defaultRaw;
    if (!m_objects.contains(od)) {
        m_order.append(od);
        m_indexes[static_cast<quint16>(od >> 8)] += 1;
    }
    m_objects.insert(od, o);
}

// Saved values are cleared too, so nothing stored under a previous dictionary survives a reload.
void ObjectStore::loadFromDictionary(const QString &modelText)
{
    m_objects.clear();
    m_order.clear();
    m_indexes.clear();
    m_savedRaw.clear();
    m_savedText.clear();
    Global *g = Global::getInstance();
    // Database objects go in first, so their types and access rules win over the built-in table.
    // An object whose attribute lacks 'R' is write-only.
    for (quint32 od : g->odList()) {
        const QString attribute = g->getAttribute(od);
        add(od, g->getDataType(od), g->isReadOnly(od), !attribute.contains(QLatin1Char('R')));
    }
    // Only fills gaps; a built-in od the database already has keeps the database's definition.
    for (const BuiltIn &b : kBuiltIns) {
        if (!m_objects.contains(b.od))
            add(b.od, QString::fromLatin1(b.type), b.readOnly);
    }
    // Error history: eight entries of code, DC voltage, speed, current,
    // temperature, operation mode, time in minutes and PWM state.
    static const char *const historyTypes[] = {"Unsigned16", "Unsigned16", "Integer16", "Integer16",
                                               "Integer16", "Unsigned8", "Unsigned32", "Unsigned8"};
    // Indexes 0x2610 to 0x2617, subindices 1 to 8; the type of subindex s is historyTypes[s - 1].
    for (quint32 entry = 0; entry < 8; ++entry) {
        for (quint32 sub = 1; sub <= 8; ++sub) {
            const quint32 od = ((0x2610 + entry) << 8) | sub;
            if (!m_objects.contains(od))
                add(od, QString::fromLatin1(historyTypes[sub - 1]), true);
        }
    }
    // The sample buffer and the program data are transferred in segments
    // whatever type the database gives them.
    for (quint32 od : {quint32(0x230010), quint32(0x1F5001)}) {
        // operator[] would insert a bare Object if the od were missing. Both ods are in kBuiltIns,
        // so both exist here.
        Object &o = m_objects[od];
        o.isString = true;
        o.bytes = 0;
    }
    // Access to these two is fixed whatever the database says: the sample buffer can only be read,
    // and 0x1F5001 can be written.
    m_objects[0x230010].readOnly = true;
    m_objects[0x1F5001].readOnly = false;

    // Subindex 0 of an index with more subindices holds the highest subindex.
    QHash<quint16, quint32> highest;
    // Scans every od, so the maximum is taken over all subindices of an index. With the built-in
    // table alone, index 0x2010 reaches subindex 0x14.
    for (quint32 od : qAsConst(m_order))
        highest[static_cast<quint16>(od >> 8)] = qMax(highest.value(static_cast<quint16>(od >> 8)), od & 0xFF);
    for (auto it = highest.cbegin(); it != highest.cend(); ++it) {
        auto o = m_objects.find(static_cast<quint32>(it.key()) << 8);
        // Only a numeric subindex 0 that exists is changed, and only for an index with some
        // subindex above 0. In the example, 0x201000, if present, defaults to 0x14 and holds it.
        if (o != m_objects.end() && !o->isString && it.value() > 0) {
            o->defaultRaw = it.value() & maskFor(o->bytes);
            o->raw = o->defaultRaw;
        }
    }

    // Names of the drive; SimDefaults gives the ones of its family.
    setDefaultText(0x100800, QByteArrayLiteral("MARLO servo drive"));
    // setDefaultText ignores ods that are absent or not strings, so this name appears only if the
    // database lists 0x100900 as a Visible String.
    setDefaultText(0x100900, QByteArrayLiteral("HW 1.2"));
    // The model text goes in as Latin-1.
    setDefaultText(0x100A00, modelText.toLatin1());
}

// Every od not listed here starts at 0, because add asks this for every object it creates.
quint32 ObjectStore::defaultFor(quint32 od) const
{
    switch (od) {
    case 0x100000: return 0x00020192;        // servo drive profile
    case 0x101801: return 0x000004D2;
    case 0x230008: return 1;                 // 62.5 us
    case 0x23000A: return 1000;
    case 0x23000B: return 1;                 // rising edge
    case 0x23000E: return 0xFFFFFFFF;
    case 0x23000F: return 10000;             // sample buffer capacity in records
    case 0x260501:
    case 0x260504: return 0xFFFF;
    case 0x604100: return 0x0250;
    case 0x606000:
    case 0x606100: return 3;                 // profile velocity
    case 0x608100: return 166667;            // 1000 rpm at 10000 counts per turn
    case 0x608300:
    case 0x608400: return 1000000;
    default: return 0;
    }
}

// The pointer points into m_objects; a later add or loadFromDictionary can invalidate it.
const ObjectStore::Object *ObjectStore::find(quint32 od) const
{
    auto it = m_objects.constFind(od);
    return it == m_objects.constEnd() ? nullptr : &*it;
}

// For an existing od, only write-only objects abort. For a missing od, a known index gives
// NoSubIndex (for example, subindex 9 of an index that has only subindex 0), and an unknown index
// gives NoObject.
quint32 ObjectStore::checkRead(quint32 od) const
{
    auto it = m_objects.constFind(od);
    if (it != m_objects.constEnd())
        return it->writeOnly ? Abort::WriteOnly : Abort::None;
    return hasIndex(static_cast<quint16>(od >> 8)) ? Abort::NoSubIndex : Abort::NoObject;
}

// Checks run in this order: existence, read-only, then length. A lengthBytes below 0 means the
// size is unknown and skips the length check, and strings take any length; so 2 bytes written to
// an Unsigned32 give WrongLength.
quint32 ObjectStore::checkWrite(quint32 od, int lengthBytes) const
{
    const Object *o = find(od);
    if (!o)
        return m_indexes.contains(static_cast<quint16>(od >> 8)) ? Abort::NoSubIndex : Abort::NoObject;
    if (o->readOnly)
        return Abort::ReadOnly;
    if (lengthBytes >= 0 && !o->isString && lengthBytes != o->bytes)
        return Abort::WrongLength;
    return Abort::None;
}

// Unknown ods read as 0.
quint32 ObjectStore::raw(quint32 od) const
{
    const Object *o = find(od);
    return o ? o->raw : 0;
}

// Only Integer types of 1 or 2 bytes are sign-extended: Integer16 raw 0xFFFE gives -2, while
// Unsigned16 0xFFFE gives 65534. 4-byte values are reinterpreted bit for bit.
qint32 ObjectStore::signedValue(quint32 od) const
{
    const Object *o = find(od);
    if (!o)
        return 0;
    if (o->dataType.startsWith(QLatin1String("Integer"))) {
        if (o->bytes == 1)
            return static_cast<qint8>(o->raw);
        if (o->bytes == 2)
            return static_cast<qint16>(o->raw);
    }
    return static_cast<qint32>(o->raw);
}

QByteArray ObjectStore::text(quint32 od) const
{
    const Object *o = find(od);
    return o ? o->text : QByteArray();
}

// An unknown od or a string object is ignored without any error.
void ObjectStore::setRaw(quint32 od, quint32 value)
{
    auto it = m_objects.find(od);
    if (it != m_objects.end() && !it->isString)
        it->raw = value & maskFor(it->bytes);
}

// An unknown od or a numeric object is ignored.
void ObjectStore::setText(quint32 od, const QByteArray &t)
{
    auto it = m_objects.find(od);
    if (it != m_objects.end() && it->isString)
        it->text = t;
}

// The value is masked like setRaw's, and the current value follows the new default.
void ObjectStore::setDefaultRaw(quint32 od, quint32 value)
{
    auto it = m_objects.find(od);
    if (it != m_objects.end() && !it->isString) {
        it->defaultRaw = value & maskFor(it->bytes);
        it->raw = it->defaultRaw;
    }
}

void ObjectStore::setDefaultText(quint32 od, const QByteArray &t)
{
    auto it = m_objects.find(od);
    if (it != m_objects.end() && it->isString) {
        it->defaultText = t;
        it->text = t;
    }
}

// Entries are only inserted or overwritten, never removed, so an object saved once keeps a saved
// value. Read-only objects and 0x1F5001 are skipped, the same as in both restores.
void ObjectStore::saveWritable()
{
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        if (it->readOnly || it.key() == 0x1F5001)
            continue;
        if (it->isString)
            m_savedText.insert(it.key(), it->text);
        else
            m_savedRaw.insert(it.key(), it->raw);
    }
}

// Restores both raw and text for every writable object; objects with no saved entry fall back to
// their defaults.
void ObjectStore::restoreSaved()
{
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (it->readOnly || it.key() == 0x1F5001)
            continue;
        it->raw = m_savedRaw.value(it.key(), it->defaultRaw);
        it->text = m_savedText.value(it.key(), it->defaultText);
    }
}

// Leaves the saved copies untouched, so restoreSaved can still bring them back later.
void ObjectStore::restoreDefaults()
{
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (it->readOnly || it.key() == 0x1F5001)
            continue;
        it->raw = it->defaultRaw;
        it->text = it->defaultText;
    }
}

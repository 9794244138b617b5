/*
 * Builds the device configuration file in two phases: the constructor checks the CDO keys and
 * sorts them into three input lists, and expand() completes and orders those lists and derives the
 * table rows. Later, dcfText() renders the text from the lists and from the values passed in
 * through setValue. Keys are eight hex characters: six for the object (index and subindex) and two
 * for the size. Objects are compared by the number in the first six. The lists and rows are fixed
 * after construction and only m_values changes, so values set after dcfText() do not reach that
 * text; entries without a value become 0 and header fields stay empty.
 */
#include "DcfModel.h"

#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMap>
#include <QSet>

namespace {


// The index is the first four hex digits of a key, so "20010208" gives 0x2001.
quint32 indexOf(const QString &key)
{
    return key.left(4).toUInt(nullptr, 16);
}

// Builds the key the database would give an object: the six hex digits of odText followed by its
// size text in upper case, the same form the constructor checks CDO keys against.
QString keyOf(quint32 od)
{
    return odText(od) + Global::getInstance()->getSizeText(od).toUpper();
}

// The objects that always describe a CANopen device.
bool isMandatoryIndex(quint32 index)
{
    return index == 0x1000 || index == 0x1001 || index == 0x1018;
}

const char *const kFixedRows[] = {"10080008", "10090008", "100A0008", "2F800008"};

// Every line of the file ends in CRLF through these two helpers; a section header is its name in
// square brackets.
void section(QString &out, const QString &name)
{
    out += QLatin1Char('[') + name + QStringLiteral("]\r\n");
}

void key(QString &out, const QString &name, const QString &value)
{
    out += name + QLatin1Char('=') + value + QStringLiteral("\r\n");
}

} // namespace

DcfModel::DcfModel(const CdoList &cdo)
{
    Global *g = Global::getInstance();
    // Problems from parsing the CDO text come first, so any size problem found below follows them.
    m_problems = cdo.problems;
    // Mandatory input: from the database, whatever the file names.
    for (quint32 od : g->odList())
        if (isMandatoryIndex(od >> 8) && !m_input[0].contains(keyOf(od)))
            m_input[0] << keyOf(od);
    for (const CdoEntry &entry : cdo.entries) {
        const quint32 index = entry.od >> 8;
        // The size is checked only for objects the database knows. An unknown key passes with
        // whatever size it has, lands in a list, becomes a table row, and is later left out of the
        // file. Example: database size "08" and key "20010210" give a problem, and the entry is
        // skipped.
        if (g->contains(entry.od)) {
            const QString size = g->getSizeText(entry.od).toUpper();
            if (entry.key.right(2) != size) {
                m_problems << FileProblem{entry.line, entry.key,
                                          tr("The size of %1 in line %2 should be %3!").arg(entry.key).arg(entry.line).arg(size)};
                continue;
            }
        }
        // Index 0x6000 itself is dropped, while 0x6001 and above go to the optional list.
        if (index < 0x1000 || index == 0x6000 || isMandatoryIndex(index))
            continue; // the mandatory objects come from the database
        // For example, 0x2001 goes to the manufacturer list, while 0x1400 and 0x6040 go to the
        // optional list.
        if (index >= 0x2000 && index <= 0x5FFF)
            addToList(List::Manufacturer, entry.key);
        else
            addToList(List::Optional, entry.key);
    }
    // The completed lists and the rows are derived once here; nothing later changes them.
    expand();
}

void DcfModel::addToList(List list, const QString &key)
{
    // The enum values are the array positions (Mandatory 0, Optional 1, Manufacturer 2), which is
    // why the constructor fills m_input[0] with the mandatory objects.
    QStringList &input = m_input[static_cast<int>(list)];
    // Duplicate keys are dropped; first-seen order holds only until expand() sorts.
    if (!input.contains(key))
        input << key;
}

bool DcfModel::isKnown(const QString &key)
{
    // Only the first six characters count, so the size part of the key makes no difference.
    return Global::getInstance()->contains(odOfKey(key));
}

void DcfModel::expand()
{
    Global *g = Global::getInstance();
    // The fixed keys always come first and are recorded in inRows, so no list entry becomes a
    // second row for the same object.
    for (const char *fixed : kFixedRows)
        m_rows << QString::fromLatin1(fixed);
    QSet<quint32> inRows;
    for (const QString &row : qAsConst(m_rows))
        inRows.insert(odOfKey(row));
    // A row is added only for an object not yet in inRows, so each object appears as a row once,
    // at the first place it is met.
    for (int l = 0; l < 3; ++l) {
        QMap<quint32, QString> byOd; // sorted by object number
        // This start value lies outside the 16-bit index range, so the first entry always starts a
        // scan.
        quint32 previousIndex = 0xFFFFFFFFu;
        for (const QString &entry : qAsConst(m_input[l])) {
            const quint32 index = indexOf(entry);
            byOd.insert(odOfKey(entry), entry);
            // Only consecutive repeats are skipped; an index met again later is rescanned, which
            // adds nothing because of the contains check.
            if (index == previousIndex)
                continue;
            previousIndex = index;
            // Every subindex 0x00 to 0xFF the database knows is added with keyOf, so an input
            // naming only 2001 sub 02 also brings in sub 00 and sub 01 when they are known.
            for (quint32 sub = 0; sub <= 0xFF; ++sub) {
                const quint32 od = (index << 8) | sub;
                if (g->contains(od) && !byOd.contains(od))
                    byOd.insert(od, keyOf(od));
            }
        }
        // QMap::values() returns values in ascending key order, so each completed list is sorted
        // by object number.
        m_expanded[l] = byOd.values();
        for (auto it = byOd.constBegin(); it != byOd.constEnd(); ++it) {
            if (!inRows.contains(it.key())) {
                inRows.insert(it.key());
                m_rows << it.value();
            }
        }
    }
}

QStringList DcfModel::entries(List list) const
{
    return m_expanded[static_cast<int>(list)];
}

void DcfModel::setValue(quint32 od, const QString &text, bool ok)
{
    // A later value for the same object replaces the earlier one.
    m_values.insert(od, Value{text, ok});
}

QString DcfModel::dataTypeCode(const QString &typeName)
{
    // A type name not in this table gives an empty code.
    static const QHash<QString, QString> codes{
        {QStringLiteral("Unsigned8"), QStringLiteral("0x0005")},  {QStringLiteral("Unsigned16"), QStringLiteral("0x0006")},
        {QStringLiteral("Unsigned32"), QStringLiteral("0x0007")}, {QStringLiteral("Integer8"), QStringLiteral("0x0002")},
        {QStringLiteral("Integer16"), QStringLiteral("0x0003")},  {QStringLiteral("Integer32"), QStringLiteral("0x0004")},
        {QStringLiteral("Visible String"), QStringLiteral("0x0009")}};
    return codes.value(typeName);
}

QString DcfModel::vendorName()
{
    return QStringLiteral("Marlo");
}

QString DcfModel::entryValue(quint32 od) const
{
    // Only a value the drive gave goes into the file; anything else is 0.
    const auto it = m_values.constFind(od);
    // An unknown object gets 0 even when a value was set for it.
    if (!Global::getInstance()->contains(od) || it == m_values.constEnd() || !it->ok)
        return QStringLiteral("0");
    return it->text;
}

QString DcfModel::headerValue(quint32 od) const
{
    const auto it = m_values.constFind(od);
    // Unlike entryValue, there is no database check here, and a missing or refused value gives an
    // empty string rather than 0.
    return it != m_values.constEnd() && it->ok ? it->text : QString();
}

QString DcfModel::dcfText(const QString &fileName, const QDateTime &now, int node) const
{
    QString out;
    // One moment serves as both creation and modification time.
    const QString time = now.toString(QStringLiteral("hh:mm:ss"));
    const QString date = now.toString(QStringLiteral("MM-dd-yyyy"));
    section(out, QStringLiteral("FileInfo"));
    key(out, QStringLiteral("CreatedBy"), vendorName());
    key(out, QStringLiteral("ModifiedBy"), QStringLiteral("MarloDCFGen"));
    key(out, QStringLiteral("Description"), QStringLiteral("DCF for Marlo Servo Drive"));
    key(out, QStringLiteral("CreationTime"), time);
    key(out, QStringLiteral("CreationDate"), date);
    key(out, QStringLiteral("ModificationTime"), time);
    key(out, QStringLiteral("ModificationDate"), date);
    key(out, QStringLiteral("FileName"), fileName);
    key(out, QStringLiteral("FileVersion"), QStringLiteral("1"));
    key(out, QStringLiteral("FileRevision"), QStringLiteral("1"));
    key(out, QStringLiteral("EDSVersion"), QStringLiteral("1.0"));
    key(out, QStringLiteral("LastEDS"), QStringLiteral("MarloServo.eds"));
    key(out, QStringLiteral("EDSCheckApproval"), QStringLiteral("0x0"));
    out += QStringLiteral("\r\n");

    section(out, QStringLiteral("DeviceInfo"));
    key(out, QStringLiteral("VendorName"), vendorName());
    key(out, QStringLiteral("VendorNumber"), QStringLiteral("0"));
    // The three values are joined by spaces; a missing one leaves an empty slot, so two spaces can
    // appear together.
    key(out, QStringLiteral("ProductName"),
        QStringList{headerValue(0x100800), headerValue(0x100900), headerValue(0x100A00)}.join(QLatin1Char(' ')));
    key(out, QStringLiteral("ProductNumber"), headerValue(0x101802));
    key(out, QStringLiteral("RevisionNumber"), headerValue(0x101803));
    key(out, QStringLiteral("OrderCode"), QStringLiteral("0"));
    key(out, QStringLiteral("BaudRate_10"), QStringLiteral("0"));
    for (const char *rate : {"20", "50", "125", "250", "500", "800", "1000"})
        key(out, QStringLiteral("BaudRate_") + QLatin1String(rate), QStringLiteral("1"));
    key(out, QStringLiteral("SimpleBootUpMaster"), QStringLiteral("0"));
    key(out, QStringLiteral("SimpleBootUpSlave"), QStringLiteral("1"));
    key(out, QStringLiteral("Granularity"), QStringLiteral("8"));
    key(out, QStringLiteral("DynamicChannelsSupported"), QStringLiteral("0"));
    key(out, QStringLiteral("CompactPDO"), QStringLiteral("0"));
    key(out, QStringLiteral("GroupMessaging"), QStringLiteral("0"));
    key(out, QStringLiteral("NrOfRXPDO"), QStringLiteral("8"));
    key(out, QStringLiteral("NrOfTXPDO"), QStringLiteral("8"));
    key(out, QStringLiteral("LSS_Supported"), QStringLiteral("0"));
    out += QStringLiteral("\r\n");

    // A negative node leaves this section out.
    if (node >= 0) {
        // The node this configuration was read from (CiA 306 spells the section so).
        section(out, QStringLiteral("DeviceComissioning"));
        key(out, QStringLiteral("NodeID"), QString::number(node));
        out += QStringLiteral("\r\n");
    }

    section(out, QStringLiteral("DummyUsage"));
    // A width of 4 with '0' fill gives Dummy0001 to Dummy0007.
    for (int i = 1; i <= 7; ++i)
        key(out, QStringLiteral("Dummy%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("0"));
    out += QStringLiteral("\r\n");
    section(out, QStringLiteral("Comments"));
    key(out, QStringLiteral("Lines"), QStringLiteral("0"));
    out += QStringLiteral("\r\n");

    // Only the mandatory list is written without ObjFlags.
    writeObjectList(out, QStringLiteral("MandatoryObjects"), List::Mandatory, false);
    writeObjectList(out, QStringLiteral("OptionalObjects"), List::Optional, true);
    writeObjectList(out, QStringLiteral("ManufacturerObjects"), List::Manufacturer, true);
    return out;
}

void DcfModel::writeObjectList(QString &out, const QString &sectionName, List list, bool withObjFlags) const
{
    Global *g = Global::getInstance();
    // Entries by index, known objects only: an object the database does not
    // know has no name or type a master could use.
    QMap<quint32, QList<quint32>> byIndex;
    // m_expanded is sorted by object, so each index collects its objects in ascending subindex
    // order.
    for (const QString &entry : m_expanded[static_cast<int>(list)]) {
        const quint32 od = odOfKey(entry);
        if (g->contains(od))
            byIndex[od >> 8] << od;
    }
    for (auto it = byIndex.begin(); it != byIndex.end();) {
        // The first object of an index is its lowest known subindex. When that is not 00, the
        // whole index is logged and dropped, and SupportedObjects counts only what remains.
        if ((it.value().first() & 0xFF) != 0) {
            qDebug().noquote() << "subindex 00 missing" << odText(it.value().first());
            it = byIndex.erase(it);
        } else {
            ++it;
        }
    }
    section(out, sectionName);
    key(out, QStringLiteral("SupportedObjects"), QString::number(byIndex.size()));
    int n = 1;
    // Numbering starts at 1, and each value is "0x" plus four upper-case hex digits, such as
    // 0x2001.
    for (auto it = byIndex.constBegin(); it != byIndex.constEnd(); ++it, ++n)
        key(out, QString::number(n), QStringLiteral("0x") + QStringLiteral("%1").arg(it.key(), 4, 16, QLatin1Char('0')).toUpper());
    out += QStringLiteral("\r\n");
    for (auto it = byIndex.constBegin(); it != byIndex.constEnd(); ++it) {
        const QString index = QStringLiteral("%1").arg(it.key(), 4, 16, QLatin1Char('0')).toUpper();
        const QList<quint32> &ods = it.value();
        // A lone object here is always subindex 00 (any other was erased above), so it is written
        // as a plain variable under the bare index, such as section "2001".
        if (ods.size() == 1) {
            writeEntry(out, index, ods.first(), g->getODInfo(ods.first()).objectName, withObjFlags);
            continue;
        }
        // Several objects make a record (ObjectType 8) whose SubNumber counts the known
        // subindexes, followed by one section per subindex such as "2001sub0A".
        section(out, index);
        key(out, QStringLiteral("ParameterName"), g->getODInfo(ods.first()).objectName);
        key(out, QStringLiteral("ObjectType"), QStringLiteral("8"));
        key(out, QStringLiteral("SubNumber"), QString::number(ods.size()));
        out += QStringLiteral("\r\n");
        for (quint32 od : ods) {
            const quint32 sub = od & 0xFF;
            QString name = g->getODInfo(od).objectName;
            // The count subindex takes the object name with a suffix, unlike the other subindexes.
            if (sub == 0)
                name = g->getODInfo(od).objectName + QStringLiteral("_number_of_entries");
            writeEntry(out, index + QStringLiteral("sub") + QStringLiteral("%1").arg(sub, 2, 16, QLatin1Char('0')).toUpper(),
                       od, name, withObjFlags);
        }
    }
}

void DcfModel::writeEntry(QString &out, const QString &sectionName, quint32 od, const QString &name, bool withObjFlags) const
{
    Global *g = Global::getInstance();
    const QString attribute = g->getAttribute(od);
    const auto it = m_values.constFind(od);
    // readOk is computed here because entryValue hides a refusal behind "0".
    const bool readOk = it != m_values.constEnd() && it->ok;
    const QString value = entryValue(od);
    section(out, sectionName);
    key(out, QStringLiteral("ParameterName"), name);
    key(out, QStringLiteral("ObjectType"), QStringLiteral("7"));
    key(out, QStringLiteral("DataType"), dataTypeCode(g->getDataType(od)));
    key(out, QStringLiteral("AccessType"),
        attribute.contains(QLatin1Char('W')) && readOk ? QStringLiteral("rw") : QStringLiteral("ro"));
    // Default and parameter value are both the value read, or 0.
    key(out, QStringLiteral("DefaultValue"), value);
    key(out, QStringLiteral("PDOMapping"), attribute.contains(QLatin1Char('M')) ? QStringLiteral("1") : QStringLiteral("0"));
    if (withObjFlags)
        key(out, QStringLiteral("ObjFlags"), QStringLiteral("0"));
    key(out, QStringLiteral("ParameterValue"), value);
    out += QStringLiteral("\r\n");
}

/*
 * Matches dictionary entries against typed text by name, by hex index plus subindex, or by Modbus
 * address, and steps forward to the next hit. Typed index text is normalised by compactIndexText
 * into the joined four-plus-two digit form of DictionaryEntry before prefix matching.
 * entriesOfDictionary fills the entries from the Global singleton and upper-cases the index fields
 * so they compare with the upper-cased typed text.
 */
#include "DictionarySearch.h"

#include "dictionary/Global.h"

#include <QRegularExpression>

namespace {
// The text a user typed for an index: "0x6060", "6060.00", "6060:0", "6060 00".
QString compactIndexText(const QString &text)
{
    QString t = text.trimmed().toUpper();
    if (t.startsWith(QLatin1String("0X")))
        t.remove(0, 2);
    // Only a separator after at least one character counts. Text without one is returned as typed,
    // so joined input such as "606000" works directly.
    const int sep = t.indexOf(QRegularExpression(QStringLiteral("[.: /]")));
    if (sep > 0) {
        // A separated subindex may be one digit: "6060.0" is 6060 subindex 00.
        const QString index = t.left(sep).rightJustified(4, QLatin1Char('0'));
        const QString sub = t.mid(sep + 1).trimmed();
        // "6060:" gives just "6060", a prefix that matches every subindex of that index.
        return sub.isEmpty() ? index : index + sub.rightJustified(2, QLatin1Char('0'));
    }
    return t;
}

bool isHexText(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        // This accepts only digits and the upper-case letters A to F, which compactIndexText has
        // already produced by upper-casing.
        if (!c.isDigit() && (c < QLatin1Char('A') || c > QLatin1Char('F')))
            return false;
    }
    return true;
}
} // namespace

QList<DictionaryEntry> DictionarySearch::entriesOfDictionary()
{
    Global *g = Global::getInstance();
    QList<DictionaryEntry> out;
    for (quint32 od : g->odList()) {
        const ODInfo info = g->getODInfo(od);
        out.append({od, info.index.toUpper(), info.subIndex.toUpper(), info.objectName, info.objectNameCh, info.modbus});
    }
    return out;
}

bool DictionarySearch::matches(int row, const QString &text) const
{
    if (row < 0 || row >= m_entries.size())
        return false;
    const QString wanted = text.trimmed();
    // Empty or blank text matches every row.
    if (wanted.isEmpty())
        return true;
    const DictionaryEntry &e = m_entries.at(row);
    if (e.nameEn.contains(wanted, Qt::CaseInsensitive) || e.nameCh.contains(wanted, Qt::CaseInsensitive))
        return true;
    const QString key = compactIndexText(wanted);
    // The test is a prefix, so "60" matches every 60xx object. Text that is both a name fragment
    // and hex, such as "Ab", can match by name or by index.
    if (isHexText(key) && (e.index + e.subIndex).startsWith(key))
        return true;
    // An empty address and "N" both mean none, so typing "N" does not match every entry without an
    // address.
    const bool hasModbus = !e.modbus.isEmpty() && e.modbus != QLatin1String("N");
    // The Modbus address is compared with the trimmed text as typed, not with the compacted index
    // form.
    return hasModbus && e.modbus.startsWith(wanted, Qt::CaseInsensitive);
}

QList<int> DictionarySearch::matchingRows(const QString &text) const
{
    QList<int> rows;
    for (int r = 0; r < m_entries.size(); ++r) {
        if (matches(r, text))
            rows.append(r);
    }
    return rows;
}

int DictionarySearch::nextMatch(const QString &text, int after) const
{
    const int n = m_entries.size();
    for (int step = 1; step <= n; ++step) {
        // For example, with n = 5 and after = 3, the rows checked are 4, 0, 1, 2, 3. The starting
        // row comes last, so a sole match returns itself. A negative after starts at row 0, and
        // with n = 0 the loop never runs and the result is -1.
        const int r = ((after < 0 ? -1 : after) + step) % n;
        if (matches(r, text))
            return r;
    }
    return -1;
}

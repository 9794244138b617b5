/*
 * Helpers for the two error words, and the ErrorLog that turns successive word values into timed
 * entries: a bit that rises opens an entry, and one that falls closes its open entry.
 */
#include "ErrorWords.h"

#include <QRegularExpression>

namespace ErrorWords {

quint32 maskOf(quint32 word)
{
    if (word == kWord1)
        return kMask1;
    if (word == kWord2)
        return kMask2;
    return 0;
}

bool isUnmaskable(quint32 word, int bit)
{
    return word == kWord1 && (bit == 4 || bit == 5 || bit == 7 || bit == 10);
}

QList<BitText> parseComment(const QString &comment)
{
    QList<BitText> out;
    // Line breaks of any convention split lines. For example, "3: Overcurrent (see note)" gives
    // bit 3 with the text "Overcurrent", and a colon after the first one stays in the text.
    const QStringList lines = comment.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        bool ok = false;
        const int bit = line.left(colon).trimmed().toInt(&ok);
        if (!ok || bit < 0 || bit > 15)
            continue;
        QString text = line.mid(colon + 1);
        const int paren = text.indexOf(QLatin1Char('('));
        if (paren >= 0)
            text.truncate(paren);
        out.append({bit, text.trimmed()});
    }
    return out;
}

Lamp lampOf(int bit, quint32 word, quint32 mask)
{
    const quint32 b = 1u << bit;
    // A cleared mask bit wins over the word: bit 2 with mask 0b0011 is Masked even when the word
    // has bit 2 set.
    if (!(mask & b))
        return Lamp::Masked;
    return (word & b) ? Lamp::Active : Lamp::Clear;
}

} // namespace ErrorWords

void ErrorLog::update(quint32 word, quint32 value, const QDateTime &now)
{
    const int w = word == ErrorWords::kWord2 ? 1 : 0;
    if (word != ErrorWords::kWord1 && word != ErrorWords::kWord2)
        return;
    // Before the first value, or after forgetLastValues, every bit is examined: bits that are on
    // open an entry unless one is already open, and bits that are off close theirs.
    const quint32 before = m_known[w] ? m_last[w] : 0;
    for (int bit = 0; bit < 16; ++bit) {
        const bool on = value & (1u << bit);
        const bool wasOn = before & (1u << bit);
        if (on == wasOn && m_known[w])
            continue;
        // The open entry of this bit, if any.
        int open = -1;
        for (int i = m_entries.size() - 1; i >= 0 && open < 0; --i) {
            const Entry &e = m_entries.at(i);
            if (e.word == word && e.bit == bit && e.isActive())
                open = i;
        }
        // An entry that is already open is not duplicated, and a falling bit with no open entry
        // changes nothing.
        if (on && open < 0)
            m_entries.append({word, bit, now, QDateTime()});
        else if (!on && open >= 0)
            m_entries[open].cleared = now;
    }
    m_known[w] = true;
    m_last[w] = value;
}

void ErrorLog::forgetLastValues()
{
    m_known[0] = m_known[1] = false;
}

QList<ErrorLog::Entry> ErrorLog::activeEntries() const
{
    QList<Entry> out;
    for (const Entry &e : m_entries) {
        if (e.isActive())
            out.append(e);
    }
    return out;
}

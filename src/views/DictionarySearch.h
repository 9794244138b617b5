#pragma once

#include <QList>
#include <QString>

// One object of the dictionary as the browser lists and searches it.
struct DictionaryEntry
{
    quint32 od = 0;
    QString index;    // four hex digits
    QString subIndex; // two hex digits
    QString nameEn;
    QString nameCh;
    QString modbus;   // Modbus address text, empty or "N" when none
};

// Finds objects by what a user remembers of them: the index (with or without
// "0x", subindex separated by '.', ':' or a space, or joined), the name in
// either language, or the Modbus address. Case never matters.
class DictionarySearch
{
public:
    void setEntries(const QList<DictionaryEntry> &entries) { m_entries = entries; }
    const QList<DictionaryEntry> &entries() const { return m_entries; }
    // Every object of the loaded dictionary, in its order.
    static QList<DictionaryEntry> entriesOfDictionary();

    bool matches(int row, const QString &text) const;
    QList<int> matchingRows(const QString &text) const;
    // The first matching row after `after`, wrapping round to the start;
    // -1 when no row matches.
    int nextMatch(const QString &text, int after) const;

private:
    QList<DictionaryEntry> m_entries;
};

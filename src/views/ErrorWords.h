#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The drive's two error state words and their masks: which bit means which
// fault, and how a bit is shown.
namespace ErrorWords {

constexpr quint32 kWord1 = 0x260100;
constexpr quint32 kWord2 = 0x260200;
constexpr quint32 kMask1 = 0x260501;
constexpr quint32 kMask2 = 0x260504;

// The mask object of an error word (0 for any other object).
quint32 maskOf(quint32 word);
// Word 1's faults that the drive reports whatever its mask says: their mask
// boxes cannot be changed.
bool isUnmaskable(quint32 word, int bit);

struct BitText
{
    int bit = -1;
    QString text;
};

// The bit descriptions of an error word's comment: one line per bit,
// "<bit>:<text>", a remark in parentheses after the text dropped. Lines
// without ':' or without a bit number 0..15 are skipped.
QList<BitText> parseComment(const QString &comment);

enum class Lamp { Masked, Active, Clear };
Lamp lampOf(int bit, quint32 word, quint32 mask);

} // namespace ErrorWords

// The errors seen while the tool was connected: when each bit of an error
// word came up and when it went again. The drive's own history has no PC
// time; this log has.
class ErrorLog
{
public:
    struct Entry
    {
        quint32 word = 0; // ErrorWords::kWord1 or kWord2
        int bit = 0;
        QDateTime appeared;
        QDateTime cleared; // invalid while the error is active
        bool isActive() const { return !cleared.isValid(); }
    };

    // A value of an error word read at `now`. Bits that came up open an
    // entry, bits that went close theirs.
    void update(quint32 word, quint32 value, const QDateTime &now);
    // The link is gone: the next value read is compared with nothing, but
    // errors still open stay open (they were not seen to clear).
    void forgetLastValues();
    void clear() { m_entries.clear(); }

    const QList<Entry> &entries() const { return m_entries; }
    QList<Entry> activeEntries() const;

    // The log as plain text for a service report, one line per entry, the
    // description from describe(word, bit).
    template <typename Describe>
    QString toText(Describe describe, const QString &activeText) const
    {
        QString out;
        for (const Entry &e : m_entries) {
            out += QStringLiteral("%1\t%2\t%3.%4\t%5\n")
                       .arg(e.appeared.toString(Qt::ISODate),
                            e.isActive() ? activeText : e.cleared.toString(Qt::ISODate),
                            QString::number(e.word >> 8, 16).toUpper(), QString::number(e.bit),
                            describe(e.word, e.bit));
        }
        return out;
    }

private:
    QList<Entry> m_entries;
    bool m_known[2] = {false, false};
    quint32 m_last[2] = {0, 0};
};

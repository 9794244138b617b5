#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The drive's record of its last eight faults: entries 0x2610 .. 0x2617,
// each with code, DC voltage, speed, current, temperature, operation mode,
// PWM state and time (subindices 1..6, 8, 7 in column order). Values arrive
// in any order; the rows are ordered newest first once a whole cycle is in.
class ErrorHistoryData
{
public:
    static constexpr int kRows = 8;
    static constexpr int kColumns = 8;
    static constexpr int kModeColumn = 5;
    static constexpr int kTimeColumn = 7;

    // The 64 objects in row-major order (entry by entry, column by column).
    static QList<quint32> objects();
    // Row and column of an object in the drive's entry order; false for any other object.
    static bool position(quint32 od, int *row, int *column);

    // A value text of the object in its default unit. Returns true when this
    // value completed a cycle (the time of the last entry), after which
    // rows() is sorted anew.
    bool setValue(quint32 od, const QString &text);
    // The rows as shown: newest time first after the last completed cycle.
    QList<QStringList> rows() const { return m_sorted; }
    // The text shown for a value: two decimals at most, an operation mode
    // above 127 as the signed byte it is.
    static QString cellText(int column, const QString &text);
    // The rows as tab-separated text under a header line.
    QString toText(const QStringList &headers) const;

private:
    static QList<QStringList> emptyCells();

    QList<QStringList> m_cells = emptyCells();
    QList<QStringList> m_sorted = m_cells;
};

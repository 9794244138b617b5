/*
 * Holds the error history as an 8 by 8 grid of cell texts filled object by object, and a copy of
 * it sorted newest first. position() finds an object's cell by its index in objects(), whose order
 * is entry by entry and, within an entry, the column order of kSubOfColumn. The sorted copy is
 * made again only when the time of the last entry arrives, the last object of a polling cycle, and
 * toText exports that copy.
 */
#include "ErrorHistoryData.h"

#include <algorithm>

namespace {
// Subindex of each column: the time (7) is the last column, the PWM state (8) before it.
const quint32 kSubOfColumn[ErrorHistoryData::kColumns] = {1, 2, 3, 4, 5, 6, 8, 7};
} // namespace

// Every cell starts as empty text, so the grid always has kRows rows of kColumns cells.
QList<QStringList> ErrorHistoryData::emptyCells()
{
    QStringList row;
    for (int c = 0; c < kColumns; ++c)
        row.append(QString());
    QList<QStringList> cells;
    for (int r = 0; r < kRows; ++r)
        cells.append(row);
    return cells;
}

QList<quint32> ErrorHistoryData::objects()
{
    QList<quint32> ods;
    for (quint32 entry = 0; entry < kRows; ++entry) {
        for (quint32 sub : kSubOfColumn)
            ods.append(((0x2610 + entry) << 8) | sub);
    }
    return ods;
}

bool ErrorHistoryData::position(quint32 od, int *row, int *column)
{
    // Linear search over the 64 objects, rebuilt on each call; 0x261208 is at index 22, so row 2,
    // column 6.
    const int at = objects().indexOf(od);
    if (at < 0)
        return false;
    *row = at / kColumns;
    *column = at % kColumns;
    return true;
}

QString ErrorHistoryData::cellText(int column, const QString &text)
{
    QString t = text.trimmed();
    bool ok = false;
    // Only texts with a decimal point are reformatted, e.g. "3.14159" becomes "3.14"; integers
    // stay as they are.
    if (t.contains(QLatin1Char('.'))) {
        const double v = t.toDouble(&ok);
        if (ok)
            t = QString::number(v, 'f', 2);
    }
    if (column == kModeColumn) {
        const int mode = t.toInt(&ok);
        // Example: "255" becomes "-1" and "130" becomes "-126".
        if (ok && mode > 127)
            t = QString::number(mode - 256);
    }
    return t;
}

bool ErrorHistoryData::setValue(quint32 od, const QString &text)
{
    int row = 0, column = 0;
    if (!position(od, &row, &column))
        return false;
    m_cells[row][column] = cellText(column, text);
    // Any other cell is stored without sorting, so rows() keeps the order of the last completed
    // cycle.
    if (row != kRows - 1 || column != kTimeColumn)
        return false;
    m_sorted = m_cells;
    // Stable, so equal times keep entry order; an empty or non-numeric time converts to 0.
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const QStringList &a, const QStringList &b) {
        return a.at(kTimeColumn).toDouble() > b.at(kTimeColumn).toDouble();
    });
    return true;
}

QString ErrorHistoryData::toText(const QStringList &headers) const
{
    QString out = headers.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QStringList &row : m_sorted)
        out += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return out;
}

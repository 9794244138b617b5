#pragma once

#include <QList>
#include <QString>

// Every object of the dictionary that has a Modbus address, for users who
// talk to the drive over Modbus.
namespace ModbusList {

struct Row
{
    quint32 od = 0;
    QString address;
    QString key;  // index and subindex, upper case
    QString name; // in the current language
    QString attribute;
    QString dataType;
};

// In the dictionary's order; objects whose Modbus text is empty or "N" are left out.
QList<Row> rowsOfDictionary();
// Comma-separated values with a header line; fields holding a comma, a
// quote or a line break are quoted.
QString toCsv(const QList<Row> &rows);
bool saveCsv(const QList<Row> &rows, const QString &path, QString *error);

} // namespace ModbusList

#pragma once

#include "ODInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Everything read from one parameter database.
struct DictionaryContent
{
    QHash<quint32, ODInfo> odHash;
    QList<quint32> odList;        // table row order; a repeated od appears twice
    QStringList odKeyList;        // Index + SubIndex text of each row
    QStringList referencedNames;  // "[...]" names used inside formulas, first-seen order
    QList<quint32> modbusODs;     // objects with a Modbus address, table order
};

// Reads table Sheet1 of a parameter database (SQLite) into a
// DictionaryContent. The file is opened read-only and never created. Uses
// the SQLite library directly: the dictionary is loaded at start-up and at
// every database switch, and this is several times faster than going
// through QtSql's per-cell variants.
class DictionaryReader
{
public:
    // Returns false with a reason in error when the file cannot be read as a
    // parameter database; content is then left as it was.
    static bool read(const QString &path, DictionaryContent &content, QString &error);

    // Parses one Formula cell into the formula fields of info and appends the
    // names referenced inside its expressions to referencedNames.
    static void parseFormulaCell(const QString &cell, ODInfo &info, QStringList &referencedNames);
};

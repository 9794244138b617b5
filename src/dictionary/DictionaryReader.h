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
    QList<quint32> formulaODs;    // objects referenced inside formulas, first-seen order
    QList<quint32> modbusODs;     // objects with a Modbus address, table order
    QStringList cuts;             // what was cut to the bounds below, one line each
};

// Bounds on what a database may ask of the tool: no real object comes near
// them, and they keep a damaged or hostile file from making the load slow or
// the reading after each connect endless.
struct DictionaryBounds
{
    static constexpr int kMaxCellLength = 64 * 1024;    // any text cell
    static constexpr int kMaxFormulaCellLength = 4096;  // a Formula cell
    static constexpr int kMaxFormulaLines = 32;         // formula lines of one cell
    static constexpr int kMaxKeyLength = 64;            // "[DEC rpm]"
    static constexpr int kMaxFormulaODs = 256;          // referenced objects, whole database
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

    // Parses one Formula cell into the formula fields of info. Lines beyond
    // the bounds, keys of more than two words and expressions that are not
    // acceptable formulas are left out and noted in cuts; the objects the
    // accepted expressions refer to are returned in first-seen order.
    static QList<quint32> parseFormulaCell(const QString &cell, ODInfo &info, QStringList &cuts);
};

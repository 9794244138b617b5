#pragma once

// A small parameter database for the value harnesses: one object of every
// data type, units through display modes, affine formulas with and without
// a referenced object, a decreasing one and one that is not affine. Written
// as a real SQLite file at start-up and loaded through Global.
#include "dictionary/Global.h"
#include "dictionary/ValueConversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <sqlite3.h>

// The script engine keeps strings in its own garbage-collected heap, which
// the leak checker does not scan: its allocations look leaked. Full stacks
// on every allocation let fuzz/lsan.supp recognise them as the engine's
// (the fast unwinder stops at the first library without frame pointers).
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace valuefuzz {

struct Case
{
    quint32 od;
    const char *unit;
};

// Every object with every unit it offers (and DEC/HEX, which all numeric
// objects take).
inline const QList<Case> &cases()
{
    static const QList<Case> list = {
        {0x200000, "DEC"}, {0x200000, "HEX"},                                       // Unsigned8
        {0x200100, "DEC"}, {0x200100, "HEX"},                                       // Integer8
        {0x200200, "DEC"}, {0x200200, "HEX"}, {0x200200, "mm"},                     // Integer16, 10-N
        {0x200300, "DEC"}, {0x200300, "HEX"}, {0x200300, "V"},                      // Unsigned16, N/1000
        {0x606C00, "DEC"}, {0x606C00, "HEX"}, {0x606C00, "rpm"},                    // Integer32, reference
        {0x607F00, "DEC"}, {0x607F00, "HEX"}, {0x607F00, "rpm"},                    // Unsigned32, reference
        {0x607800, "DEC"}, {0x607800, "Arms"},                                      // Integer16, sqrt(2)
        {0x200400, "DEC"}, {0x200400, "mm2"},                                       // Unsigned32, sqrt(N)
        {0x2F8000, "DEC"}, {0x2F8000, "ASCII"},                                     // Unsigned32 characters
        {0x200500, "DEC"}, {0x200500, "ASCII"},                                     // Integer32 characters
        {0x100A00, "String"}, {0x100A00, "DEC"},                                    // Visible String
    };
    return list;
}

inline bool exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

// Creates the database, loads it and gives the referenced object a value.
inline void setUp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    const QString path = QDir::temp().filePath(QStringLiteral("marlo-fuzz-values-%1.dat3").arg(QCoreApplication::applicationPid()));
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        std::abort();
    const QStringList rows = {
        "'2000','00','Unsigned8','[DEC]N\n[HEX]N'",
        "'2001','00','Integer8','[DEC]N\n[HEX]N'",
        "'2002','00','Integer16','[mm]10-N\n[DEC]N'",
        "'2003','00','Unsigned16','[DEC V]N/1000\n[V DEC]N*1000'",
        "'606C','00','Integer32','[DEC rpm]N*60/[608F0100]\n[rpm DEC]N*[608F0100]/60'",
        "'607F','00','Unsigned32','[DEC rpm]N*60/[608F0100]\n[rpm DEC]N*[608F0100]/60'",
        "'6078','00','Integer16','[DEC Arms]N/1000/sqrt(2)\n[Arms DEC]N*1000*Math.sqrt(2)'",
        "'2004','00','Unsigned32','[DEC mm2]sqrt(N)\n[mm2 DEC]N*N'",
        "'2F80','00','Unsigned32','[ASCII]N\n[DEC]N'",
        "'2005','00','Integer32','[ASCII]N\n[DEC]N'",
        "'608F','01','Unsigned32','[DEC]N'",
        "'100A','00','Visible String','[String]N'",
    };
    bool ok = exec(db, QStringLiteral("DROP TABLE IF EXISTS Sheet1"))
              && exec(db, QStringLiteral("CREATE TABLE Sheet1 (\"Index\" TEXT, SubIndex TEXT, ObjectName TEXT, "
                                         "DataType TEXT, Attribute TEXT, Size TEXT, Formula TEXT, Modbus TEXT)"));
    for (const QString &row : rows) {
        const QStringList f = row.split(QLatin1Char(','));
        ok = ok && exec(db, QStringLiteral("INSERT INTO Sheet1 VALUES (%1,%2,'Object',%3,'RW','4',%4,'N')")
                                .arg(f.at(0), f.at(1), f.at(2), row.section(QLatin1Char(','), 3)));
    }
    sqlite3_close(db);
    Global *g = Global::getInstance();
    g->setDatFilePath(path);
    if (!ok || !g->loadODDatabase())
        std::abort();
    QFile::remove(path);
    g->setCurrentValue(0x608F01, QStringLiteral("10000"));
}

// Bit pattern of a raw value in the object's width: HEX and ASCII give the
// pattern of a negative value as a positive number.
inline quint64 pattern(qint64 raw, int bits)
{
    return bits >= 64 ? quint64(raw) : quint64(raw) & ((quint64(1) << bits) - 1);
}

[[noreturn]] inline void fail(const char *what, const Case &c, const QString &text, const QString &detail)
{
    fprintf(stderr, "PROPERTY FAILED: %s\n  object %06X unit %s\n  text \"%s\"\n  %s\n", what, c.od, c.unit,
            qPrintable(text), qPrintable(detail));
    std::abort();
}

} // namespace valuefuzz

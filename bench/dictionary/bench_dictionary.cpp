// Dictionary figures: loading a 5,000-object database (against the sqlite3
// command-line tool dumping the same table) and unit conversions per second
// through a formula with one object reference.
#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {
// 5,000 rows at 16 sub-indexes each fill indexes 0x2000 through 0x2138.
constexpr int kObjects = 5000;
// An odd count, so the median is a single middle run.
constexpr int kRuns = 7;

bool writeDatabase(const QString &path)
{
    {
        // A named connection, removed after this scope has destroyed db and q, since Qt warns when
        // a connection still in use is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE Sheet1 (\"Index\" TEXT, SubIndex TEXT, ObjectNameCh TEXT, ObjectName TEXT, "
                              "DataType TEXT, Attribute TEXT, Size TEXT, CommentCh TEXT, Comment TEXT, Formula TEXT, "
                              "Modbus TEXT)"));
        // One transaction around all inserts; with SQLite each insert would otherwise commit on
        // its own.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO Sheet1 VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < kObjects; ++i) {
            // Row i becomes index 0x2000 + i/16 with sub-index i%16: i = 17 gives 0x2001, sub 1.
            const int index = 0x2000 + i / 16;
            const int sub = i % 16;
            const bool speed = i % 3 == 0;
            // Upper-case, zero-padded hex: index 0x2001 is written "2001", sub 1 is written "01".
            q.addBindValue(QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')).toUpper());
            q.addBindValue(QStringLiteral("%1").arg(sub, 2, 16, QLatin1Char('0')).toUpper());
            q.addBindValue(QStringLiteral("参数 %1").arg(i));
            q.addBindValue(QStringLiteral("Parameter %1").arg(i));
            q.addBindValue(QStringLiteral("Integer32"));
            q.addBindValue(QStringLiteral("RW"));
            q.addBindValue(QStringLiteral("4"));
            q.addBindValue(QStringLiteral("中文说明 %1").arg(i));
            q.addBindValue(QStringLiteral("Comment of parameter %1, with some length to it").arg(i));
            // Every third row, row 0 among them, gets the two-line rpm formula with one reference;
            // the rest get plain DEC/HEX lines.
            q.addBindValue(speed ? QStringLiteral("[DEC rpm]N*60/[20000100]\n[rpm DEC]N*[20000100]/60")
                                 : QStringLiteral("[DEC]N\n[HEX]N"));
            q.addBindValue(QString::number(0x1000 + i));
            q.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return true;
}

// Rows whose Formula cells are 64 K characters of references, as a damaged
// or hostile database might hold: the load must stay linear in the cells.
bool writeHostileDatabase(const QString &path, int rows)
{
    // Lines of twenty references each, every reference a different object.
    QString refs;
    // Appends references until the cell reaches 64 K characters. Every 20th reference first starts
    // a new line "[uK]N", with K counting the lines.
    for (int i = 0; refs.size() < 64 * 1024; ++i) {
        if (i % 20 == 0)
            refs += QStringLiteral("\n[u%1]N").arg(i / 20);
        // Each reference is 11 characters, "+[" plus 8 zero-padded hex digits plus "]": i = 1
        // gives "+[00300100]".
        refs += QStringLiteral("+[%1]").arg(0x300000 + i * 256, 8, 16, QLatin1Char('0'));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hostile"));
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        // Six columns only; the other columns of the normal table are absent.
        q.exec(QStringLiteral("CREATE TABLE Sheet1 (\"Index\" TEXT, SubIndex TEXT, ObjectName TEXT, DataType TEXT, "
                              "Formula TEXT, Modbus TEXT)"));
        for (int r = 0; r < rows; ++r) {
            q.prepare(QStringLiteral("INSERT INTO Sheet1 VALUES (?,?,?,?,?,?)"));
            q.addBindValue(QStringLiteral("%1").arg(0x2100 + r, 4, 16));
            q.addBindValue(QStringLiteral("00"));
            // The object name is also a 64 K-character cell.
            q.addBindValue(QString(64 * 1024, QLatin1Char('n')));
            q.addBindValue(QStringLiteral("Integer32"));
            // Dropping r*11 characters drops the first r references, so row 1 starts at the second
            // reference and no two cells are equal.
            q.addBindValue(QStringLiteral("[DEC x]N") + refs.mid(r * 11)); // each row's cell differs
            q.addBindValue(QStringLiteral("N"));
            q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hostile"));
    return true;
}

// Sorts a copy and takes index size/2, the upper middle for an even count; every caller here
// passes 7 or 3 values.
double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.dat3"));
    if (!writeDatabase(path)) {
        out << "cannot write the benchmark database\n";
        return 1;
    }

    Global *g = Global::getInstance();
    g->setDatFilePath(path);
    QVector<double> loadMs, dumpMs;
    // Each run does one load and one dump back to back, so both face the same state of the machine
    // and the file cache.
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        g->loadODDatabase();
        loadMs << t.nsecsElapsed() / 1e6;

        QProcess sqlite;
        t.restart();
        // The timed figure includes starting sqlite3; its output is read and dropped.
        sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("select * from Sheet1")});
        sqlite.waitForFinished(-1);
        sqlite.readAllStandardOutput();
        dumpMs << t.nsecsElapsed() / 1e6;
    }
    const double load = median(loadMs), dump = median(dumpMs);
    out << "Dictionary load, " << g->odList().size() << " objects: " << QString::number(load, 'f', 1)
        << " ms (median of " << kRuns << ")\n";
    out << "sqlite3 command-line dump of the same table: " << QString::number(dump, 'f', 1) << " ms\n";
    out << "Ratio load / sqlite3: " << QString::number(load / dump, 'f', 2) << " (goal <= 2)\n";

    // One row and four rows: a load that is linear in the cells takes roughly four times as long
    // for four.
    for (int rows : {1, 4}) {
        const QString hostile = dir.filePath(QStringLiteral("hostile%1.dat3").arg(rows));
        if (!writeHostileDatabase(hostile, rows))
            continue;
        g->setDatFilePath(hostile);
        QVector<double> ms;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            g->loadODDatabase();
            ms << t.nsecsElapsed() / 1e6;
        }
        out << "Hostile database, " << rows << " row(s) of 64 K-character cells: " << QString::number(median(ms), 'f', 1)
            << " ms, " << g->odList().size() << " objects, " << g->formulaODListFull().size()
            << " objects read for formulas\n";
    }
    // The hostile loads replaced the dictionary, so the normal database is loaded again before
    // converting.
    g->setDatFilePath(path);
    g->loadODDatabase();

    // Conversions through a formula with one object reference, against a
    // bare call of the same formula compiled into a script function: the
    // ratio compares machines, the absolute figure does not. The formula is
    // plain arithmetic, which the program evaluates without the script
    // engine, so the ratio can fall below 1.
    g->setCurrentValue(0x200001, QStringLiteral("10000"));
    // Object 0x200000 is row 0 of writeDatabase, one of the rows given the rpm formula.
    const quint32 od = 0x200000;
    constexpr int kConversions = 1000000;
    QElapsedTimer t;
    t.start();
    qint64 checksum = 0;
    // Adding up the result lengths keeps every conversion's output in use; the sum is printed as
    // the check.
    for (int i = 0; i < kConversions; ++i)
        checksum += g->getDisplayValue(od, QStringLiteral("rpm"), QString::number(i)).size();
    const double seconds = t.nsecsElapsed() / 1e9;

    QJSEngine engine;
    // Evaluating the parenthesised function expression yields a callable value, so the loop
    // measures only the call, not the parsing.
    QJSValue bare = engine.evaluate(QStringLiteral("(function(N, r0) { return (N*60/r0); })"));
    double bareSum = 0;
    t.restart();
    for (int i = 0; i < kConversions; ++i)
        bareSum += bare.call({QJSValue(double(i)), QJSValue(10000.0)}).toNumber();
    const double bareSeconds = t.nsecsElapsed() / 1e9;

    out << "Formula conversions (\"N*60/[20000100]\"): " << QString::number(kConversions / seconds, 'f', 0)
        << " per second (goal >= 1000000), " << QString::number(seconds * 1e6 / kConversions, 'f', 2)
        << " us each [check " << checksum << "]\n";
    out << "Bare call of the compiled formula: " << QString::number(kConversions / bareSeconds, 'f', 0)
        << " per second, " << QString::number(bareSeconds * 1e6 / kConversions, 'f', 2) << " us each [check "
        << QString::number(bareSum, 'g', 12) << "]\n";
    // Above 1 means a conversion costs more than the bare script call.
    out << "Ratio conversion time / bare call: " << QString::number(seconds / bareSeconds, 'f', 2) << "\n";
    return 0;
}

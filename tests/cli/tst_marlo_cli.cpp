// marlo-cli against the drive simulator on a pseudo-terminal.
#include "../serial/SerialTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace serialtest;

// Runs the staged marlo-cli as a child process, with a fixture database and, for link commands, a
// simulator started per row, and judges each run by its exit status and by the text on stdout and
// stderr.
class TestMarloCli : public QObject
{
    Q_OBJECT

private:
    // The fixture database for every test; its path goes in with --db, and its number of rows is
    // what the objects listing is counted against.
    FixtureDatabase m_db;

    struct Result
    {
        int exitCode = -1;
        QString out, err;
    };
    // Waits up to timeoutMs for the program. A run that does not finish in time is killed and
    // keeps the default exit code -1 with empty output, and a crash gives -2, so neither can match
    // any exit code the tables expect.
    Result runCli(const QStringList &args, int timeoutMs = 30000)
    {
        QProcess p;
        p.start(QStringLiteral(MARLO_STAGE_DIR "/marlo-cli"), args);
        Result r;
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // Both streams are read only after the process has ended, so each holds the program's
        // whole output.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase() { QVERIFY(m_db.isValid()); }

    // Lists one tab-separated line per fixture row: id, name, type, access and the units the
    // object can be shown in; with --lang zh only the name column changes language.
    void objects()
    {
        const Result r = runCli({QStringLiteral("--db"), m_db.path(), QStringLiteral("objects")});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), fixtureRows().size());
        QVERIFY(lines.contains(QStringLiteral("608100\tProfile_Velocity\tUnsigned32\tRW\trpm,DEC,HEX")));
        const Result zh = runCli({QStringLiteral("--db"), m_db.path(), QStringLiteral("--lang"), QStringLiteral("zh"),
                                  QStringLiteral("objects")});
        QVERIFY(zh.out.contains(QStringLiteral("606300\t实际位置\tInteger32\tRO\tDEC,HEX")));
    }

    // One command per row against a fresh simulator: exit status, what
    // stdout shows and the one stderr line of a failure.
    void commands_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("cliArgs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outPattern");
        QTest::addColumn<QString>("errPattern");
        const QStringList none;
        // Every pattern is anchored with ^ and $, so a success must print exactly one stdout line
        // and nothing on stderr, and a failure nothing on stdout and exactly one stderr line.
        QTest::newRow("read default unit") << none << QStringList{"read", "608100"} << 0 << "^1000\\.002\\n$" << "^$";
        QTest::newRow("read in DEC") << none << QStringList{"read", "6081:00", "--unit", "DEC"} << 0 << "^166667\\n$" << "^$";
        QTest::newRow("read string") << QStringList{"--model", "MARLO-S3 V9"} << QStringList{"read", "100A00"} << 0
                                     << "^MARLO-S3 V9\\n$" << "^$";
        QTest::newRow("write and read back") << none << QStringList{"write", "607A00", "-1234"} << 0 << "^-1234\\n$" << "^$";
        // 166667 counts read as 1000.002 rpm, so one rpm is about 166.666 counts; 500 rpm becomes
        // a whole number of counts, which reads back as 499.998, not as the 500 typed.
        QTest::newRow("write in rpm") << none << QStringList{"write", "608100", "500", "--unit", "rpm"} << 0
                                      << "^499\\.998\\n$" << "^$"; // 83333 counts
        // Exit codes as these rows use them: 0 for success, 5 for a refusal by the drive (its
        // abort name ends the stderr line), 4 for an object, unit or value the program cannot use,
        // and 3 for a lost link.
        QTest::newRow("write refused") << none << QStringList{"write", "606C00", "5"} << 5 << "^$" << "^[^\\n]*Read_Only\\n$";
        QTest::newRow("read refused") << QStringList{"--abort", "606300:06020000"} << QStringList{"read", "606300"} << 5
                                      << "^$" << "^[^\\n]*Invalid_Index\\n$";
        QTest::newRow("unknown object") << none << QStringList{"read", "123400"} << 4 << "^$" << "^unknown object 123400\\n$";
        QTest::newRow("unknown unit") << none << QStringList{"read", "606300", "--unit", "rpm"} << 4 << "^$"
                                      << "^unknown unit rpm[^\\n]*\\n$";
        QTest::newRow("value does not convert") << none << QStringList{"write", "607A00", "12abc"} << 4 << "^$"
                                                << "^cannot write 607A00: \"12abc\" is not a whole number\\.\\n$";
        QTest::newRow("script text is no value") << none << QStringList{"write", "608100", "1+1", "--unit", "rpm"} << 4
                                                 << "^$" << "^cannot write 608100: \"1\\+1\" is not a number\\.\\n$";
        QTest::newRow("out of range") << none << QStringList{"write", "606000", "300"} << 4 << "^$"
                                      << "^cannot write 606000: 300 is out of range: Integer8 takes -128 to 127\\.\\n$";
        QTest::newRow("out of range in rpm") << none << QStringList{"write", "608100", "99999999999", "--unit", "rpm"} << 4
                                             << "^$" << "^cannot write 608100: [^\\n]*takes 0 to [0-9.]+ rpm\\.\\n$";
        // The simulator refuses 608300, so 608100 cannot be shown in rpm; the message names that
        // object and its name.
        QTest::newRow("formula object refused") << QStringList{"--abort", "608300:06020000"}
                                                << QStringList{"read", "608100", "--unit", "rpm"} << 4 << "^$"
                                                << "^cannot show 608100 in rpm: [^\\n]*608300 \\(Profile_Acceleration\\)[^\\n]*\\n$";
        QTest::newRow("link lost") << QStringList{"--silent-after-ms", "0"} << QStringList{"read", "606300"} << 3 << "^$"
                                   << "^link lost[^\\n]*\\n$";
        // The anchored pattern allows exactly one line per polled object (time, id, value, unit)
        // and then one summary line with the request count and rate.
        QTest::newRow("poll") << none << QStringList{"poll", "606000", "608300", "--seconds", "1"} << 0
                              << "^[0-9.]+\\t606000\\t3\\tDEC\\n[0-9.]+\\t608300\\t1000000\\tDEC\\n[0-9]+ requests in [0-9.]+ s: [0-9.]+ requests per second\\n$"
                              << "^$";
    }
    void commands()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, cliArgs);
        QFETCH(int, exitCode);
        QFETCH(QString, outPattern);
        QFETCH(QString, errPattern);
        // Each row starts its own simulator with its own options, so a refusal or silence set up
        // for one row cannot reach the next.
        SimProcess sim(m_db.path(), simArgs);
        QVERIFY(sim.isReady());
        const Result r = runCli(QStringList{QStringLiteral("--db"), m_db.path(), QStringLiteral("--link"), QStringLiteral("rs232"),
                                            QStringLiteral("--port"), sim.port()}
                                + cliArgs);
        // On a wrong exit code the message carries both streams, so the failing run can be read
        // from the test log.
        QVERIFY2(r.exitCode == exitCode, qPrintable(QStringLiteral("exit %1, stdout %2, stderr %3").arg(r.exitCode).arg(r.out, r.err)));
        QVERIFY2(QRegularExpression(outPattern).match(r.out).hasMatch(), qPrintable(r.out));
        QVERIFY2(QRegularExpression(errPattern).match(r.err).hasMatch(), qPrintable(r.err));
    }

    // A port path that does not exist ends with exit code 2 and exactly one stderr line naming the
    // path.
    void noSuchPort()
    {
        const Result r = runCli({QStringLiteral("--db"), m_db.path(), QStringLiteral("--link"), QStringLiteral("rs485"),
                                 QStringLiteral("--port"), QStringLiteral("/nonexistent/ttyX"), QStringLiteral("read"),
                                 QStringLiteral("606300")});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, QStringLiteral("no such port /nonexistent/ttyX\n"));
    }
};

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestMarloCli)
#include "tst_marlo_cli.moc"

// marlo-cli's errors and modbus-list commands against the drive simulator
// on a pseudo-terminal.
#include "../serial/SerialTestSupport.h"
#include "views/ModbusList.h"

#include <QProcess>
#include <QtTest>

using namespace serialtest;

// Runs the command-line program as a child process against the simulator, a silent peer or no link
// at all, and checks its exit code, standard output and any file it writes.
class TestDrivePagesCli : public QObject
{
    Q_OBJECT
    QString m_db = QStringLiteral(MARLO_STAGE_DIR "/marlo.dat3");

    // runCli stores -2 in exitCode when the process did not exit normally, so a crash or a kill
    // never passes as exit code 0.
    struct Result
    {
        int exitCode = -1;
        QString out, err;
    };
    Result runCli(const QStringList &args)
    {
        QProcess p;
        // Every run gets --db with the staged database ahead of the test's own arguments.
        p.start(QStringLiteral(MARLO_STAGE_DIR "/marlo-cli"), QStringList{QStringLiteral("--db"), m_db} + args);
        Result r;
        // A run longer than 30 s is killed and waited for again, so its output can still be read
        // and it reports -2.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void errorsListsTheActiveFaultAndItsHistory()
    {
        SimProcess sim(m_db, {QStringLiteral("--fault"), QStringLiteral("4"), QStringLiteral("--fault"), QStringLiteral("18")});
        QVERIFY(sim.isReady());
        const Result r = runCli({QStringLiteral("--link"), QStringLiteral("rs232"), QStringLiteral("--port"), sim.port(),
                                 QStringLiteral("errors")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Fault 4 sets bit 3 of word 1 (0008) and fault 18 sets bit 1 of word 2 (0002), listed as
        // 1.3 and 2.1; both masks are read as FFFF.
        QVERIFY2(lines.contains(QStringLiteral("error word 1: 0008  mask FFFF")), qPrintable(r.out));
        QVERIFY(lines.contains(QStringLiteral("  1.3  Encoder count error")));
        QVERIFY(lines.contains(QStringLiteral("error word 2: 0002  mask FFFF")));
        QVERIFY(lines.contains(QStringLiteral("  2.1  Software position limit exceeded")));
        // Two faults in the history, the later one (fault 18) first.
        const int header = lines.indexOf(QStringLiteral("error history, newest first:"));
        QVERIFY(header >= 0);
        // The history header, one more line and the two entries end the output, so there are
        // header + 4 lines in all.
        QCOMPARE(lines.size(), header + 4);
        // Codes are printed in hex, so fault 18 shows as 0012 and fault 4 as 0004.
        QVERIFY(lines.at(header + 2).startsWith(QStringLiteral("  0012\t")));
        QVERIFY(lines.at(header + 3).startsWith(QStringLiteral("  0004\t")));
        // The bus voltage and temperature at the fault, in volts and degrees (a 48 V drive, about 35 °C).
        const QStringList fields = lines.at(header + 3).trimmed().split(QLatin1Char('\t'));
        QVERIFY2(fields.value(1).toDouble() > 40 && fields.value(1).toDouble() < 56, qPrintable(lines.at(header + 3)));
        QVERIFY2(fields.value(4).toDouble() > 20 && fields.value(4).toDouble() < 60, qPrintable(lines.at(header + 3)));
    }

    void errorsWithoutADriveSaysSo()
    {
        ScriptedPeer silent; // answers nothing
        const Result r = runCli({QStringLiteral("--link"), QStringLiteral("rs232"), QStringLiteral("--port"),
                                 silent.slavePath(), QStringLiteral("errors")});
        // A port that never answers gives exit code 3 and a message on standard error.
        QCOMPARE(r.exitCode, 3);
        QVERIFY(r.err.contains(QStringLiteral("no answer")));
    }

    void modbusListAsCsv()
    {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("list.csv"));
        const Result r = runCli({QStringLiteral("modbus-list"), QStringLiteral("--csv"), csv});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = f.readAll().split('\n');
        QVERIFY(rows.size() > 300);
        QVERIFY(rows.at(0).endsWith("ModBus,Index,Name,ATTR,Type\r"));
        // Rows end in CRLF, so splitting on \n leaves \r on each row and one empty piece after the
        // last; the printed count leaves out that piece and the header row.
        QVERIFY(r.out.startsWith(QString::number(rows.size() - 2) + QStringLiteral(" objects written")));
        const Result table = runCli({QStringLiteral("--lang"), QStringLiteral("zh"), QStringLiteral("modbus-list")});
        QVERIFY(table.out.contains(QStringLiteral("1001\t201001\t输入极性\tRW\tUnsigned16\n")));
    }
};

QTEST_GUILESS_MAIN(TestDrivePagesCli)
#include "tst_drive_pages_cli.moc"

// marlo-cli backup, restore and dcf against the drive simulator, both as
// processes, over a pseudo-terminal.
#include "../serial/SerialTestSupport.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Every path these tests use lives under this directory: the CLI program, the marlo.dat3 database
// and the cdo list. The MARLO_STAGE_DIR macro gives it at build time.
const QString kStage = QStringLiteral(MARLO_STAGE_DIR);

// Holds one CLI run. status stays -1 if the process had to be killed; out and err hold the
// non-empty lines of each stream.
struct CliRun
{
    int status = -1;
    QStringList out;
    QStringList err;
};

// Every command gets the staged database, the rs232 link and the simulator's pseudo-terminal
// before its own arguments. Output is read only after the process ends.
CliRun runCli(const QString &port, const QStringList &command)
{
    QProcess cli;
    cli.setProgram(kStage + QStringLiteral("/marlo-cli"));
    cli.setArguments(QStringList{QStringLiteral("--db"), kStage + QStringLiteral("/marlo.dat3"), QStringLiteral("--link"),
                                 QStringLiteral("rs232"), QStringLiteral("--port"), port}
                     + command);
    cli.start();
    CliRun run;
    // After 60 seconds the process is killed and waited for, so QProcess is not destroyed while it
    // runs. The caller then gets status -1 and no lines.
    if (!cli.waitForFinished(60000)) {
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    run.status = cli.exitCode();
    // SkipEmptyParts drops the empty piece after the final newline, so out.last() is the last
    // printed line.
    run.out = QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(cli.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// Substring match that keeps the input order and any repeats.
QStringList linesContaining(const QStringList &lines, const QString &text)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.contains(text))
            found << line;
    return found;
}
} // namespace

// Both tests write their files into m_dir, which is removed when the test object is destroyed.
class TestParameterCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Backup, a changed file compared (dry run writes nothing), restored,
    // and the drive then equal to the file; a DCF of the same list.
    void backupCompareRestoreDcf()
    {
        serialtest::SimProcess sim(kStage + QStringLiteral("/marlo.dat3"));
        QVERIFY(sim.isReady());
        const QString cdi = m_dir.filePath(QStringLiteral("drive.cdi"));
        const QString cdo = kStage + QStringLiteral("/cdo/settings.cdo");
        CliRun run = runCli(sim.port(), {QStringLiteral("backup"), cdo, QStringLiteral("--out"), cdi});
        QCOMPARE(run.status, 0);
        // The last stdout line is the summary. 386 is the count of objects in the staged
        // settings.cdo list.
        QVERIFY2(run.out.last().startsWith(QStringLiteral("386 objects saved")), qPrintable(run.out.join('\n')));

        QFile file(cdi);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // The backup starts with a header line. Each entry is key,value,True with CR LF, so the
        // edits below match whole lines: pole pairs 4 to 3, home offset 0 to -5, and a new 6083
        // entry.
        QVERIFY(text.startsWith("#backup|model=MARLO-RV1X2|"));
        QVERIFY(text.contains("\r\n64100208,4,True\r\n"));
        text.replace("\r\n64100208,4,True\r\n", "\r\n64100208,3,True\r\n");
        text.replace("\r\n607C0020,0,True\r\n", "\r\n607C0020,-5,True\r\n");
        text.append("60830020,99999999999,True\r\n"); // does not fit Unsigned32
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();

        run = runCli(sim.port(), {QStringLiteral("restore"), cdi, QStringLiteral("--dry-run")});
        QCOMPARE(run.status, 0);
        // Changed rows are tab-separated: key, name, drive value, file value, unit, then
        // "changed".
        QCOMPARE(linesContaining(run.out, QStringLiteral("\tchanged")),
                 (QStringList{"607C0020\tHome_Offset\t0\t-5\tinc\tchanged", "64100208\tPole_Pairs\t4\t3\tDEC\tchanged"}));
        // Still 386, not 387: the value that does not fit is refused on stderr and is not counted
        // as a difference.
        QVERIFY(run.out.contains(QStringLiteral("2 of 386 objects differ")));
        QCOMPARE(linesContaining(run.err, QStringLiteral("refused\t60830020")).size(), 1);

        // The value that does not fit is counted as failed, and never sent.
        run = runCli(sim.port(), {QStringLiteral("restore"), cdi});
        // Exit status 5 is what both tests expect when any object fails.
        QCOMPARE(run.status, 5);
        QVERIFY2(run.out.contains(QStringLiteral("2 written, 1 failed")), qPrintable(run.out.join('\n')));
        // A second dry run finds nothing left to change, so both good writes reached the drive.
        run = runCli(sim.port(), {QStringLiteral("restore"), cdi, QStringLiteral("--dry-run")});
        QVERIFY(run.out.contains(QStringLiteral("0 of 386 objects differ")));

        const QString dcf = m_dir.filePath(QStringLiteral("drive.dcf"));
        run = runCli(sim.port(), {QStringLiteral("dcf"), cdo, QStringLiteral("--out"), dcf});
        QCOMPARE(run.status, 0);
        QSettings ini(dcf, QSettings::IniFormat);
        // The DCF reads the drive after the restore. A subindexed object gets an "XXXXsubYY"
        // section, while 607C, a single-entry index, is a section by its own number.
        QCOMPARE(ini.value(QStringLiteral("6410sub02/ParameterValue")).toString(), QStringLiteral("3"));
        QCOMPARE(ini.value(QStringLiteral("607C/ParameterValue")).toString(), QStringLiteral("-5"));
        QCOMPARE(ini.value(QStringLiteral("DeviceInfo/VendorName")).toString(), QStringLiteral("Marlo"));
    }

    // An object the drive refuses: one result line naming it and why, the
    // rest saved, and an exit status that says so.
    void refusedObjectIsNamed()
    {
        // The --abort option makes the simulator answer object 641002 with that abort code. Every
        // other object reads normally.
        serialtest::SimProcess sim(kStage + QStringLiteral("/marlo.dat3"), {QStringLiteral("--abort"), QStringLiteral("641002:06090030")});
        QVERIFY(sim.isReady());
        const QString cdo = m_dir.filePath(QStringLiteral("few.cdo"));
        QFile f(cdo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only two objects are listed, so the single FAILED line is easy to tell apart.
        f.write("64100208\r\n607C0020\r\n");
        f.close();
        const QString cdi = m_dir.filePath(QStringLiteral("few.cdi"));
        const CliRun run = runCli(sim.port(), {QStringLiteral("backup"), cdo, QStringLiteral("--out"), cdi});
        QCOMPARE(run.status, 5);
        const QStringList failed = linesContaining(run.out, QStringLiteral("FAILED"));
        QCOMPARE(failed.size(), 1);
        // The failure line starts with the key and the database name, and carries the drive's
        // abort code.
        QVERIFY2(failed.first().startsWith(QStringLiteral("FAILED\t64100208\tPole_Pairs\t")) && failed.first().contains(QStringLiteral("06090030")),
                 qPrintable(failed.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QFile saved(cdi);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // The refused row is still saved, with False as its third field, just before the good
        // 607C0020 row.
        QVERIFY(text.contains("\r\n607C0020,0,True\r\n"));
        QVERIFY(text.contains(",False\r\n607C0020"));
    }
};

QTEST_GUILESS_MAIN(TestParameterCli)
#include "tst_parameter_cli.moc"

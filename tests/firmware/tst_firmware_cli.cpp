// marlo-cli firmware against the drive simulator over a pseudo-terminal,
// both as processes: a download that arrives byte for byte and says so, a
// file for another drive refused without --yes, a refusal of the drive.
#include "../serial/SerialTestSupport.h"
#include "FirmwareTestSupport.h"

#include <QtTest>

using namespace serialtest;
using namespace firmwaretest;

// Runs marlo-cli and the simulator as separate processes joined by the simulator's port, so each
// row checks only the exit code, the printed text and the image file.
class TestFirmwareCli : public QObject
{
    Q_OBJECT

private:
    FixtureDatabase m_db;
    QTemporaryDir m_dir;

    // exitCode stays -1 when the process does not finish or does not exit normally, which no row
    // expects.
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // The fixed options and the firmware command come first; the row's file and options follow.
    Run runCli(const QString &port, const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(MARLO_STAGE_DIR "/marlo-cli"),
                QStringList{QStringLiteral("--db"), m_db.path(), QStringLiteral("--link"), QStringLiteral("rs485"),
                            QStringLiteral("--port"), port, QStringLiteral("firmware")}
                    + args);
        Run r;
        if (!p.waitForFinished(60000))
            return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.isValid());
        QVERIFY(m_dir.isValid());
    }

    void cases_data()
    {
        QTest::addColumn<QString>("firmwareName");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("cliArgs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected"); // in stdout for success, else in stderr
        // The expected text names the version carried in the image built below.
        QTest::newRow("loaded") << "MARLO" << QStringList() << QStringList() << 0
                                << "The drive now runs the new firmware: MARLO-S3 V5.00.";
        // A file named for another drive while the drive reports MARLO: exit 4, and stderr points
        // to --yes.
        QTest::newRow("another drive's file") << "RV1X5" << QStringList() << QStringList() << 4 << "--yes";
        QTest::newRow("another drive's file with --yes") << "RV1X5" << QStringList() << QStringList{"--yes"} << 0
                                                        << "Download Finished!";
        QTest::newRow("refused") << "MARLO" << QStringList{"--reject-firmware"} << QStringList() << 5
                                 << "Firmware version error!";
        // A simulator silent from the start gives no version, exit 3.
        QTest::newRow("silent drive") << "MARLO" << QStringList{"--silent-after-ms", "0"} << QStringList() << 3
                                      << "no software version";
    }
    void cases()
    {
        QFETCH(QString, firmwareName);
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, cliArgs);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        // One output path per row, so a failing row cannot see an image left by an earlier one.
        const QString out = m_dir.filePath(QStringLiteral("out-%1.bin").arg(QTest::currentDataTag()));
        SimProcess sim(m_db.path(), QStringList{"--firmware-out", out, "--reboot-ms", "100"} + simArgs);
        QVERIFY(sim.isReady());
        // 900 hex characters carrying the version MARLO-S3 V5.00, under the row's firmware name.
        const QByteArray contents = fileContents(imageLine(900, QStringLiteral("MARLO-S3 V5.00")), firmwareName);
        const QString file = writeFile(m_dir, QStringLiteral("fw.marlo"), contents);
        const Run r = runCli(sim.port(), QStringList{file} + cliArgs);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2((exitCode == 0 ? r.out : r.err).contains(expected), qPrintable(r.out + r.err));
        // Every run that read the drive prints its version; the silent drive gives none.
        if (exitCode != 3)
            QVERIFY2(r.out.contains(QStringLiteral("drive: MARLO-S3 V1.00")), qPrintable(r.out));
        FirmwareFile parsed;
        QVERIFY(parsed.parse(contents));
        if (exitCode == 0) {
            QCOMPARE(readAll(out), parsed.image());
            // Progress comes as whole lines, the last being "100 %", and no carriage return
            // rewrites a line.
            QVERIFY(r.out.contains(QStringLiteral("\n100 %\n")));
            QVERIFY(!r.out.contains(QStringLiteral("\r")));
        } else {
            // A refused or failed download leaves no image behind.
            QVERIFY(!QFileInfo::exists(out));
            QVERIFY(!r.out.contains(QStringLiteral("Download Finished!")));
        }
    }
};

QTEST_GUILESS_MAIN(TestFirmwareCli)
#include "tst_firmware_cli.moc"

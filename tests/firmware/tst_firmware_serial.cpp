// Firmware downloads into the drive simulator over a real pseudo-terminal:
// the RS232 text dialogue and the RS485 segmented download arrive byte for
// byte (--firmware-out), the drive reports the image's version afterwards,
// refusals end with their message, and Stop returns the link to polling.
#include "../serial/SerialTestSupport.h"
#include "FirmwareTestSupport.h"

#include <QtTest>

using namespace serialtest;
using namespace firmwaretest;
using Kind = FirmwareDownload::MessageKind;

class TestFirmwareSerial : public QObject
{
    Q_OBJECT

private:
    FixtureDatabase m_db;
    QTemporaryDir m_dir;

    // Connects over the given serial link kind (0 RS232, 1 RS485) and waits
    // for normal polling.
    static bool connectAndPoll(LinkHarness &h, const QString &port, int type)
    {
        if (!h.connectTo(port, {kPosActual}))
            return false;
        h.g->connectionType = type;
        return QTest::qWaitFor([&h] { return !h.publishedFor(kPosActual).isEmpty(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.isValid());
        QVERIFY(m_dir.isValid());
        Global::getInstance()->setDatFilePath(m_db.path());
    }

    void downloadArrivesWhole_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("imageLength");
        QTest::addColumn<int>("sentLength"); // what the drive receives
        QTest::addColumn<QList<int>>("progress");
        QTest::addColumn<QString>("versionAfter");
        // Two blocks of 4120 and the line end, which the text dialogue never sends.
        QTest::newRow("rs232 two blocks") << 0 << 8240 << 8240 << QList<int>{0, 50, 100, 100} << "MARLO-S3 V2.01";
        QTest::newRow("rs485") << 1 << 1000 << 1001 << QList<int>{} << "MARLO-S3 V2.01";
        // Too short to carry a version: the drive keeps reporting its old one.
        QTest::newRow("rs485 multiple of seven") << 1 << 13 << 14 << QList<int>{0, 0, 50, 100, 100} << "MARLO-S3 V1.00";
    }
    void downloadArrivesWhole()
    {
        QFETCH(int, type);
        QFETCH(int, imageLength);
        QFETCH(int, sentLength);
        QFETCH(QList<int>, progress);
        QFETCH(QString, versionAfter);
        const QString out = m_dir.filePath(QStringLiteral("out-%1.bin").arg(QTest::currentDataTag()));
        SimProcess sim(m_db.path(), {QStringLiteral("--firmware-out"), out, QStringLiteral("--reboot-ms"), QStringLiteral("100")});
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.loadDatabase(m_db.path()));
        QVERIFY(connectAndPoll(h, sim.port(), type));

        FirmwareFile file;
        QVERIFY(file.parse(fileContents(imageLine(imageLength, QStringLiteral("MARLO-S3 V2.01")))));
        FirmwareDownload download(h.protocol);
        download.setVerifyDelay(200);
        Recorder r(download);
        QVERIFY(download.readDriveVersion());
        QTRY_COMPARE_WITH_TIMEOUT(download.isBusy(), false, 10000);
        QCOMPARE(download.versionBefore(), QStringLiteral("MARLO-S3 V1.00"));

        QVERIFY(download.start(file));
        QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 60000);
        QCOMPARE(r.texts(Kind::Warning), QStringList());
        QCOMPARE(r.texts(Kind::Status), QStringList{QStringLiteral("Download Finished!")});
        QCOMPARE(r.ended.size(), 1);
        QCOMPARE(r.ended.at(0).at(0).toBool(), true);
        QCOMPARE(r.finished.at(0).at(0).toBool(), true);
        QCOMPARE(readAll(out), file.image().left(sentLength));
        if (!progress.isEmpty())
            QCOMPARE(r.percents(), progress);
        QCOMPARE(r.percents().last(), 100);
        QCOMPARE(download.versionAfter(), versionAfter);

        // Polling again afterwards, the new version included.
        const int before = h.publishedFor(kPosActual).size();
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(kPosActual).size() > before + 3, 10000);
        QCOMPARE(h.g->commState.load(), 0);
    }

    void refusedDownloadEndsWithItsMessage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("rs232 block refused") << 0 << "Firmware data is wrong, please check!";
        QTest::newRow("rs485 erase refused") << 1 << "Firmware version error!";
    }
    void refusedDownloadEndsWithItsMessage()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        const QString out = m_dir.filePath(QStringLiteral("refused-%1.bin").arg(type));
        SimProcess sim(m_db.path(), {QStringLiteral("--firmware-out"), out, QStringLiteral("--reject-firmware")});
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.loadDatabase(m_db.path()));
        QVERIFY(connectAndPoll(h, sim.port(), type));
        FirmwareFile file;
        QVERIFY(file.parse(fileContents(imageLine(4120, QStringLiteral("MARLO-S3 V2.01")))));
        FirmwareDownload download(h.protocol);
        Recorder r(download);
        QVERIFY(download.start(file));
        QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 30000);
        QCOMPARE(r.texts(Kind::Warning), QStringList{text});
        QCOMPARE(r.texts(Kind::Status), QStringList());
        QCOMPARE(r.ended.at(0).at(0).toBool(), false);
        QCOMPARE(r.finished.at(0).at(0).toBool(), false);
        QVERIFY(!QFileInfo::exists(out));
    }

    // The simulator drops some of its replies: each is asked for again after
    // the silence check's interval, and the image still arrives byte for byte.
    void droppedRepliesStillDeliverTheImage()
    {
        const QString out = m_dir.filePath(QStringLiteral("dropped.bin"));
        SimProcess sim(m_db.path(), {QStringLiteral("--firmware-out"), out, QStringLiteral("--drop-replies"),
                                     QStringLiteral("4"), QStringLiteral("--seed"), QStringLiteral("3")});
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.loadDatabase(m_db.path()));
        QVERIFY(connectAndPoll(h, sim.port(), 1));
        FirmwareFile file;
        QVERIFY(file.parse(fileContents(imageLine(1400, QStringLiteral("MARLO-S3 V2.02"))))); // 200 segments: some reply is lost
        FirmwareDownload download(h.protocol);
        download.setCheckInterval(300);
        download.setVerifyDelay(0);
        Recorder r(download);
        h.frames.clear();
        QVERIFY(download.start(file));
        QTRY_COMPARE_WITH_TIMEOUT(r.ended.size(), 1, 60000);
        QCOMPARE(r.ended.at(0).at(0).toBool(), true);
        QCOMPARE(readAll(out), file.image());
        // Some segment went out twice in a row: a reply was lost and the segment sent again.
        QTest::qWait(50);
        int resentSegments = 0;
        for (int i = 1; i < h.frames.size(); ++i)
            resentSegments += h.frames.at(i) == h.frames.at(i - 1) && (SerialFrame::command(h.frames.at(i)) & 0xE0) == 0;
        QVERIFY(resentSegments > 0);
    }

    // Stop in the middle of the segments: nothing more is sent, the drive
    // keeps no image, and the link is back in normal polling.
    void stopMidwayReturnsToPolling()
    {
        const QString out = m_dir.filePath(QStringLiteral("stopped.bin"));
        SimProcess sim(m_db.path(), {QStringLiteral("--firmware-out"), out});
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.loadDatabase(m_db.path()));
        QVERIFY(connectAndPoll(h, sim.port(), 1));
        FirmwareFile file;
        QVERIFY(file.parse(fileContents(imageLine(200000, QStringLiteral("MARLO-S3 V2.01")))));
        FirmwareDownload download(h.protocol);
        Recorder r(download);
        QVERIFY(download.start(file));
        QTRY_VERIFY_WITH_TIMEOUT(!r.percents().isEmpty() && r.percents().last() >= 2, 30000);
        QVERIFY(download.isDownloading());
        download.stop();
        QVERIFY(!download.isBusy());
        QCOMPARE(r.ended.size(), 1);
        QCOMPARE(r.ended.at(0).at(0).toBool(), false);

        const int before = h.publishedFor(kPosActual).size();
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(kPosActual).size() > before + 5, 10000);
        QCOMPARE(h.g->commState.load(), 0);
        QVERIFY(h.g->connectTimer && h.g->connectTimer->isActive());
        QCOMPARE(r.texts(Kind::Status), QStringList());
        QVERIFY(!QFileInfo::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestFirmwareSerial)
#include "tst_firmware_serial.moc"

// Firmware downloads over CAN (the virtual bus): into the drive simulator
// byte for byte with the new version read back, and against a scripted node
// that refuses a step.
#include "../can/CanTestSupport.h"
#include "FirmwareTestSupport.h"

#include <QtTest>

using namespace cantest;
using namespace firmwaretest;
using Kind = FirmwareDownload::MessageKind;

// Shares one simulator process, one virtual-bus client and one harness across all slots, so each
// slot starts with clear() and ends with close() to leave the link free for the next one.
class TestFirmwareCan : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_db;
    QString m_out;
    SimProcess m_sim;
    BusClient m_bus;
    // Created only after the virtual bus is chosen and the bus client is open, hence a pointer
    // rather than a plain member.
    std::unique_ptr<CanHarness> m_harness;

private slots:
    void initTestCase()
    {
        // Must come before the simulator and the bus client start, so that both use the virtual
        // bus.
        useVirtualBus();
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("fixture.dat3"));
        m_out = m_dir.filePath(QStringLiteral("image.bin"));
        QVERIFY(simtest::makeDatabase(m_db));
        // The 100 ms reboot lets the simulator come back and answer polls soon after a finished
        // download.
        QVERIFY(m_sim.start(m_db, {QStringLiteral("--firmware-out"), m_out, QStringLiteral("--reboot-ms"), QStringLiteral("100")}));
        QVERIFY(m_bus.open());
        m_harness = std::make_unique<CanHarness>();
        m_harness->g->setDatFilePath(m_db);
        QVERIFY(m_harness->g->loadODDatabase());
    }
    void cleanupTestCase() { m_harness.reset(); }

    void downloadArrivesWholeAndNewVersionRuns()
    {
        CanHarness &h = *m_harness;
        h.clear();
        QVERIFY(h.connectTo(4, 1, {kPosActual}));
        // Waiting for a polled value makes sure the link is in normal polling before the download
        // takes it over.
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(kPosActual).isEmpty(), 10000);

        FirmwareFile file;
        QVERIFY(file.parse(fileContents(imageLine(2000, QStringLiteral("MS3-V2.000")))));
        FirmwareDownload download(h.protocol);
        download.setVerifyDelay(200);
        Recorder r(download);
        QVERIFY(download.readDriveVersion());
        // readDriveVersion only starts the read; versionBefore is compared once the download is no
        // longer busy.
        QTRY_COMPARE_WITH_TIMEOUT(download.isBusy(), false, 10000);
        QCOMPARE(download.versionBefore(), softwareText());
        QVERIFY(download.start(file));
        QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 60000);
        QCOMPARE(r.texts(Kind::Warning), QStringList());
        QCOMPARE(r.texts(Kind::Status), QStringList{QStringLiteral("Download Finished!")});
        QCOMPARE(r.finished.at(0).at(0).toBool(), true);
        // The simulator's output must equal the parsed image byte for byte: 2000 hex characters
        // plus the line end.
        QCOMPARE(readAll(m_out), file.image());
        QCOMPARE(r.percents().last(), 100);
        // The version after the download is the one carried inside the image, which shows the
        // simulator runs the new program.
        QCOMPARE(download.versionAfter(), QStringLiteral("MS3-V2.000"));
        const int before = h.publishedFor(kPosActual).size();
        // More than three fresh publications show polling resumed after the reboot.
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(kPosActual).size() > before + 3, 10000);
        h.close();
    }

    // Stop in the middle of the segments: the link is back in normal polling.
    void stopMidwayReturnsToPolling()
    {
        CanHarness &h = *m_harness;
        h.clear();
        QFile::remove(m_out);
        QVERIFY(h.connectTo(4, 1, {kPosActual}));
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(kPosActual).isEmpty(), 10000);
        FirmwareFile file;
        // 200000 characters make the download long enough to be stopped in the middle.
        QVERIFY(file.parse(fileContents(imageLine(200000, QStringLiteral("MS3-V2.000")))));
        FirmwareDownload download(h.protocol);
        Recorder r(download);
        QVERIFY(download.start(file));
        QTRY_VERIFY_WITH_TIMEOUT(!r.percents().isEmpty() && r.percents().last() >= 2, 30000);
        // The next two checks read sigDownloadEnded without waiting, so stop() must have emitted
        // it, with false, before it returns.
        download.stop();
        QCOMPARE(r.ended.size(), 1);
        QCOMPARE(r.ended.at(0).at(0).toBool(), false);
        const int before = h.publishedFor(kPosActual).size();
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(kPosActual).size() > before + 5, 10000);
        // 0 is the state the link reaches after connecting, before any download.
        QCOMPARE(h.g->commState.load(), 0);
        QVERIFY(!QFileInfo::exists(m_out));
        h.close();
    }

    // A node that refuses one step: the abort ends the download with its
    // message, and nothing after the refused step is sent.
    void refusedStep_data()
    {
        QTest::addColumn<QByteArray>("refusedRequest");
        QTest::addColumn<quint32>("abortCode");
        QTest::addColumn<QString>("text");
        QTest::newRow("erase, hardware error") << hex("2F 51 1F 01 03 00 00 00") << 0x06060000u
                                               << "Firmware version error!";
        // Only the start of this text is checked, since refusedStep compares with startsWith.
        QTest::newRow("initiate, not writable") << hex("20 50 1F 01 00 00 00 00") << 0x06010002u
                                                << "The drive refused the download: ";
    }
    void refusedStep()
    {
        QFETCH(QByteArray, refusedRequest);
        QFETCH(quint32, abortCode);
        QFETCH(QString, text);
        CanHarness &h = *m_harness;
        h.clear();
        m_bus.frames.clear();
        m_bus.scriptedNode = 5;
        // Plays node 5: the row's request gets an abort (0x80) with the row's code, any read
        // (0x40) gets the value 7, every other request a plain confirmation (0x60).
        m_bus.onRequest = [&](const QByteArray &request) {
            const quint8 cmd = SdoFrame::command(request);
            const quint32 od = SdoFrame::od(request);
            if (request == refusedRequest)
                m_bus.send(0x585, SdoFrame::build(0x80, od, abortCode));
            else if (cmd == 0x40)
                m_bus.send(0x585, SdoFrame::build(0x43, od, 7));
            else
                m_bus.send(0x585, SdoFrame::build(0x60, od, 0));
        };
        // Node 5 matches scriptedNode, so the bus client answers; no objects are polled.
        QVERIFY(h.connectTo(4, 5, {}));
        FirmwareFile file;
        // Thirty hex characters and the line end give a 31-byte image, so segments would follow an
        // accepted initiate.
        QVERIFY(file.parse(fileContents(imageLine(30, QStringLiteral("X")))));
        FirmwareDownload download(h.protocol);
        Recorder r(download);
        QVERIFY(download.start(file));
        QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 20000);
        QCOMPARE(r.texts(Kind::Warning).size(), 1);
        QVERIFY2(r.texts(Kind::Warning).first().startsWith(text), qPrintable(r.texts(Kind::Warning).first()));
        QCOMPARE(r.texts(Kind::Status), QStringList());
        // Requests to node 5 travel on 0x605, 0x600 plus the node id.
        const QList<QByteArray> sent = m_bus.payloadsOf(0x605);
        QVERIFY(sent.contains(refusedRequest));
        // No segment after the refusal.
        for (const QByteArray &f : sent.mid(sent.indexOf(refusedRequest) + 1))
            QVERIFY2((static_cast<quint8>(f.at(0)) & 0xE0) != 0x00, f.toHex(' ').constData());
        // Back to 0 so the bus client stops answering for node 5.
        m_bus.scriptedNode = 0;
        h.close();
    }
};

QTEST_GUILESS_MAIN(TestFirmwareCan)
#include "tst_firmware_can.moc"

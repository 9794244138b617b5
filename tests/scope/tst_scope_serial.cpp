// Recordings over the serial link against the drive simulator on a real
// pseudo-terminal: the drive's recorder set up, started, uploaded and
// decoded; the trigger; "Computer" sampling.
#include "../serial/SerialTestSupport.h"
#include "ScopeTestSupport.h"
#include "ScopeFile.h"
#include "ScopeTransfers.h"
#include "dictionary/SegmentedUpload.h"

#include <QtTest>

using namespace scopetest;

class TestScopeSerial : public QObject
{
    Q_OBJECT

private:
    ScopeDatabase m_db;

    static bool connectSim(serialtest::LinkHarness &h, serialtest::SimProcess &sim)
    {
        if (!sim.isReady() || !h.connectTo(sim.port(), {kU8}))
            return false;
        return writeValues({{kScale, QStringLiteral("1000")}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.isValid());
        Global::getInstance()->setDatFilePath(m_db.path());
        QVERIFY(Global::getInstance()->loadODDatabase());
    }
    // Every test starts without the values of the one before (each has a
    // drive of its own).
    void init() { QVERIFY(Global::getInstance()->loadODDatabase()); }

    // Records of every width, in every slot arrangement, decode to the
    // values the objects hold, sample for sample.
    void driverDecodesMixedRecords_data()
    {
        QTest::addColumn<QList<quint32>>("channels");
        QTest::newRow("8, 16, 32 and 8 bits") << QList<quint32>{kI8, kU16, kI32, kU8};
        QTest::newRow("32 bits on channel 2") << QList<quint32>{0, kI32, 0, 0};
        QTest::newRow("32 and 16 bits share a pair") << QList<quint32>{kU32, kI16, kU16, kI32};
        QTest::newRow("32 bits on channel 4 alone") << QList<quint32>{0, 0, 0, kU32};
    }
    void driverDecodesMixedRecords()
    {
        QFETCH(QList<quint32>, channels);
        const QHash<quint32, double> expected{{kI8, -5}, {kU8, 200}, {kU16, 48879}, {kI16, -30000},
                                              {kU32, 4000000000.0}, {kI32, -123456789}};
        serialtest::SimProcess sim(m_db.path());
        serialtest::LinkHarness h;
        QVERIFY(connectSim(h, sim));
        QList<QPair<quint32, QString>> values;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            values.append({it.key(), QString::number(static_cast<qint64>(it.value()))});
        QVERIFY(writeValues(values));

        ScopeAcquisition acq;
        acq.setSetup(setupOf(ScopeMode::Driver, {channels.at(0), channels.at(1), channels.at(2), channels.at(3)}, 37));
        QSignalSpy finished(&acq, &ScopeAcquisition::sigRecordingFinished);
        QSignalSpy stopped(&acq, &ScopeAcquisition::sigStopped);
        QString error;
        QVERIFY2(acq.start(true, &error), qPrintable(error));
        QVERIFY(waitIdle(acq, 30000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(stopped.first().first().toString(), QString());
        const ScopeRecording &r = acq.recording();
        for (int c = 0; c < kScopeChannels; ++c) {
            if (!channels.at(c)) {
                QVERIFY(r.channels[c].raw.isEmpty());
                continue;
            }
            QCOMPARE(r.channels[c].raw.size(), 37);
            for (double v : r.channels[c].raw)
                QCOMPARE(v, expected.value(channels.at(c)));
        }
        QCOMPARE(h.g->commState.load(), 0);
        QVERIFY(!h.g->m_readODList.contains(ScopeObjects::kControl)); // polling back to what it was
    }

    // A moving drive: the recording decodes to exactly what the drive's
    // buffer holds (read again as plain bytes and taken apart here).
    void driverMatchesDriveBuffer()
    {
        serialtest::SimProcess sim(m_db.path(), {QStringLiteral("--demo")});
        serialtest::LinkHarness h;
        QVERIFY(connectSim(h, sim));
        ScopeAcquisition acq;
        acq.setSetup(setupOf(ScopeMode::Driver, {kVelocity, 0, kPosition}, 120, 8));
        QString error;
        QVERIFY2(acq.start(true, &error), qPrintable(error));
        QVERIFY(waitIdle(acq, 30000));
        const ScopeRecording r = acq.recording();
        QCOMPARE(r.channels[0].raw.size(), 120);

        auto upload = std::make_shared<SegmentedUpload>(ScopeObjects::kBuffer);
        QSignalSpy done(h.protocol, &PollingProtocol::sigTransferFinished);
        h.protocol->runTransfer(upload);
        QVERIFY(done.wait(30000));
        QVERIFY(upload->succeeded());
        const QByteArray bytes = upload->bytes();
        QCOMPARE(bytes.size(), 120 * 8);
        for (int i = 0; i < 120; ++i) {
            QCOMPARE(r.channels[0].raw.at(i), double(qint32(simtest::le32(bytes, 8 * i))));
            QCOMPARE(r.channels[2].raw.at(i), double(qint32(simtest::le32(bytes, 8 * i + 4))));
        }
        QVERIFY(r.channels[2].raw.first() != r.channels[2].raw.last()); // the axis moved while recording
    }

    // Reread uploads the drive's last recording again, decoded by the set-up
    // the drive holds, whatever set-up the new acquisition was given.
    void rereadUsesTheDrivesSetup()
    {
        serialtest::SimProcess sim(m_db.path());
        serialtest::LinkHarness h;
        QVERIFY(connectSim(h, sim));
        QVERIFY(writeValues({{kI8, QStringLiteral("-3")}, {kU32, QStringLiteral("77")}, {kI16, QStringLiteral("-1234")}}));
        ScopeRecording first;
        {
            ScopeAcquisition acq;
            acq.setSetup(setupOf(ScopeMode::Driver, {kI8, kU32, 0, kI16}, 21, 3));
            QString error;
            QVERIFY2(acq.start(true, &error), qPrintable(error));
            QVERIFY(waitIdle(acq, 30000));
            first = acq.recording();
        }
        QCOMPARE(first.channels[1].raw, QVector<double>(21, 77));
        ScopeAcquisition again;
        again.setSetup(setupOf(ScopeMode::Driver, {kU16}, 5, 1));
        QSignalSpy setupRead(&again, &ScopeAcquisition::sigSetupRead);
        QString error;
        QVERIFY2(again.reread(&error), qPrintable(error));
        QVERIFY(waitIdle(again, 30000));
        QCOMPARE(setupRead.size(), 1);
        QCOMPARE(again.setup().sampleTime, QStringLiteral("3"));
        QCOMPARE(again.setup().samples, QStringLiteral("21"));
        for (int c = 0; c < kScopeChannels; ++c) {
            QCOMPARE(again.recording().channels[c].od, first.channels[c].od);
            QCOMPARE(again.recording().channels[c].raw, first.channels[c].raw);
        }
        for (quint32 od = 0x230001; od <= 0x23000E; ++od)
            QVERIFY(!h.g->m_readODList.contains(od)); // polling as before
    }

    // A rising edge through the level fires the trigger: the record keeps
    // the requested samples before it, and the first at or above the level
    // follows them.
    void triggerOnRisingEdge()
    {
        serialtest::SimProcess sim(m_db.path());
        serialtest::LinkHarness h;
        QVERIFY(connectSim(h, sim));
        QVERIFY(writeValues({{kI16, QStringLiteral("-100")}, {kU16, QStringLiteral("7")}}));
        ScopeSetup s = setupOf(ScopeMode::Driver, {kI16, kU16}, 30, 16);
        s.triggerEnabled = true;
        s.triggerOd = kI16;
        s.levelText = QStringLiteral("0");
        s.offsetText = QStringLiteral("4");
        s.triggerMode = ScopeTriggerBits::kRising;
        ScopeAcquisition acq;
        acq.setSetup(s);
        QString error;
        QVERIFY2(acq.start(true, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(acq.state(), ScopeAcquisition::State::Waiting, 10000);
        QTest::qWait(200); // armed and waiting: nothing crosses the level
        QCOMPARE(acq.state(), ScopeAcquisition::State::Waiting);
        QVERIFY(h.g->insertWriteOD(kI16, QStringLiteral("100"), QStringLiteral("DEC")));
        QVERIFY(waitIdle(acq, 30000));
        const QVector<double> v = acq.recording().channels[0].raw;
        QCOMPARE(v.size(), 30);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(v.at(i), -100.0);
        for (int i = 4; i < 30; ++i)
            QCOMPARE(v.at(i), 100.0);
    }

    // "Computer": the channel objects are read in turn, each reply the next
    // sample; a write queued meanwhile goes out between two reads.
    void computerSamplesEveryReply()
    {
        serialtest::SimProcess sim(m_db.path());
        serialtest::LinkHarness h;
        QVERIFY(connectSim(h, sim));
        QVERIFY(writeValues({{kU16, QStringLiteral("4660")}, {kI32, QStringLiteral("-42")}}));
        ScopeAcquisition acq;
        acq.setSetup(setupOf(ScopeMode::Computer, {kU16, 0, kI32}));
        QSignalSpy samples(&acq, &ScopeAcquisition::sigSampleAdded);
        QString error;
        QVERIFY2(acq.start(true, &error, 24), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(acq.recording().channels[2].raw.size() >= 3, 10000);
        QVERIFY(h.g->insertWriteOD(kI32, QStringLiteral("777"), QStringLiteral("DEC")));
        QVERIFY(waitIdle(acq, 30000));
        const ScopeRecording &r = acq.recording();
        QCOMPARE(r.channels[0].raw.size(), 24);
        QCOMPARE(r.channels[2].raw.size(), 24);
        QCOMPARE(samples.size(), 48);
        QVERIFY(r.channels[1].raw.isEmpty());
        for (double v : r.channels[0].raw)
            QCOMPARE(v, 4660.0);
        QCOMPARE(r.channels[2].raw.first(), -42.0);
        QCOMPARE(r.channels[2].raw.last(), 777.0);
        // The reads alternate between the two channel objects.
        QList<quint32> reads;
        for (const QByteArray &f : qAsConst(h.frames))
            if (SerialFrame::command(f) == 0x40 && (SerialFrame::od(f) == kU16 || SerialFrame::od(f) == kI32))
                reads << SerialFrame::od(f);
        QVERIFY(reads.size() >= 48);
        int alternations = 0;
        for (int i = 1; i < reads.size(); ++i)
            alternations += reads.at(i) != reads.at(i - 1) ? 1 : 0;
        QVERIFY2(alternations >= 46, qPrintable(QString::number(alternations)));
        QTRY_COMPARE_WITH_TIMEOUT(h.g->commState.load(), 0, 5000);
    }

    // The drive goes silent while sampling: the recording ends with the
    // link, saying so, and keeps the samples it has.
    void linkLostWhileSampling()
    {
        serialtest::SimProcess sim(m_db.path());
        serialtest::LinkHarness h;
        QVERIFY(connectSim(h, sim));
        ScopeAcquisition acq;
        acq.setSetup(setupOf(ScopeMode::Computer, {kU16}));
        QSignalSpy stopped(&acq, &ScopeAcquisition::sigStopped);
        QString error;
        QVERIFY2(acq.start(false, &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(acq.recording().channels[0].raw.size() >= 5, 10000);
        sim.process().kill();
        QVERIFY(waitIdle(acq, 15000));
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(stopped.first().first().toString(), QStringLiteral("The link to the drive was closed or lost."));
        QVERIFY(acq.recording().channels[0].raw.size() >= 5);
    }

    // marlo-cli records into the file format the page opens and says what it got.
    void commandLineRecording()
    {
        serialtest::SimProcess sim(m_db.path());
        {
            serialtest::LinkHarness h;
            QVERIFY(connectSim(h, sim));
            QVERIFY(writeValues({{kI8, QStringLiteral("-9")}, {kI32, QStringLiteral("65536")}}));
        }
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("cli.scope3"));
        QProcess cli;
        cli.start(QStringLiteral(MARLO_STAGE_DIR "/marlo-cli"),
                  {QStringLiteral("--db"), m_db.path(), QStringLiteral("--link"), QStringLiteral("rs232"), QStringLiteral("--port"),
                   sim.port(), QStringLiteral("scope"), QStringLiteral("--channels"), QStringLiteral("200002,200006"),
                   QStringLiteral("--samples"), QStringLiteral("25"), QStringLiteral("--sample-time"), QStringLiteral("4"),
                   QStringLiteral("--out"), out});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()).trimmed(),
                 QStringLiteral("25 samples per channel, channels: 2, duration: 6250.0us, written to ") + out);
        ScopeRecording r;
        QString error;
        QVERIFY2(ScopeFile::read(out, &r, nullptr, &error), qPrintable(error));
        QCOMPARE(r.setup.sampleTime, QStringLiteral("4"));
        // The 32-bit object takes channel 1, the 8-bit one the next free channel.
        QCOMPARE(r.channels[0].od, kI32);
        QCOMPARE(r.channels[0].raw, QVector<double>(25, 65536));
        QCOMPARE(r.channels[1].od, kI8);
        QCOMPARE(r.channels[1].raw, QVector<double>(25, -9));

        // A set-up the drive cannot record is refused before the link is opened.
        cli.start(QStringLiteral(MARLO_STAGE_DIR "/marlo-cli"),
                  {QStringLiteral("--db"), m_db.path(), QStringLiteral("--link"), QStringLiteral("rs232"), QStringLiteral("--port"),
                   sim.port(), QStringLiteral("scope"), QStringLiteral("--channels"), QStringLiteral("200002,200002")});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 4);
        QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains(QStringLiteral("Duplicate channels detected")));
    }
};

QTEST_MAIN(TestScopeSerial)
#include "tst_scope_serial.moc"

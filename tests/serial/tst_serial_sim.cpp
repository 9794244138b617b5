// The serial link end to end against the drive simulator over a real
// pseudo-terminal: formula objects then polling, the two polling lists,
// queued writes, string objects, refused requests, link faults and frame spacing.
#include "SerialTestSupport.h"
#include "dictionary/SegmentedUpload.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace serialtest;

class TestSerialSim : public QObject
{
    Q_OBJECT

private:
    FixtureDatabase m_db;

    static void checkSpacing(const LinkHarness &h)
    {
        QString detail;
        QVERIFY2(framesSpaced(h.frameTimes, &detail), qPrintable(detail));
    }
    // Read frames of normal polling, in order (the formula phase left out).
    static QList<quint32> pollReads(const LinkHarness &h)
    {
        QList<quint32> ods = h.requestedODs(0x40);
        while (!ods.isEmpty() && ods.first() == kAccel)
            ods.removeFirst();
        return ods;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.isValid());
        QVERIFY(QFileInfo::exists(QStringLiteral(MARLO_STAGE_DIR "/marlo-drive-sim")));
        Global::getInstance()->setDatFilePath(m_db.path());
        QVERIFY(Global::getInstance()->loadODDatabase());
    }
    // Every test starts without values from the one before.
    void init() { QVERIFY(Global::getInstance()->loadODDatabase()); }

    // After connecting, the formula objects are read first; then polling
    // alternates between the two lists, each cycling in order; a list that
    // shrinks under its index makes polling restart at its first object.
    void formulaPhaseThenAlternatingLists()
    {
        SimProcess sim(m_db.path());
        QVERIFY(sim.isReady());
        LinkHarness h;
        const QList<quint32> list1{kPosActual, kStatusword, kMode};
        const QList<quint32> list2{kTorque, kTargetPos};
        QVERIFY(h.connectTo(sim.port(), list1, list2));
        QTRY_VERIFY_WITH_TIMEOUT(h.published.size() >= 25, 20000);

        QCOMPARE(SerialFrame::od(h.frames.first()), kAccel);
        QCOMPARE(h.g->getCurrentValue(kAccel), QStringLiteral("1000000"));
        QCOMPARE(h.g->commState.load(), 0);
        QCOMPARE(h.logCount(QStringLiteral("formulaOD =")), 1);
        QVERIFY(h.publishedFor(kAccel).isEmpty()); // formula objects are not published

        const QList<quint32> reads = pollReads(h);
        QCOMPARE(reads.first(), list1.first());
        QList<quint32> seq1, seq2;
        for (int i = 1; i < reads.size(); ++i) {
            const bool first = i % 2 == 1;
            QVERIFY2((first ? list1 : list2).contains(reads.at(i)), qPrintable(QString::number(i)));
            (first ? seq1 : seq2) << reads.at(i);
        }
        for (int i = 1; i < seq1.size(); ++i)
            QCOMPARE(list1.indexOf(seq1.at(i)), (list1.indexOf(seq1.at(i - 1)) + 1) % list1.size());
        for (int i = 1; i < seq2.size(); ++i)
            QCOMPARE(list2.indexOf(seq2.at(i)), (list2.indexOf(seq2.at(i - 1)) + 1) % list2.size());

        // A window closes: the main list shrinks below readIndex.
        qint64 shrunkAt = 0;
        {
            MySpinLockGuard guard(h.g->m_spinLock);
            h.g->m_readODList = {kVelocity};
            h.g->readIndex = 2;
            shrunkAt = PollingProtocol::clockNsecs();
        }
        // The frames reach this thread queued, so they are told apart by the
        // time they were sent, not by how many had arrived here.
        const auto sentAfterShrink = [&h, shrunkAt] {
            QList<QByteArray> after;
            for (int i = 0; i < h.frames.size(); ++i)
                if (h.frameTimes.at(i) > shrunkAt)
                    after << h.frames.at(i);
            return after;
        };
        QTRY_VERIFY_WITH_TIMEOUT(sentAfterShrink().size() >= 6, 10000);
        const QList<QByteArray> after = sentAfterShrink();
        QVERIFY(std::any_of(after.begin(), after.end(),
                            [](const QByteArray &f) { return SerialFrame::od(f) == kVelocity; }));
        for (int i = 1; i < after.size(); ++i) // one request may have been under way
            QVERIFY(SerialFrame::od(after.at(i)) != kStatusword && SerialFrame::od(after.at(i)) != kMode);
        checkSpacing(h);
    }

    // The 10 ms between frames are slept out with Global's lock free: the
    // windows take that lock for every value they show and must never wait
    // for the protocol's sleep. (Sleeping under the lock kept it held about
    // 95 % of the time while polling.)
    void spacingSleepsWithoutTheLock()
    {
        SimProcess sim(m_db.path());
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {kPosActual, kStatusword, kMode}));
        QTRY_VERIFY_WITH_TIMEOUT(h.published.size() >= 5, 10000);
        const int framesBefore = h.frames.size();
        int samples = 0;
        int free = 0;
        QElapsedTimer window;
        window.start();
        while (window.elapsed() < 600) {
            if (h.g->m_spinLock.tryLock(0)) {
                h.g->m_spinLock.unlock();
                ++free;
            }
            ++samples;
            QThread::usleep(700);
        }
        QTest::qWait(50);
        QVERIFY2(h.frames.size() >= framesBefore + 10, "polling did not go on");
        QVERIFY2(free * 2 > samples, qPrintable(QStringLiteral("the lock was free in %1 of %2 samples").arg(free).arg(samples)));
        checkSpacing(h);
    }

    // Writes wait for the next reply; of two writes to one object before
    // that reply only the later goes out. The read-back shows it.
    void queuedWrites()
    {
        SimProcess sim(m_db.path());
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {kPosActual, kTargetPos}));
        QTRY_VERIFY_WITH_TIMEOUT(h.published.size() >= 3, 10000);
        int framesBefore = 0;
        {
            MySpinLockGuard guard(h.g->m_spinLock); // no reply can come between the two
            h.g->insertWriteOD(kTargetPos, QStringLiteral("1000"), QStringLiteral("DEC"));
            h.g->insertWriteOD(kTargetPos, QStringLiteral("-2000"), QStringLiteral("DEC"));
            QCOMPARE(h.g->m_writeODHash.size(), 1);
        }
        QTest::qWait(0);
        framesBefore = h.frames.size();
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(kTargetPos).isEmpty()
                                     && h.publishedFor(kTargetPos).last().text == QStringLiteral("-2000"),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(h.frames.size() > framesBefore + 4, 10000);
        QList<QByteArray> writes;
        int writeIndex = -1;
        for (int i = 0; i < h.frames.size(); ++i) {
            if (SerialFrame::command(h.frames.at(i)) == 0x23) {
                writes << h.frames.at(i);
                writeIndex = i;
            }
        }
        QCOMPARE(writes.size(), 1);
        QCOMPARE(SerialFrame::od(writes.first()), kTargetPos);
        QCOMPARE(static_cast<qint32>(SerialFrame::data(writes.first())), -2000);
        QVERIFY(writeIndex > 0);
        QCOMPARE(SerialFrame::command(h.frames.at(writeIndex - 1)), quint8(0x40)); // after a reply to a read
        QCOMPARE(h.g->getCurrentValue(kTargetPos), QStringLiteral("-2000"));
        for (const Published &p : h.publishedFor(kTargetPos))
            QVERIFY(p.text == QStringLiteral("0") || p.text == QStringLiteral("-2000"));
        checkSpacing(h);
    }

    // A string object is read by segments and published once per read, as text.
    void visibleString_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("17 bytes") << "MARLO-S3 V1.00 XY";
        QTest::newRow("14 bytes, two full segments") << "MARLO-S3 V1.00";
        QTest::newRow("3 bytes") << "S3X";
    }
    void visibleString()
    {
        QFETCH(QString, model);
        SimProcess sim(m_db.path(), {QStringLiteral("--model"), model});
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {kSoftware}, {kStatusword}));
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(kSoftware).size() >= 2, 10000);
        h.close();
        for (const Published &p : h.publishedFor(kSoftware)) {
            QVERIFY(p.ok);
            QCOMPARE(p.text, model);
        }
        // Each string read: 0x40, then segment requests 0x60 / 0x70 alternately, then the next object.
        // The drive ends with a segment of fewer than seven bytes (an empty one
        // after a multiple of seven).
        const int segments = model.size() / 7 + 1;
        int reads = 0;
        for (int i = 0; i < h.frames.size(); ++i) {
            if (SerialFrame::command(h.frames.at(i)) != 0x40 || SerialFrame::od(h.frames.at(i)) != kSoftware)
                continue;
            if (i + 1 + segments >= h.frames.size()) // the read and its segments, then the next request
                break;
            ++reads;
            if (model.size() > 4) {
                for (int s = 0; s < segments; ++s)
                    QCOMPARE(SerialFrame::command(h.frames.at(i + 1 + s)), quint8(s % 2 ? 0x70 : 0x60));
                QCOMPARE(SerialFrame::command(h.frames.at(i + 1 + segments)), quint8(0x40));
            }
        }
        QVERIFY(reads >= 2);
        QVERIFY(h.publishedFor(kSoftware).size() <= reads + 1); // published once per read
        checkSpacing(h);
    }

    // A long transfer takes the link over while the receive state is its
    // own: a segmented upload of a string, then of a refused object, runs
    // through the transfer path while polling is on; each ends with the
    // drive's bytes or abort code, nothing of it is published as a polled
    // value, and polling resumes afterwards.
    void transferTakesTheLinkOver_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("abortCode");
        QTest::newRow("string of 17 bytes") << kSoftware << QByteArray("MARLO-S3 V1.00 XY") << 0u;
        QTest::newRow("refused object") << kTorque << QByteArray() << 0x06020000u;
    }
    void transferTakesTheLinkOver()
    {
        QFETCH(quint32, od);
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, abortCode);
        SimProcess sim(m_db.path(), {QStringLiteral("--model"), QStringLiteral("MARLO-S3 V1.00 XY"), QStringLiteral("--abort"),
                                     QStringLiteral("607100:06020000")});
        QVERIFY(sim.isReady());
        LinkHarness h;
        QSignalSpy finished(h.protocol, &PollingProtocol::sigTransferFinished);
        QVERIFY(h.connectTo(sim.port(), {kPosActual}, {kStatusword}));
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(kStatusword).size() >= 2, 10000);

        auto upload = std::make_shared<SegmentedUpload>(od);
        const int publishedBefore = h.published.size();
        h.protocol->runTransfer(upload);
        QVERIFY(finished.wait(10000));
        const int publishedAtEnd = h.published.size();
        QTRY_VERIFY_WITH_TIMEOUT(h.published.size() >= publishedAtEnd + 4, 10000); // polling goes on
        h.close();

        QVERIFY(upload->isFinished());
        QCOMPARE(upload->abortCode(), abortCode);
        QCOMPARE(upload->succeeded(), abortCode == 0);
        QCOMPARE(upload->bytes(), bytes);
        QCOMPARE(h.g->commState.load(), 0);
        for (int i = publishedBefore; i < h.published.size(); ++i)
            QVERIFY(h.published.at(i).od != od); // the transfer's answers are its own
        if (!bytes.isEmpty()) {
            QList<quint8> segmentCmds;
            for (const QByteArray &f : qAsConst(h.frames))
                if (SerialFrame::od(f) == od && SerialFrame::command(f) != 0x40)
                    segmentCmds << SerialFrame::command(f);
            QCOMPARE(segmentCmds, (QList<quint8>{0x60, 0x70, 0x60}));
        }
        checkSpacing(h);
    }

    // A refused read or write is published with its abort text and failed
    // flag, never as a value, and polling goes on.
    void refusedRequests()
    {
        SimProcess sim(m_db.path(), {QStringLiteral("--abort"), QStringLiteral("606300:06020000")});
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {kPosActual, kMode}));
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(kMode).size() >= 3, 10000);
        {
            MySpinLockGuard guard(h.g->m_spinLock);
            h.g->m_writeODHash.insert(kVelocity, 5); // read-only in the drive
        }
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(kVelocity).isEmpty(), 10000);
        const int modeBefore = h.publishedFor(kMode).size();
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(kMode).size() >= modeBefore + 2, 10000);

        for (const Published &p : h.publishedFor(kPosActual)) {
            QVERIFY(!p.ok);
            QCOMPARE(p.text, QStringLiteral("Invalid_Index"));
        }
        QVERIFY(!h.publishedFor(kPosActual).isEmpty());
        QCOMPARE(h.publishedFor(kVelocity).size(), 1);
        QVERIFY(!h.publishedFor(kVelocity).first().ok);
        QCOMPARE(h.publishedFor(kVelocity).first().text, QStringLiteral("Read_Only"));
        for (const Published &p : h.publishedFor(kMode)) {
            QVERIFY(p.ok);
            QCOMPARE(p.text, QStringLiteral("3"));
        }
        QVERIFY(h.g->getCurrentValue(kPosActual).isEmpty()); // an abort code is no value
        QVERIFY(h.g->getCurrentValue(kVelocity).isEmpty());
        checkSpacing(h);
    }

    // Link faults of the drive: every reply split in two, replies with a
    // wrong checksum, replies with stray bytes in front. Only correct values
    // are published; a spoilt reply makes the last frame go out again.
    void linkFaults_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("expectResends");
        QTest::newRow("split replies") << QStringList{QStringLiteral("--split-replies")} << false;
        QTest::newRow("wrong checksums") << QStringList{QStringLiteral("--corrupt-checksum"), QStringLiteral("30")} << true;
        QTest::newRow("over-long replies") << QStringList{QStringLiteral("--stray-bytes"), QStringLiteral("30")} << true;
    }
    void linkFaults()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, expectResends);
        SimProcess sim(m_db.path(), args);
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {kMode, kProfileVelocity, kAccel}));
        QTRY_VERIFY_WITH_TIMEOUT(h.published.size() >= 30, 30000);
        h.close();
        const QHash<quint32, QString> expected{
            {kAccel, QStringLiteral("1000000")}, {kMode, QStringLiteral("3")}, {kProfileVelocity, QStringLiteral("166667")}};
        for (const Published &p : h.published) {
            QVERIFY(p.ok);
            QCOMPARE(p.text, expected.value(p.od));
        }
        int repeats = 0;
        for (int i = 1; i < h.frames.size(); ++i)
            repeats += h.frames.at(i) == h.frames.at(i - 1) ? 1 : 0;
        if (expectResends)
            QVERIFY(repeats >= 1);
        else
            QCOMPARE(repeats, 0);
        checkSpacing(h);
    }

    // A drive that falls silent: five resends, then the link is lost.
    void silentDrive()
    {
        SimProcess sim(m_db.path(), {QStringLiteral("--silent-after-ms"), QStringLiteral("1500")});
        QVERIFY(sim.isReady());
        LinkHarness h;
        QSignalSpy lost(h.g, &Global::sigDisconnected);
        QVERIFY(h.connectTo(sim.port(), {kPosActual, kStatusword}));
        QVERIFY(lost.wait(20000));
        QCOMPARE(h.g->connectState.load(), 0);
        QVERIFY(h.frames.size() >= 7);
        const QList<QByteArray> tail = h.frames.mid(h.frames.size() - 6);
        for (const QByteArray &f : tail)
            QCOMPARE(f, tail.first()); // the last request and its five resends
        QVERIFY(h.frames.at(h.frames.size() - 7) != tail.first());
        QCOMPARE(h.logCount(QStringLiteral("did not receive data after resend 5 times!")), 1);
        // The resends follow the 200 ms check, not one another at once. The
        // check runs on a grid of its own: the first resend may come soon
        // after the request, and a late tick is followed by one on the grid,
        // so four intervals less one are all a loaded machine guarantees.
        QVERIFY(h.frameTimes.last() - h.frameTimes.at(h.frames.size() - 6) >= qint64(600) * 1000 * 1000);
    }
};

QTEST_GUILESS_MAIN(TestSerialSim)
#include "tst_serial_sim.moc"

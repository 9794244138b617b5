// Byte-exact edge cases of the serial link, against a scripted peer on a
// real pseudo-terminal: malformed and split replies, silence and recovery,
// replies after the user closed the port, an adapter pulled out.
#include "SerialTestSupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace serialtest;

class TestSerialLink : public QObject
{
    Q_OBJECT

private:
    FixtureDatabase m_db;

    // Answers every read with 0x43 and the od's value, every write with 0x60.
    static void answerAll(ScriptedPeer &peer, const QHash<quint32, quint32> &values)
    {
        peer.onRequest = [&peer, values](const QByteArray &r) {
            const quint8 cmd = SerialFrame::command(r);
            if (cmd == 0x40)
                peer.answerRead(r, 0x43, values.value(SerialFrame::od(r), 7));
            else
                peer.send(SerialFrame::build(1, 0x60, SerialFrame::od(r), SerialFrame::data(r)));
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.isValid());
        Global::getInstance()->setDatFilePath(m_db.path());
        QVERIFY(Global::getInstance()->loadODDatabase());
    }

    // A reply that arrives in two pieces is assembled; one with a wrong
    // checksum or extra bytes is never published and the last frame goes out again.
    void malformedReplies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("resent");
        QTest::newRow("split in two reads") << "split" << false;
        QTest::newRow("wrong checksum") << "checksum" << true;
        QTest::newRow("over-long") << "long" << true;
    }
    void malformedReplies()
    {
        QFETCH(QString, kind);
        QFETCH(bool, resent);
        ScriptedPeer peer;
        QVERIFY(peer.isValid());
        LinkHarness h;
        bool faultSent = false;
        int faultFrameIndex = -1;
        peer.onRequest = [&](const QByteArray &r) {
            const quint32 od = SerialFrame::od(r);
            if (od == kAccel) {
                peer.answerRead(r, 0x43, 10000);
                return;
            }
            QByteArray reply = SerialFrame::build(1, 0x43, od, od == kPosActual ? 123456 : 5);
            if (od == kPosActual && !faultSent) {
                faultSent = true;
                faultFrameIndex = peer.requestCount() - 1;
                if (kind == QLatin1String("split")) {
                    peer.send(reply.left(4));
                    QTimer::singleShot(40, &peer, [&peer, reply] { peer.send(reply.mid(4)); });
                    return;
                }
                if (kind == QLatin1String("checksum"))
                    reply[9] = static_cast<char>(reply.at(9) + 1);
                else
                    reply.append("\x01\x02", 2);
                reply[5] = 0x11; // a value that must never appear
                peer.send(reply);
                return;
            }
            peer.send(reply);
        };
        QVERIFY(h.connectTo(peer.slavePath(), {kPosActual, kStatusword}));
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(kPosActual).size() >= 2, 10000);

        const QList<QByteArray> requests = peer.requests();
        QVERIFY(faultFrameIndex >= 0);
        // The request after the faulty reply: the same frame again, or the next object.
        const QByteArray next = requests.value(faultFrameIndex + 1);
        if (resent) {
            QCOMPARE(next, requests.at(faultFrameIndex));
            if (kind == QLatin1String("checksum"))
                QVERIFY(h.logCount(QStringLiteral("checkResponseCheckSum error")) >= 1);
        } else {
            QCOMPARE(SerialFrame::od(next), kStatusword);
        }
        for (const Published &p : h.publishedFor(kPosActual)) {
            QVERIFY(p.ok);
            QCOMPARE(p.text, QStringLiteral("123456"));
        }
        // The first poll of 606300 is published exactly once.
        QCOMPARE(h.published.first().od, kPosActual);
        QCOMPARE(h.published.at(1).od, kStatusword);
    }

    // A silent drive: five resends of the last frame 200 ms apart, then the
    // link is declared lost; a reply after the third resend keeps it.
    void silence_data()
    {
        QTest::addColumn<int>("answerAfterResends"); // -1: stay silent
        QTest::newRow("stays silent") << -1;
        QTest::newRow("answers after the third resend") << 3;
    }
    void silence()
    {
        QFETCH(int, answerAfterResends);
        ScriptedPeer peer;
        LinkHarness h;
        QSignalSpy lost(h.g, &Global::sigDisconnected);
        int polled = 0;
        bool silent = false;
        QByteArray silentFrame;
        int repeats = 0;
        QElapsedTimer sinceLastReply;
        peer.onRequest = [&](const QByteArray &r) {
            if (!silent && SerialFrame::od(r) == kPosActual && ++polled == 5) {
                silent = true;
                silentFrame = r;
                return;
            }
            if (silent) {
                QCOMPARE(r, silentFrame); // only the last request, again
                ++repeats;
                if (repeats != answerAfterResends)
                    return;
                silent = false;
            }
            sinceLastReply.start();
            peer.answerRead(r, 0x43, 1);
        };
        QVERIFY(h.connectTo(peer.slavePath(), {kPosActual}));
        if (answerAfterResends < 0) {
            QVERIFY(lost.wait(10000));
            const qint64 elapsed = sinceLastReply.elapsed();
            QCOMPARE(repeats, 5);
            QCOMPARE(h.g->connectState.load(), 0);
            QVERIFY2(elapsed >= 1000 && elapsed < 5000, qPrintable(QString::number(elapsed)));
            for (int i = 1; i <= 5; ++i)
                QCOMPARE(h.logCount(QStringLiteral("resend %1 times!").arg(i), true), 1);
            QCOMPARE(h.logCount(QStringLiteral("did not receive data after resend 5 times!")), 1);
            QTest::qWait(500);
            QCOMPARE(repeats, 5); // nothing more after giving up
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(polled >= 12, 10000);
            QCOMPARE(repeats, 3);
            QCOMPARE(lost.count(), 0);
            QCOMPARE(h.g->connectState.load(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(h.g->resendCount, 0, 2000);
            QCOMPARE(h.logCount(QStringLiteral("resend 4 times!")), 0);
        }
    }

    // After the user closed the link nothing more is published: neither a
    // reply already on its way nor one arriving at the closed port.
    void replyAfterUserClose()
    {
        ScriptedPeer peer;
        LinkHarness h;
        QList<QByteArray> held;
        bool hold = false;
        answerAll(peer, {{kAccel, 10000}, {kPosActual, 42}});
        auto answer = peer.onRequest;
        peer.onRequest = [&](const QByteArray &r) {
            if (hold)
                held << r;
            else
                answer(r);
        };
        QVERIFY(h.connectTo(peer.slavePath(), {kPosActual}));
        QTRY_VERIFY_WITH_TIMEOUT(h.published.size() >= 3, 10000);

        QSignalSpy decoded(h.protocol, &RS232Protocol::rs232Signal);
        hold = true;
        QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 5000);
        // The user closes: the state changes first, the port follows.
        h.g->stopConnectCheck();
        h.g->connectState = 2;
        const int before = h.published.size();
        peer.answerRead(held.first(), 0x43, 42);
        QTRY_VERIFY_WITH_TIMEOUT(decoded.count() >= 1, 5000); // the reply was read and decoded ...
        QTest::qWait(50);
        QCOMPARE(h.published.size(), before);                 // ... and not published

        h.protocol->closePort();
        QVERIFY(!h.protocol->isPortOpen());
        const int decodedBefore = decoded.count();
        peer.answerRead(held.first(), 0x43, 42);
        QTest::qWait(200);
        QCOMPARE(decoded.count(), decodedBefore);
        QCOMPARE(h.published.size(), before);
    }

    // The device behind the port disappears while polling: the port is
    // closed on the first error (no error storm), and the connection check
    // declares the link lost.
    void adapterPulledOut()
    {
        ScriptedPeer peer;
        LinkHarness h;
        QSignalSpy failed(h.protocol, &RS232Protocol::sigPortFailed);
        QSignalSpy lost(h.g, &Global::sigDisconnected);
        answerAll(peer, {{kAccel, 10000}});
        QVERIFY(h.connectTo(peer.slavePath(), {kPosActual, kStatusword}));
        QTRY_VERIFY_WITH_TIMEOUT(h.published.size() >= 4, 10000);

        peer.unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!h.protocol->isPortOpen(), 5000);
        QVERIFY(lost.wait(10000));
        QCOMPARE(h.g->connectState.load(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY(h.logCount(QStringLiteral("send fail!")) >= 1); // the resends found the port closed
    }
};

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_serial_link.moc"

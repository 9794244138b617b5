// Every reply is checked against the request it claims to answer before
// anything is published. A scripted drive on a real pseudo-terminal answers
// correctly except for one misplaced reply per case; only the drive's true
// values may ever be published, and a drive that never answers the request
// ends as a lost link instead of a silent stall.
#include "FakeSerialPort.h"
#include "SerialTestSupport.h"

#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <memory>

using namespace serialtest;

namespace {

// The drive as the script plays it: numeric objects, two strings, writes
// echoed, segmented reads with the toggle checked the way the drive does.
class ModelDrive
{
public:
    QHash<quint32, quint32> values{{kPosActual, 123456}, {kStatusword, 0x0237}, {kTargetPos, 0}};
    QHash<quint32, QByteArray> strings{{kDeviceName, "DRIVE-NAME-1"}, {kSoftware, "MS3-V2.10"}};

    QByteArray answer(const QByteArray &request)
    {
        const quint8 cmd = SerialFrame::command(request);
        const quint32 od = SerialFrame::od(request);
        if (cmd == 0x40 && strings.contains(od)) {
            m_upOd = od;
            m_pos = 0;
            m_lastSegment.clear();
            return SerialFrame::build(1, 0x41, od, static_cast<quint32>(strings.value(od).size()));
        }
        if (cmd == 0x40)
            return SerialFrame::build(1, 0x43, od, values.value(od));
        if (cmd == 0x60 || cmd == 0x70) {
            const int toggle = (cmd >> 4) & 1;
            if (!m_lastSegment.isEmpty() && ((SerialFrame::command(m_lastSegment) >> 4) & 1) == toggle)
                return m_lastSegment; // the same request again after a lost reply
            const QByteArray text = strings.value(m_upOd);
            const QByteArray part = text.mid(m_pos, 7);
            m_pos += part.size();
            const bool last = part.size() < 7 || m_pos >= text.size();
            const quint8 reply = static_cast<quint8>((toggle << 4) | ((7 - part.size()) << 1) | (last ? 1 : 0));
            m_lastSegment = SerialFrame::buildSegment(1, reply, part);
            return m_lastSegment;
        }
        values[od] = SerialFrame::data(request);
        return SerialFrame::build(1, 0x60, od, values.value(od));
    }

private:
    quint32 m_upOd = 0;
    int m_pos = 0;
    QByteArray m_lastSegment;
};

bool isSegmentRequest(const QByteArray &r)
{
    return SerialFrame::command(r) == 0x60 || SerialFrame::command(r) == 0x70;
}

} // namespace

class TestSerialReplies : public QObject
{
    Q_OBJECT

private:
    FixtureDatabase m_db;

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.isValid());
        Global::getInstance()->setDatFilePath(m_db.path());
        QVERIFY(Global::getInstance()->loadODDatabase());
    }

    // One misplaced reply at the first request of a kind; the drive's true
    // answer follows it (after 30 ms) or, when none follows, the connection
    // check asks again. Only true values are ever published.
    void misplacedReply_data()
    {
        QTest::addColumn<quint32>("atOd");     // the request that gets the misplaced reply
        QTest::addColumn<int>("atCmd");        // ... and its command
        QTest::addColumn<QByteArray>("wrong"); // the misplaced reply
        QTest::addColumn<bool>("trueFollows"); // the right answer follows it
        const QByteArray firstSegment = SerialFrame::buildSegment(1, 0x00, "DRIVE-N");
        QTest::newRow("another object's value during a string read")
            << kDeviceName << 0x40 << SerialFrame::build(1, 0x43, kPosActual, 0x5A5A) << false;
        QTest::newRow("another object's refusal during a string read")
            << kDeviceName << 0x60 << SerialFrame::build(1, 0x80, kPosActual, 0x06020000) << false;
        QTest::newRow("segmented start for a numeric object")
            << kPosActual << 0x40 << SerialFrame::build(1, 0x41, kPosActual, 7) << false;
        QTest::newRow("unknown command in a read reply")
            << kPosActual << 0x40 << SerialFrame::build(1, 0x44, kPosActual, 0) << false;
        QTest::newRow("segmented start repeated during the segments")
            << kDeviceName << 0x60 << SerialFrame::build(1, 0x41, kDeviceName, 12) << true;
        QTest::newRow("segment with the wrong toggle")
            << kDeviceName << 0x70 << firstSegment << true;
        QTest::newRow("last segment of an earlier read, same toggle")
            << kDeviceName << 0x60 << SerialFrame::buildSegment(1, 0x09, "E-1") << true;
        QTest::newRow("segment of the other string after its read")
            << kSoftware << 0x60 << SerialFrame::buildSegment(1, 0x11, "NAME-1") << true;
        // Torn bytes that pass the checksum as the last segment, with the
        // right toggle and size: nothing in the frame tells it apart.
        QTest::newRow("wrong bytes passing as the last segment")
            << kDeviceName << 0x70 << SerialFrame::buildSegment(1, 0x15, "XXX-9") << false;
    }
    void misplacedReply()
    {
        QFETCH(quint32, atOd);
        QFETCH(int, atCmd);
        QFETCH(QByteArray, wrong);
        QFETCH(bool, trueFollows);
        ModelDrive drive; // outlives the peer, which may still answer while the harness closes
        ScriptedPeer peer;
        QVERIFY(peer.isValid());
        LinkHarness h;
        bool faultSent = false;
        peer.onRequest = [&](const QByteArray &r) {
            const QByteArray truth = drive.answer(r);
            if (!faultSent && SerialFrame::od(r) == atOd && SerialFrame::command(r) == atCmd) {
                faultSent = true;
                peer.send(wrong);
                if (trueFollows)
                    QTimer::singleShot(30, &peer, [&peer, truth] { peer.send(truth); });
                return;
            }
            peer.send(truth);
        };
        QVERIFY(h.connectTo(peer.slavePath(), {kDeviceName, kPosActual}, {kSoftware}));
        QTRY_VERIFY_WITH_TIMEOUT(faultSent && h.publishedFor(kDeviceName).size() >= 2
                                     && h.publishedFor(kPosActual).size() >= 2 && h.publishedFor(kSoftware).size() >= 2,
                                 10000);
        h.close();

        const QHash<quint32, QString> truth{{kDeviceName, QStringLiteral("DRIVE-NAME-1")},
                                            {kPosActual, QStringLiteral("123456")},
                                            {kSoftware, QStringLiteral("MS3-V2.10")}};
        for (const Published &p : qAsConst(h.published)) {
            QVERIFY2(p.ok, qPrintable(QStringLiteral("%1 published as refused: %2").arg(p.od, 6, 16).arg(p.text)));
            QCOMPARE(p.text, truth.value(p.od));
        }
        // Segments are asked for only while a string object is read.
        for (const QByteArray &f : h.frames)
            if (isSegmentRequest(f))
                QVERIFY(SerialFrame::od(f) == kDeviceName || SerialFrame::od(f) == kSoftware);
    }

    // A drive that keeps giving an answer that does not fit the request:
    // nothing is published, the request is repeated only by the connection
    // check, and the link is declared lost instead of stalling silently.
    void wrongAnswersEndAsLostLink_data()
    {
        QTest::addColumn<QByteArray>("wrong");
        QTest::newRow("refusal naming object 0") << SerialFrame::build(1, 0x80, 0, 0x08000000);
        QTest::newRow("another object's value") << SerialFrame::build(1, 0x43, kStatusword, 5);
        QTest::newRow("another object's refusal") << SerialFrame::build(1, 0x80, kStatusword, 0x06020000);
        QTest::newRow("unknown command") << SerialFrame::build(1, 0x44, kPosActual, 9);
        QTest::newRow("segmented start for a numeric object") << SerialFrame::build(1, 0x41, kPosActual, 9);
        QTest::newRow("write acknowledgement to a read") << SerialFrame::build(1, 0x60, kPosActual, 9);
    }
    void wrongAnswersEndAsLostLink()
    {
        QFETCH(QByteArray, wrong);
        ScriptedPeer peer;
        LinkHarness h;
        QSignalSpy lost(h.g, &Global::sigDisconnected);
        peer.onRequest = [&](const QByteArray &) { peer.send(wrong); };
        QVERIFY(h.connectTo(peer.slavePath(), {kPosActual}));
        QVERIFY(lost.wait(10000));
        QCOMPARE(h.g->connectState.load(), 0);
        QVERIFY(h.publishedFor(kPosActual).isEmpty());
        // The first request and the connection check's five repeats.
        QCOMPARE(peer.requestCount(), 6);
        for (const QByteArray &r : peer.requests())
            QCOMPARE(r, peer.requests().first());
    }

    // A write is acknowledged with the value the object now holds (the
    // serial write reply echoes it); that value is what is published.
    void writeReplyEchoesValue()
    {
        ModelDrive drive;
        ScriptedPeer peer;
        LinkHarness h;
        peer.onRequest = [&](const QByteArray &r) {
            QByteArray reply = drive.answer(r);
            if (SerialFrame::command(r) == 0x23) // the drive keeps the target within its limit
                reply = SerialFrame::build(1, 0x60, kTargetPos, 5000);
            peer.send(reply);
        };
        QVERIFY(h.connectTo(peer.slavePath(), {kPosActual}));
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(kPosActual).isEmpty(), 5000);
        h.g->insertWriteOD(kTargetPos, QStringLiteral("7000"), QStringLiteral("DEC"));
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(kTargetPos).isEmpty(), 5000);
        QCOMPARE(h.publishedFor(kTargetPos).first().text, QStringLiteral("5000"));
    }

    // The 10 ms between frames count from the moment a frame has actually
    // been written, not from when it was handed to the port: a write that
    // takes 15 ms is followed by 10 ms of quiet all the same.
    void spacingFromActualSend()
    {
        Global *g = Global::getInstance();
        ModelDrive drive;
        FakeSerialPort *port = nullptr;
        std::unique_ptr<RS232Protocol> protocol(RS232Protocol::createWithPort([&port, &drive] {
            port = new FakeSerialPort;
            port->writeMs = 15;
            port->answer = [&drive](const QByteArray &w) { return drive.answer(w); };
            return port;
        }));
        QVERIFY(protocol->openPort(QStringLiteral("fake"), 115200));
        std::atomic<int> sent{0};
        connect(protocol.get(), &PollingProtocol::sigFrameSent, this, [&sent] { ++sent; }, Qt::DirectConnection);
        {
            MySpinLockGuard guard(g->m_spinLock);
            g->commState = 0;
            g->m_readODList = {kPosActual, kStatusword};
            g->m_readODList2.clear();
            g->m_writeODHash.clear();
            g->readIndex = 0;
            g->readIndex2 = 0;
        }
        protocol->request(kPosActual, 0x40, 0);
        QTRY_VERIFY_WITH_TIMEOUT(sent >= 8, 5000);
        protocol->closePort();
        protocol->shutdown();
        for (int i = 1; i < port->writeBegan.size(); ++i) {
            const qint64 quietNs = port->writeBegan.at(i) - port->writeEnded.at(i - 1);
            QVERIFY2(quietNs >= qint64(PollingProtocol::kFrameSpacingMs) * 1000 * 1000,
                     qPrintable(QStringLiteral("frame %1 began %2 us after frame %3 left").arg(i).arg(quietNs / 1000).arg(i - 1)));
        }
    }
};

QTEST_MAIN(TestSerialReplies)
#include "tst_serial_replies.moc"

// Every CANopen reply is checked against the request it claims to answer
// before anything is published. A scripted drive (node 5 on the virtual bus)
// answers correctly except for one misplaced reply per case; only its true
// values may ever be published, a drive that never answers the request ends
// as a lost link, and a write reply, which carries no value, never becomes
// the object's value.
#include "CanTestSupport.h"

#include <QSignalSpy>
#include <QTimer>

using namespace cantest;

namespace {

constexpr quint32 kPosValue = 0x11223344;
constexpr quint32 kSpeedValue = 1500;

QByteArray sdoFrame(quint8 cmd, quint32 od, quint32 value)
{
    return SdoFrame::build(cmd, od, value);
}

QByteArray segment(quint8 cmd, const QByteArray &bytes)
{
    return QByteArray(1, static_cast<char>(cmd)) + bytes.leftJustified(7, '\0');
}

// The scripted drive: two numeric objects, the software string in two
// segments, writes acknowledged as CiA 301 says (bytes 4-7 zero).
class ScriptedDrive
{
public:
    QHash<quint32, quint32> values{{kPosActual, kPosValue}, {kSpeed, kSpeedValue}, {kU32, 0}};

    QByteArray answer(const QByteArray &request)
    {
        const quint8 cmd = SdoFrame::command(request);
        const quint32 od = SdoFrame::od(request);
        if (cmd == 0x40 && od == kSoftware) {
            m_pos = 0;
            m_lastSegment.clear();
            return sdoFrame(0x41, od, static_cast<quint32>(softwareText().size()));
        }
        if (cmd == 0x40)
            return sdoFrame(0x43, od, values.value(od));
        if (cmd == 0x60 || cmd == 0x70) {
            if (!m_lastSegment.isEmpty() && (m_lastSegment.at(0) & 0x10) == (cmd & 0x10))
                return m_lastSegment; // the same request again after a lost reply
            const QByteArray text = softwareText().toLatin1();
            const QByteArray part = text.mid(m_pos, 7);
            m_pos += part.size();
            const bool last = m_pos >= text.size();
            m_lastSegment = segment(static_cast<quint8>((cmd & 0x10) | ((7 - part.size()) << 1) | (last ? 1 : 0)), part);
            return m_lastSegment;
        }
        values[od] = SdoFrame::data(request);
        return sdoFrame(0x60, od, 0);
    }

private:
    int m_pos = 0;
    QByteArray m_lastSegment;
};

} // namespace

class TestCanReplies : public CanLinkTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QCanBus::instance()->plugins().contains(QStringLiteral("virtualcan")))
            QSKIP("no virtualcan plug-in");
        QString why;
        QVERIFY2(setUpRig(&why), qPrintable(why));
    }
    void cleanupTestCase() { m_harness.reset(); }
    void init()
    {
        m_bus.scriptedNode = 5;
        m_bus.onRequest = nullptr;
        m_bus.frames.clear();
        m_harness->clear();
    }
    void cleanup()
    {
        m_harness->close();
        m_bus.onRequest = nullptr;
        CANThread::getInstance()->close();
    }

    // One misplaced reply at the first request of a kind; the true answer
    // follows it after 30 ms, or the connection check asks again.
    void misplacedReply_data()
    {
        QTest::addColumn<quint32>("atOd");
        QTest::addColumn<int>("atCmd");
        QTest::addColumn<QByteArray>("wrong");
        QTest::addColumn<bool>("trueFollows");
        QTest::newRow("another object's value during a string read")
            << kSoftware << 0x40 << sdoFrame(0x43, kPosActual, 0x5A5A) << false;
        QTest::newRow("another object's refusal during a string read")
            << kSoftware << 0x60 << sdoFrame(0x80, kSpeed, kAbortCode) << false;
        QTest::newRow("segmented start for a numeric object")
            << kPosActual << 0x40 << sdoFrame(0x41, kPosActual, 7) << false;
        QTest::newRow("unknown command in a read reply")
            << kPosActual << 0x40 << sdoFrame(0x44, kPosActual, 0) << false;
        QTest::newRow("segmented start repeated during the segments")
            << kSoftware << 0x60 << sdoFrame(0x41, kSoftware, 10) << true;
        QTest::newRow("segment with the wrong toggle")
            << kSoftware << 0x70 << segment(0x00, "MS3-V1.") << true;
        QTest::newRow("last segment of an earlier read, same toggle")
            << kSoftware << 0x60 << segment(0x09, "234") << true;
        QTest::newRow("refusal naming object 0")
            << kSpeed << 0x40 << sdoFrame(0x80, 0, 0x08000000) << true;
    }
    void misplacedReply()
    {
        QFETCH(quint32, atOd);
        QFETCH(int, atCmd);
        QFETCH(QByteArray, wrong);
        QFETCH(bool, trueFollows);
        CanHarness &h = *m_harness;
        ScriptedDrive drive;
        bool faultSent = false;
        m_bus.onRequest = [&](const QByteArray &r) {
            const QByteArray truth = drive.answer(r);
            if (!faultSent && SdoFrame::od(r) == atOd && SdoFrame::command(r) == atCmd) {
                faultSent = true;
                m_bus.send(0x585, wrong);
                if (trueFollows)
                    QTimer::singleShot(30, this, [this, truth] { m_bus.send(0x585, truth); });
                return;
            }
            m_bus.send(0x585, truth);
        };
        QVERIFY(h.connectTo(3, 5, {kSoftware, kPosActual}, {kSpeed}));
        QVERIFY(QTest::qWaitFor([&] {
            return faultSent && h.publishedFor(kSoftware).size() >= 2 && h.publishedFor(kPosActual).size() >= 2
                && h.publishedFor(kSpeed).size() >= 2;
        }, 10000));
        h.close();
        m_bus.onRequest = nullptr;

        const QHash<quint32, QString> truth{{kSoftware, softwareText()},
                                            {kPosActual, QString::number(kPosValue)},
                                            {kSpeed, QString::number(kSpeedValue)}};
        for (const Published &p : qAsConst(h.published)) {
            QVERIFY2(p.ok, qPrintable(QStringLiteral("%1 published as refused: %2").arg(p.od, 6, 16).arg(p.text)));
            QCOMPARE(p.text, truth.value(p.od));
        }
        for (const QByteArray &f : qAsConst(h.frames)) {
            const quint8 cmd = SdoFrame::command(f);
            if (cmd == 0x60 || cmd == 0x70)
                QCOMPARE(SdoFrame::od(f), kSoftware); // segments only of the string
        }
    }

    // A drive that keeps giving an answer that does not fit: nothing is
    // published, only the connection check repeats the request, and the
    // link is declared lost.
    void wrongAnswersEndAsLostLink_data()
    {
        QTest::addColumn<QByteArray>("wrong");
        QTest::newRow("refusal naming object 0") << sdoFrame(0x80, 0, 0x08000000);
        QTest::newRow("another object's value") << sdoFrame(0x43, kSpeed, 5);
        QTest::newRow("another object's refusal") << sdoFrame(0x80, kSpeed, kAbortCode);
        QTest::newRow("unknown command") << sdoFrame(0x44, kPosActual, 9);
        QTest::newRow("segmented start for a numeric object") << sdoFrame(0x41, kPosActual, 9);
    }
    void wrongAnswersEndAsLostLink()
    {
        QFETCH(QByteArray, wrong);
        CanHarness &h = *m_harness;
        QSignalSpy lost(h.g, &Global::sigDisconnected);
        m_bus.onRequest = [&](const QByteArray &) { m_bus.send(0x585, wrong); };
        QVERIFY(h.connectTo(3, 5, {kPosActual}));
        QVERIFY(lost.wait(10000));
        QCOMPARE(h.g->connectState.load(), 0);
        h.close();
        m_bus.onRequest = nullptr;
        QVERIFY(h.publishedFor(kPosActual).isEmpty());
        QCOMPARE(h.frames.size(), 6); // the request and the connection check's five repeats
        for (const QByteArray &f : qAsConst(h.frames))
            QCOMPARE(f, hex("40 63 60 00 00 00 00 00"));
    }

    // A write reply carries no value (bytes 4-7 reserved): the value
    // published for the object is the one written, on the scripted drive
    // and on the simulator alike, whose write replies are zero there too.
    void writeReplyCarriesNoValue_data()
    {
        QTest::addColumn<quint8>("node");
        QTest::newRow("scripted drive") << quint8(5);
        QTest::newRow("simulator") << quint8(1);
    }
    void writeReplyCarriesNoValue()
    {
        QFETCH(quint8, node);
        CanHarness &h = *m_harness;
        ScriptedDrive drive;
        m_bus.onRequest = [&](const QByteArray &r) { m_bus.send(0x585, drive.answer(r)); };
        QVERIFY(h.connectTo(3, node, {kPosActual}));
        QVERIFY(QTest::qWaitFor([&] { return !h.publishedFor(kPosActual).isEmpty(); }, 5000));
        h.g->insertWriteOD(kU32, QStringLiteral("305419896"), QStringLiteral("DEC")); // 0x12345678
        QVERIFY(QTest::qWaitFor([&] { return !h.publishedFor(kU32).isEmpty(); }, 5000));
        h.close();
        m_bus.onRequest = nullptr;
        const Published written = h.publishedFor(kU32).first();
        QVERIFY(written.ok);
        QCOMPARE(written.text, QStringLiteral("305419896"));
        if (node == 1) // the simulator's reply as seen on the bus
            QVERIFY(m_bus.payloadsOf(0x581).contains(sdoFrame(0x60, kU32, 0)));
    }
};

QTEST_GUILESS_MAIN(TestCanReplies)
#include "tst_can_replies.moc"

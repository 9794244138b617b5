// The CAN link end to end: the three adapters (ControlCAN layer, PEAK path and
// SocketCAN path, all on the virtual bus) and the CANopen protocol against
// the drive simulator (node 1) and a scripted drive (node 5).
#include "CanTestSupport.h"

#include <QSignalSpy>

using namespace cantest;

namespace {
// A PEAK thread with the real plug-in name, whatever the environment says.
class RealPeakThread : public CanBusThread
{
public:
    RealPeakThread() : CanBusThread(QStringLiteral("peakcan"), "MARLO_TEST_UNSET_VARIABLE", QStringLiteral("PeakCAN")) {}
};

QByteArray expedited(quint8 cmd, quint32 od, quint32 value)
{
    QByteArray b;
    b.append(static_cast<char>(cmd));
    b.append(static_cast<char>(od >> 8));
    b.append(static_cast<char>(od >> 16));
    b.append(static_cast<char>(od));
    b.append(static_cast<char>(value));
    b.append(static_cast<char>(value >> 8));
    b.append(static_cast<char>(value >> 16));
    b.append(static_cast<char>(value >> 24));
    return b;
}

void addAdapterRows()
{
    QTest::addColumn<int>("type");
    QTest::newRow("PEAK path (type 2)") << 2;
    QTest::newRow("ControlCAN layer (type 3)") << 3;
    QTest::newRow("SocketCAN path (type 4)") << 4;
}

// The frames on the bus to 0x600 + node are exactly those the protocol
// wrote, in order. The very first frame of a new bus client may overtake its
// registration on the virtual bus and be lost (the resend covers that), and
// the frame written as the link closes may not leave any more.
void compareWithBus(const QList<QByteArray> &written, const QList<QByteArray> &onBus)
{
    QVERIFY2(onBus.size() >= written.size() - 2 && onBus.size() <= written.size(), "frames missing on the bus");
    QList<QByteArray> expected = written;
    if (!onBus.isEmpty() && !expected.isEmpty() && onBus.first() != expected.first())
        expected.removeFirst();
    QCOMPARE(onBus, expected.mid(0, onBus.size()));
}
} // namespace

class TestCanLink : public CanLinkTest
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
        m_bus.scriptedNode = 0;
        m_bus.onRequest = nullptr;
        m_bus.frames.clear();
        if (m_harness)
            m_harness->clear();
    }
    void cleanup()
    {
        if (m_harness)
            m_harness->close();
        // A failed check may leave an adapter open.
        CANThread::getInstance()->close();
        CANThread::getInstance()->setChannel(0);
        PeakCanThread::getInstance()->close();
        SocketCanThread::getInstance()->close();
    }

    // Reads and writes of 1, 2 and 4 bytes: the exact frames, the values
    // read back, and the 10 ms spacing of requests.
    void expeditedTransfers_data() { addAdapterRows(); }
    void expeditedTransfers()
    {
        QFETCH(int, type);
        CanHarness &h = *m_harness;
        QVERIFY(h.connectTo(type, 1, {kU8, kU16, kU32, kPosActual}));
        QVERIFY(QTest::qWaitFor([&] { return !h.publishedFor(kU32).isEmpty() && !h.publishedFor(kPosActual).isEmpty(); }, 5000));

        const quint32 v8 = 0x20 + type, v16 = 0xA100 + type, v32 = 0x87654300 + type;
        h.g->insertWriteOD(kU8, QString::number(v8), QStringLiteral("DEC"));
        h.g->insertWriteOD(kU16, QString::number(v16), QStringLiteral("DEC"));
        h.g->insertWriteOD(kU32, QString::number(v32), QStringLiteral("DEC"));
        auto lastText = [&](quint32 od) {
            const auto p = h.publishedFor(od);
            return p.isEmpty() ? QString() : p.last().text;
        };
        QVERIFY(QTest::qWaitFor([&] {
            return lastText(kU8) == QString::number(v8) && lastText(kU16) == QString::number(v16)
                && lastText(kU32) == QString::number(v32);
        }, 5000));
        h.close();

        const QList<QByteArray> toDrive = m_bus.payloadsOf(0x601);
        QVERIFY(toDrive.contains(hex("40 63 60 00 00 00 00 00")));
        QVERIFY(toDrive.contains(hex("40 00 20 01 00 00 00 00")));
        QVERIFY(toDrive.contains(hex("40 00 20 03 00 00 00 00")));
        QVERIFY(toDrive.contains(hex("40 00 20 05 00 00 00 00")));
        QVERIFY(toDrive.contains(expedited(0x2F, kU8, v8)));
        QVERIFY(toDrive.contains(expedited(0x2B, kU16, v16)));
        QVERIFY(toDrive.contains(expedited(0x23, kU32, v32)));
        compareWithBus(h.frames, toDrive);
        // Every reply the drive sent was for a request of ours.
        QVERIFY(m_bus.payloadsOf(0x581).size() <= toDrive.size());
        for (int i = 1; i < h.frameTimes.size(); ++i)
            QVERIFY2(h.frameTimes.at(i) - h.frameTimes.at(i - 1) >= 10 * 1000 * 1000, "requests closer than 10 ms");
    }

    // A string of ten bytes: 0x41, then a segment of seven (request 0x60) and
    // one of three (request 0x70), published once, whole. Segment requests
    // carry the object's index and subindex like every request.
    void visibleString_data() { addAdapterRows(); }
    void visibleString()
    {
        QFETCH(int, type);
        CanHarness &h = *m_harness;
        QVERIFY(h.connectTo(type, 1, {kSoftware, kPosActual}));
        QVERIFY(QTest::qWaitFor([&] { return h.publishedFor(kPosActual).size() >= 2; }, 5000));
        h.close();

        const auto strings = h.publishedFor(kSoftware);
        QVERIFY(!strings.isEmpty());
        for (const Published &p : strings) {
            QCOMPARE(p.text, softwareText());
            QVERIFY(p.ok);
        }
        QVERIFY(h.frames.size() >= 3);
        QCOMPARE(h.frames.at(0), hex("40 0A 10 00 00 00 00 00"));
        QCOMPARE(h.frames.at(1), hex("60 0A 10 00 00 00 00 00"));
        QCOMPARE(h.frames.at(2), hex("70 0A 10 00 00 00 00 00"));
        QVERIFY(!h.answered.isEmpty());
        QCOMPARE(h.answered.first().od, kSoftware);
        QCOMPARE(h.answered.first().framesBefore, 3);
        // One publication per completed string read, never one per segment.
        const int lastSegments = static_cast<int>(std::count(h.frames.cbegin(), h.frames.cend(), hex("70 0A 10 00 00 00 00 00")));
        QVERIFY(strings.size() <= lastSegments);
        QCOMPARE(h.g->getCurrentValue(kSoftware), softwareText());
    }

    // An abort is passed on with its code, marked failed, and polling goes on.
    void abortPassedOn_data() { addAdapterRows(); }
    void abortPassedOn()
    {
        QFETCH(int, type);
        CanHarness &h = *m_harness;
        QVERIFY(h.connectTo(type, 1, {kSpeed}));
        QVERIFY(QTest::qWaitFor([&] { return h.publishedFor(kSpeed).size() >= 2; }, 5000));
        h.close();
        const Published first = h.publishedFor(kSpeed).first();
        QVERIFY(!first.ok);
        QCOMPARE(first.text, h.g->getAbortCodeText(kAbortCode));
        QVERIFY(!first.text.isEmpty());
        QVERIFY(!h.answered.isEmpty());
        QCOMPARE(h.answered.first().data, kAbortCode);
        QVERIFY(!h.answered.first().ok);
        QVERIFY(h.g->getCurrentValue(kSpeed) != QString::number(kAbortCode));
        QVERIFY(m_bus.payloadsOf(0x581).contains(expedited(0x80, kSpeed, kAbortCode)));
    }

    // A scripted drive on node 5 answers first from another node's
    // identifier, then with seven bytes, then for another object, then
    // properly: the first three are dropped and the connection check
    // repeats the request after each silent tick.
    void faultyReplies_data() { addAdapterRows(); }
    void faultyReplies()
    {
        QFETCH(int, type);
        CanHarness &h = *m_harness;
        int step = 0;
        m_bus.scriptedNode = 5;
        m_bus.onRequest = [&](const QByteArray &request) {
            const quint32 od = SdoFrame::od(request);
            switch (step++) {
            case 0:
                m_bus.send(0x586, expedited(0x43, od, 0x55555555)); // another node
                break;
            case 1:
                m_bus.send(0x585, expedited(0x43, od, 0x66666666).left(7)); // too short
                break;
            case 2:
                m_bus.send(0x585, expedited(0x43, 0x606400, 0x77777777)); // another object
                break;
            default:
                m_bus.send(0x585, expedited(0x43, od, 0x11223344));
                break;
            }
        };
        QVERIFY(h.connectTo(type, 5, {kPosActual}));
        QVERIFY(QTest::qWaitFor([&] { return !h.publishedFor(kPosActual).isEmpty(); }, 5000));
        h.close();

        for (const Published &p : h.publishedFor(kPosActual)) {
            QCOMPARE(p.text, QString::number(0x11223344));
            QVERIFY(p.ok);
        }
        QVERIFY(h.frames.size() >= 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(h.frames.at(i), hex("40 63 60 00 00 00 00 00"));
        QCOMPARE(h.answered.first().framesBefore, 4);
        QVERIFY(h.logCount(QStringLiteral("resend 3 times!")) >= 1);
        compareWithBus(h.frames, m_bus.payloadsOf(0x605));
    }

    // A late copy of the first segment reply (after a resend) arriving when
    // the second segment was asked for is not taken into the string.
    void staleSegmentReplyDropped()
    {
        CanHarness &h = *m_harness;
        const QByteArray first = hex("00") + QByteArray("MS3-V1.");
        m_bus.scriptedNode = 5;
        m_bus.onRequest = [&](const QByteArray &request) {
            switch (SdoFrame::command(request)) {
            case 0x40:
                m_bus.send(0x585, hex("41 0A 10 00 0A 00 00 00"));
                break;
            case 0x60:
                m_bus.send(0x585, first);
                break;
            case 0x70:
                m_bus.send(0x585, first); // the stale copy
                m_bus.send(0x585, hex("19") + QByteArray("234") + QByteArray(4, '\0'));
                break;
            default:
                break;
            }
        };
        QVERIFY(h.connectTo(3, 5, {kSoftware}));
        QVERIFY(QTest::qWaitFor([&] { return !h.publishedFor(kSoftware).isEmpty(); }, 5000));
        h.close();
        QCOMPARE(h.publishedFor(kSoftware).first().text, QStringLiteral("MS3-V1.234"));
        QVERIFY(h.logCount(QStringLiteral("dropped")) >= 1);
    }

    // A string read cut off by closing the link leaves nothing behind: the
    // next connection reads the string whole.
    void interruptedStringLeavesNothing()
    {
        CanHarness &h = *m_harness;
        const QByteArray first = hex("00") + QByteArray("MS3-V1.");
        bool answerLastSegment = false;
        m_bus.scriptedNode = 5;
        m_bus.onRequest = [&](const QByteArray &request) {
            const quint8 cmd = SdoFrame::command(request);
            if (cmd == 0x40)
                m_bus.send(0x585, hex("41 0A 10 00 0A 00 00 00"));
            else if (cmd == 0x60)
                m_bus.send(0x585, first);
            else if (cmd == 0x70 && answerLastSegment)
                m_bus.send(0x585, hex("19") + QByteArray("234") + QByteArray(4, '\0'));
        };
        QVERIFY(h.connectTo(3, 5, {kSoftware}));
        // Wait for the second segment request, which stays unanswered.
        QVERIFY(QTest::qWaitFor([&] {
            const QList<QByteArray> sent = m_bus.payloadsOf(0x605);
            return std::any_of(sent.begin(), sent.end(), [](const QByteArray &f) { return SdoFrame::command(f) == 0x70; });
        }, 5000));
        h.close();
        QVERIFY(h.publishedFor(kSoftware).isEmpty());

        answerLastSegment = true;
        QVERIFY(h.connectTo(3, 5, {kSoftware}));
        QVERIFY(QTest::qWaitFor([&] { return !h.publishedFor(kSoftware).isEmpty(); }, 5000));
        h.close();
        QCOMPARE(h.publishedFor(kSoftware).first().text, QStringLiteral("MS3-V1.234"));
    }

    // A payload of the wrong length reaching the protocol is logged and dropped.
    void shortPayloadDropped()
    {
        CanHarness &h = *m_harness;
        m_bus.scriptedNode = 5; // answers nothing
        m_bus.onRequest = [](const QByteArray &) {};
        QVERIFY(h.connectTo(3, 5, {kPosActual}));
        QMetaObject::invokeMethod(h.protocol, "dealRecvData", Qt::QueuedConnection,
                                  Q_ARG(QByteArray, expedited(0x43, kPosActual, 1).left(7)));
        QVERIFY(QTest::qWaitFor([&] { return h.logCount(QStringLiteral("recvData.length() != PACKAGE_CAN_LEN")) == 1; }, 5000));
        QMetaObject::invokeMethod(h.protocol, "dealRecvData", Qt::QueuedConnection,
                                  Q_ARG(QByteArray, expedited(0x43, kPosActual, 2)));
        QVERIFY(QTest::qWaitFor([&] { return !h.publishedFor(kPosActual).isEmpty(); }, 5000));
        QCOMPARE(h.publishedFor(kPosActual).size(), 1);
        QCOMPARE(h.publishedFor(kPosActual).first().text, QStringLiteral("2"));
    }

    // Nobody answers: five resends of the same request, then the link is lost.
    void silenceLosesLink_data() { addAdapterRows(); }
    void silenceLosesLink()
    {
        QFETCH(int, type);
        CanHarness &h = *m_harness;
        QSignalSpy lost(h.g, &Global::sigDisconnected);
        QVERIFY(h.connectTo(type, 9, {kPosActual}));
        QVERIFY(lost.wait(10000));
        QCOMPARE(h.g->connectState.load(), 0);
        h.close();
        QCOMPARE(h.frames.size(), 6);
        for (const QByteArray &f : qAsConst(h.frames))
            QCOMPARE(f, hex("40 63 60 00 00 00 00 00"));
        QVERIFY(h.publishedFor(kPosActual).isEmpty());
    }

    // What each adapter passes on: only eight-byte standard data frames from
    // 0x580 + drive ID; and nine bytes are never sent.
    void adapterFilters_data() { addAdapterRows(); }
    void adapterFilters()
    {
        QFETCH(int, type);
        Global *g = Global::getInstance();
        g->driverID = 1;
        g->connectState = 2; // the protocol stays out of it
        QObject *adapter = nullptr;
        std::function<void(const QByteArray &)> send;
        std::function<void()> close;
        bool opened = false;
        if (type == 3) {
            CANThread *t = CANThread::getInstance();
            t->setBaudRate(500);
            t->setChannel(1); // CAN 2: can1
            opened = t->open();
            adapter = t;
            send = [t](const QByteArray &d) { t->send(d); };
            close = [t] { t->close(); };
        } else {
            CanBusThread *t = type == 2 ? static_cast<CanBusThread *>(PeakCanThread::getInstance())
                                        : static_cast<CanBusThread *>(SocketCanThread::getInstance());
            opened = t->open(busChannel(1), 250000);
            adapter = t;
            send = [t](const QByteArray &d) { t->send(d); };
            close = [t] { t->close(); };
        }
        QVERIFY(opened);
        QSignalSpy received(adapter, SIGNAL(sigReceiveData(QByteArray)));
        // On can1 only the test and the adapter are on the bus.
        QString error;
        std::unique_ptr<QCanBusDevice> peer(QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), busChannel(1), &error));
        QVERIFY(peer && peer->connectDevice());
        QVERIFY(QTest::qWaitFor([&] { return peer->state() == QCanBusDevice::ConnectedState; }, 5000));
        QList<QByteArray> sentByAdapter;
        connect(peer.get(), &QCanBusDevice::framesReceived, this, [&] {
            while (peer->framesAvailable() > 0) {
                const QCanBusFrame f = peer->readFrame();
                if (f.frameId() == 0x601)
                    sentByAdapter << f.payload();
            }
        });
        QTest::qWait(50); // the peer's registration on the bus
        const QByteArray marker = hex("4F 00 10 00 AA 00 00 00");
        peer->writeFrame(QCanBusFrame(0x582, marker));             // another node
        peer->writeFrame(QCanBusFrame(0x581, marker.left(7)));     // seven bytes
        peer->writeFrame(QCanBusFrame(0x581, marker.left(6)));     // six bytes
        QCanBusFrame extended(0x581, marker);
        extended.setExtendedFrameFormat(true);
        peer->writeFrame(extended);                                 // 29-bit identifier
        const QByteArray last = hex("4F 00 10 00 BB 00 00 00");
        peer->writeFrame(QCanBusFrame(0x581, last));
        QVERIFY(QTest::qWaitFor([&] { return received.size() >= 1; }, 5000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toByteArray(), last);

        send(QByteArray(9, '\x11'));
        send(hex("40 00 10 00 00 00 00 00"));
        QVERIFY(QTest::qWaitFor([&] { return !sentByAdapter.isEmpty(); }, 5000));
        QCOMPARE(sentByAdapter.first(), hex("40 00 10 00 00 00 00 00"));
        close();
        QCOMPARE(CANThread::getInstance()->getIsOpen() || PeakCanThread::getInstance()->isOpen()
                     || SocketCanThread::getInstance()->isOpen(),
                 false);
    }

    // The adapter layer's bit-rate table.
    void controlCanTimingTable_data()
    {
        QTest::addColumn<quint32>("kbps");
        QTest::addColumn<int>("timing0");
        QTest::addColumn<int>("timing1");
        const int table[][3] = {{10, 0x31, 0x1C},  {20, 0x18, 0x1C},  {33, 0x09, 0x6F},  {40, 0x87, 0xFF},
                                {50, 0x09, 0x1C},  {66, 0x04, 0x6F},  {80, 0x83, 0xFF},  {83, 0x03, 0x6F},
                                {100, 0x04, 0x1C}, {125, 0x03, 0x1C}, {200, 0x81, 0xFA}, {250, 0x01, 0x1C},
                                {400, 0x80, 0xFA}, {500, 0x00, 0x1C}, {666, 0x80, 0xB6}, {800, 0x00, 0x16},
                                {1000, 0x00, 0x14}};
        for (const auto &row : table)
            QTest::newRow(qPrintable(QStringLiteral("%1 kbit/s").arg(row[0]))) << quint32(row[0]) << row[1] << row[2];
        for (quint32 unlisted : {0u, 300u, 1001u})
            QTest::newRow(qPrintable(QStringLiteral("%1 kbit/s unlisted").arg(unlisted))) << unlisted << -1 << -1;
    }
    void controlCanTimingTable()
    {
        QFETCH(quint32, kbps);
        QFETCH(int, timing0);
        QFETCH(int, timing1);
        BYTE t0 = 0xEE, t1 = 0xEE;
        QCOMPARE(ControlCan::timingForBitRate(kbps, &t0, &t1), timing0 >= 0);
        if (timing0 >= 0) {
            QCOMPARE(int(t0), timing0);
            QCOMPARE(int(t1), timing1);
            QCOMPARE(ControlCan::bitRateForTiming(t0, t1), kbps);
        }
    }

    // The adapter layer's failures, and its receive and transmit.
    void controlCanLayer()
    {
        VCI_CAN_OBJ obj{};
        VCI_INIT_CONFIG config{};
        QCOMPARE(VCI_OpenDevice(3, 0, 0), 0u); // unknown device type
        QCOMPARE(VCI_ClearBuffer(VCI_USBCAN2, 7, 0), 0u);
        QCOMPARE(VCI_StartCAN(VCI_USBCAN2, 7, 0), 0u);
        QCOMPARE(VCI_Transmit(VCI_USBCAN2, 7, 0, &obj, 1), 0u);
        QCOMPARE(VCI_Receive(VCI_USBCAN2, 7, 0, &obj, 1, 0), 0u);

        const DWORD dev = 3; // device 3: channels from the list's entries 6 and 7
        const QString c0 = busChannel(0), c1 = busChannel(1);
        qputenv("MARLO_CONTROLCAN_CHANNELS", QStringList({c0, c1, c0, c1, c0, c1, c1, c0}).join(QLatin1Char(',')).toLatin1());
        QCOMPARE(VCI_OpenDevice(VCI_USBCAN2, dev, 0), 1u);
        QCOMPARE(VCI_OpenDevice(VCI_USBCAN2, dev, 0), 0u); // already open
        QCOMPARE(VCI_StartCAN(VCI_USBCAN2, dev, 0), 0u);   // not initialised
        config.Timing0 = 0x12;
        config.Timing1 = 0x34;
        QCOMPARE(VCI_InitCAN(VCI_USBCAN2, dev, 0, &config), 0u); // not a pair of the table
        config.Timing0 = 0x00;
        config.Timing1 = 0x1C;
        QCOMPARE(VCI_InitCAN(VCI_USBCAN2, dev, 0, &config), 1u);
        QCOMPARE(VCI_InitCAN(VCI_USBCAN2, dev, 2, &config), 0u); // no third channel
        QCOMPARE(VCI_Transmit(VCI_USBCAN2, dev, 0, &obj, 1), 0u); // not started
        QCOMPARE(VCI_StartCAN(VCI_USBCAN2, dev, 0), 1u);          // channel 0 of device 3 is can1
        VCI_BOARD_INFO info{};
        QCOMPARE(VCI_ReadBoardInfo(VCI_USBCAN2, dev, &info), 1u);
        QCOMPARE(int(info.ChannelCount), 2);

        QString error;
        std::unique_ptr<QCanBusDevice> peer(QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), busChannel(1), &error));
        QVERIFY(peer && peer->connectDevice());
        QVERIFY(QTest::qWaitFor([&] { return peer->state() == QCanBusDevice::ConnectedState; }, 5000));
        QList<QCanBusFrame> atPeer;
        connect(peer.get(), &QCanBusDevice::framesReceived, this, [&] {
            while (peer->framesAvailable() > 0)
                atPeer << peer->readFrame();
        });
        QTest::qWait(50);

        // Nothing waiting: a receive with a wait returns 0 after it.
        QCOMPARE(VCI_Receive(VCI_USBCAN2, dev, 0, &obj, 1, 20), 0u);
        peer->writeFrame(QCanBusFrame(0x123, QByteArray("\x01\x02\x03", 3)));
        VCI_CAN_OBJ got[4]{};
        DWORD n = 0;
        QVERIFY(QTest::qWaitFor([&] { return (n = VCI_Receive(VCI_USBCAN2, dev, 0, got, 4, 10)) > 0; }, 5000));
        QCOMPARE(n, 1u);
        QCOMPARE(got[0].ID, 0x123u);
        QCOMPARE(int(got[0].DataLen), 3);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(got[0].Data), 3), QByteArray("\x01\x02\x03", 3));

        VCI_CAN_OBJ out[2]{};
        out[0].ID = 0x7E1;
        out[0].DataLen = 9; // never sent
        QCOMPARE(VCI_Transmit(VCI_USBCAN2, dev, 0, out, 1), 0u);
        out[0].DataLen = 2;
        out[0].Data[0] = 0xAB;
        out[0].Data[1] = 0xCD;
        QCOMPARE(VCI_Transmit(VCI_USBCAN2, dev, 0, out, 1), 1u);
        QVERIFY(QTest::qWaitFor([&] { return !atPeer.isEmpty(); }, 5000));
        QCOMPARE(atPeer.size(), 1);
        QCOMPARE(atPeer.first().frameId(), 0x7E1u);
        QCOMPARE(atPeer.first().payload(), QByteArray("\xAB\xCD", 2));

        QCOMPARE(VCI_CloseDevice(VCI_USBCAN2, dev), 1u);
        QCOMPARE(VCI_Receive(VCI_USBCAN2, dev, 0, got, 4, 0), 0u);
        QCOMPARE(VCI_Transmit(VCI_USBCAN2, dev, 0, out, 1), 0u);
        QCOMPARE(VCI_CloseDevice(VCI_USBCAN2, dev), 0u);
        useVirtualBus();
    }

    // CANThread: an unlisted bit rate or a missing backend fails the open and
    // leaves the adapter closed.
    void controlCanOpenFailures_data()
    {
        QTest::addColumn<quint32>("kbps");
        QTest::addColumn<QByteArray>("backend");
        QTest::newRow("300 kbit/s") << 300u << QByteArray("virtualcan");
        QTest::newRow("backend not installed") << 500u << QByteArray("nosuchplugin");
    }
    void controlCanOpenFailures()
    {
        QFETCH(quint32, kbps);
        QFETCH(QByteArray, backend);
        qputenv("MARLO_CONTROLCAN_BACKEND", backend);
        CANThread *t = CANThread::getInstance();
        t->setBaudRate(kbps);
        const bool opened = t->open();
        qputenv("MARLO_CONTROLCAN_BACKEND", "virtualcan");
        QVERIFY(!opened);
        QVERIFY(!t->getIsOpen());
        QVERIFY(!t->isRunning());
        QCOMPARE(VCI_ClearBuffer(VCI_USBCAN2, 0, 0), 0u); // the device was closed again
        t->setBaudRate(500);
        QVERIFY(t->open()); // and opens normally afterwards
        t->close();
    }

    // The adapter starts both channels: when either has no interface behind
    // it, the open fails and the text names that channel and its interface.
    void controlCanMissingChannel_data()
    {
        QTest::addColumn<int>("missing"); // 1 or 2, as the port list counts
        QTest::newRow("CAN 1 missing") << 1;
        QTest::newRow("CAN 2 missing") << 2;
    }
    void controlCanMissingChannel()
    {
        QFETCH(int, missing);
        CanHarness &h = *m_harness;
        // Nobody serves the virtual bus there: the channel never connects.
        const QString absent = QStringLiteral("tcp://127.0.0.2:1/can%1").arg(missing - 1);
        const QString channels = missing == 1 ? absent + QLatin1Char(',') + busChannel(1)
                                              : busChannel(0) + QLatin1Char(',') + absent;
        qputenv("MARLO_CONTROLCAN_CHANNELS", channels.toLatin1());
        CANThread *t = CANThread::getInstance();
        t->setChannel(0);
        const bool opened = t->open();
        useVirtualBus();
        QVERIFY(!opened);
        QVERIFY(!t->getIsOpen());
        const QString error = t->lastError();
        QVERIFY2(error.contains(QStringLiteral("channel %1 (CAN %1)").arg(missing)), qPrintable(error));
        QVERIFY2(error.contains(absent), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("channel %1").arg(3 - missing)), qPrintable(error));
        QCOMPARE(h.logCount(error), 1); // the same text in the log
        QVERIFY(t->open()); // both interfaces present again
        QVERIFY(t->lastError().isEmpty());
        t->close();
    }

    // Without the vendor library the PEAK scan lists nothing and the open fails.
    void peakWithoutVendorLibrary()
    {
        if (QCanBus::instance()->plugins().contains(QStringLiteral("peakcan"))
            && !QCanBus::instance()->availableDevices(QStringLiteral("peakcan")).isEmpty())
            QSKIP("a PEAK adapter is present");
        CanHarness &h = *m_harness;
        RealPeakThread peak;
        peak.scanCan();
        QVERIFY(peak.getDeviceNames().isEmpty());
        QVERIFY(!peak.open(QStringLiteral("usb0"), 500000));
        QVERIFY(!peak.isOpen());
        QCOMPARE(h.logCount(QStringLiteral("Failed to create PeakCAN device")), 1);
        peak.send(hex("40 00 10 00 00 00 00 00"));
        QCOMPARE(h.logCount(QStringLiteral("PeakCAN device is not open")), 1);
    }
};

QTEST_GUILESS_MAIN(TestCanLink)
#include "tst_can_link.moc"

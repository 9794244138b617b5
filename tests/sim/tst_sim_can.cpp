// End-to-end checks of the drive simulator's SDO server over Qt's
// "virtualcan" bus: the simulator hosts the bus, the test joins as a client.

#include "SimTestSupport.h"
#include "src/CanTransport.h"
#include "src/Drive.h"
#include "src/FaultInjector.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace simtest;

namespace {
// The bus is shared by every process on this machine: a node id of its own
// per run keeps other programs' requests and replies apart from ours.
const quint8 kNode = static_cast<quint8>(0x20 + QRandomGenerator::global()->bounded(0x5F));
// Every test in this process uses this one channel name; kNode above is what separates this run
// from other programs on the same bus.
const QString kBus = QStringLiteral("can1");
} // namespace

class TestSimCan : public QObject
{
    Q_OBJECT

private:
    // Holds the fixture database file built in initTestCase for the lifetime of the whole test
    // object.
    QTemporaryDir m_dir;
    QString m_db;
    // The four members are reset together by start() and cleanup(), always client first and drive
    // last, because the transport is built on references to the drive and the fault injector.
    std::unique_ptr<Drive> m_drive;
    std::unique_ptr<FaultInjector> m_faults;
    std::unique_ptr<CanTransport> m_can;
    std::unique_ptr<QCanBusDevice> m_client;

    // Takes the config by value so the database path and this run's node id can be filled in
    // without touching the caller's copy.
    bool start(SimConfig c)
    {
        // Tears down any previous simulator first. A test such as downloadRefusals calls start
        // twice, and the second CanTransport must not join the bus while the first one is still on
        // it.
        m_client.reset();
        m_can.reset();
        m_faults.reset();
        m_drive.reset();
        c.dbPath = m_db;
        c.nodeId = kNode;
        m_drive = std::make_unique<Drive>(c);
        QString error;
        if (!m_drive->load(&error))
            return false;
        m_faults = std::make_unique<FaultInjector>(c);
        m_can = std::make_unique<CanTransport>(*m_drive, *m_faults);
        if (!m_can->open(QStringLiteral("virtualcan:") + kBus, &error)) {
            qWarning() << error;
            return false;
        }
        // The test joins the same virtualcan channel as a separate client device. It sends
        // requests on 0x600 + node and reads replies on 0x580 + node, as transactOnce shows.
        m_client.reset(QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), kBus, &error));
        if (!m_client || !m_client->connectDevice())
            return false;
        if (!QTest::qWaitFor([this] { return m_client->state() == QCanBusDevice::ConnectedState; }, 5000))
            return false;
        // Registration with the bus is not acknowledged: retry the first request.
        for (int i = 0; i < 20; ++i) {
            if (transact(sdo(0x40, 0x100000, 0), 250).size() == 8) {
                // Replies to earlier tries may still be on their way.
                QTest::qWait(300);
                // Without this wait and drain, a late reply to an earlier probe could be taken as
                // the reply to the first real request of the test.
                drain();
                return true;
            }
        }
        return false;
    }
    // Discards every frame already received. It stops early if the connection drops, since reading
    // a device that is not connected is not attempted.
    void drain()
    {
        while (m_client->state() == QCanBusDevice::ConnectedState && m_client->framesAvailable())
            m_client->readFrame();
    }
    // Another program on this machine may have hosted the bus and gone away:
    // then both ends drop to unconnected and join again (one of them hosts).
    bool ensureConnected()
    {
        if (m_client->state() == QCanBusDevice::ConnectedState)
            return true;
        // A full disconnect and connect makes the device join the bus again; the wait below gives
        // up after 5 s.
        m_client->disconnectDevice();
        m_client->connectDevice();
        return QTest::qWaitFor([this] { return m_client->state() == QCanBusDevice::ConnectedState; }, 5000);
    }
    // Retries up to three times, but only when a try came back empty because the client lost its
    // connection. A plain timeout on a connected bus returns the empty reply at once, so tests
    // that expect silence are not slowed down.
    QByteArray transact(const QByteArray &request, int timeoutMs = 5000)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QByteArray reply = transactOnce(request, timeoutMs);
            if (!reply.isEmpty() || m_client->state() == QCanBusDevice::ConnectedState)
                return reply;
        }
        return {};
    }
    QByteArray transactOnce(const QByteArray &request, int timeoutMs)
    {
        if (!ensureConnected())
            return {};
        // Drops stale frames first, so that only frames arriving after this request are looked at.
        drain();
        m_client->writeFrame(QCanBusFrame(0x600 + kNode, request));
        QByteArray reply;
        (void)QTest::qWaitFor(
            [&] {
                // All waiting frames are read on each poll. Frames with other ids are skipped, and
                // if several replies for this node arrive together, the last one wins.
                while (m_client->state() == QCanBusDevice::ConnectedState && m_client->framesAvailable()) {
                    const QCanBusFrame f = m_client->readFrame();
                    if (f.frameId() == 0x580u + kNode)
                        reply = f.payload();
                }
                return !reply.isEmpty();
            },
            timeoutMs);
        return reply;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("sim.dat3"));
        QVERIFY(makeDatabase(m_db));
        // The database is built before the skip check, so a missing plug-in skips the tests only
        // after the fixture is known to be good.
        if (!QCanBus::instance()->plugins().contains(QStringLiteral("virtualcan")))
            QSKIP("no virtualcan plug-in");
    }
    void cleanup()
    {
        m_client.reset();
        m_can.reset();
        m_faults.reset();
        m_drive.reset();
    }

    // A write is acknowledged with bytes 4-7 zero (reserved in CiA 301);
    // the read that follows gives the value.
    void requests_data()
    {
        // Each row pairs every request with the 8-byte payload expected in reply, in order. A
        // write therefore checks its acknowledgement first, and the read that follows checks the
        // stored value.
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::newRow("unsigned8") << QList<QByteArray>{sdo(0x2F, 0x200001, 0xA5), sdo(0x40, 0x200001, 0)}
                                   << QList<QByteArray>{sdo(0x60, 0x200001, 0), sdo(0x4F, 0x200001, 0xA5)};
        // 0xFF38 is -200 as a 16-bit value. The read reply 0x4B carries it back in the low two
        // bytes, and the upper bytes stay zero.
        QTest::newRow("integer16") << QList<QByteArray>{sdo(0x2B, 0x200004, 0xFF38), sdo(0x40, 0x200004, 0)}
                                   << QList<QByteArray>{sdo(0x60, 0x200004, 0), sdo(0x4B, 0x200004, 0xFF38)};
        QTest::newRow("unsigned32") << QList<QByteArray>{sdo(0x23, 0x200005, 0x89ABCDEF), sdo(0x40, 0x200005, 0)}
                                    << QList<QByteArray>{sdo(0x60, 0x200005, 0), sdo(0x43, 0x200005, 0x89ABCDEF)};
        QTest::newRow("read-only") << QList<QByteArray>{sdo(0x2B, 0x200007, 1)} << QList<QByteArray>{sdo(0x80, 0x200007, 0x06010002)};
        QTest::newRow("unknown object") << QList<QByteArray>{sdo(0x40, 0x300100, 0)} << QList<QByteArray>{sdo(0x80, 0x300100, 0x06020000)};
        QTest::newRow("unknown subindex") << QList<QByteArray>{sdo(0x40, 0x2000F0, 0)} << QList<QByteArray>{sdo(0x80, 0x2000F0, 0x06090011)};
        // The 0x23 command announces four data bytes to an unsigned8 object, so the length does
        // not match and the drive aborts with 0x06070010.
        QTest::newRow("wrong length") << QList<QByteArray>{sdo(0x23, 0x200001, 0)} << QList<QByteArray>{sdo(0x80, 0x200001, 0x06070010)};
        QTest::newRow("unknown command") << QList<QByteArray>{sdo(0xE0, 0x200001, 0)} << QList<QByteArray>{sdo(0x80, 0x200001, 0x05040001)};
    }
    void requests()
    {
        QFETCH(QList<QByteArray>, requests);
        QFETCH(QList<QByteArray>, replies);
        QVERIFY(start(SimConfig()));
        for (int i = 0; i < requests.size(); ++i)
            QCOMPARE(transact(requests.at(i)).toHex(' '), replies.at(i).toHex(' '));
    }

    void stringUpload()
    {
        SimConfig c;
        c.model = QStringLiteral("MARLO-RV1X5 V3.1");
        QVERIFY(start(c));
        // The 16 in the initiate reply is the length of the 16-character model string. Its 0x41
        // command means a segmented upload follows instead of an expedited value.
        QCOMPARE(transact(sdo(0x40, 0x100A00, 0)).toHex(' '), sdo(0x41, 0x100A00, 16).toHex(' '));
        const QByteArray text = c.model.toLatin1();
        QByteArray got;
        quint8 req = 0x60;
        for (int pos = 0;; pos += 7) {
            const QByteArray seg = transact(sdo(req, 0x100A00, 0));
            const int n = qMin(7, text.size() - pos);
            QByteArray expected(8, '\0');
            // Segment header: the toggle copied from the request in bit 4, the count of unused
            // bytes in bits 1 to 3, and bit 0 set on the last segment. For 16 characters the
            // segments carry 7, 7 and 2 bytes; the third is requested with toggle 0 and gets 0x00
            // | (5 << 1) | 1 = 0x0B.
            expected[0] = static_cast<char>((req & 0x10) | ((7 - n) << 1) | (n < 7 ? 1 : 0));
            for (int i = 0; i < n; ++i)
                expected[1 + i] = text.at(pos + i);
            QCOMPARE(seg.toHex(' '), expected.toHex(' '));
            got += seg.mid(1, n);
            if (n < 7)
                break;
            // The toggle bit alternates between 0x60 and 0x70 from one segment request to the
            // next, as the server expects.
            req ^= 0x10;
        }
        QCOMPARE(got, text);
    }

    void firmwareDownload_data()
    {
        QTest::addColumn<int>("length");
        for (int n : {3, 7, 10, 130})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(n))) << n;
    }
    void firmwareDownload()
    {
        QFETCH(int, length);
        QByteArray image;
        for (int i = 0; i < length; ++i)
            image.append("fedcba9876543210"[(i * 3 + i / 5) % 16]);
        QVERIFY(start(SimConfig()));
        // Only the command byte is checked here: before the download, the CRC object must answer
        // as an expedited four-byte value.
        QCOMPARE(transact(sdo(0x40, 0x1F5601, 0)).at(0), char(0x43));
        // On CAN the write acknowledgement carries zeros in bytes 4 to 7, unlike the serial test,
        // where the same writes are echoed back.
        QCOMPARE(transact(sdo(0x2F, 0x1F5101, 0)).toHex(' '), sdo(0x60, 0x1F5101, 0).toHex(' '));
        QCOMPARE(transact(sdo(0x2F, 0x1F5101, 3)).toHex(' '), sdo(0x60, 0x1F5101, 0).toHex(' '));
        // Initiates a segmented download of 0x1F50/1 with no size announced, so the number of
        // bytes is fixed only by the last-segment bit.
        QCOMPARE(transact(sdo(0x20, 0x1F5001, 0)).toHex(' '), sdo(0x60, 0x1F5001, 0).toHex(' '));
        for (int pos = 0;; pos += 7) {
            const int t = (pos / 7) % 2;
            const bool last = length < pos + 7;
            const int n = last ? length - pos : 7;
            QByteArray seg(8, '\0');
            // Non-last segments carry only the toggle bit. The last one packs the toggle, the
            // unused-byte count and the end bit into one value: for length 10, the second segment
            // has t = 1 and n = 3, giving 0x1F - 6 = 0x19. A length of 7 ends with an empty
            // segment 0x1F after one full segment.
            seg[0] = static_cast<char>(last ? (t ? 0x1F : 0x0F) - 2 * n : t << 4);
            for (int i = 0; i < n; ++i)
                seg[1 + i] = image.at(pos + i);
            // Each acknowledgement echoes the toggle of the segment it answers, as 0x20 or 0x30.
            QCOMPARE(transact(seg).toHex(' '), sdo(static_cast<quint8>(0x20 | t << 4), 0x1F5001, 0).toHex(' '));
            if (last)
                break;
        }
        QCOMPARE(transact(sdo(0x2F, 0x1F5101, 1)).toHex(' '), sdo(0x60, 0x1F5101, 0).toHex(' '));
        // The image is compared on the drive object directly, then through the CRC object, which
        // must match the IEEE CRC-32 computed by the test.
        QCOMPARE(m_drive->firmware().image(), image);
        QCOMPARE(transact(sdo(0x40, 0x1F5601, 0)).toHex(' '), sdo(0x43, 0x1F5601, crc32(image)).toHex(' '));
    }

    void downloadRefusals()
    {
        QVERIFY(start(SimConfig()));
        QCOMPARE(transact(sdo(0x20, 0x1F5001, 0)).toHex(' '), sdo(0x60, 0x1F5001, 0).toHex(' '));
        QByteArray seg(8, 'x');
        // The segment is sent with toggle 1 right after a fresh initiate, so the drive aborts with
        // 0x05030000.
        seg[0] = 0x10; // first segment must carry toggle 0
        QCOMPARE(transact(seg).toHex(' '), sdo(0x80, 0x1F5001, 0x05030000).toHex(' '));

        SimConfig c;
        c.rejectFirmware = true;
        QVERIFY(start(c));
        // With rejectFirmware set, writing 3 to 0x1F51/1 is refused with 0x06060000 instead of
        // acknowledged.
        QCOMPARE(transact(sdo(0x2F, 0x1F5101, 3)).toHex(' '), sdo(0x80, 0x1F5101, 0x06060000).toHex(' '));
    }
};

QTEST_GUILESS_MAIN(TestSimCan)
#include "tst_sim_can.moc"

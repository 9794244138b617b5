// End-to-end checks of the drive simulator over a real pseudo-terminal: the
// serial frames byte for byte, segmented transfers, the oscilloscope, the
// firmware paths, faults of the link, and the program as a separate process.

#include "SimTestSupport.h"
#include "src/Drive.h"
#include "src/FaultInjector.h"
#include "src/SerialTransport.h"
#include "src/SimDefaults.h"
#include "dictionary/Global.h"
#include "dictionary/ValueConversion.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace simtest;

class TestSimSerial : public QObject
{
    Q_OBJECT

private:
    // Holds the fixture database and the pseudo-terminal link paths; both are removed with the
    // test object.
    QTemporaryDir m_dir;
    QString m_db;
    std::unique_ptr<Drive> m_drive;
    std::unique_ptr<FaultInjector> m_faults;
    std::unique_ptr<SerialTransport> m_serial;
    std::unique_ptr<SerialClient> m_client;
    // Counts calls to start() so that each simulator gets a new link name (port1, port2, and so
    // on) instead of reusing the previous one.
    int m_runs = 0;

    SimConfig baseConfig() const
    {
        SimConfig c;
        c.dbPath = m_db;
        // Node 1 matches the default node of read() and the fixed node used by write().
        c.nodeId = 1;
        return c;
    }
    // Starts a fresh simulator in this process with its own port.
    bool start(const SimConfig &config)
    {
        // stop() releases the client and the transport before a new simulator opens its port.
        stop();
        m_drive = std::make_unique<Drive>(config);
        QString error;
        if (!m_drive->load(&error)) {
            qWarning() << error;
            return false;
        }
        m_faults = std::make_unique<FaultInjector>(config);
        m_serial = std::make_unique<SerialTransport>(*m_drive, *m_faults);
        const QString link = m_dir.filePath(QStringLiteral("port%1").arg(++m_runs));
        if (!m_serial->open(link, &error)) {
            qWarning() << error;
            return false;
        }
        m_client = std::make_unique<SerialClient>();
        // The client opens the same path the transport just created. The result of this open is
        // the result of start().
        return m_client->open(link);
    }
    void stop()
    {
        m_client.reset();
        m_serial.reset();
        m_faults.reset();
        m_drive.reset();
    }
    // Sends an expedited upload request (0x40) and waits for the standard 10-byte serial reply.
    QByteArray read(quint32 od, quint8 node = 1) { return m_client->transact(serial(node, 0x40, od, 0)); }
    // In the serial frame, byte 0 is the node and bytes 1 to 8 are the SDO, so the four data bytes
    // start at offset 5.
    quint32 readValue(quint32 od) { return le32(read(od), 5); }
    qint32 readSigned(quint32 od) { return static_cast<qint32>(readValue(od)); }
    QByteArray write(quint32 od, quint8 cmd, quint32 value) { return m_client->transact(serial(1, cmd, od, value)); }
    // Reads a segmented object the way the tool does; checks every segment's framing.
    QByteArray upload(quint32 od, quint32 *announced = nullptr)
    {
        // Anything other than a 10-byte reply with command 0x41 is turned into an error text. The
        // caller's comparison then fails and prints it.
        const QByteArray first = read(od);
        if (first.size() != 10 || static_cast<quint8>(first.at(1)) != 0x41)
            return QByteArray("upload not started: ") + first.toHex();
        if (announced)
            *announced = le32(first, 5);
        QByteArray data;
        quint8 req = 0x60;
        // The guard caps the loop at 100000 segments, so a drive that never sets the last bit ends
        // the upload with an error instead of a hang.
        for (int guard = 0; guard < 100000; ++guard) {
            const QByteArray seg = m_client->transact(serial(1, req, od, 0));
            // A valid frame has all ten bytes summing to 0 mod 256, so any corrupted segment is
            // caught here.
            if (seg.size() != 10 || sum8(seg, 10) != 0)
                return QByteArray("bad segment: ") + seg.toHex();
            const quint8 c = static_cast<quint8>(seg.at(1));
            const int n = 7 - ((c >> 1) & 7);
            // The reply must echo the requested toggle and have the top three bits clear. An abort
            // (0x80) or any other command fails here.
            if (((c >> 4) & 1) != ((req >> 4) & 1) || (c & 0xE0) != 0)
                return QByteArray("bad segment command: ") + seg.toHex();
            data.append(seg.mid(2, n));
            const bool last = c & 1;
            // The last bit must be set exactly when fewer than 7 bytes are carried. A string whose
            // length is a multiple of 7 must therefore end with a segment of zero bytes.
            if (last != (n < 7))
                return QByteArray("last-segment bit wrong: ") + seg.toHex();
            if (last)
                return data;
            req ^= 0x10;
        }
        return QByteArray("upload never ended");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("sim.dat3"));
        QVERIFY(makeDatabase(m_db));
    }
    void cleanup() { stop(); }

    void expeditedReadWrite_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<quint8>("writeCmd");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<quint8>("readCmd");
        QTest::addColumn<quint32>("held");
        QTest::newRow("unsigned8") << 0x200001u << quint8(0x2F) << 0xA5u << quint8(0x4F) << 0xA5u;
        QTest::newRow("integer8 -2") << 0x200002u << quint8(0x2F) << 0xFEu << quint8(0x4F) << 0xFEu;
        // Four bytes are offered with a one-byte command (0x2F). Only the low byte 0xC3 is stored
        // and echoed.
        QTest::newRow("unsigned8 ignores unused bytes") << 0x200001u << quint8(0x2F) << 0x123456C3u << quint8(0x4F) << 0xC3u;
        QTest::newRow("unsigned16") << 0x200003u << quint8(0x2B) << 0xBEEFu << quint8(0x4B) << 0xBEEFu;
        QTest::newRow("integer16 -32767") << 0x200004u << quint8(0x2B) << 0x8001u << quint8(0x4B) << 0x8001u;
        QTest::newRow("unsigned32") << 0x200005u << quint8(0x23) << 0xDEADBEEFu << quint8(0x43) << 0xDEADBEEFu;
        QTest::newRow("integer32 -123") << 0x200006u << quint8(0x23) << 0xFFFFFF85u << quint8(0x43) << 0xFFFFFF85u;
    }
    void expeditedReadWrite()
    {
        QFETCH(quint32, od);
        QFETCH(quint8, writeCmd);
        QFETCH(quint32, value);
        QFETCH(quint8, readCmd);
        QFETCH(quint32, held);
        QVERIFY(start(baseConfig()));
        // Over serial, the write acknowledgement 0x60 echoes the stored value in bytes 4 to 7. The
        // read reply then uses the size command matching the object: 0x4F, 0x4B or 0x43.
        QCOMPARE(write(od, writeCmd, value).toHex(' '), serial(1, 0x60, od, held).toHex(' '));
        QCOMPARE(read(od).toHex(' '), serial(1, readCmd, od, held).toHex(' '));
    }

    void abortCodes_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<quint32>("replyOd");
        QTest::addColumn<quint32>("code");
        QTest::newRow("write read-only") << sdo(0x2B, 0x200007, 1) << 0x200007u << 0x06010002u;
        QTest::newRow("read write-only") << sdo(0x40, 0x200008, 0) << 0x200008u << 0x06010001u;
        QTest::newRow("unknown object") << sdo(0x40, 0x300100, 0) << 0x300100u << 0x06020000u;
        QTest::newRow("unknown subindex") << sdo(0x40, 0x200020, 0) << 0x200020u << 0x06090011u;
        QTest::newRow("write unknown subindex") << sdo(0x2F, 0x200020, 0) << 0x200020u << 0x06090011u;
        QTest::newRow("two bytes to unsigned8") << sdo(0x2B, 0x200001, 1) << 0x200001u << 0x06070010u;
        QTest::newRow("four bytes to unsigned16") << sdo(0x23, 0x200003, 1) << 0x200003u << 0x06070010u;
        QTest::newRow("unknown command") << sdo(0x99, 0x200001, 0) << 0x200001u << 0x05040001u;
        // With no upload in progress, a segment request is aborted as an unknown command, and the
        // abort names object 0 instead of the object in the request.
        QTest::newRow("segment without upload") << sdo(0x60, 0x200001, 0) << 0u << 0x05040001u;
        QTest::newRow("unsupported mode") << sdo(0x2F, 0x606000, 5) << 0x606000u << 0x06090030u;
        QTest::newRow("store without signature") << sdo(0x23, 0x101001, 1) << 0x101001u << 0x06090030u;
        QTest::newRow("abort asked for on the command line") << sdo(0x40, 0x200005, 0) << 0x200005u << 0x08000022u;
    }
    void abortCodes()
    {
        QFETCH(QByteArray, request);
        QFETCH(quint32, replyOd);
        QFETCH(quint32, code);
        SimConfig c = baseConfig();
        // Every read of 0x2005/0 is made to abort with the configured code. Other rows never touch
        // that object, so only the last row sees it.
        c.forcedAborts.insert(0x200005, 0x08000022);
        QVERIFY(start(c));
        QCOMPARE(m_client->transact(serial(1, request)).toHex(' '), serial(1, 0x80, replyOd, code).toHex(' '));
        // The drive goes on answering.
        QCOMPARE(read(0x200003).toHex(' '), serial(1, 0x4B, 0x200003, 0).toHex(' '));
    }

    void segmentedStringUpload_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("one short segment") << QStringLiteral("RV1X5");
        // 14 characters: two full segments, then a third carrying no data with command (7 << 1) |
        // 1 = 0x0F.
        QTest::newRow("multiple of seven ends with an empty segment") << QStringLiteral("MARLO-S3 V1.00");
        QTest::newRow("four segments") << QStringLiteral("MARLO-RV1X5 firmware 2.01");
    }
    void segmentedStringUpload()
    {
        QFETCH(QString, model);
        SimConfig c = baseConfig();
        c.model = model;
        QVERIFY(start(c));
        // The announced size is the character count. It equals the byte count because the model is
        // converted to Latin-1.
        QCOMPARE(read(0x100A00).toHex(' '), serial(1, 0x41, 0x100A00, static_cast<quint32>(model.size())).toHex(' '));
        // The first segment, spelled out: toggle 0, unused bytes in bits 1..3, last bit.
        const QByteArray first = m_client->transact(serial(1, 0x60, 0x100A00, 0));
        const int n = qMin(7, model.size());
        QByteArray expected(8, '\0');
        // The first segment is requested with toggle 0. For "RV1X5" this is (2 << 1) | 1 = 0x05,
        // the only segment.
        expected[0] = static_cast<char>(((7 - n) << 1) | (n < 7 ? 1 : 0));
        for (int i = 0; i < n; ++i)
            expected[1 + i] = model.toLatin1().at(i);
        QCOMPARE(first.toHex(' '), serial(1, expected).toHex(' '));
        quint32 announced = 0;
        QCOMPARE(QString::fromLatin1(upload(0x100A00, &announced)), model);
        QCOMPARE(announced, quint32(model.size()));
        // A string object written by segmented download reads back the same.
        QCOMPARE(m_client->transact(serial(1, 0x20, 0x200009, 0)).toHex(' '), serial(1, 0x60, 0x200009, 0).toHex(' '));
        const QByteArray name = "axis-7";
        QByteArray seg(8, '\0');
        // "axis-7" has 6 bytes, so the single last segment has command (1 << 1) | 1 = 0x03 with
        // toggle 0. The drive acknowledges it as 0x20.
        seg[0] = static_cast<char>(((7 - name.size()) << 1) | 1);
        for (int i = 0; i < name.size(); ++i)
            seg[1 + i] = name.at(i);
        QCOMPARE(m_client->transact(serial(1, seg)).toHex(' '), serial(1, 0x20, 0x200009, 0).toHex(' '));
        QCOMPARE(upload(0x200009), name);
    }

    void badRequests_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<bool>("glued");
        QByteArray wrongSum = serial(1, 0x40, 0x200003, 0);
        // Flipping one bit of the checksum makes the ten bytes no longer sum to zero.
        wrongSum[9] = static_cast<char>(wrongSum.at(9) ^ 0x01);
        const QByteArray garbage = QByteArray("\xFF\x00hello, drive\x13\x01\x40", 17);
        QTest::newRow("wrong checksum") << wrongSum << false;
        QTest::newRow("wrong checksum, good frame in the same write") << wrongSum << true;
        QTest::newRow("other node id") << serial(2, 0x40, 0x200003, 0) << false;
        QTest::newRow("other node id, good frame in the same write") << serial(2, 0x40, 0x200003, 0) << true;
        QTest::newRow("garbage") << garbage << false;
        QTest::newRow("garbage before a good frame") << garbage << true;
        // Only the first 6 bytes of a frame are sent. The request sent afterwards must still be
        // answered.
        QTest::newRow("half a frame") << serial(1, 0x40, 0x200003, 0).left(6) << false;
    }
    void badRequests()
    {
        QFETCH(QByteArray, bad);
        QFETCH(bool, glued);
        QVERIFY(start(baseConfig()));
        // Storing 0x1234 first makes the expected answer differ from the object's default of 0.
        QVERIFY(write(0x200003, 0x2B, 0x1234).size() == 10);
        const QByteArray good = serial(1, 0x40, 0x200003, 0);
        const QByteArray answer = serial(1, 0x4B, 0x200003, 0x1234);
        if (glued) {
            m_client->send(bad + good);
            // The bad bytes and the good frame arrive in one write. Exactly one answer must come,
            // and nothing more within 200 ms.
            QCOMPARE(m_client->receive(10).toHex(' '), answer.toHex(' '));
            QCOMPARE(m_client->collect(200).toHex(' '), QByteArray());
        } else {
            m_client->send(bad);
            QCOMPARE(m_client->collect(300).toHex(' '), QByteArray());
        }
        // After every kind of bad input, a lone good request is answered. This shows that the
        // receiver is back in step with the frame boundaries.
        QCOMPARE(m_client->transact(good).toHex(' '), answer.toHex(' '));
    }

    void scopeUpload()
    {
        QVERIFY(start(baseConfig()));
        // Profile velocity mode at 50000 counts/s.
        QCOMPARE(quint8(write(0x606000, 0x2F, 3).at(1)), quint8(0x60));
        // 0x23 sends the 32-bit target velocity of 50000 counts/s.
        QCOMPARE(quint8(write(0x60FF00, 0x23, 50000).at(1)), quint8(0x60));
        // Control words 6, 7 and 0x0F, in this order, bring the axis to operation enabled, which
        // the status word then shows as 0x27 under mask 0x6F.
        for (quint32 cw : {0x06u, 0x07u, 0x0Fu})
            QCOMPARE(quint8(write(0x604000, 0x2B, cw).at(1)), quint8(0x60));
        QCOMPARE(readValue(0x604100) & 0x6F, 0x27u); // operation enabled
        // Sampling starts only once the speed has settled within 1000 counts/s of the target, so
        // the per-record step below is steady.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(static_cast<qint32>(readValue(0x606C00)) - 50000) < 1000, 10000);

        // Channel 1: status word (16 bit); channel 2: position through the
        // shared 32-bit slot; channel 3: the mode (8 bit). 1 ms, 40 records.
        QCOMPARE(quint8(write(0x230001, 0x23, 0x60410010).at(1)), quint8(0x60));
        // Each channel value packs the object index and subindex in the upper bytes and the width
        // in bits in the low byte: 0x10, 0x20 and 0x08 for 16, 32 and 8 bits.
        QCOMPARE(quint8(write(0x230005, 0x23, 0x60630020).at(1)), quint8(0x60));
        QCOMPARE(quint8(write(0x230003, 0x23, 0x60600008).at(1)), quint8(0x60));
        QCOMPARE(quint8(write(0x230008, 0x2B, 16).at(1)), quint8(0x60));
        QCOMPARE(quint8(write(0x23000A, 0x2B, 40).at(1)), quint8(0x60));
        QCOMPARE(quint8(write(0x23000C, 0x23, 0).at(1)), quint8(0x60));
        // Writing 1 to 0x2300/7 starts the recording. The object reads 0 again once the 40 records
        // are done, which the line below waits for.
        QCOMPARE(write(0x230007, 0x2F, 1).toHex(' '), serial(1, 0x60, 0x230007, 1).toHex(' '));
        QTRY_COMPARE_WITH_TIMEOUT(readValue(0x230007), 0u, 10000);

        quint32 announced = 0;
        const QByteArray data = upload(0x230010, &announced);
        // Each record is 2 + 4 + 1 = 7 bytes, for the three channels' widths, so 40 records give
        // 280 bytes.
        QCOMPARE(data.size(), 40 * 7);
        QCOMPARE(announced, 40u * 7u);
        qint32 previous = 0;
        for (int r = 0; r < 40; ++r) {
            const char *rec = data.constData() + r * 7;
            // Record layout: bytes 0 and 1 hold the status word, little-endian; bytes 2 to 5 hold
            // the position; byte 6 holds the mode, which must still be 3.
            const quint16 sw = static_cast<quint16>(static_cast<quint8>(rec[0]) | static_cast<quint8>(rec[1]) << 8);
            const qint32 pos = static_cast<qint32>(le32(data, r * 7 + 2));
            QCOMPARE(sw & 0x6F, 0x27);
            QCOMPARE(static_cast<int>(rec[6]), 3);
            // 50000 counts/s sampled every 16 x 62.5 us: 50 counts per record.
            if (r > 0)
                QVERIFY2(qAbs(pos - previous - 50) <= 1, qPrintable(QStringLiteral("record %1: %2 -> %3").arg(r).arg(previous).arg(pos)));
            previous = pos;
        }
    }

    void rs485Download_data()
    {
        QTest::addColumn<int>("length");
        // Lengths 7 and 14 end on a zero-byte segment; 10 and 200 end on a partial segment.
        for (int n : {3, 7, 10, 14, 200})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(n))) << n;
    }
    void rs485Download()
    {
        QFETCH(int, length);
        QByteArray image;
        for (int i = 0; i < length; ++i)
            image.append("0123456789abcdef"[(i * 7 + i / 16) % 16]);
        SimConfig c = baseConfig();
        // Each length writes its received image to its own file, which is read back below.
        c.firmwareOut = m_dir.filePath(QStringLiteral("received-%1.bin").arg(length));
        QVERIFY(start(c));
        QCOMPARE(quint8(read(0x1F5601).at(1)), quint8(0x43));
        QCOMPARE(write(0x1F5101, 0x2F, 0).toHex(' '), serial(1, 0x60, 0x1F5101, 0).toHex(' '));
        QCOMPARE(write(0x1F5101, 0x2F, 3).toHex(' '), serial(1, 0x60, 0x1F5101, 3).toHex(' '));
        QCOMPARE(m_client->transact(serial(1, 0x20, 0x1F5001, 0)).toHex(' '), serial(1, 0x60, 0x1F5001, 0).toHex(' '));
        for (int pos = 0;; pos += 7) {
            const int t = (pos / 7) % 2;
            QByteArray seg(8, '\0');
            const bool last = length < pos + 7;
            const int n = last ? length - pos : 7;
            // For length 10: the first segment has t = 0, n = 7 and command 0x00. The second has t
            // = 1 and n = 3, giving 0x1F - 6 = 0x19, which is toggle, four unused bytes and the
            // end bit.
            seg[0] = static_cast<char>(last ? (t ? 0x1F : 0x0F) - 2 * n : t << 4);
            for (int i = 0; i < n; ++i)
                seg[1 + i] = image.at(pos + i);
            // Every acknowledgement names program data 0x1F50/1.
            QCOMPARE(m_client->transact(serial(1, seg)).toHex(' '), serial(1, static_cast<quint8>(0x20 | t << 4), 0x1F5001, 0).toHex(' '));
            if (last)
                break;
        }
        QCOMPARE(write(0x1F5101, 0x2F, 1).toHex(' '), serial(1, 0x60, 0x1F5101, 1).toHex(' '));
        // The image must match both in memory and in the firmwareOut file.
        QCOMPARE(m_drive->firmware().image(), image);
        QFile out(c.firmwareOut);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), image);
        QCOMPARE(read(0x1F5601).toHex(' '), serial(1, 0x43, 0x1F5601, crc32(image)).toHex(' '));
    }

    void downloadRefusals()
    {
        QVERIFY(start(baseConfig()));
        QCOMPARE(m_client->transact(serial(1, 0x20, 0x1F5001, 0)).toHex(' '), serial(1, 0x60, 0x1F5001, 0).toHex(' '));
        QByteArray seg(8, 'a');
        seg[0] = 0x00;
        // The first segment has the correct toggle 0 and is acknowledged with 0x20, so the drive
        // now expects toggle 1.
        QCOMPARE(quint8(m_client->transact(serial(1, seg)).at(1)), quint8(0x20));
        seg[0] = 0x00; // toggle should be 1 now
        seg[1] = 'b';
        // Repeating toggle 0 aborts the transfer with 0x05030000.
        QCOMPARE(m_client->transact(serial(1, seg)).toHex(' '), serial(1, 0x80, 0x1F5001, 0x05030000).toHex(' '));

        SimConfig c = baseConfig();
        c.rejectFirmware = true;
        QVERIFY(start(c));
        // With rejectFirmware set, the same write that the RS-485 download uses to prepare the
        // transfer is refused with 0x06060000.
        QCOMPARE(write(0x1F5101, 0x2F, 3).toHex(' '), serial(1, 0x80, 0x1F5101, 0x06060000).toHex(' '));
    }

    void textBootloader()
    {
        SimConfig c = baseConfig();
        c.firmwareName = QStringLiteral("MS3TEST");
        QVERIFY(start(c));
        // Each block is 4120 hex-digit characters. Different seeds shift the pattern, so the
        // blocks differ and their order matters.
        auto block = [](char seed) {
            QByteArray b;
            for (int i = 0; i < 4120; ++i)
                b.append("0123456789abcdef"[(i + seed) % 16]);
            return b;
        };
        auto sendBlock = [this](const QByteArray &b) {
            // 206 chunks of 20 bytes send exactly 4120 bytes, followed by a carriage return that
            // ends the block.
            for (int i = 0; i < 206; ++i)
                m_client->send(b.mid(i * 20, 20));
            m_client->send("\r");
        };
        // The handshake, then the jump from the running firmware into the bootloader.
        m_client->send("hi\r");
        m_client->send(serial(1, 0x2B, 0x2FFF00, 0x55AA));
        // The acknowledgement frame and the bootloader's text arrive back to back, so both are
        // read up to the text's line end.
        QCOMPARE(m_client->receiveUntil("bootloader\r\n"), serial(1, 0x60, 0x2FFF00, 0x55AA) + "bootloader\r\n");
        m_client->send("OTHERFW\r");
        // A firmware name other than the configured "MS3TEST" gets no answer at all.
        QCOMPARE(m_client->collect(300), QByteArray());
        m_client->send("MS3TEST\r");
        QCOMPARE(m_client->receiveUntil("\n"), QByteArray("right\r\n"));
        m_client->send("e\r");
        QCOMPARE(m_client->receiveUntil("\n"), QByteArray("erased successfully\r\n"));
        const QByteArray b1 = block(0), b2 = block(5);
        for (const QByteArray &b : {b1, b2}) {
            m_client->send("w\r");
            QCOMPARE(m_client->receiveUntil("\n"), QByteArray("switch to block receive mode...\r\n"));
            sendBlock(b);
            QCOMPARE(m_client->receiveUntil("\n"), QByteArray("programmed.\r\n"));
        }
        QByteArray damaged = block(9);
        // Byte 1000 becomes 0x01, which is outside the hex-digit alphabet of the block. The
        // bootloader must answer "wrong data".
        damaged[1000] = '\x01';
        m_client->send("w\r");
        QCOMPARE(m_client->receiveUntil("\n"), QByteArray("switch to block receive mode...\r\n"));
        sendBlock(damaged);
        QCOMPARE(m_client->receiveUntil("\n"), QByteArray("wrong data\r\n"));
        m_client->send("go\r");
        QCOMPARE(m_client->receiveUntil("\n"), QByteArray("0\r\n"));
        // The image holds only the two accepted blocks, in order. The rejected block is not kept.
        QCOMPARE(m_drive->firmware().image(), b1 + b2);
        // The new program answers frames again.
        QCOMPARE(read(0x1F5601).toHex(' '), serial(1, 0x43, 0x1F5601, crc32(b1 + b2)).toHex(' '));
    }

    void storeInitReboot()
    {
        SimConfig c = baseConfig();
        // The restart takes 1.5 s, which is long enough for the 300 ms silence check and short
        // enough for the 15 s retry.
        c.rebootMs = 1500;
        QVERIFY(start(c));
        QCOMPARE(write(0x200003, 0x2B, 111).size(), 10);
        // The store request uses a 4-byte write to 0x1010/1. After it, 111 is the stored value,
        // and the later 222 is held only until the restart.
        QCOMPARE(write(0x101001, 0x23, 0x65766173).toHex(' '), serial(1, 0x60, 0x101001, 0x65766173).toHex(' '));
        QCOMPARE(write(0x200003, 0x2B, 222).size(), 10);
        // The restart that follows this write is what the silence check and the later read of 111
        // rely on.
        QCOMPARE(write(0x2FFF00, 0x2B, 0xAA55).toHex(' '), serial(1, 0x60, 0x2FFF00, 0xAA55).toHex(' '));
        // Silent while it restarts.
        m_client->send(serial(1, 0x40, 0x200003, 0));
        QCOMPARE(m_client->collect(300), QByteArray());
        QByteArray reply;
        // Each retry sends a new request, because requests made while the drive restarts get no
        // reply.
        QTRY_VERIFY_WITH_TIMEOUT((reply = read(0x200003)).size() == 10, 15000);
        QCOMPARE(reply.toHex(' '), serial(1, 0x4B, 0x200003, 111).toHex(' ')); // stored value survived
        // Writing 10 to 0x2FF0/1 makes the object return to its default of 0, replacing the stored
        // 111.
        QCOMPARE(write(0x2FF001, 0x2B, 10).size(), 10);                        // init: defaults
        QCOMPARE(readValue(0x200003), 0u);
    }

    void errorsHistoryAndIo()
    {
        QVERIFY(start(baseConfig()));
        QCOMPARE(write(0x5FF001, 0x2F, 3).size(), 10);
        // Injected fault 3 shows as bit 2 (0x0004) of the first error word. Fault n sets bit n -
        // 1, counted across 16-bit words.
        QCOMPARE(readValue(0x260100), 0x0004u);
        QVERIFY(readValue(0x604100) & 0x0008); // fault
        QCOMPARE(write(0x5FF001, 0x2F, 20).size(), 10);
        // Fault 20 is bit 19 overall, which is bit 3 of the second word, giving 0x0008.
        QCOMPARE(readValue(0x260200), 0x0008u);
        QCOMPARE(readValue(0x261001), 3u);
        QCOMPARE(readValue(0x261101), 20u);
        // History entries: sub 1 of 0x2610 and 0x2611 hold the fault numbers 3 and 20, and sub 7
        // holds their times. The newer entry must carry the later time.
        QVERIFY(readValue(0x261107) > readValue(0x261007)); // newer entry, later time
        // 0xFFFB clears only bit 2 of the mask, so fault 3 no longer shows in the first error
        // word.
        QCOMPARE(write(0x260501, 0x2B, 0xFFFB).size(), 10);  // mask off fault 3
        QCOMPARE(readValue(0x260100), 0u);
        QCOMPARE(write(0x5FF002, 0x2F, 1).size(), 10);
        QCOMPARE(write(0x604000, 0x2B, 0x80).size(), 10);    // fault reset
        // After the fault reset (control word 0x80), the status word under mask 0x4F reads 0x40,
        // and the second error word is clear as well.
        QCOMPARE(readValue(0x604100) & 0x4F, 0x40u);          // switch on disabled
        QCOMPARE(readValue(0x260200), 0u);

        // Each write and read pair checks that a value written to one object of 0x2010 shows in
        // another, with the values asserted here.
        QCOMPARE(write(0x201002, 0x2B, 0x0005).size(), 10);
        QCOMPARE(readValue(0x20100A), 0x0005u);
        QCOMPARE(write(0x201001, 0x2B, 0x0001).size(), 10);
        QCOMPARE(readValue(0x20100B), 0x0004u);
        QCOMPARE(write(0x20100E, 0x2B, 0x0002).size(), 10);
        QCOMPARE(readValue(0x201014), 0x0002u);
        QCOMPARE(write(0x20100D, 0x2B, 0x0003).size(), 10);
        QCOMPARE(readValue(0x201014), 0x0001u);
    }

    // ---- The demo drive --------------------------------------------------------

    void demoMovesBackAndForth()
    {
        // Without --demo the axis waits for the tool.
        QVERIFY(start(baseConfig()));
        QCOMPARE(readValue(0x604100) & 0x4F, 0x40u); // switch on disabled
        QCOMPARE(readValue(0x604000), 0u);
        // A drive started without demo must also report its demo as not running.
        QVERIFY(!m_drive->demoRunning());

        SimConfig c = baseConfig();
        c.demo = true;
        QVERIFY(start(c));
        QCOMPARE(readValue(0x604000), 0x000Fu);
        QCOMPARE(readValue(0x604100) & 0x6F, 0x27u); // operation enabled
        QCOMPARE(readValue(0x606100), 3u);           // profile velocity
        const qint32 startPosition = readSigned(0x606300);
        // +1000 rpm, then -600 rpm, then +1000 rpm again (10000 counts per turn).
        QTRY_VERIFY_WITH_TIMEOUT(readSigned(0x606C00) > 150000, 20000);
        QVERIFY(readSigned(0x606300) != startPosition);
        // While the axis accelerates, the two objects 0x6078 and 0x6077 must be nonzero. They are
        // read as signed 16-bit values.
        QVERIFY(qAbs(static_cast<qint16>(readValue(0x607800))) > 0);
        QVERIFY(qAbs(static_cast<qint16>(readValue(0x607700))) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(readSigned(0x606C00) < -90000, 30000);
        QVERIFY(readSigned(0x606C00) > -110000);
        // Seeing +1000 rpm a second time shows that the demo cycles instead of stopping after one
        // reversal.
        QTRY_VERIFY_WITH_TIMEOUT(readSigned(0x606C00) > 150000, 30000);
        QCOMPARE(readValue(0x604100) & 0x6F, 0x27u);
        QVERIFY(m_drive->demoRunning());
    }

    void demoEndsWhenTheToolTakesOver_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<quint8>("cmd");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<bool>("enabledAfter");
        // Each row writes one object the demo also drives. The write is acknowledged with its
        // value echoed, and the demo must stop at once.
        QTest::newRow("control word: shutdown") << 0x604000u << quint8(0x2B) << 0x06u << false;
        QTest::newRow("control word: enable again") << 0x604000u << quint8(0x2B) << 0x0Fu << true;
        QTest::newRow("mode") << 0x606000u << quint8(0x2F) << 3u << true;
        QTest::newRow("target velocity") << 0x60FF00u << quint8(0x23) << 30000u << true;
    }
    void demoEndsWhenTheToolTakesOver()
    {
        QFETCH(quint32, od);
        QFETCH(quint8, cmd);
        QFETCH(quint32, value);
        QFETCH(bool, enabledAfter);
        SimConfig c = baseConfig();
        c.demo = true;
        QVERIFY(start(c));
        QCOMPARE(write(od, cmd, value).toHex(' '), serial(1, 0x60, od, value).toHex(' '));
        QVERIFY(!m_drive->demoRunning());
        // The target velocity is taken after the write. For the velocity row it is 30000, and for
        // the other rows it is whatever the demo had set.
        const qint32 target = readSigned(0x60FF00);
        // Longer than half a demo cycle: a demo still running would have reversed.
        QTest::qWait(4500);
        QCOMPARE(readSigned(0x60FF00), target);
        if (enabledAfter) {
            QCOMPARE(readValue(0x604100) & 0x6F, 0x27u);
            // The tolerance scales with the target: for 30000 it is 30000 / 50 + 100 = 700
            // counts/s.
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(readSigned(0x606C00) - target) < qAbs(target) / 50 + 100, 10000);
        } else {
            // After the shutdown word 0x06 the status reads 0x21 (ready to switch on), and the
            // axis comes to rest at velocity 0.
            QCOMPARE(readValue(0x604100) & 0x6F, 0x21u); // ready to switch on
            QTRY_COMPARE_WITH_TIMEOUT(readSigned(0x606C00), 0, 10000);
        }
    }

    // The factory values of the real parameter databases, read over the line
    // and shown through the databases' own unit formulas.
    void factoryValuesArePlausible_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("model");
        QTest::addColumn<double>("busMin");
        QTest::addColumn<double>("busMax");
        QTest::newRow("RV1X2, 24-80 V DC") << QStringLiteral("marlo.dat3") << QStringLiteral("MARLO-RV1X2 V1.05") << 24.0 << 80.0;
        QTest::newRow("RV1X5, 220 V AC") << QStringLiteral("marlo_RV1X5.dat3") << QStringLiteral("MARLO-RV1X5 V2.01") << 280.0 << 340.0;
    }
    void factoryValuesArePlausible()
    {
        QFETCH(QString, db);
        QFETCH(QString, model);
        QFETCH(double, busMin);
        QFETCH(double, busMax);
        SimConfig c = baseConfig();
        // This test uses the real staged databases instead of the fixture, so the values and unit
        // formulas come from the product databases.
        c.dbPath = QStringLiteral(MARLO_STAGE_DIR "/") + db;
        c.model = model;
        // Node 9 checks that the drive answers as a node other than 1. Every read below passes 9
        // explicitly.
        c.nodeId = 9;
        c.demo = true; // the axis carries load, for the current below
        QVERIFY(start(c));
        Global *g = Global::getInstance();
        // Every value of the defaults table converts with this database's units.
        ObjectStore store;
        store.loadFromDictionary(model);
        // apply() returns the objects whose defaults did not convert. The first one is printed in
        // hex if the list is not empty.
        const QList<quint32> unconverted = SimDefaults::apply(store, SimDefaults::supplyForModel(model), 9);
        QVERIFY2(unconverted.isEmpty(), qPrintable(QString::number(unconverted.value(0), 16)));
        auto shown = [&](quint32 od, const QString &unit) {
            const QByteArray reply = read(od, 9);
            // An abort or a short reply yields NaN. Every range check fails on NaN, so an
            // unreadable object cannot pass.
            if (reply.size() != 10 || static_cast<quint8>(reply.at(1)) == 0x80)
                return qQNaN();
            const QString text = rawToDecimalText(g->getDataType(od), le32(reply, 5), QByteArray());
            // The raw value is stored as the object's current value, so later formulas that refer
            // to this object use what the drive holds.
            g->setCurrentValue(od, text); // formulas of other objects refer to it
            // "DEC" means the raw decimal text is used without a unit formula.
            return unit == QLatin1String("DEC") ? text.toDouble() : g->getDisplayValue(od, unit, text).toDouble();
        };
        // Objects other formulas refer to.
        for (quint32 od : {0x608F01u, 0x608F02u, 0x607500u, 0x607600u})
            QVERIFY(shown(od, QStringLiteral("DEC")) > 0);

        struct Check {
            quint32 od;
            const char *unit;
            double min, max;
        };
        const Check checks[] = {
            {0x270002, "°C", 20, 60},       {0x270003, "°C", 15, 80},     {0x607300, "%", 100, 500},
            {0x607200, "%", 100, 500},      {0x607F00, "rpm", 500, 10000}, {0x608000, "rpm", 1000, 10000},
            {0x641002, "DEC", 1, 50},       {0x607500, "Arms", 0.3, 100},  {0x607600, "Nm", 0.1, 200},
            {0x641006, "Nm/A", 0.05, 10},   {0x64100C, "mH", 0.05, 200},  {0x64100D, "Ohm", 0.05, 25},
            {0x641008, "kgcm2", 0.01, 500}, {0x60FB01, "1/s", 5, 1000},   {0x60F901, "DEC", 1, 65535},
            {0x60F902, "DEC", 1, 65535},    {0x60F601, "DEC", 1, 65535},  {0x60F602, "DEC", 1, 65535},
            {0x60F905, "Hz", 50, 5000},     {0x606500, "rev", 0.05, 100}, {0x220001, "kHz", 8, 20},
            {0x608F01, "DEC", 1000, 1 << 24}, {0x641010, "°C", 80, 160},
        };
        for (const Check &k : checks) {
            const double v = shown(k.od, QString::fromUtf8(k.unit));
            QVERIFY2(v >= k.min && v <= k.max, qPrintable(QStringLiteral("%1 shows %2 %3, expected %4..%5")
                                                              .arg(k.od, 6, 16, QLatin1Char('0')).arg(v).arg(QString::fromUtf8(k.unit))
                                                              .arg(k.min).arg(k.max)));
        }
        // The bus lies inside its own protection levels.
        const double bus = shown(0x270001, QStringLiteral("V"));
        QVERIFY2(bus >= busMin && bus <= busMax, qPrintable(QString::number(bus)));
        // The low-voltage level 0x2200/3 must lie below the bus voltage, and the high level
        // 0x2200/2 above it.
        QVERIFY(shown(0x220003, QStringLiteral("V")) < bus);
        QVERIFY(shown(0x220002, QStringLiteral("V")) > bus);
        // Currents: rated < limit <= what motor and drive can deliver.
        const double rated = shown(0x607500, QStringLiteral("Arms"));
        const double limit = shown(0x607300, QStringLiteral("Arms"));
        QVERIFY2(limit > rated, qPrintable(QStringLiteral("%1 <= %2").arg(limit).arg(rated)));
        // The 0.01 A margin allows for rounding, since the limit and the motor maximum come
        // through different formulas.
        QVERIFY(limit <= shown(0x641003, QStringLiteral("Arms")) + 0.01);
        QVERIFY(limit <= shown(0x27000E, QStringLiteral("Arms")));
        // A measured current is scaled as the database says (1 mA or 10 mA a
        // count): the axis carries load in the demo, and the value shown in
        // amperes is the model's.
        QTest::qWait(1500);
        const double iq = shown(0x607800, QStringLiteral("Ap"));
        // currentReading() is in milliamperes, so it is divided by 1000 to compare with the value
        // shown in amperes, within 0.05 A.
        const double axis = m_drive->motor().currentReading() / 1000.0;
        QVERIFY2(std::fabs(axis) > 0.05 && std::fabs(iq - axis) < 0.05,
                 qPrintable(QStringLiteral("I_q shows %1 A, the axis carries %2 A").arg(iq).arg(axis)));
        // Node ids follow the node the drive answers as.
        QCOMPARE(shown(0x210001, QStringLiteral("DEC")), 9.0);
        QCOMPARE(shown(0x210006, QStringLiteral("DEC")), 9.0);
        QCOMPARE(shown(0x101400, QStringLiteral("DEC")), double(0x89));
    }

    void linkFaults_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *k : {"split", "delay", "corrupt", "stray", "drop", "merge", "silent"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void linkFaults()
    {
        QFETCH(QString, kind);
        SimConfig c = baseConfig();
        if (kind == QLatin1String("split"))
            c.splitReplies = true;
        else if (kind == QLatin1String("delay"))
            c.delayMs = 200;
        else if (kind == QLatin1String("corrupt"))
            c.corruptPercent = 100;
        else if (kind == QLatin1String("stray"))
            c.strayPercent = 100;
        else if (kind == QLatin1String("drop"))
            c.dropPercent = 100;
        else if (kind == QLatin1String("merge"))
            c.mergePercent = 100;
        else
            c.silentAfterMs = 0;
        QVERIFY(start(c));
        const QByteArray request = serial(1, 0x40, 0x200003, 0);
        const QByteArray answer = serial(1, 0x4B, 0x200003, 0);
        m_client->send(request);
        if (kind == QLatin1String("split") || kind == QLatin1String("delay")) {
            // Splitting and a 200 ms delay only change the timing; the ten bytes that arrive must
            // be the exact answer.
            QCOMPARE(m_client->receive(10).toHex(' '), answer.toHex(' '));
        } else if (kind == QLatin1String("corrupt")) {
            const QByteArray got = m_client->receive(10);
            QCOMPARE(got.left(9).toHex(' '), answer.left(9).toHex(' '));
            // Corruption touches only the checksum byte; the node and SDO bytes arrive intact.
            QVERIFY(got.at(9) != answer.at(9));
        } else if (kind == QLatin1String("stray")) {
            const QByteArray got = m_client->receiveUntil(answer);
            // The answer arrives intact after 1 to 3 stray bytes, so 11 to 13 bytes in total.
            QVERIFY2(got.endsWith(answer) && got.size() >= 11 && got.size() <= 13, got.toHex(' ').constData());
        } else if (kind == QLatin1String("merge")) {
            // At 100 % merging, the first reply is held back. The second request then brings both
            // replies together, 20 bytes.
            QCOMPARE(m_client->collect(300), QByteArray());
            m_client->send(request);
            QCOMPARE(m_client->receive(20).toHex(' '), (answer + answer).toHex(' '));
        } else {
            QCOMPARE(m_client->collect(300), QByteArray());
        }
    }

    void programLifecycle()
    {
        const QString program = QStringLiteral(MARLO_STAGE_DIR "/marlo-drive-sim");
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
        // A separate link name keeps the child process from clashing with the in-process
        // simulators' port1, port2 and so on.
        const QString link = m_dir.filePath(QStringLiteral("process-port"));
        QProcess sim;
        sim.start(program, {QStringLiteral("--db"), m_db, QStringLiteral("--serial"), link, QStringLiteral("--id"),
                            QStringLiteral("5"), QStringLiteral("--verbose"), QStringLiteral("--model"),
                            QStringLiteral("MARLO-RV1X5 V2")});
        QVERIFY(sim.waitForStarted(10000));
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += sim.readAllStandardOutput()).contains("ready"), 15000);
        // The first line of standard output must name the serial link and "ready". The simulator
        // is started with --id 5, so node 1 requests must go unanswered.
        QVERIFY2(out.startsWith("marlo-drive-sim: serial " + QFile::encodeName(link) + " ready"), out.constData());
        SerialClient client;
        QVERIFY(client.open(link));
        client.send(serial(1, 0x40, 0x100A00, 0)); // node 1 is someone else
        QCOMPARE(client.collect(300), QByteArray());
        client.send(serial(5, 0x40, 0x100A00, 0));
        // 14 is the length of "MARLO-RV1X5 V2", announced in a 0x41 initiate reply.
        QCOMPARE(client.receive(10).toHex(' '), serial(5, 0x41, 0x100A00, 14).toHex(' '));
        QByteArray err;
        // With --verbose the program logs each frame in hex to stderr: "tx" for replies and "rx"
        // for requests.
        QTRY_VERIFY_WITH_TIMEOUT((err += sim.readAllStandardError()).contains("serial tx: 05 41 0A 10 00 0E"), 10000);
        QVERIFY(err.contains("serial rx: 05 40 0A 10 00"));
        sim.terminate();
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        // After a normal exit, the link path must not be left behind as a symbolic link.
        QVERIFY(!QFileInfo(link).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TestSimSerial)
#include "tst_sim_serial.moc"

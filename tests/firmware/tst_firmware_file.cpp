// The firmware file, the segments of the segmented download and the
// messages of a silent download: pure logic, no link.
#include "FirmwareTestSupport.h"
#include "firmware/DownloadConnectionChecker.h"
#include "firmware/DownloadSegment.h"

#include <QtTest>

using namespace firmwaretest;

// Tests FirmwareFile, DownloadSegment and DownloadConnectionChecker directly, without any link or
// process.
class TestFirmwareFile : public QObject
{
    Q_OBJECT

private slots:
    void parsesHeaderAndImage()
    {
        FirmwareFile f;
        QString reason;
        // The header's dot-separated parts give the description as first part, ". ", third part,
        // ". \nCRC: " and the second part in capitals.
        QVERIFY2(f.parse("This is RV1X5 firmware.ab12cd34.Release 3\r\n0A1B2C\r\n", &reason), qPrintable(reason));
        QCOMPARE(f.firmwareName(), QStringLiteral("RV1X5"));
        QCOMPARE(f.crcText(), QStringLiteral("AB12CD34"));
        QCOMPARE(f.description(), QStringLiteral("This is RV1X5 firmware. Release 3. \nCRC: AB12CD34"));
        // Sent lower-cased, with its line end (the carriage return is kept as the file has it).
        QCOMPARE(f.image(), QByteArray("0a1b2c\r\n"));
    }

    void headerWithFewerPartsShownUnchanged()
    {
        FirmwareFile f;
        // With no dots the header is the description as written, and there is no checksum.
        QVERIFY(f.parse("This is MARLO firmware without checksum\nabc\n"));
        QCOMPARE(f.description(), QStringLiteral("This is MARLO firmware without checksum"));
        QVERIFY(f.crcText().isEmpty());
    }

    void refusesBrokenFiles_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // Each row must fail with a reason and leave the file invalid.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no firmware name") << QByteArray("Release notes.1.2\nabcdef\n");
        QTest::newRow("header only") << QByteArray("This is MARLO firmware.1.2");
        // An image line of only spaces counts as empty.
        QTest::newRow("empty image line") << QByteArray("This is MARLO firmware.1.2\n   \n");
        QTest::newRow("control character in image") << QByteArray("This is MARLO firmware.1.2\nab\x01" "cd\n");
        // Bytes above 0x7F are refused like control characters.
        QTest::newRow("binary image") << QByteArray("This is MARLO firmware.1.2\nab\xff\xfe\n");
    }
    void refusesBrokenFiles()
    {
        QFETCH(QByteArray, contents);
        FirmwareFile f;
        QString reason;
        QVERIFY(!f.parse(contents, &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!f.isValid());
    }

    void extensionInAnyCase_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        // The suffix is compared without regard to case, and only at the very end of the path.
        QTest::newRow("lower") << "/x/fw.marlo" << true;
        QTest::newRow("capitals") << "/x/FW.MARLO" << true;
        QTest::newRow("mixed") << "/x/fw.Marlo" << true;
        QTest::newRow("other") << "/x/fw.bin" << false;
        QTest::newRow("suffix inside") << "/x/fw.marlo.txt" << false;
    }
    void extensionInAnyCase()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        QCOMPARE(FirmwareFile::hasFirmwareExtension(path), accepted);
    }

    void loadsFromDiskAndReadsCarriedVersion()
    {
        QTemporaryDir dir;
        // The version is read back from inside the hex text, after "SWVER:".
        const QString path = writeFile(dir, QStringLiteral("a.MARLO"), fileContents(imageLine(300, QStringLiteral("MARLO-S3 V2.07"))));
        FirmwareFile f;
        QVERIFY(f.load(path));
        QCOMPARE(f.carriedVersion(), QStringLiteral("MARLO-S3 V2.07"));
        // 300 characters plus the line end.
        QCOMPARE(f.image().size(), 301);
        // A missing file makes load fail.
        QVERIFY(!f.load(dir.filePath(QStringLiteral("missing.marlo"))));
    }

    void fitsDriveByName()
    {
        // A name fits when the drive's version carries it, in any case; an empty name fits none.
        QVERIFY(FirmwareFile::fitsDrive(QStringLiteral("MARLO"), QStringLiteral("MARLO-S3 V1.00")));
        QVERIFY(FirmwareFile::fitsDrive(QStringLiteral("marlo"), QStringLiteral("MARLO-S3 V1.00")));
        QVERIFY(!FirmwareFile::fitsDrive(QStringLiteral("RV1X5"), QStringLiteral("MARLO-S3 V1.00")));
        QVERIFY(!FirmwareFile::fitsDrive(QString(), QStringLiteral("MARLO-S3 V1.00")));
    }

    // The segments an image is cut into: command byte and data, in order.
    void segmentLayouts_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QList<int>>("progress");
        // 0x09 has toggle 0, bits 1 to 3 giving 4 unused bytes and bit 0 marking the last segment,
        // so 7 − 4 = 3 bytes "abc" padded with zeros.
        QTest::newRow("3 bytes") << QByteArray("abc") << QStringList{"09 61626300000000"} << QList<int>{100};
        QTest::newRow("7 bytes") << QByteArray("abcdefg")
                                 << QStringList{"00 61626364656667", "1f 00000000000000"} << QList<int>{0, 100};
        QTest::newRow("10 bytes") << QByteArray("abcdefghij")
                                  << QStringList{"00 61626364656667", "19 68696a00000000"} << QList<int>{0, 100};
        QTest::newRow("14 bytes") << QByteArray("abcdefghijklmn")
                                  << QStringList{"00 61626364656667", "10 68696a6b6c6d6e", "0f 00000000000000"}
                                  << QList<int>{0, 50, 100};
        QTest::newRow("capitals lower-cased") << QByteArray("ABCDEFG\n")
                                              << QStringList{"00 61626364656667", "1d 0a000000000000"} << QList<int>{0, 100};
    }
    void segmentLayouts()
    {
        QFETCH(QByteArray, image);
        QFETCH(QStringList, segments);
        QFETCH(QList<int>, progress);
        QStringList got;
        QList<int> percents;
        int pos = 0;
        // The guard ends the loop if no segment is ever marked last.
        for (int guard = 0; guard < 100; ++guard) {
            const DownloadSegment s = DownloadSegment::at(image, pos);
            got << QString::fromLatin1(s.bytes.left(1).toHex() + ' ' + s.bytes.mid(1).toHex());
            percents << s.progress;
            pos = s.nextPos;
            if (s.last)
                break;
        }
        QCOMPARE(got, segments);
        QCOMPARE(percents, progress);
    }

    // The seven data bytes travel in the object and data fields of a request.
    void segmentSplitsIntoRequestFields()
    {
        const DownloadSegment s = DownloadSegment::at(QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7), 0);
        // The first three data bytes form the object field, index 0x0201 from the first two low
        // byte first and subindex 3 from the third; the last four form the data field low byte
        // first.
        QCOMPARE(s.frameOd(), 0x020103u);
        QCOMPARE(s.frameData(), 0x07060504u);
    }

    void silenceMessages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        // type and step pick the checker's message; idle RS232 step 0 and type 2 step 5 give no
        // text, and an unknown step gives the general message.
        QTest::newRow("rs232 handshake") << 0 << 1 << "Shake hands with no response! Please Check Connection!";
        QTest::newRow("rs232 name") << 0 << 2 << "Firmware not match!";
        QTest::newRow("rs232 block") << 0 << 5 << "Programming overtime! Please Check Connection!";
        QTest::newRow("rs232 idle") << 0 << 0 << "";
        QTest::newRow("rs485 stop") << 1 << 1 << "Bootloader with no response! Please Check Connection!";
        QTest::newRow("can segments") << 3 << 3 << "Downloading with no response! Please Check Connection!";
        QTest::newRow("can last") << 4 << 4 << "Download finished but no response! Please Check Connection!";
        QTest::newRow("can start") << 2 << 5 << "";
        QTest::newRow("can unknown") << 2 << 9 << "Unknown error during download! Please Check Connection!";
    }
    void silenceMessages()
    {
        QFETCH(int, type);
        QFETCH(int, step);
        QFETCH(QString, text);
        // silenceMessage returns Latin-1 bytes, turned into a QString for the comparison.
        QCOMPARE(QString::fromLatin1(DownloadConnectionChecker::silenceMessage(type, step)), text);
    }
};

QTEST_GUILESS_MAIN(TestFirmwareFile)
#include "tst_firmware_file.moc"

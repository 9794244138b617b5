// The logic behind the drive pages, without widgets: finding objects,
// error words and the log of errors seen, the error history's order, the
// I/O function tables, PDO mapping entries and the Modbus list.
#include "../dictionary/DictionaryFixture.h"
#include "dictionary/Global.h"
#include "settings/MyLinguist.h"
#include "views/DictionarySearch.h"
#include "views/DigitalIo.h"
#include "views/ErrorHistoryData.h"
#include "views/ErrorWords.h"
#include "views/ModbusList.h"
#include "views/PdoMapping.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks the widget-free logic against a six-object dictionary written into a temporary directory,
// which is also made the working directory, so sys/sys.ini and every written file land there.
class TestDrivePagesCore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Three objects carry numeric Modbus addresses, two have "N" and the mapping entry has none.
    // The error word's comment mixes bit lines with a remark without a bit and a bit beyond 16,
    // and the speed's name holds a comma and quotes for the CSV test.
    static QList<DictionaryFixture::Row> rows()
    {
        using R = DictionaryFixture::Row;
        const QString lf = QStringLiteral("\n");
        R status{"6041", "00", "状态字", "Statusword", "Unsigned16", "RO", "10", "[HEX]N", "1100"};
        R mode{"6060", "00", "运行模式", "Modes_Of_Operation", "Integer8", "RW", "08", "[DEC]N", "1200"};
        R name{"1008", "00", "设备名称", "Device_Name", "Visible String", "RO", "08", "[String]N", "N"};
        R speed{"6081", "00", "轮廓速度", "Profile_Velocity", "Unsigned32", "RW", "20", "[DEC]N", "1102"};
        R map{"1600", "01", "RPDO1映射1", "RPDO1_Map_1", "Unsigned32", "RW", "20", "[HEX]N", ""};
        R word{"2601", "00", "错误状态字1", "Error_State1", "Unsigned16", "RO", "10", "[HEX]N", "N"};
        word.comment = "0:Extended error" + lf + "3:Encoder count error(lost pulses)" + lf + "remark without bit" + lf
                       + "4:Over current (not maskable)" + lf + "17:beyond the word";
        speed.name = QStringLiteral("Profile_Velocity, \"max\"");
        return {status, mode, name, speed, map, word};
    }

private slots:
    void initTestCase()
    {
        // The language manager keeps its choice in ./sys/sys.ini.
        QVERIFY(QDir::setCurrent(m_dir.path()) && QDir().mkpath(QStringLiteral("sys")));
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        const QString path = m_dir.filePath(QStringLiteral("core.dat3"));
        QVERIFY(DictionaryFixture::write(path, rows()));
        Global::getInstance()->setDatFilePath(path);
        QVERIFY(Global::getInstance()->loadODDatabase());
    }

    // Typing finds objects by index in its usual spellings, by either name
    // and by Modbus address; a Modbus text "N" is no address.
    void searchFindsObjects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<quint32>>("found");
        QTest::newRow("index") << "6060" << QList<quint32>{0x606000};
        QTest::newRow("0x and subindex") << "0x6041.0" << QList<quint32>{0x604100};
        QTest::newRow("colon") << "1600:01" << QList<quint32>{0x160001};
        // "60" is a prefix of three indexes; matches come in the fixture's order, as the Chinese
        // row also shows with 6041 before 2601.
        QTest::newRow("index prefix") << "60" << QList<quint32>{0x604100, 0x606000, 0x608100};
        QTest::newRow("english name, any case") << "modes_of" << QList<quint32>{0x606000};
        QTest::newRow("chinese name") << "状态" << QList<quint32>{0x604100, 0x260100};
        QTest::newRow("modbus address") << "1102" << QList<quint32>{0x608100};
        QTest::newRow("another address") << "1200" << QList<quint32>{0x606000};
        QTest::newRow("nothing") << "no such object" << QList<quint32>{};
    }
    void searchFindsObjects()
    {
        QFETCH(QString, text);
        QFETCH(QList<quint32>, found);
        DictionarySearch search;
        search.setEntries(DictionarySearch::entriesOfDictionary());
        QList<quint32> ods;
        // matchingRows returns row numbers into entries(), mapped back to object keys so the
        // expected lists read as indexes.
        for (int row : search.matchingRows(text))
            ods << search.entries().at(row).od;
        QCOMPARE(ods, found);
    }

    void searchNextWrapsRound()
    {
        DictionarySearch search;
        search.setEntries(DictionarySearch::entriesOfDictionary());
        const QList<int> rows = search.matchingRows(QStringLiteral("60"));
        QCOMPARE(rows.size(), 3);
        // nextMatch steps from the given row to the next match and wraps from the last to the
        // first; a start of -1 gives the first match, and text with no match gives -1.
        QCOMPARE(search.nextMatch(QStringLiteral("60"), rows.at(0)), rows.at(1));
        QCOMPARE(search.nextMatch(QStringLiteral("60"), rows.at(2)), rows.at(0));
        QCOMPARE(search.nextMatch(QStringLiteral("60"), -1), rows.at(0));
        QCOMPARE(search.nextMatch(QStringLiteral("zzz"), 0), -1);
    }

    void errorCommentGivesBitTexts()
    {
        // Of five comment lines only three become bit texts: the line without a bit number is
        // skipped and bit 17, beyond the 16-bit word, is dropped; "Over current (not maskable)"
        // yields "Over current".
        const QList<ErrorWords::BitText> bits = ErrorWords::parseComment(Global::getInstance()->getODComment(0x260100));
        QCOMPARE(bits.size(), 3);
        QCOMPARE(bits.at(0).bit, 0);
        QCOMPARE(bits.at(1).bit, 3);
        QCOMPARE(bits.at(1).text, QStringLiteral("Encoder count error")); // the remark in parentheses dropped
        QCOMPARE(bits.at(2).text, QStringLiteral("Over current"));
        // Unmaskable depends on word and bit together: bit 4 is fixed in word 1 but not in word 2.
        QVERIFY(ErrorWords::isUnmaskable(ErrorWords::kWord1, 4));
        QVERIFY(!ErrorWords::isUnmaskable(ErrorWords::kWord2, 4));
        QVERIFY(!ErrorWords::isUnmaskable(ErrorWords::kWord1, 3));
    }

    void lampFollowsMaskAndWord_data()
    {
        QTest::addColumn<quint32>("word");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<int>("lamp");
        // Bit 3 is set in 0x8; under mask 0x8 it is Active, under mask 0 Masked, and with the bit
        // clear under a full mask the lamp is Clear.
        QTest::newRow("masked off, set") << 0x8u << 0x0u << int(ErrorWords::Lamp::Masked);
        QTest::newRow("reported, set") << 0x8u << 0x8u << int(ErrorWords::Lamp::Active);
        QTest::newRow("reported, clear") << 0x0u << 0xFFFFu << int(ErrorWords::Lamp::Clear);
    }
    void lampFollowsMaskAndWord()
    {
        QFETCH(quint32, word);
        QFETCH(quint32, mask);
        QFETCH(int, lamp);
        QCOMPARE(int(ErrorWords::lampOf(3, word, mask)), lamp);
    }

    // The log opens an entry when a bit comes up and closes it when it goes;
    // a lost link does not close what was active.
    void errorLogKeepsTimes()
    {
        ErrorLog log;
        const QDateTime t0 = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
        log.update(ErrorWords::kWord1, 0x0000, t0);
        QVERIFY(log.entries().isEmpty());
        log.update(ErrorWords::kWord1, 0x0008, t0.addSecs(10));
        // The same value a second later opens no second entry; only a changed bit counts.
        log.update(ErrorWords::kWord1, 0x0008, t0.addSecs(11));
        log.update(ErrorWords::kWord2, 0x0001, t0.addSecs(12));
        QCOMPARE(log.entries().size(), 2);
        QCOMPARE(log.activeEntries().size(), 2);
        // forgetLastValues drops the remembered words as after a lost link; the next update with
        // the bit still set neither closes nor duplicates the open entry.
        log.forgetLastValues();
        log.update(ErrorWords::kWord1, 0x0008, t0.addSecs(20)); // still there after reconnecting
        QCOMPARE(log.entries().size(), 2);
        log.update(ErrorWords::kWord1, 0x0000, t0.addSecs(30));
        QCOMPARE(log.activeEntries().size(), 1);
        const ErrorLog::Entry first = log.entries().at(0);
        QCOMPARE(first.bit, 3);
        QCOMPARE(first.appeared, t0.addSecs(10));
        QCOMPARE(first.cleared, t0.addSecs(30));
        // A bit that comes back opens a fresh entry rather than reopening the old one.
        log.update(ErrorWords::kWord1, 0x0008, t0.addSecs(40)); // again: a new entry
        QCOMPARE(log.entries().size(), 3);
        const QString text = log.toText([](quint32, int bit) { return QStringLiteral("bit%1").arg(bit); },
                                        QStringLiteral("active"));
        // toText writes one line per entry: appeared, cleared or the given placeholder, the word
        // and bit as 2601.3, then the callback's name.
        QCOMPARE(text.count(QLatin1Char('\n')), 3);
        QVERIFY(text.contains(QStringLiteral("2026-01-01T08:00:10\t2026-01-01T08:00:30\t2601.3\tbit3")));
        QVERIFY(text.contains(QStringLiteral("\tactive\t2602.0\tbit0")));
    }

    // Values come in any order; the rows are sorted newest first only when
    // the last entry's time arrives.
    void historySortsOnCompleteCycle()
    {
        ErrorHistoryData h;
        const QList<quint32> ods = ErrorHistoryData::objects();
        QCOMPARE(ods.size(), 64);
        QCOMPARE(ods.at(6), 0x261008u);  // PWM state before the time
        QCOMPARE(ods.at(7), 0x261007u);
        for (int entry = 7; entry >= 0; --entry) {
            // Entry n lives at index 0x2610 + n, so entry 2 has base 0x261200; values are filled
            // newest entry first without any time, and none of them may complete the cycle.
            const quint32 base = (0x2610u + entry) << 8;
            QVERIFY(!h.setValue(base | 1, QString::number(entry + 1)));
            QVERIFY(!h.setValue(base | 6, entry == 2 ? QStringLiteral("255") : QStringLiteral("3")));
            QVERIFY(!h.setValue(base | 2, QStringLiteral("31.456")));
        }
        QVERIFY(h.rows().at(0).at(0).isEmpty()); // nothing sorted before the cycle ends
        for (int entry = 0; entry < 8; ++entry) {
            const bool last = entry == 7;
            // Only entry 7's time, the last object listed, returns true. Entry 2 gets time 500 and
            // the others 100 + entry, so newest first gives entry 2, then 7 down to 0, hence codes
            // 3, 8, …, 1.
            QCOMPARE(h.setValue(((0x2610u + entry) << 8) | 7, QString::number(entry == 2 ? 500 : 100 + entry)), last);
        }
        const QList<QStringList> rows = h.rows();
        QCOMPARE(rows.at(0).at(0), QStringLiteral("3"));     // entry 2 has the newest time
        // 255 appears as -1, its value read as a signed byte.
        QCOMPARE(rows.at(0).at(5), QStringLiteral("-1"));    // mode 255
        QCOMPARE(rows.at(0).at(1), QStringLiteral("31.46")); // two decimals
        QCOMPARE(rows.at(1).at(0), QStringLiteral("8"));
        QCOMPARE(rows.at(7).at(0), QStringLiteral("1"));
    }

    void ioFunctionTablesLoad()
    {
        const QString path = m_dir.filePath(QStringLiteral("io.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Lines before any section count as inputs and [DigitIN] adds to them; blank lines, lines
        // without a slash and spaces inside the number are skipped, so "Reset/ 0x00 02" gives
        // 0x0002.
        f.write("Enable/0x0001\nReset/ 0x00 02\n\nno slash here\n[DigitOUT]\nReady/0001\nBrake/0x0008\n[DigitIN]\nSel 0/0x8001\n");
        f.close();
        const DigitalIo::FunctionTables t = DigitalIo::loadFunctionTables(path);
        QCOMPARE(t.inputs.size(), 3);
        QCOMPARE(t.inputs.at(1).name, QStringLiteral("Reset"));
        QCOMPARE(t.inputs.at(1).value, 0x0002u);
        QCOMPARE(t.inputs.at(2).value, 0x8001u);
        QCOMPARE(t.outputs.size(), 2);
        QCOMPARE(t.outputs.at(1).value, 0x0008u);
        // A missing file gives empty tables, not an error.
        QVERIFY(DigitalIo::loadFunctionTables(m_dir.filePath(QStringLiteral("missing.ini"))).inputs.isEmpty());
    }

    void ioNamesOfValue_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one bit, grouped ones left out") << 0x0001u << QStringList{"Enable", "Both"};
        QTest::newRow("two bits") << 0x0003u << QStringList{"Enable", "Reset", "Both"};
        QTest::newRow("group 8") << 0x8002u << QStringList{"Sel 1"};
        QTest::newRow("group 8, two") << 0x8003u << QStringList{"Sel 0", "Sel 1"};
        QTest::newRow("none") << 0x0000u << QStringList{};
    }
    void ioNamesOfValue()
    {
        QFETCH(quint32, value);
        QFETCH(QStringList, names);
        const QList<DigitalIo::Function> table{{"Enable", 0x0001}, {"Reset", 0x0002}, {"Both", 0x0003},
                                               {"Grouped", 0x5001}, {"Sel 0", 0x8001}, {"Sel 1", 0x8002},
                                               {"Speed 0", 0x9001}};
        // A name matches when its top hex digit equals the value's and its low bits share a bit:
        // 0x0001 picks Enable and Both but not 0x5001 or 0x8001; 0x8003 picks both Sel names but
        // not 0x9001.
        QCOMPARE(DigitalIo::namesOf(table, value), names);
    }

    void ioCombineFunctions_data()
    {
        QTest::addColumn<QList<quint32>>("values");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint32>("sum");
        QTest::newRow("plain") << QList<quint32>{0x0010, 0x0020} << true << 0x30u;
        QTest::newRow("same group above 4") << QList<quint32>{0x5001, 0x5002} << true << 0x5003u;
        QTest::newRow("different groups above 4") << QList<quint32>{0x5001, 0x6001} << false << 0u;
        QTest::newRow("plain and group above 4") << QList<quint32>{0x0001, 0x8001} << false << 0u;
        QTest::newRow("none") << QList<quint32>{} << true << 0u;
    }
    void ioCombineFunctions()
    {
        QFETCH(QList<quint32>, values);
        QFETCH(bool, ok);
        QFETCH(quint32, sum);
        // 0xDEAD shows that a refused combine leaves the result untouched; 0x5001 and 0x5002 merge
        // into 0x5003, while mixed groups above 4 or a plain value with one are refused.
        quint32 result = 0xDEAD;
        QCOMPARE(DigitalIo::combine(values, &result), ok);
        QCOMPARE(result, ok ? sum : 0xDEADu);
    }

    void pdoEntriesEncodeAndDecode()
    {
        const PdoMapping::Entry e = PdoMapping::entryFor(0x606000);
        QCOMPARE(e.bits, quint8(8));
        // An entry encodes as index << 16 | subindex << 8 | bit length: 0x6060, 00 and 8 bits give
        // 0x60600008; 0 decodes to an empty entry.
        QCOMPARE(PdoMapping::encode(e), 0x60600008u);
        QCOMPARE(PdoMapping::encode(PdoMapping::entryFor(0x608100)), 0x60810020u);
        const PdoMapping::Entry d = PdoMapping::decode(0x60410010);
        QCOMPARE(d.od(), 0x604100u);
        QCOMPARE(d.bits, quint8(16));
        QVERIFY(PdoMapping::decode(0).isEmpty());
        QCOMPARE(PdoMapping::describe(0x60410010), QStringLiteral("6041.00  16 bit  Statusword"));
        // PDO numbers count from 1: transmit mapping 3 is 0x1A02.00 and receive communication 8 is
        // 0x1407.00.
        QCOMPARE(PdoMapping::mappingObject(PdoMapping::Direction::Transmit, 3), 0x1A0200u);
        QCOMPARE(PdoMapping::communicationObject(PdoMapping::Direction::Receive, 8), 0x140700u);
    }

    // Every object with an address, in dictionary order; names with commas
    // and quotes survive the CSV.
    void modbusListAndCsv()
    {
        const QList<ModbusList::Row> rows = ModbusList::rowsOfDictionary();
        QStringList keys;
        for (const ModbusList::Row &r : rows)
            keys << r.key;
        // Only objects with numeric addresses are listed; 1008 and 2601 have "N" and 1600.01 has
        // none.
        QCOMPARE(keys, (QStringList{"604100", "606000", "608100"}));
        const QString csv = ModbusList::toCsv(rows);
        QVERIFY(csv.startsWith(QStringLiteral("ModBus,Index,Name,ATTR,Type\r\n")));
        // A field with a comma is quoted and its inner quotes doubled, with CRLF after each row.
        QVERIFY(csv.contains(QStringLiteral("1102,608100,\"Profile_Velocity, \"\"max\"\"\",RW,Unsigned32\r\n")));
        const QString path = m_dir.filePath(QStringLiteral("list.csv"));
        QString error;
        QVERIFY2(ModbusList::saveCsv(rows, path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved file is the UTF-8 byte order mark followed by exactly the CSV text.
        QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF") + csv.toUtf8());
        // A directory that does not exist makes saveCsv fail and fill the error text.
        QVERIFY(!ModbusList::saveCsv(rows, m_dir.filePath(QStringLiteral("no/such/dir/x.csv")), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDrivePagesCore)
#include "tst_drive_pages_core.moc"

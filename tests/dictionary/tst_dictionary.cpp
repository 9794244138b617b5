// Object dictionary: loading the parameter database, value conversions and
// unit formulas, and the handling of damaged databases.
#include "DictionaryFixture.h"
#include "settings/IniSettings.h"
#include "settings/MyLinguist.h"
#include "dictionary/DictionaryReader.h"
#include "dictionary/FormulaEngine.h"
#include "comm/RS232Protocol.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"
#include "dictionary/ValueConversion.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <thread>

using Row = DictionaryFixture::Row;

// All tests share one Global singleton, and init reloads ref.dat3 and sets 608F01 before each
// test. A test that loads another database or changes a value therefore leaves nothing behind for
// the next one.
class TestDictionary : public QObject
{
    Q_OBJECT

private:
    // Made the working directory in initTestCase; it holds the sys folder and every database
    // written here, and it is removed with the test object.
    QTemporaryDir m_dir;
    QString m_dbPath;
    Global *g = nullptr;

    // Writes the rows to a fresh file in the temporary directory and makes that file the loaded
    // dictionary. Returns false, with the error logged, when writing fails, and also when
    // loadODDatabase refuses the file.
    bool loadRows(const QList<Row> &rows, const QString &fileName)
    {
        const QString path = m_dir.filePath(fileName);
        // write() runs CREATE TABLE Sheet1, which would fail on a file left by an earlier call
        // with the same name.
        QFile::remove(path);
        QString error;
        if (!DictionaryFixture::write(path, rows, &error)) {
            qWarning() << error;
            return false;
        }
        g->setDatFilePath(path);
        return g->loadODDatabase();
    }

    // Sixteen objects. Each formula cell holds one "[key]expression" per line, and key pairs such
    // as "DEC rpm" and "rpm DEC" hold the two directions of one unit. 608F01 is the reference of
    // the rpm and rps/s formulas; 2001 refers to 99990000, which no row defines.
    static QList<Row> referenceRows()
    {
        return {
            {"6063", "00", "实际位置", "Pos_Actual_Raw", "Integer32", "RO", "4", "[DEC]N\n[HEX]N", "3900"},
            {"606C", "00", "实际速度", "Velocity Actual", "Integer32", "RO", "4",
             "[DEC rpm]N*60/[608F0100]\n[rpm DEC]N*[608F0100]/60", "3901"},
            {"608F", "01", "编码器分辨率", "Encoder Resolution", "Unsigned32", "RW", "4", "[DEC]N", "N"},
            {"6078", "00", "实际电流", "Current Actual", "Integer16", "RO", "2",
             "[DEC Arms]N/1000/sqrt(2)\n[Arms DEC]N*1000*Math.sqrt(2)", "3902"},
            {"1008", "00", "设备名称", "Device Name", "Visible String", "RO", "4", "[String]N", "N"},
            {"2F80", "00", "代码", "Code", "Unsigned32", "RW", "4", "[ASCII]N\n[DEC]N", "N"},
            {"6060", "00", "运行模式", "Modes of operation", "Integer8", "RW", "1", "[DEC]N", "3903"},
            {"2000", "01", "偏移", "Offset", "Integer16", "RW", "2", "[mm]10-N\n[DEC]N", "N"},
            {"6040", "00", "控制字", "Controlword", "Unsigned16", "RW", "2", "[HEX]N\n[DEC]N", "3904"},
            {"2002", "00", "面积", "Area", "Unsigned32", "RW", "4", "[DEC mm2]sqrt(N)\n[mm2 DEC]N*N", "N"},
            {"2001", "00", "坏公式", "Broken", "Integer16", "RW", "2", "[DEC V]N*(2\n[V DEC]N/[99990000]", "N"},
            {"2003", "00", "电压", "Voltage", "Integer16", "RW", "2", "[DEC V]N/1000\n[V DEC]N*1000", "N"},
            {"607F", "00", "最大速度", "Max_Profile_Speed", "Unsigned32", "RW", "4",
             "[DEC rpm]N*60/[608F0100]\n[rpm DEC]N*[608F0100]/60", "N"},
            {"6083", "00", "加速度", "Profile_Acceleration", "Unsigned32", "RW", "4",
             "[DEC rps/s]N/[608F0100]\n[rps/s DEC]N*[608F0100]", "N"},
            {"2004", "00", "字节", "Byte", "Unsigned8", "RW", "1", "[DEC]N\n[HEX]N", "N"},
            {"100A", "00", "软件版本", "Software_Version", "Visible String", "RO", "4", "[DEC]N", "N"},
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sys")));
        QVERIFY(QDir::setCurrent(m_dir.path()));
        writeIniValue(sysIniPath(), QStringLiteral("/sys/language"), QStringLiteral("English"));
        g = Global::getInstance();
        QVERIFY(loadRows(referenceRows(), QStringLiteral("ref.dat3")));
    }

    void init()
    {
        // Each test starts from the reference dictionary with known formula inputs.
        g->setDatFilePath(m_dir.filePath(QStringLiteral("ref.dat3")));
        QVERIFY(g->loadODDatabase());
        // The divisor of the rpm formulas: with 10000, 5000 counts give 5000 * 60 / 10000 = 30
        // rpm.
        g->setCurrentValue(0x608F01, QStringLiteral("10000"));
    }

    void loadsKeysTypesAndFormulas()
    {
        // One listed object per reference row.
        QCOMPARE(g->odList().size(), referenceRows().size());
        QVERIFY(g->contains(0x606300));
        QCOMPARE(g->getODKey(0x606c00), QStringLiteral("606C00"));
        QCOMPARE(g->getODName(0x606300), QStringLiteral("Pos_Actual_Raw"));
        // Two-word first key: the unit is the default and comes first, DEC second.
        QCOMPARE(g->getDefaultUnit(0x606C00), QStringLiteral("rpm"));
        QCOMPARE(g->getUnitList(0x606C00), (QStringList{"rpm", "DEC"}));
        QCOMPARE(g->getDefaultUnit(0x606300), QStringLiteral("DEC"));
        QCOMPARE(g->getUnitList(0x606300), (QStringList{"DEC", "HEX"}));
        // Every object referenced by a formula is read after connecting, once.
        QCOMPARE(g->formulaODListFull(), (QList<quint32>{0x608F01, 0x999900}));
        QCOMPARE(g->getFormula(0x606C00, "DEC rpm"), QStringLiteral("N*60/[608F0100]"));
        // A missing key, or an object that is not in the dictionary, gives the identity "N*1"
        // rather than an empty formula.
        QCOMPARE(g->getFormula(0x606C00, "no such key"), QStringLiteral("N*1"));
        QCOMPARE(g->getFormula(0x123400, "DEC"), QStringLiteral("N*1"));
        // Types: bit length and write command.
        QCOMPARE(g->getBitLength(0x606000), 8);
        QCOMPARE(g->getWriteCmd(0x606000), quint8(0x2F));
        QCOMPARE(g->getWriteCmd(0x604000), quint8(0x2B));
        QCOMPARE(g->getWriteCmd(0x608F01), quint8(0x23));
        // A Visible String has no bit length, and its expected write command is 0.
        QCOMPARE(g->getBitLength(0x100800), 0);
        QCOMPARE(g->getWriteCmd(0x100800), quint8(0));
        QVERIFY(g->isReadOnly(0x606300));
        QVERIFY(!g->isReadOnly(0x608F01));
        QCOMPARE(g->getSizeText(0x606000), QStringLiteral("01"));
        // An object the dictionary lacks gets the size text "FF".
        QCOMPARE(g->getSizeText(0x123400), QStringLiteral("FF"));
        // Only rows whose Modbus cell is not "N" are listed, in row order: 6063, 606C, 6078, 6060,
        // 6040.
        QCOMPARE(g->modbusODList(), (QList<quint32>{0x606300, 0x606C00, 0x607800, 0x606000, 0x604000}));
        // Unknown objects give empty values.
        QVERIFY(g->getDataType(0x123400).isEmpty());
        QVERIFY(g->getUnitList(0x123400).isEmpty());
    }

    void odNumbersFromKeyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("value");
        // hexTextToUInt takes a 0x prefix, spaces and lower case; any non-hex digit, and empty
        // text, give 0, so 0 also stands for failure.
        QTest::newRow("plain") << "606300" << 0x606300u;
        QTest::newRow("prefix") << "0x606300" << 0x606300u;
        QTest::newRow("spaces") << "60 63 00" << 0x606300u;
        QTest::newRow("lower") << "60fb01" << 0x60FB01u;
        QTest::newRow("invalid") << "60G300" << 0u;
        QTest::newRow("empty") << "" << 0u;
    }
    void odNumbersFromKeyText()
    {
        QFETCH(QString, text);
        QFETCH(quint32, value);
        QCOMPARE(hexTextToUInt(text), value);
    }

    void rawValuesToText_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<quint32>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("u8 takes low byte") << 0x2F8000u << 0xFFFFFFFFu << "4294967295";
        // The raw value always arrives as 32 bits, and the object's type picks the low bits and
        // the sign: 0xFC as Integer8 is -4, and 0xFF38 as Integer16 is -200.
        QTest::newRow("i8 sign-extends") << 0x606000u << 0x000000FCu << "-4";
        QTest::newRow("u16 low 16 bits") << 0x604000u << 0x0001FFFFu << "65535";
        QTest::newRow("i16 sign-extends") << 0x607800u << 0x0000FF38u << "-200";
        QTest::newRow("i32 negative") << 0x606300u << 0xFFFFFFFFu << "-1";
        QTest::newRow("u32 full range") << 0x608F01u << 0xFFFFFFFFu << "4294967295";
    }
    void rawValuesToText()
    {
        QFETCH(quint32, od);
        QFETCH(quint32, raw);
        QFETCH(QString, text);
        // Numeric objects are read from raw, so the byte array is left empty here.
        QCOMPARE(g->valueToString(od, raw, QByteArray()), text);
    }

    void visibleStringIsItsBytes()
    {
        // For a Visible String the raw number is ignored and the bytes are the text.
        QCOMPARE(g->valueToString(0x100800, 0, QByteArray("MARLO-2")), QStringLiteral("MARLO-2"));
        QCOMPARE(g->getDisplayValue(0x100800, "String", "MARLO-2"), QStringLiteral("MARLO-2"));
    }

    void displayInUnits_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // 5000 * 60 / 10000 = 30, and 2500 gives 15.
        QTest::newRow("formula with reference") << 0x606C00u << "rpm" << "5000" << "30";
        QTest::newRow("formula, fraction") << 0x606C00u << "rpm" << "2500" << "15";
        QTest::newRow("negative value") << 0x606C00u << "rpm" << "-5000" << "-30";
        QTest::newRow("DEC unchanged") << 0x606C00u << "DEC" << "5000" << "5000";
        // sqrt(144) = 12.
        QTest::newRow("sqrt") << 0x200200u << "mm2" << "144" << "12";
        // "[mm]10-N" with N = -5 must work as 10 - (-5) = 15.
        QTest::newRow("negative N spliced safely") << 0x200001u << "mm" << "-5" << "15";
        // Hex digits follow the type's width: four for 16 bits ("000F"), eight for 32 bits, since
        // 305419896 is 0x12345678.
        QTest::newRow("hex 16-bit") << 0x604000u << "HEX" << "15" << "000F";
        QTest::newRow("hex 8-bit negative") << 0x606000u << "HEX" << "-4" << "-4";
        QTest::newRow("hex 32-bit negative") << 0x606300u << "HEX" << "-255" << "-00000FF";
        QTest::newRow("hex 32-bit") << 0x606300u << "HEX" << "305419896" << "12345678";
        // The low byte becomes the first character: 0x31 gives "1", up to 0x34 giving "4".
        QTest::newRow("ascii low byte first") << 0x2F8000u << "ASCII" << QString::number(0x34333231) << "1234";
        QTest::newRow("string mode returns text") << 0x100800u << "String" << "abc" << "abc";
    }
    void displayInUnits()
    {
        QFETCH(quint32, od);
        QFETCH(QString, unit);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(g->getDisplayValue(od, unit, value), shown);
    }

    // A formula reads the referenced object's current value at each call: doubling 608F01 to 20000
    // halves 30 rpm to 15.
    void formulaFollowsReferencedValue()
    {
        QCOMPARE(g->getDisplayValue(0x606C00, "rpm", "5000"), QStringLiteral("30"));
        g->setCurrentValue(0x608F01, QStringLiteral("20000"));
        QCOMPARE(g->getDisplayValue(0x606C00, "rpm", "5000"), QStringLiteral("15"));
    }

    // A formula whose referenced object has no value yet names the object
    // and shows nothing: never a script error or a number as the value.
    void unreadReferenceNamesTheObject()
    {
        // An empty current value stands for an object that has not been read yet.
        g->setCurrentValue(0x608F01, QString());
        const ConvertedValue shown = g->displayText(0x606C00, "rpm", "5000");
        QVERIFY(!shown.ok);
        QVERIFY(g->getDisplayValue(0x606C00, "rpm", "5000").isEmpty());
        // The reason names the missing reference by key and by its name from the dictionary row.
        QVERIFY2(shown.reason.contains(QLatin1String("608F01 (Encoder Resolution)")), qPrintable(shown.reason));
        const ConvertedValue back = g->rawFromText(0x606C00, "30", "rpm");
        QVERIFY(!back.ok);
        QVERIFY2(back.reason.contains(QLatin1String("608F01")), qPrintable(back.reason));
    }

    void brokenFormulaIsRefusedWithItsReason()
    {
        // The forward formula of 2001, "N*(2", has an unbalanced parenthesis.
        const ConvertedValue shown = g->displayText(0x200100, "V", "5");
        QVERIFY(!shown.ok);
        QVERIFY2(shown.reason.contains(QLatin1String("\"(\" without \")\"")), qPrintable(shown.reason));
        // A reference to an object that does not exist cannot evaluate either.
        const ConvertedValue back = g->rawFromText(0x200100, "5", "V");
        QVERIFY(!back.ok);
        QVERIFY2(back.reason.contains(QLatin1String("999900")), qPrintable(back.reason));
    }

    // A string object shows its text whatever unit it is asked in; a point
    // in it does not make it a number.
    void stringObjectsStayText()
    {
        // 100A is a Visible String whose only key is "[DEC]N", yet every unit asked for, known or
        // not, returns the text unchanged.
        for (const QString &unit : {QStringLiteral("DEC"), QStringLiteral("String"), QStringLiteral("rpm")})
            QCOMPARE(g->getDisplayValue(0x100A00, unit, "MARLO-S3 V1.00"), QStringLiteral("MARLO-S3 V1.00"));
        QCOMPARE(g->calculateFormula(0x100A00, "rpm", "MARLO-S3 V1.00"), QStringLiteral("MARLO-S3 V1.00"));
        // The point does not make "1.00" a number for a string object.
        QVERIFY(!g->rawFromText(0x100A00, "1.00", "DEC").ok);
    }

    // The shown text has the decimals that tell a raw value from its
    // neighbours, so that the text converts back to the same raw value;
    // whole numbers keep their look.
    void displayRoundTrips_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("shown");
        // One count is 0.001 V, so three decimals tell neighbours apart: 123 gives 0.123, 120
        // drops its trailing zero to 0.12, and -2000 is just -2.
        QTest::newRow("V/1000 three decimals") << 0x200300u << "V" << qint64(123) << "0.123";
        QTest::newRow("V/1000 trailing zero dropped") << 0x200300u << "V" << qint64(120) << "0.12";
        QTest::newRow("V/1000 whole") << 0x200300u << "V" << qint64(-2000) << "-2";
        // One count is 60 / 10000 = 0.006 rpm: 166667 * 0.006 = 1000.002, which converts back to
        // 166667.
        QTest::newRow("rpm 0.006 per count") << 0x606C00u << "rpm" << qint64(166667) << "1000.002";
        QTest::newRow("rpm whole") << 0x606C00u << "rpm" << qint64(5000) << "30";
        // One count is 1/1000/sqrt(2), about 0.000707 Arms: 7 gives 0.00495, shown as 0.0049;
        // back, 0.0049 * 1000 * sqrt(2) is about 6.93, which rounds to 7.
        QTest::newRow("Arms through sqrt(2)") << 0x607800u << "Arms" << qint64(7) << "0.0049";
        // sqrt(2) is shown as 1.4; back, 1.4 * 1.4 = 1.96 rounds to the raw value 2.
        QTest::newRow("not affine: sqrt") << 0x200200u << "mm2" << qint64(2) << "1.4";
        QTest::newRow("hex") << 0x604000u << "HEX" << qint64(15) << "000F";
        QTest::newRow("hex negative") << 0x606300u << "HEX" << qint64(-255) << "-00000FF";
        QTest::newRow("ascii") << 0x2F8000u << "ASCII" << qint64(0x34333231) << "1234";
        // 0x41000042, low byte first, gives "B", two zero characters and then "A". fromLatin1 with
        // a length of 4 keeps the zeros, where a plain literal would end at the first one.
        QTest::newRow("ascii with zero bytes") << 0x2F8000u << "ASCII" << qint64(0x41000042) << QString::fromLatin1("B\0\0A", 4);
    }
    void displayRoundTrips()
    {
        QFETCH(quint32, od);
        QFETCH(QString, unit);
        QFETCH(qint64, raw);
        QFETCH(QString, shown);
        QCOMPARE(g->getDisplayValue(od, unit, QString::number(raw)), shown);
        // The shown text must convert back to exactly the raw value it came from.
        const ConvertedValue back = g->rawFromText(od, shown, unit);
        QVERIFY2(back.ok, qPrintable(back.reason));
        QCOMPARE(back.raw, raw);
    }

    // Only numbers convert: text that a script engine would run, or that
    // would splice into a formula, is refused before any formula runs.
    void onlyNumbersConvert_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        // Each row must fail in rawFromText with a non-empty reason, and fail again through
        // insertWriteOD.
        QTest::newRow("endless loop") << 0x607800u << ";for(;;)1" << "Arms";
        QTest::newRow("huge string") << 0x607800u << "'x'.repeat(1<<30).length" << "Arms";
        QTest::newRow("sum") << 0x606C00u << "1+1" << "rpm";
        QTest::newRow("comment") << 0x606C00u << "5//" << "rpm";
        QTest::newRow("word") << 0x606C00u << "fast" << "rpm";
        QTest::newRow("hex in a unit") << 0x606C00u << "0x10" << "rpm";
        QTest::newRow("infinity") << 0x606C00u << "Infinity" << "rpm";
        QTest::newRow("nan") << 0x606C00u << "nan" << "rpm";
        QTest::newRow("empty") << 0x606C00u << "" << "rpm";
        // DEC takes whole numbers only, so a fraction is refused rather than rounded.
        QTest::newRow("dec fraction") << 0x606000u << "1.5" << "DEC";
        QTest::newRow("dec garbage") << 0x606000u << "12abc" << "DEC";
        QTest::newRow("dec expression") << 0x606000u << "1+1" << "DEC";
        QTest::newRow("hex garbage") << 0x604000u << "XYZ" << "HEX";
        QTest::newRow("string unit") << 0x604000u << "5" << "String";
    }
    void onlyNumbersConvert()
    {
        QFETCH(quint32, od);
        QFETCH(QString, text);
        QFETCH(QString, unit);
        const ConvertedValue v = g->rawFromText(od, text, unit);
        QVERIFY(!v.ok);
        QVERIFY(!v.reason.isEmpty());
        // The one door refuses it too, and says why.
        g->connectState = 1;
        QSignalSpy refused(g, &Global::sigWriteRefused);
        // The warning is expected; if no matching warning comes, the test fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
        QVERIFY(!g->insertWriteOD(od, text, unit));
        g->connectState = 2;
        QCOMPARE(refused.count(), 1);
        // The third argument of sigWriteRefused must be the very reason rawFromText gave.
        QCOMPARE(refused.at(0).at(2).toString(), v.reason);
    }

    // A value outside the object's type is refused, with the range in the
    // text's unit; nothing is cut to size.
    void outOfRangeIsRefused_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("range");
        // In DEC the range is the type's own limits.
        QTest::newRow("300 into Unsigned8") << 0x200400u << "300" << "DEC" << "Unsigned8 takes 0 to 255.";
        QTest::newRow("65541 into Unsigned16") << 0x604000u << "65541" << "DEC" << "Unsigned16 takes 0 to 65535.";
        QTest::newRow("-1 into Unsigned16") << 0x604000u << "-1" << "DEC" << "Unsigned16 takes 0 to 65535.";
        QTest::newRow("40000 into Integer16") << 0x200001u << "40000" << "DEC" << "Integer16 takes -32768 to 32767.";
        QTest::newRow("-129 into Integer8") << 0x606000u << "-129" << "DEC" << "Integer8 takes -128 to 127.";
        // A number too large even for 64 bits is refused with the type's range, not wrapped.
        QTest::newRow("beyond 64 bits") << 0x608F01u << "99999999999999999999999" << "DEC"
                                        << "Unsigned32 takes 0 to 4294967295.";
        // With a unit, the range is the type's limits put through the formula: 4294967295 * 60 /
        // 10000 = 25769803.77 rpm, and 4294967295 / 10000 = 429496.7295 rps/s.
        QTest::newRow("99999999999 rpm") << 0x607F00u << "99999999999" << "rpm"
                                         << "Unsigned32 takes 0 to 25769803.77 rpm.";
        QTest::newRow("1e30 rpm") << 0x607F00u << "1e30" << "rpm" << "Unsigned32 takes 0 to 25769803.77 rpm.";
        QTest::newRow("-5 rps/s unsigned") << 0x608300u << "-5" << "rps/s" << "Unsigned32 takes 0 to 429496.7295 rps/s.";
        // "10-N" on Integer16 maps N = 32767 to -32757 and N = -32768 to 32778; the range is given
        // low to high even though the formula decreases.
        QTest::newRow("decreasing formula") << 0x200001u << "-40000" << "mm" << "Integer16 takes -32757 to 32778 mm.";
        // In HEX the range is the type's bit pattern, so Unsigned8 stops at FF and 0x100 is
        // refused.
        QTest::newRow("hex beyond pattern") << 0x200400u << "100" << "HEX" << "Unsigned8 takes 0 to FF in HEX.";
        // Unsigned32 has four bytes, so ASCII takes at most four characters.
        QTest::newRow("ascii too long") << 0x2F8000u << "12345" << "ASCII" << "Unsigned32 takes 4 characters at most.";
    }
    void outOfRangeIsRefused()
    {
        QFETCH(quint32, od);
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QFETCH(QString, range);
        const ConvertedValue v = g->rawFromText(od, text, unit);
        // Shows the raw value in case the text was accepted.
        QVERIFY2(!v.ok, qPrintable(QString::number(v.raw)));
        QVERIFY2(v.reason.endsWith(range), qPrintable(v.reason));
    }

    // The ends of each range are accepted.
    void rangeEndsAreAccepted_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("255 into Unsigned8") << 0x200400u << "255" << "DEC" << qint64(255);
        QTest::newRow("-128 into Integer8") << 0x606000u << "-128" << "DEC" << qint64(-128);
        // HEX on a signed type is read as the bit pattern: "FF" gives 255, not -1, while "-80"
        // gives -0x80 = -128.
        QTest::newRow("FF into Integer8 is its pattern") << 0x606000u << "FF" << "HEX" << qint64(255);
        QTest::newRow("-80 into Integer8 in HEX") << 0x606000u << "-80" << "HEX" << qint64(-128);
        QTest::newRow("Unsigned32 max") << 0x608F01u << "4294967295" << "DEC" << qint64(4294967295LL);
        // The rpm upper end converts back to exactly 4294967295.
        QTest::newRow("rpm max") << 0x607F00u << "25769803.77" << "rpm" << qint64(4294967295LL);
        QTest::newRow("plus sign") << 0x606000u << "+7" << "DEC" << qint64(7);
    }
    void rangeEndsAreAccepted()
    {
        QFETCH(quint32, od);
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QFETCH(qint64, raw);
        const ConvertedValue v = g->rawFromText(od, text, unit);
        QVERIFY2(v.ok, qPrintable(v.reason));
        QCOMPARE(v.raw, raw);
    }

    // The locale's decimal form converts where the locale has one; the C
    // form always does.
    void localeDecimalForm()
    {
        // The default locale is put back before any check, because a failing QVERIFY returns at
        // once and would otherwise leave German for the later tests.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const ConvertedValue comma = g->rawFromText(0x200300, "1,5", "V");
        const ConvertedValue point = g->rawFromText(0x200300, "1.5", "V");
        // This is the locale whose comma groups thousands.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        const ConvertedValue chinese = g->rawFromText(0x200300, "1,5", "V");
        QLocale::setDefault(previous);
        QVERIFY2(comma.ok, qPrintable(comma.reason));
        QCOMPARE(comma.raw, qint64(1500));
        QVERIFY(point.ok);
        QCOMPARE(point.raw, qint64(1500));
        // "1,5" is no number where the comma groups thousands.
        QVERIFY(!chinese.ok);
    }

    void textToRaw_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("dec") << 0x606000u << "-4" << "DEC" << true << qint64(-4);
        // Leading zeros are decimal, not octal.
        QTest::newRow("dec leading zeros") << 0x606000u << "007" << "DEC" << true << qint64(7);
        QTest::newRow("dec zero") << 0x606000u << "000" << "DEC" << true << qint64(0);
        // HEX accepts the 0x prefix; the "12 34" row below shows that spaces are dropped as well.
        QTest::newRow("hex") << 0x604000u << "0x000F" << "HEX" << true << qint64(15);
        QTest::newRow("ascii") << 0x2F8000u << "1234" << "ASCII" << true << qint64(0x34333231);
        // Back through "rpm DEC": 30 * 10000 / 60 = 5000.
        QTest::newRow("formula back") << 0x606C00u << "30" << "rpm" << true << qint64(5000);
        // These two rows match the raw value 10 - text, rounded half up: 10 - (-2.5) = 12.5 gives
        // 13, and 10 - 22.5 = -12.5 gives -12.
        QTest::newRow("half rounds up") << 0x200001u << "-2.5" << "mm" << true << qint64(13);
        QTest::newRow("negative half rounds up") << 0x200001u << "22.5" << "mm" << true << qint64(-12);
        QTest::newRow("hex with spaces") << 0x606300u << "12 34" << "HEX" << true << qint64(0x1234);
        // 1 * 1000 * Math.sqrt(2) = 1414.2, which rounds to 1414.
        QTest::newRow("Math.sqrt kept") << 0x607800u << "1" << "Arms" << true << qint64(1414);
        // Back through "mm2 DEC": 12 * 12 = 144.
        QTest::newRow("sqrt back") << 0x200200u << "12" << "mm2" << true << qint64(144);
    }
    void textToRaw()
    {
        QFETCH(quint32, od);
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QFETCH(bool, ok);
        QFETCH(qint64, raw);
        // Starts at the opposite of the expected value, so a textToRaw that never writes the flag
        // fails the check.
        bool converted = !ok;
        QCOMPARE(g->textToRaw(od, text, unit, &converted), raw);
        QCOMPARE(converted, ok);
    }

    void roundsHalfUp_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("rounded");
        // Halves go toward plus infinity: 12.5 gives 13 and -12.5 gives -12. Other fractions go to
        // the nearest whole number: 2.4 gives 2 and -2.6 gives -3.
        QTest::newRow("12.5") << 12.5 << qint64(13);
        QTest::newRow("-12.5") << -12.5 << qint64(-12);
        QTest::newRow("2.4") << 2.4 << qint64(2);
        QTest::newRow("-2.6") << -2.6 << qint64(-3);
    }
    void roundsHalfUp()
    {
        QFETCH(double, x);
        QFETCH(qint64, rounded);
        QCOMPARE(roundHalfUp(x), rounded);
    }

    void namesAndTexts()
    {
        // "Pos_Actual" is expected to give the constant posActualOD even though the reference row
        // is named "Pos_Actual_Raw".
        QCOMPARE(g->getODByName("Pos_Actual"), Global::posActualOD);
        // Both the English name and the Chinese name find the object; an unknown name gives 0.
        QCOMPARE(g->getODByName("Velocity Actual"), 0x606C00u);
        QCOMPARE(g->getODByName("实际速度"), 0x606C00u);
        QCOMPARE(g->getODByName("nothing"), 0u);
        QCOMPARE(g->getAbortCodeText(0x06020000), QStringLiteral("Invalid_Index"));
        QCOMPARE(g->getAbortCodeText(0x06010002), QStringLiteral("Read_Only"));
        // An abort code without a text gives "Unknown_Error".
        QCOMPARE(g->getAbortCodeText(0x12345678), QStringLiteral("Unknown_Error"));
    }

    // Only arithmetic reaches the script engine from a database: anything
    // that could loop, build strings or reach outside is refused when read.
    void formulasAreArithmeticOnly_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("accepted");
        // checkExpression returns empty text for an accepted expression and the problem otherwise,
        // and evaluate must accept exactly the same expressions.
        QTest::newRow("plain") << "N*60/[608F0100]" << true;
        QTest::newRow("sqrt and Math.sqrt") << "N/1000/sqrt(2)+Math.sqrt(N)" << true;
        QTest::newRow("Math.pow") << "Math.pow(N, 2)" << true;
        QTest::newRow("unary minus after minus") << "10- -N" << true;
        QTest::newRow("loop") << "N;for(;;){}" << false;
        QTest::newRow("string") << "'x'.repeat(1<<30).length" << false;
        QTest::newRow("comment") << "N//[608F0100]" << false;
        QTest::newRow("block comment") << "N/*x*/" << false;
        QTest::newRow("function") << "(function(){while(1);})()" << false;
        QTest::newRow("assignment") << "N=1" << false;
        QTest::newRow("global object") << "this.x" << false;
        QTest::newRow("Math method not arithmetic") << "Math.random()" << false;
        QTest::newRow("octal") << "N*010" << false;
        QTest::newRow("hex") << "N*0x10" << false;
        QTest::newRow("reference not hex") << "N*[60ZZ0100]" << false;
        QTest::newRow("two operands") << "N N" << false;
        // Forty parentheses deep is refused even though they balance.
        QTest::newRow("deep nesting") << QString(40, '(') + "N" + QString(40, ')') << false;
        QTest::newRow("unbalanced") << "(N" << false;
        // 1201 characters of plain sums are refused for their length alone.
        QTest::newRow("too long") << "N" + QString("+1").repeated(600) << false;
        QTest::newRow("empty") << "" << false;
    }
    void formulasAreArithmeticOnly()
    {
        QFETCH(QString, expression);
        QFETCH(bool, accepted);
        const QString problem = FormulaEngine::checkExpression(expression);
        QVERIFY2(problem.isEmpty() == accepted, qPrintable(problem));
        FormulaEngine engine;
        // N is 4 and every reference reads as 2; only whether evaluation succeeds is compared.
        const FormulaResult r = engine.evaluate(expression, 4, [](quint32, double *v) { *v = 2; return true; });
        QCOMPARE(r.ok, accepted);
    }

    // Plain arithmetic is evaluated without the script engine and gives the
    // engine's numbers bit for bit, failures included; everything else is
    // still the engine's. Signs, order of evaluation and rounding are where
    // a second evaluator would go wrong.
    void plainArithmeticMatchesTheEngine_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("native");
        // The second column tells whether the fast engine evaluates the expression itself;
        // expressions marked false must still give the same results through the script engine.
        QTest::newRow("identity") << "N" << true;
        QTest::newRow("scale") << "N/10" << true;
        QTest::newRow("references") << "N*[608F0120]/[608F0220]" << true;
        QTest::newRow("parenthesised product") << "N*[608F0120]/(60*[608F0220])" << true;
        QTest::newRow("sqrt") << "N/1000/sqrt(2)" << true;
        QTest::newRow("Math.sqrt") << "N*1000*Math.sqrt(2)" << true;
        QTest::newRow("left to right") << "N/3*3-N+0.1+0.2" << true;
        QTest::newRow("signs") << "10- -N*-+2" << true;
        QTest::newRow("double negation") << "--N" << true;
        QTest::newRow("exponent literal") << "N*1.5e-3+.5" << true;
        QTest::newRow("division by zero") << "N/0" << true;
        QTest::newRow("zero by zero") << "(N-N)/0" << true;
        QTest::newRow("sqrt of negative") << "sqrt(-1-N*N)" << true;
        QTest::newRow("same reference twice") << "[608F0120]*N/[608F0120]" << true;
        QTest::newRow("remainder") << "N%7" << false;
        QTest::newRow("other Math function") << "Math.floor(N/3)" << false;
        QTest::newRow("constant") << "N*Math.PI" << false;
        QTest::newRow("sqrt with two arguments") << "sqrt(N, 2)" << false;
        QTest::newRow("call of a number") << "(N)(2)" << false;
    }
    void plainArithmeticMatchesTheEngine()
    {
        QFETCH(QString, expression);
        QFETCH(bool, native);
        // Each expression must first pass the check that a database formula goes through.
        QVERIFY2(FormulaEngine::checkExpression(expression).isEmpty(), qPrintable(expression));
        FormulaEngine fast;
        FormulaEngine script;
        // Native arithmetic is switched off, so this engine always runs the script and serves as
        // the reference.
        script.setNativeArithmetic(false);
        QCOMPARE(fast.evaluatesNatively(expression), native);
        QVERIFY(!script.evaluatesNatively(expression));
        // 0x608F01 reads as 131072 and every other object as 3, so [608F0120] and [608F0220]
        // differ: "N*[608F0120]/[608F0220]" at N = 1 is 131072 / 3.
        const auto lookup = [](quint32 od, double *v) {
            *v = od == 0x608F01 ? 131072 : 3;
            return true;
        };
        // The values cover signed zeros, 0.1, whose sums do not round evenly, the Unsigned32 and
        // Integer32 maxima, and magnitudes near the ends of double, where N*N overflows to
        // infinity.
        for (double n : {0.0, -0.0, 1.0, -1.0, 7.0, 0.1, -123456789.0, 4294967295.0, 1e300, -1e-300, 2147483647.0}) {
            const FormulaResult a = fast.evaluate(expression, n, lookup, true);
            const FormulaResult b = script.evaluate(expression, n, lookup, true);
            const QString what = QStringLiteral("%1 at N = %2").arg(expression).arg(n, 0, 'g', 17);
            QVERIFY2(a.ok == b.ok, qPrintable(what + ": " + a.error + " / " + b.error));
            // memcmp compares the bit patterns, which tells 0.0 from -0.0 and compares NaNs
            // exactly, where a comparison of the values would not.
            QVERIFY2(std::memcmp(&a.value, &b.value, sizeof(double)) == 0,
                     qPrintable(what + QStringLiteral(": %1 against %2").arg(a.value, 0, 'g', 17).arg(b.value, 0, 'g', 17)));
            QCOMPARE(a.error, b.error);
            QCOMPARE(a.decimals, b.decimals);
        }
    }

    // The time limit stops a script that does not end, and the engine works
    // normally afterwards.
    void watchdogStopsARunawayScript()
    {
        QJSEngine engine;
        FormulaWatchdog watchdog(&engine, 50);
        // The ticket names one begin and end pair; end returns true only when the watchdog
        // interrupted that call.
        const quint64 ticket = watchdog.begin();
        const QJSValue result = engine.evaluate(QStringLiteral("for (;;) {}"));
        QVERIFY(watchdog.end(ticket));
        QVERIFY(result.isError());
        const quint64 next = watchdog.begin();
        // After the interruption the same engine evaluates normally, and end reports that no
        // interruption happened.
        QCOMPARE(engine.evaluate(QStringLiteral("6*7")).toInt(), 42);
        QVERIFY(!watchdog.end(next));

        // In the middle of a burst of quick calls, with the watchdog awake
        // and looking on its own, a runaway call is still stopped.
        for (int i = 0; i < 200; ++i) {
            const quint64 quick = watchdog.begin();
            QCOMPARE(engine.evaluate(QStringLiteral("1+1")).toInt(), 2);
            QVERIFY(!watchdog.end(quick));
        }
        const quint64 runaway = watchdog.begin();
        QVERIFY(engine.evaluate(QStringLiteral("for (;;) {}")).isError());
        QVERIFY(watchdog.end(runaway));
    }

    // Replies reach the windows in order; with a publish interval, those
    // that arrive while a batch is pending are published together, later.
    void repliesArePublishedInBatches()
    {
        MySubject *subject = MySubject::getInstance();
        QSignalSpy published(subject, &MySubject::updateData);
        // Set to 1 for this test and put back to 2 at its end.
        g->connectState = 1;
        auto replyFromTheLink = [](uint first, uint count) {
            // rs232Signal is emitted from another thread, so its delivery crosses threads; join
            // makes sure every emission has happened before the test processes events.
            std::thread link([first, count] {
                for (uint v = first; v < first + count; ++v)
                    emit RS232Protocol::getInstance()->rs232Signal(0x606300, v, QByteArray(), true);
            });
            link.join();
        };
        auto publishedValues = [&published] {
            QStringList values;
            for (const QList<QVariant> &call : published)
                values << call.at(1).toString();
            return values;
        };

        // With interval 0, each reply is published as it is delivered, in arrival order.
        subject->setPublishInterval(0);
        replyFromTheLink(1, 3);
        QTRY_COMPARE(published.size(), 3);
        QCOMPARE(publishedValues(), (QStringList{"1", "2", "3"}));

        // A long interval, so that the second burst surely falls inside it.
        subject->setPublishInterval(1000);
        published.clear();
        replyFromTheLink(10, 4);
        // The first burst after a quiet spell is published at once.
        QCoreApplication::processEvents();
        QCOMPARE(publishedValues(), (QStringList{"10", "11", "12", "13"}));
        replyFromTheLink(20, 2);
        // The second burst comes within the 1000 interval, so it stays pending until the interval
        // ends, which QTRY waits up to 5000 for.
        QCoreApplication::processEvents();
        QCOMPARE(published.size(), 4); // waits for the interval
        QTRY_COMPARE_WITH_TIMEOUT(published.size(), 6, 5000);
        QCOMPARE(publishedValues().mid(4), (QStringList{"20", "21"}));

        // A refused read keeps its place and its abort text.
        published.clear();
        subject->setPublishInterval(0);
        replyFromTheLink(30, 1);
        // A failed read carries its abort code as the value; it must be published after reply 30,
        // with false and a text holding getAbortCodeText's "Invalid_Index".
        std::thread([] { emit RS232Protocol::getInstance()->rs232Signal(0x606300, 0x06020000, QByteArray(), false); })
            .join();
        QTRY_COMPARE(published.size(), 2);
        QCOMPARE(published.at(1).at(2).toBool(), false);
        QVERIFY(published.at(1).at(1).toString().contains(QStringLiteral("Invalid_Index")));
        g->connectState = 2;
    }

    // A hostile database: long formula cells full of references and keys.
    // It loads, with the cells and the objects read for formulas cut to
    // their bounds and a log line saying so.
    void hostileFormulaCellsAreBounded()
    {
        QString refs;
        // Each "+[xxxxxxxx]" is 11 characters and names a different object; growing past 64K
        // characters gives about 5958 references.
        for (int i = 0; refs.size() < 64 * 1024; ++i)
            refs += QStringLiteral("+[%1]").arg(0x300000 + i * 256, 8, 16, QLatin1Char('0'));
        QString lines;
        // One unit key per line, "[u0]N*0", "[u1]N*1" and so on, past 64K characters.
        for (int i = 0; lines.size() < 64 * 1024; ++i)
            lines += QStringLiteral("[u%1]N*%1\n").arg(i);
        QList<Row> rows;
        for (int r = 0; r < 4; ++r) {
            // Starting r * 9 characters in makes the four cells differ from one another.
            const QString many = QStringLiteral("[DEC x]N") + refs.mid(r * 9);
            rows.append({QStringLiteral("21%1").arg(r, 2, 10, QLatin1Char('0')), "00", "敌意", "Hostile", "Integer32",
                         "RW", "4", many, "N"});
            rows.append({QStringLiteral("22%1").arg(r, 2, 10, QLatin1Char('0')), "00", "敌意", "Keys", "Integer32",
                         "RW", "4", lines.mid(r), "N"});
        }
        // Each row's references each differ: the bound is over the database.
        for (int r = 0; r < 400; ++r)
            rows.append({QStringLiteral("23%1").arg(r / 256, 2, 10, QLatin1Char('0')),
                         QStringLiteral("%1").arg(r % 256, 2, 16, QLatin1Char('0')), "引用", "Ref", "Integer32", "RW",
                         "4", QStringLiteral("[DEC y]N*[%1]").arg(0x500000 + r * 256, 8, 16, QLatin1Char('0')), "N"});
        // Each expected warning must appear or the test fails, so these lines also check the log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("formula cell cut from \\d+ to 4096 characters"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("more than 256 objects referenced by formulas"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("more cuts not listed"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("which the database does not define"));
        QVERIFY(loadRows(rows, QStringLiteral("hostile.dat3")));
        // Every row still loads; only formula cells and the formula object list are cut.
        QCOMPARE(g->odList().size(), rows.size());
        // The list is cut to exactly the bound.
        QCOMPARE(g->formulaODListFull().size(), DictionaryBounds::kMaxFormulaODs);
        QVERIFY(g->getUnitList(0x220000).size() <= 2 * DictionaryBounds::kMaxFormulaLines);
        // A cut cell keeps at most the bound's length in each formula.
        QVERIFY(g->getODInfo(0x210000).formulaHash.value("DEC x").size() <= DictionaryBounds::kMaxFormulaCellLength);
    }

    // Each load gives the Modbus list of that database only.
    void modbusListFollowsTheLoadedDatabase()
    {
        // The reference database from init has Modbus entries; after the load, only 6041 is
        // listed, since 6042's Modbus cell is "N".
        QVERIFY(!g->modbusODList().isEmpty());
        QVERIFY(loadRows({{"6041", "00", "状态字", "Statusword", "Unsigned16", "RO", "2", "[HEX]N", "4000"},
                          {"6042", "00", "无", "None", "Unsigned16", "RO", "2", "[HEX]N", "N"}},
                         QStringLiteral("modbus.dat3")));
        QCOMPARE(g->modbusODList(), QList<quint32>{0x604100});
    }

    void damagedDatabasesKeepThePreviousDictionary_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not sqlite") << QByteArray("this is a text file, not a database\n");
        QTest::newRow("empty file") << QByteArray();
        // Data functions run after initTestCase, so ref.dat3 exists, and half of it makes a
        // truncated SQLite file.
        QFile ref(m_dir.filePath(QStringLiteral("ref.dat3")));
        ref.open(QIODevice::ReadOnly);
        QTest::newRow("truncated") << ref.read(ref.size() / 2);
    }
    void damagedDatabasesKeepThePreviousDictionary()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QStringLiteral("damaged.dat3"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        g->setDatFilePath(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("open dat fail"));
        // Each damaged file must be refused and leave the reference dictionary from init in place,
        // units included.
        QVERIFY(!g->loadODDatabase());
        QCOMPARE(g->odList().size(), referenceRows().size());
        QCOMPARE(g->getDefaultUnit(0x606C00), QStringLiteral("rpm"));
    }

    void missingFileIsNotCreated()
    {
        const QString path = m_dir.filePath(QStringLiteral("absent.dat3"));
        g->setDatFilePath(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("open dat fail"));
        QVERIFY(!g->loadODDatabase());
        // An ordinary SQLite open of a missing path creates an empty file; the loader must leave
        // none behind.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(g->odList().size(), referenceRows().size());
    }

    void lockedDatabaseKeepsThePreviousDictionary()
    {
        const QString path = m_dir.filePath(QStringLiteral("locked.dat3"));
        QVERIFY(DictionaryFixture::write(path, {{"1000", "00", "a", "b", "Unsigned32", "RO", "4", "", "N"}}));
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        writer.setDatabaseName(path);
        QVERIFY(writer.open());
        QSqlQuery q(writer);
        // The exclusive transaction holds a lock on the file, so the loader cannot read it.
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        g->setDatFilePath(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("open dat fail"));
        QVERIFY(!g->loadODDatabase());
        QCOMPARE(g->odList().size(), referenceRows().size());
        // Rollback, finish, close and dropping the handle all come before removeDatabase, which
        // warns while any QSqlDatabase copy of the connection is still alive.
        q.exec(QStringLiteral("ROLLBACK"));
        q.finish();
        writer.close();
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }

    void missingTableOrColumn()
    {
        const QString path = m_dir.filePath(QStringLiteral("other.dat3"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // A valid SQLite file without Sheet1 must be refused like a damaged one.
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE Other (a TEXT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        g->setDatFilePath(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("open dat fail"));
        QVERIFY(!g->loadODDatabase());
        QCOMPARE(g->odList().size(), referenceRows().size());

        // A table without the Formula column still loads, the objects just have no units.
        const QString noFormula = m_dir.filePath(QStringLiteral("noformula.dat3"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker2"));
            db.setDatabaseName(noFormula);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE Sheet1 (\"Index\" TEXT, SubIndex TEXT, DataType TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Sheet1 VALUES ('6041','00','Unsigned16')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker2"));
        g->setDatFilePath(noFormula);
        QVERIFY(g->loadODDatabase());
        QCOMPARE(g->odList(), QList<quint32>{0x604100});
        // The write command still follows the data type when no other columns exist.
        QCOMPARE(g->getWriteCmd(0x604100), quint8(0x2B));
        QVERIFY(g->getUnitList(0x604100).isEmpty());
    }

    void badRowsAreSkippedAndLoadingStopsAtEmptyIndex()
    {
        // A 200000-character name and unit key.
        const QString huge(200000, QLatin1Char('x'));
        QList<Row> rows = {
            {"6041", "00", "状态字", "Statusword", "Unsigned16", "RO", "2", "[HEX]N", "N"},
            {"ZZZZ", "00", "坏", "Bad key", "Unsigned16", "RO", "2", "", "N"},
            {"6041", "00", "状态字2", "Statusword again", "Unsigned16", "RO", "2", "", "N"},
            {"2100", "00", huge, huge, "Unsigned16", "RW", "2", "[" + huge + "]N", "N"},
            {"", "00", "after end", "After end", "Unsigned16", "RO", "2", "", "N"},
            {"2200", "00", "不读", "Not read", "Unsigned16", "RO", "2", "", "N"},
        };
        // "ZZZZ" is row 2, counting from 1.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("row 2 skipped"));
        QVERIFY(loadRows(rows, QStringLiteral("badrows.dat3")));
        // A repeated od is listed twice while the map holds its last row.
        QCOMPARE(g->odList(), (QList<quint32>{0x604100, 0x604100, 0x210000}));
        QCOMPARE(g->getODName(0x604100), QStringLiteral("Statusword again"));
        // The huge name is kept, cut to at most 64K characters.
        QVERIFY(g->getODName(0x210000).size() <= 64 * 1024);
        QVERIFY(!g->contains(0x220000));
    }
};

// Runs with a QCoreApplication and no widgets; the event loop it gives is what delivers the
// cross-thread signals and drives the QTRY waits.
QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"

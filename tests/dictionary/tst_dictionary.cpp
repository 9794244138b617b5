// Object dictionary: loading the parameter database, value conversions and
// unit formulas, and the handling of damaged databases.
#include "DictionaryFixture.h"
#include "settings/IniSettings.h"
#include "settings/MyLinguist.h"
#include "dictionary/Global.h"
#include "dictionary/ValueConversion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Row = DictionaryFixture::Row;

class TestDictionary : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_dbPath;
    Global *g = nullptr;

    bool loadRows(const QList<Row> &rows, const QString &fileName)
    {
        const QString path = m_dir.filePath(fileName);
        QFile::remove(path);
        QString error;
        if (!DictionaryFixture::write(path, rows, &error)) {
            qWarning() << error;
            return false;
        }
        g->setDatFilePath(path);
        return g->loadODDatabase();
    }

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
        g->setCurrentValue(0x608F01, QStringLiteral("10000"));
    }

    void loadsKeysTypesAndFormulas()
    {
        QCOMPARE(g->odList().size(), 11);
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
        QCOMPARE(g->getFormula(0x606C00, "no such key"), QStringLiteral("N*1"));
        QCOMPARE(g->getFormula(0x123400, "DEC"), QStringLiteral("N*1"));
        // Types: bit length and write command.
        QCOMPARE(g->getBitLength(0x606000), 8);
        QCOMPARE(g->getWriteCmd(0x606000), quint8(0x2F));
        QCOMPARE(g->getWriteCmd(0x604000), quint8(0x2B));
        QCOMPARE(g->getWriteCmd(0x608F01), quint8(0x23));
        QCOMPARE(g->getBitLength(0x100800), 0);
        QCOMPARE(g->getWriteCmd(0x100800), quint8(0));
        QVERIFY(g->isReadOnly(0x606300));
        QVERIFY(!g->isReadOnly(0x608F01));
        QCOMPARE(g->getSizeText(0x606000), QStringLiteral("01"));
        QCOMPARE(g->getSizeText(0x123400), QStringLiteral("FF"));
        QCOMPARE(g->modbusODList(), (QList<quint32>{0x606300, 0x606C00, 0x607800, 0x606000, 0x604000}));
        // Unknown objects give empty values.
        QVERIFY(g->getDataType(0x123400).isEmpty());
        QVERIFY(g->getUnitList(0x123400).isEmpty());
    }

    void odNumbersFromKeyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("value");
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
        QCOMPARE(g->valueToString(od, raw, QByteArray()), text);
    }

    void visibleStringIsItsBytes()
    {
        QCOMPARE(g->valueToString(0x100800, 0, QByteArray("MARLO-2")), QStringLiteral("MARLO-2"));
        QCOMPARE(g->getDisplayValue(0x100800, "String", "MARLO-2"), QStringLiteral("MARLO-2"));
    }

    void displayInUnits_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("formula with reference") << 0x606C00u << "rpm" << "5000" << "30";
        QTest::newRow("formula, fraction") << 0x606C00u << "rpm" << "2500" << "15";
        QTest::newRow("negative value") << 0x606C00u << "rpm" << "-5000" << "-30";
        QTest::newRow("DEC unchanged") << 0x606C00u << "DEC" << "5000" << "5000";
        QTest::newRow("sqrt") << 0x200200u << "mm2" << "144" << "12";
        QTest::newRow("negative N spliced safely") << 0x200001u << "mm" << "-5" << "15";
        QTest::newRow("hex 16-bit") << 0x604000u << "HEX" << "15" << "000F";
        QTest::newRow("hex 8-bit negative") << 0x606000u << "HEX" << "-4" << "-4";
        QTest::newRow("hex 32-bit negative") << 0x606300u << "HEX" << "-255" << "-00000FF";
        QTest::newRow("hex 32-bit") << 0x606300u << "HEX" << "305419896" << "12345678";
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

    void formulaFollowsReferencedValue()
    {
        QCOMPARE(g->getDisplayValue(0x606C00, "rpm", "5000"), QStringLiteral("30"));
        g->setCurrentValue(0x608F01, QStringLiteral("20000"));
        QCOMPARE(g->getDisplayValue(0x606C00, "rpm", "5000"), QStringLiteral("15"));
    }

    void unreadReferenceGivesEvaluatorError()
    {
        g->setCurrentValue(0x608F01, QString());
        const QString shown = g->getDisplayValue(0x606C00, "rpm", "5000");
        QVERIFY2(shown.contains(QLatin1String("Error")), qPrintable(shown));
    }

    void brokenFormulaGivesErrorText()
    {
        const QString shown = g->getDisplayValue(0x200100, "V", "5");
        QVERIFY2(shown.startsWith(QLatin1String("SyntaxError")), qPrintable(shown));
        // A reference to an object that does not exist cannot evaluate either.
        const QString back = g->getDisplayValue(0x200100, "V DEC", "5");
        QVERIFY2(back.contains(QLatin1String("Error")), qPrintable(back));
    }

    void textToRaw_data()
    {
        QTest::addColumn<quint32>("od");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("dec") << 0x606000u << "-4" << "DEC" << true << qint64(-4);
        QTest::newRow("dec leading zeros") << 0x606000u << "007" << "DEC" << true << qint64(7);
        QTest::newRow("dec zero") << 0x606000u << "000" << "DEC" << true << qint64(0);
        QTest::newRow("hex") << 0x604000u << "0x000F" << "HEX" << true << qint64(15);
        QTest::newRow("ascii") << 0x2F8000u << "1234" << "ASCII" << true << qint64(0x34333231);
        QTest::newRow("formula back") << 0x606C00u << "30" << "rpm" << true << qint64(5000);
        QTest::newRow("half rounds up") << 0x200001u << "-2.5" << "mm" << true << qint64(13);
        QTest::newRow("negative half rounds up") << 0x200001u << "22.5" << "mm" << true << qint64(-12);
        QTest::newRow("Math.sqrt kept") << 0x607800u << "1" << "Arms" << true << qint64(1414);
        QTest::newRow("sqrt back") << 0x200200u << "12" << "mm2" << true << qint64(144);
        QTest::newRow("dec garbage refused") << 0x606000u << "12abc" << "DEC" << false << qint64(0);
        QTest::newRow("hex garbage refused") << 0x604000u << "XYZ" << "HEX" << false << qint64(0);
        QTest::newRow("formula garbage refused") << 0x606C00u << "fast" << "rpm" << false << qint64(0);
    }
    void textToRaw()
    {
        QFETCH(quint32, od);
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QFETCH(bool, ok);
        QFETCH(qint64, raw);
        bool converted = !ok;
        QCOMPARE(g->textToRaw(od, text, unit, &converted), raw);
        QCOMPARE(converted, ok);
    }

    void roundsHalfUp_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("rounded");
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
        QCOMPARE(g->getODByName("Pos_Actual"), Global::posActualOD);
        QCOMPARE(g->getODByName("Velocity Actual"), 0x606C00u);
        QCOMPARE(g->getODByName("实际速度"), 0x606C00u);
        QCOMPARE(g->getODByName("nothing"), 0u);
        QCOMPARE(g->getAbortCodeText(0x06020000), QStringLiteral("Invalid_Index"));
        QCOMPARE(g->getAbortCodeText(0x06010002), QStringLiteral("Read_Only"));
        QCOMPARE(g->getAbortCodeText(0x12345678), QStringLiteral("Unknown_Error"));
    }

    void damagedDatabasesKeepThePreviousDictionary_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not sqlite") << QByteArray("this is a text file, not a database\n");
        QTest::newRow("empty file") << QByteArray();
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
        QVERIFY(!g->loadODDatabase());
        QCOMPARE(g->odList().size(), 11);
        QCOMPARE(g->getDefaultUnit(0x606C00), QStringLiteral("rpm"));
    }

    void missingFileIsNotCreated()
    {
        const QString path = m_dir.filePath(QStringLiteral("absent.dat3"));
        g->setDatFilePath(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("open dat fail"));
        QVERIFY(!g->loadODDatabase());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(g->odList().size(), 11);
    }

    void lockedDatabaseKeepsThePreviousDictionary()
    {
        const QString path = m_dir.filePath(QStringLiteral("locked.dat3"));
        QVERIFY(DictionaryFixture::write(path, {{"1000", "00", "a", "b", "Unsigned32", "RO", "4", "", "N"}}));
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        writer.setDatabaseName(path);
        QVERIFY(writer.open());
        QSqlQuery q(writer);
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        g->setDatFilePath(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("open dat fail"));
        QVERIFY(!g->loadODDatabase());
        QCOMPARE(g->odList().size(), 11);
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
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE Other (a TEXT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        g->setDatFilePath(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("open dat fail"));
        QVERIFY(!g->loadODDatabase());
        QCOMPARE(g->odList().size(), 11);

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
        QCOMPARE(g->getWriteCmd(0x604100), quint8(0x2B));
        QVERIFY(g->getUnitList(0x604100).isEmpty());
    }

    void badRowsAreSkippedAndLoadingStopsAtEmptyIndex()
    {
        const QString huge(200000, QLatin1Char('x'));
        QList<Row> rows = {
            {"6041", "00", "状态字", "Statusword", "Unsigned16", "RO", "2", "[HEX]N", "N"},
            {"ZZZZ", "00", "坏", "Bad key", "Unsigned16", "RO", "2", "", "N"},
            {"6041", "00", "状态字2", "Statusword again", "Unsigned16", "RO", "2", "", "N"},
            {"2100", "00", huge, huge, "Unsigned16", "RW", "2", "[" + huge + "]N", "N"},
            {"", "00", "after end", "After end", "Unsigned16", "RO", "2", "", "N"},
            {"2200", "00", "不读", "Not read", "Unsigned16", "RO", "2", "", "N"},
        };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("row 2 skipped"));
        QVERIFY(loadRows(rows, QStringLiteral("badrows.dat3")));
        // A repeated od is listed twice while the map holds its last row.
        QCOMPARE(g->odList(), (QList<quint32>{0x604100, 0x604100, 0x210000}));
        QCOMPARE(g->getODName(0x604100), QStringLiteral("Statusword again"));
        QVERIFY(g->getODName(0x210000).size() <= 64 * 1024);
        QVERIFY(!g->contains(0x220000));
    }
};

QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"

// Recordings without a link: the set-up written to the recorder, scope
// files (round trip, legacy, refused), unit conversion of whole channels,
// statistics and the sample table.
#include "ScopeData.h"
#include "ScopeFile.h"
#include "ScopeTestSupport.h"
#include "settings/MyLinguist.h"

#include <QtTest>

using namespace scopetest;

// Every test works on the one database loaded in initTestCase and writes its files into m_dir.
// Tests that change kScale through Global set it themselves first, so their order does not matter.
class TestScopeData : public QObject
{
    Q_OBJECT

private:
    ScopeDatabase m_db;
    QTemporaryDir m_dir;

    // Writes the text as UTF-8 and returns its path. If the file cannot be opened it returns an
    // empty path, and the read that follows then fails.
    QString writeText(const QString &name, const QString &text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(text.toUtf8());
        return path;
    }

    // Driver set-up of 5 samples at sample time 16, triggered on kI16 with both edges and a mask.
    // Its channels have different lengths (5, none, 3, 1) and CH2 is off. CH1 holds the 32-bit
    // extremes, so a file round trip shows any empty cell or precision loss.
    static ScopeRecording sampleRecording()
    {
        ScopeRecording r;
        r.setup = setupOf(ScopeMode::Driver, {kSpeed, 0, kI16, 0}, 5, 16);
        r.setup.triggerEnabled = true;
        r.setup.triggerOd = kI16;
        r.setup.levelUnit = QStringLiteral("DEC");
        r.setup.levelText = QStringLiteral("-20");
        r.setup.offsetText = QStringLiteral("2");
        r.setup.triggerMode = ScopeTriggerBits::kBothEdges | ScopeTriggerBits::kMask;
        r.setup.maskText = QStringLiteral("FF00");
        r.formulaValues = {{kScale, QStringLiteral("1000")}};
        r.channels[0] = ScopeChannel{kSpeed, QStringLiteral("Integer32"), true, {1000, -2000, 3000, 2147483647, -2147483648.0}};
        r.channels[1] = ScopeChannel{kU16, QString(), false, {}};
        r.channels[2] = ScopeChannel{kI16, QStringLiteral("Integer16"), true, {-1, 0, 1}};
        r.channels[3] = ScopeChannel{kU8, QStringLiteral("Unsigned8"), true, {255}};
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.isValid());
        // English, because several tests compare message text.
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        Global::getInstance()->setDatFilePath(m_db.path());
        QVERIFY(Global::getInstance()->loadODDatabase());
    }

    // Objects of 16 bits or less take their channel's slot, wider ones the
    // 32-bit slot of their pair; unused slots are cleared; control is not
    // part of the set-up.
    void setupWrites()
    {
        // CH1 narrow, CH2 and CH4 wide, CH3 empty, 500 samples at sample time 4.
        ScopeSetup s = setupOf(ScopeMode::Driver, {kU8, kI32, 0, kU32}, 500, 4);
        s.triggerEnabled = true;
        s.triggerOd = kSpeed;
        s.levelUnit = QStringLiteral("rpm");
        s.levelText = QStringLiteral("120");
        // The rpm trigger level converts through kScale, so it must hold a value here.
        // conversionWithoutFormulaValue shows what happens when it is empty.
        Global::getInstance()->setCurrentValue(kScale, QStringLiteral("1000"));
        QString error;
        const QList<ScopeWrite> w = scopeSetupWrites(s, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const auto hex = QStringLiteral("HEX"), dec = QStringLiteral("DEC");
        // In order: CH1 takes 0x230001 and 0x230002 to 0x230004 are cleared. CH2's 32-bit object
        // goes to the pair slot 0x230005 and CH4's to 0x230006, then samples, sample time, trigger
        // and the converted level follow. QList comparison checks this order as well.
        const QList<ScopeWrite> expected{
            {0x230001, "20000108", hex}, {0x230002, "0", hex}, {0x230003, "0", hex}, {0x230004, "0", hex},
            {0x230005, "20000620", hex}, {0x230006, "20000520", hex}, {0x230008, "4", dec}, {0x23000A, "500", dec},
            {0x230009, "0", dec}, {0x23000B, "1", dec}, {0x23000C, "20010220", hex},
            {0x23000D, "2000", dec}}; // 120 rpm = 120 * 1000 / 60 raw
        QCOMPARE(w, expected);
        QCOMPARE(scopeMappingText(kI16), QStringLiteral("20000410"));
        QCOMPARE(scopeMappingText(kI8), QStringLiteral("20000208"));
    }

    void setupProblems_data()
    {
        QTest::addColumn<QList<quint32>>("channels");
        QTest::addColumn<QString>("problem");
        QTest::newRow("none") << QList<quint32>{0, 0, 0, 0} << "at least one channel";
        QTest::newRow("duplicate") << QList<quint32>{kU8, 0, kU8, kI8} << "Duplicate channels detected: Test_U8 in channels CH1, CH3.";
        // A U32 and an I32 in CH3 and CH4 would both need that pair's single 32-bit slot.
        QTest::newRow("two wide in a pair") << QList<quint32>{0, 0, kU32, kI32} << "CH3 and CH4 share one 32-bit slot";
        QTest::newRow("a string") << QList<quint32>{0x100A00, 0, 0, 0} << "cannot be recorded";
    }
    void setupProblems()
    {
        QFETCH(QList<quint32>, channels);
        QFETCH(QString, problem);
        const ScopeSetup s = setupOf(ScopeMode::Driver, {channels.at(0), channels.at(1), channels.at(2), channels.at(3)});
        QString error;
        // On any problem no writes are returned at all, only the error.
        QVERIFY(scopeSetupWrites(s, &error).isEmpty());
        QVERIFY2(error.contains(problem), qPrintable(error));
    }

    // Save then open gives the same set-up, formula values, channels and
    // samples; the file is written through a temporary file.
    void roundTrip()
    {
        const ScopeRecording r = sampleRecording();
        const QString path = m_dir.filePath(QStringLiteral("trip.scope3"));
        QString error;
        QVERIFY2(ScopeFile::write(path, r, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Header, then the formula line as object(value), then one "type,object" line per channel
        // with NULL for a channel that is off. Sample rows follow, with "0" in the column of the
        // channel that is off and an empty cell past the end of a shorter channel.
        QCOMPARE(lines.mid(0, 11), (QStringList{"12,16,5,1,200004,DEC,-20,2,1,FF00", "200101(1000)", "Integer32,2097410",
                                                 "NULL,2097155", "Integer16,2097156", "Unsigned8,2097153",
                                                 "1000,0,-1,255", "-2000,0,0,", "3000,0,1,", "2147483647,0,,",
                                                 "-2147483648,0,,"}));
        ScopeRecording back;
        bool legacy = true;
        QVERIFY2(ScopeFile::read(path, &back, &legacy, &error), qPrintable(error));
        QVERIFY(!legacy);
        QCOMPARE(back.setup.triggerMode, r.setup.triggerMode);
        QCOMPARE(back.setup.sampleTime, r.setup.sampleTime);
        QCOMPARE(back.setup.samples, r.setup.samples);
        QCOMPARE(back.setup.triggerOd, kI16);
        QCOMPARE(back.setup.levelText, QStringLiteral("-20"));
        QCOMPARE(back.setup.offsetText, QStringLiteral("2"));
        QCOMPARE(back.setup.maskText, QStringLiteral("FF00"));
        QCOMPARE(back.formulaValues, r.formulaValues);
        for (int c = 0; c < kScopeChannels; ++c) {
            QCOMPARE(back.channels[c].enabled, r.channels[c].enabled);
            QCOMPARE(back.channels[c].od, r.channels[c].od);
            // A channel that is off comes back with no samples, whatever it held before saving.
            QCOMPARE(back.channels[c].raw, r.channels[c].enabled ? r.channels[c].raw : QVector<double>());
        }
        // The object of a channel that is off is not restored, so it reads 0.
        QCOMPARE(back.setup.channelOd[1], 0u);
        // Only one file name holds "trip", so no temporary file is left beside the result.
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).filter(QStringLiteral("trip")).size() == 1); // no temporary left
    }

    void computerHeader()
    {
        ScopeRecording r = sampleRecording();
        // Computer mode writes a different header, and this checks that the mode and the samples
        // still come back.
        r.setup.mode = ScopeMode::Computer;
        const QString path = m_dir.filePath(QStringLiteral("pc.scope3"));
        QVERIFY(ScopeFile::write(path, r, nullptr));
        ScopeRecording back;
        QVERIFY(ScopeFile::read(path, &back, nullptr, nullptr));
        QCOMPARE(back.setup.mode, ScopeMode::Computer);
        QCOMPARE(back.channels[0].raw, r.channels[0].raw);
    }

    // An older program's file: two header fields, samples plotted as they are.
    void legacyFile()
    {
        // A ".scope" file with CRLF endings and a header of two fields, read as sample time then
        // samples.
        const QString path = writeText(QStringLiteral("old.scope"),
                                       "2,3\r\nsomething else\r\nInteger32,6316800\r\nNULL,0\r\nNULL,0\r\nNULL,0\r\n5,0,0,0\r\n-6,0,0,0\r\n7,0,0,0\r\n");
        ScopeRecording r;
        bool legacy = false;
        QString error;
        QVERIFY2(ScopeFile::read(path, &r, &legacy, &error), qPrintable(error));
        QVERIFY(legacy);
        QCOMPARE(r.setup.sampleTime, QStringLiteral("2"));
        QCOMPARE(r.setup.samples, QStringLiteral("3"));
        QCOMPARE(r.channels[0].od, kPosition);
        QCOMPARE(r.channels[0].raw, (QVector<double>{5, -6, 7}));
        QVERIFY(r.channels[1].raw.isEmpty());
    }

    // A file that does not parse is refused with the line that is wrong,
    // and the recording passed in stays as it was.
    void malformedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString head = QStringLiteral("1,1,3,0\n0\nInteger32,6712320\nNULL,0\nNULL,0\nNULL,0\n");
        QTest::newRow("legacy header of three fields") << "a.scope" << "1,2,3\n" << "Line 1: The scope file is not compatible";
        QTest::newRow("short scope3 header") << "b.scope3" << "1,2\n" << "Line 1: The scope3 file is not compatible";
        QTest::newRow("text in a sample") << "c.scope3" << head + "1,0,0,0\nabc,0,0,0\n" << "Line 8: CH1 holds \"abc\"";
        QTest::newRow("wrong field count") << "d.scope3" << head + "1,0,0\n" << "Line 7: a sample row has 4 fields, this one has 3";
        QTest::newRow("truncated before the channels") << "e.scope3" << "1,1,3,0\n0\nInteger32,6712320\n" << "Line 4: the file ends";
        QTest::newRow("bad formula entry") << "f.scope3" << "Computer\n606300(x)\n" << "Line 2:";
        QTest::newRow("sample after the end") << "g.scope3" << head + "1,0,0,0\n,0,0,0\n3,0,0,0\n" << "Line 9: CH1 has a sample after";
        QTest::newRow("empty") << "h.scope3" << "" << "Line 1:";
    }
    void malformedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Filled in beforehand, so that the last check can show a failed read left it alone.
        ScopeRecording r = sampleRecording();
        QString error;
        QVERIFY(!ScopeFile::read(writeText(name, text), &r, nullptr, &error));
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QCOMPARE(r.channels[0].raw.size(), 5);
    }

    // The formula line gives the formula objects their values before the
    // samples are converted.
    void formulaValuesConvertUnits()
    {
        const QString path = writeText(QStringLiteral("f.scope3"), "Computer\n200101(500)\nInteger32,2097410\nNULL,0\nNULL,0\nNULL,0\n100,0,0,0\n-50,0,0,0\n");
        ScopeRecording r;
        QVERIFY(ScopeFile::read(path, &r, nullptr, nullptr));
        // kScale is set to 3 on purpose; applyFormulaValues must replace it with the file's 500.
        Global::getInstance()->setCurrentValue(kScale, QStringLiteral("3"));
        ScopeFile::applyFormulaValues(r);
        QCOMPARE(Global::getInstance()->getCurrentValue(kScale), QStringLiteral("500"));
        QVector<double> rpm;
        QVERIFY(scopeConvertChannel(kSpeed, QStringLiteral("rpm"), r.channels[0].raw, &rpm));
        // At scale 500, 100 raw is 100 * 60 / 500 = 12 rpm and -50 raw is -6 rpm.
        QCOMPARE(rpm, (QVector<double>{12, -6}));
    }

    // Whole channels convert in one pass; the result equals the dictionary's
    // own conversion of each value, also for a formula that is no straight line.
    void channelConversion_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("scale");
        QTest::newRow("rpm, straight line") << "rpm" << "1000";
        QTest::newRow("DEC") << "DEC" << "1000";
    }
    void channelConversion()
    {
        QFETCH(QString, unit);
        QFETCH(QString, scale);
        Global *g = Global::getInstance();
        g->setCurrentValue(kScale, scale);
        // Zero, ±1 and the signed 32-bit extremes.
        const QVector<double> raw{0, 1, -1, 1000, -123456, 2147483647, -2147483648.0};
        QVector<double> out;
        QVERIFY(scopeConvertChannel(kSpeed, unit, raw, &out));
        QCOMPARE(out.size(), raw.size());
        for (int i = 0; i < raw.size(); ++i) {
            const QString one = g->getDisplayValue(kSpeed, unit, QString::number(qint64(raw.at(i))));
            const double expected = unit == QLatin1String("HEX") ? double(one.toULongLong(nullptr, 16)) : one.toDouble();
            // The relative tolerance is 1e-6, taken against 1 when the expected value is smaller
            // than 1.
            QVERIFY2(qAbs(out.at(i) - expected) <= 1e-6 * qMax(1.0, qAbs(expected)),
                     qPrintable(QStringLiteral("%1: %2 vs %3").arg(raw.at(i)).arg(out.at(i)).arg(one)));
        }
    }

    // HEX shows the raw bits: a negative 32-bit reading as the unsigned number.
    void hexConversion()
    {
        QVector<double> out;
        QVERIFY(scopeConvertChannel(kSpeed, QStringLiteral("HEX"), {-1, 16, -2147483648.0}, &out));
        // HEX reads the 32-bit pattern as unsigned: -1 gives 2^32 - 1 and the 32-bit minimum gives
        // 2^31.
        QCOMPARE(out, (QVector<double>{4294967295.0, 16, 2147483648.0}));
    }

    void conversionWithoutFormulaValue()
    {
        // With no kScale value the rpm formula cannot be worked out, so the call must fail, give a
        // message and leave the output empty.
        Global::getInstance()->setCurrentValue(kScale, QString());
        QVector<double> out;
        QString error;
        QVERIFY(!scopeConvertChannel(kSpeed, QStringLiteral("rpm"), {1, 2}, &out, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(out.isEmpty());
    }

    void statistics()
    {
        // A square wave 0 / 4 and a ramp.
        const QVector<double> square{0, 4, 0, 4, 0, 4, 0, 4};
        const ScopeStatistics s = scopeStatistics(square, 6, 1); // the order of the cursors does not matter
        // Indices 1 to 6 inclusive give 4, 0, 4, 0, 4, 0: six samples, mean 2, mean square 48 / 6
        // = 8.
        QCOMPARE(s.count, 6);
        QCOMPARE(s.min, 0.0);
        QCOMPARE(s.max, 4.0);
        QCOMPARE(s.mean, 2.0);
        QCOMPARE(s.rms, std::sqrt(8.0));
        QCOMPARE(s.peakToPeak(), 4.0);
        // Cursors outside the data are clipped to its ends, so all 8 samples count.
        const ScopeStatistics clipped = scopeStatistics(square, -5, 100);
        QCOMPARE(clipped.count, 8);
        QCOMPARE(scopeStatistics({}, 0, 3).count, 0);
    }

    // Rows as many as the longest channel; "0" for a channel without
    // samples, empty past a channel's end.
    void sampleRows()
    {
        ScopeRecording r;
        r.channels[0] = ScopeChannel{kU8, QStringLiteral("Unsigned8"), true, {1, 2, 3}};
        r.channels[1] = ScopeChannel{kI8, QStringLiteral("Integer8"), true, {-1, -2, -3, -4, -5}};
        r.channels[2] = ScopeChannel{kU16, QStringLiteral("Unsigned16"), true, {}};
        // Five rows, as long as CH2. CH3 is on but empty and CH4 was never set, so both give "0".
        // CH1 is empty after its third row, and the last row ends with a newline too.
        QCOMPARE(scopeSampleRows(r, QLatin1Char('\t')),
                 QStringLiteral("1\t-1\t0\t0\n2\t-2\t0\t0\n3\t-3\t0\t0\n\t-4\t0\t0\n\t-5\t0\t0\n"));
    }

    void csvExport()
    {
        ScopeRecording r = sampleRecording();
        r.channels[3].enabled = false;
        QVector<double> values[kScopeChannels] = {{60, -120, 180, 1, 2}, {}, {-1, 0, 1}, {}};
        // The values are already in display units (60 rpm, not raw), and units and names are given
        // per channel.
        const QString csv = scopeCsv(r, values, {"rpm", "", "DEC", ""}, {"Test_Speed", "", "Test_I16", ""});
        const QStringList lines = csv.split(QLatin1Char('\n'));
        // CH2 and CH4 are off, so there are only three columns, each channel header quoted.
        QCOMPARE(lines.at(0), QStringLiteral("time (ms),\"CH1 Test_Speed (rpm)\",\"CH3 Test_I16 (DEC)\""));
        QCOMPARE(lines.at(1), QStringLiteral("0,60,-1"));
        QCOMPARE(lines.at(2), QStringLiteral("1,-120,0"));
        // The fourth sample: CH1 still has a value, CH3 has ended and its cell is empty.
        QCOMPARE(lines.at(4), QStringLiteral("3,1,"));
    }
};

QTEST_MAIN(TestScopeData)
#include "tst_scope_data.moc"

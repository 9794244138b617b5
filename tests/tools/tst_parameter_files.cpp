// Parameter files, restore plans, the DCF text and the database list, on
// real files and the installed parameter database (no drive needed).
#include "DatFileList.h"
#include "DcfModel.h"
#include "ParameterFiles.h"
#include "TransferPlans.h"
#include "dictionary/Global.h"
#include "settings/IniSettings.h"
#include "settings/MyLinguist.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// MARLO_STAGE_DIR and "/" are joined as literals at compile time; only the name is added at run
// time.
QString installed(const char *name)
{
    return QStringLiteral(MARLO_STAGE_DIR "/") + QLatin1String(name);
}

// The keys and values of one section of an INI text, in order.
QList<QPair<QString, QString>> sectionOf(const QString &text, const QString &name)
{
    // Only key=value lines of the named section are kept, each pair in file order.
    QList<QPair<QString, QString>> keys;
    bool inside = false;
    // Splits on CR LF only. The DCF text is expected to use CR LF, so an LF-only text would come
    // out as a single line.
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('['))) {
            // Any header ends the section we were in, and only an exact "[name]" starts ours
            // again. This means a section name repeated later is collected twice.
            inside = line == QLatin1Char('[') + name + QLatin1Char(']');
            continue;
        }
        // Splits at the first '=' only, so "ParameterValue=a=b" gives key "ParameterValue" and
        // value "a=b". Lines without '=' are skipped.
        if (inside && line.contains(QLatin1Char('=')))
            keys << qMakePair(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// Returns the first match. The "<missing>" marker makes an absent key show up in QCOMPARE output,
// distinct from an empty value.
QString valueOf(const QList<QPair<QString, QString>> &keys, const QString &key)
{
    for (const auto &k : keys)
        if (k.first == key)
            return k.second;
    return QStringLiteral("<missing>");
}
} // namespace

class TestParameterFiles : public QObject
{
    Q_OBJECT

private slots:
    // English is chosen so that the English substrings checked in reasons can match. The database
    // is loaded into the Global singleton before any test looks objects up.
    void initTestCase()
    {
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        Global::getInstance()->setDatFilePath(installed("marlo.dat3"));
        QVERIFY(Global::getInstance()->loadODDatabase());
    }

    void cdoLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("problemLines");
        // Empty lines are skipped, but they still count toward line numbers, as the row with
        // problemLines {1, 3} shows.
        QTest::newRow("plain, CRLF, empty lines") << QStringLiteral("60810020\r\n\r\n60830020\r\n")
                                                  << QStringList{"60810020", "60830020"} << QList<int>{};
        // A lower-case key is accepted and comes back upper-cased.
        QTest::newRow("lower case is taken") << QStringLiteral("64100c10\n") << QStringList{"64100C10"} << QList<int>{};
        QTest::newRow("7 and 9 characters, counted with empty lines")
            << QStringLiteral("6081002\n\n608100200\n60830020") << QStringList{"60830020"} << QList<int>{1, 3};
        QTest::newRow("not hexadecimal") << QStringLiteral("60G10020\n60810020") << QStringList{"60810020"}
                                         << QList<int>{1};
    }
    void cdoLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, problemLines);
        const CdoList list = parseCdo(text);
        QStringList got;
        for (const CdoEntry &e : list.entries)
            got << e.key;
        QCOMPARE(got, keys);
        QList<int> lines;
        for (const FileProblem &p : list.problems) {
            lines << p.line;
            // Each problem's reason text must quote its own line number.
            QVERIFY2(p.reason.contains(QString::number(p.line)), qPrintable(p.reason));
        }
        QCOMPARE(lines, problemLines);
        // od is the first six hex digits of the key, read as a number: "60810020" gives 0x608100.
        if (!list.entries.isEmpty())
            QCOMPARE(list.entries.first().od, keys.first().left(6).toUInt(nullptr, 16));
    }

    // Lines that do not parse are reported with their number and skipped;
    // none of them becomes an entry (so none is ever written as 0).
    void cdiLines()
    {
        const QString text = QStringLiteral("60810020,1000,True\r\n"
                                            "60830020,,True\r\n"          // 2: no value
                                            "6084002,5,True\r\n"          // 3: short key
                                            "60850020,5\r\n"              // 4: two fields
                                            "60860010,5,Maybe\r\n"        // 5: result
                                            "60870020,Unknown_Error,False\r\n"
                                            "# a comment\r\n");
        const CdiFile file = parseCdi(text);
        QCOMPARE(file.entries.size(), 2);
        QCOMPARE(file.entries.at(0).value, QStringLiteral("1000"));
        QVERIFY(file.entries.at(0).valid);
        QVERIFY(!file.entries.at(1).valid);
        // An entry keeps the file line it came from, here 6, so reasons can point back to it.
        QCOMPARE(file.entries.at(1).line, 6);
        QList<int> lines;
        for (const FileProblem &p : file.problems)
            lines << p.line;
        QCOMPARE(lines, (QList<int>{2, 3, 4, 5}));
    }

    // What the backup writes is what the restore reads, the origin included;
    // the origin line is an invalid entry to a reader without comments.
    void cdiRoundTrip()
    {
        // The model holds a '|' and the software a ','. Both would clash with the header's
        // separators, so the round trip turns '|' into '/' and ',' into a space.
        BackupOrigin origin{QStringLiteral("MARLO-S3|x"), QStringLiteral("V1,2"), 3, QStringLiteral("2026-12-12T10:00:00Z")};
        // The value "a,b" has a comma, which would add a field. It comes back as "a b" below.
        const QList<CdiLine> lines{{QStringLiteral("60810020"), QStringLiteral("-12"), true},
                                   {QStringLiteral("10080008"), QStringLiteral("a,b"), true},
                                   {QStringLiteral("60830020"), QStringLiteral("Unknown_Error"), false}};
        const QString text = cdiText(lines, origin);
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        const QString firstLine = text.section(QStringLiteral("\r\n"), 0, 0);
        // The origin line has three comma fields: an empty value and False.
        QVERIFY(firstLine.endsWith(QStringLiteral(",,False")));
        QCOMPARE(firstLine.split(QLatin1Char(',')).size(), 3);
        const CdiFile file = parseCdi(text);
        // No problems means the header line was taken as the origin, not as a bad entry.
        QVERIFY(file.problems.isEmpty());
        QCOMPARE(file.origin.model, QStringLiteral("MARLO-S3/x"));
        QCOMPARE(file.origin.software, QStringLiteral("V1 2"));
        QCOMPARE(file.origin.node, 3);
        QCOMPARE(file.entries.size(), 3);
        QCOMPARE(file.entries.at(0).value, QStringLiteral("-12"));
        QCOMPARE(file.entries.at(1).value, QStringLiteral("a b"));
        QVERIFY(!file.entries.at(2).valid);
    }

    // A file saved by a Windows editor: byte order mark, CR LF.
    void byteOrderMark()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bom.cdo"));
        QString error, text;
        // The file is written with a UTF-8 byte order mark in front of the first key.
        QVERIFY(writeFileAtomically(path, QByteArray("\xEF\xBB\xBF" "60810020\r\n60830020\r\n"), &error));
        QVERIFY(readTextFile(path, &text, &error));
        const CdoList list = parseCdo(text);
        // readTextFile must drop the mark. If it stayed, the first key would not be hex and would
        // turn up as a problem.
        QVERIFY(list.problems.isEmpty());
        QCOMPARE(list.entries.size(), 2);
        QCOMPARE(list.entries.first().od, 0x608100u);
    }

    // The 1000-byte write followed by a shorter one checks two things: the second write replaces
    // the whole content, and no temporary file is left beside the target.
    void atomicWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.cdi"));
        QString error;
        QVERIFY(writeFileAtomically(path, QByteArray(1000, 'x'), &error));
        QVERIFY(writeFileAtomically(path, "short", &error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("short"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.cdi")});
        // The directory does not exist, so the write fails and must report why in error.
        QVERIFY(!writeFileAtomically(dir.filePath(QStringLiteral("missing/b.cdi")), "x", &error));
        QVERIFY(!error.isEmpty());
    }

    // A value that does not fit its object is refused before anything is
    // sent; only writable objects with good values make write steps.
    void restorePlanKinds()
    {
        // All eight lines parse. The kinds are decided from the database and the value, one row
        // per line in file order.
        const QString text = QStringLiteral("64100208,4,True\r\n"       // Pole_Pairs U8: writable
                                            "64100208,300,True\r\n"     // U8 out of range
                                            "64100208,abc,True\r\n"     // not a number
                                            "64100208,1.5,True\r\n"     // not a whole raw value
                                            "60630020,5,True\r\n"       // read-only
                                            "12340020,5,True\r\n"       // unknown
                                            "60830020,5,False\r\n"      // invalid in the file
                                            "607C0020,-100,True\r\n");  // Integer32 negative
        // The plan is built from the parsed file alone, with no drive involved.
        RestorePlan plan(parseCdi(text));
        using E = RestorePlan::Entry;
        const QList<E> kinds{E::Writable, E::BadValue, E::BadValue, E::BadValue, E::ReadOnly, E::Unknown, E::Invalid, E::Writable};
        QCOMPARE(plan.rowCount(), kinds.size());
        for (int i = 0; i < kinds.size(); ++i)
            QVERIFY2(plan.row(i).kind == kinds.at(i), qPrintable(QStringLiteral("row %1: %2").arg(i).arg(plan.row(i).reason)));
        QVERIFY(plan.row(1).reason.contains(QStringLiteral("line 2")));
        // With false, every writable row makes a step, not only the changed ones. Here that is
        // rows 0 and 7.
        const QList<SequenceStep> steps = plan.writeSteps(false);
        QCOMPARE(steps.size(), 2);
        QCOMPARE(steps.at(0).raw, 4u);
        // A negative Integer32 is sent as its two's complement: -100 becomes 0xFFFFFF9C.
        QCOMPARE(steps.at(1).raw, quint32(-100));
        QCOMPARE(steps.at(1).writeCmd, quint8(0x23));
        // Only the BadValue rows count as failed. The read-only, unknown and invalid rows are left
        // out.
        QCOMPARE(plan.failedRows(), (QList<int>{1, 2, 3}));
    }

    // A comparison marks exactly the rows whose drive value differs; writing
    // only what differs leaves the others out; a read-back that differs fails.
    void compareAndWriteOutcomes()
    {
        // Three writable rows, in file order: pole pairs 4, home offset -100, and 6083 at 1000.
        RestorePlan plan(parseCdi(QStringLiteral("64100208,4,True\r\n607C0020,-100,True\r\n60830020,1000,True\r\n")));
        // The comparison is one read step per row, and the step index is the row number here.
        const QList<SequenceStep> reads = plan.compareSteps();
        QCOMPARE(reads.size(), 3);
        const auto outcome = [](int index, const char *value, bool ok = true, quint32 abort = 0) {
            StepOutcome o;
            o.index = index;
            o.ok = ok;
            o.value = QString::fromLatin1(value);
            o.abortCode = abort;
            return o;
        };
        // The drive gives 4, equal to the file, so row 0 ends as Same.
        plan.takeCompare(outcome(0, "4"));
        // The drive gives 0 against the file's -100, so row 1 is changed.
        plan.takeCompare(outcome(1, "0"));
        // A failed read cannot show equality, so row 2 also counts as changed.
        plan.takeCompare(outcome(2, "", false, 0x06010001));
        QVERIFY(plan.isCompared());
        QCOMPARE(plan.changedRows(), (QList<int>{1, 2}));
        // With true, only the changed rows 1 and 2 make steps. rowOfStep maps a step index back to
        // its plan row.
        const QList<SequenceStep> writes = plan.writeSteps(true);
        QCOMPARE(writes.size(), 2);
        QCOMPARE(plan.rowOfStep(0), 1);
        // The read-back after writing equals the file's -100, so row 1 ends as Written.
        StepOutcome written = outcome(0, "-100");
        written.written = true;
        plan.takeWrite(written);
        // The read-back gives 999 where the file has 1000, so row 2 fails and its reason quotes
        // 999.
        StepOutcome kept = outcome(1, "999");
        kept.written = true;
        plan.takeWrite(kept);
        QCOMPARE(plan.row(1).result, RestorePlan::Result::Written);
        QCOMPARE(plan.row(2).result, RestorePlan::Result::Failed);
        QVERIFY(plan.row(2).reason.contains(QStringLiteral("999")));
        QCOMPARE(plan.row(0).result, RestorePlan::Result::Same);
        QCOMPARE(plan.failedRows(), QList<int>{2});
    }

    // The DCF of the installed CDO list: the sections of the format, the
    // mandatory objects from the database, and every value the drive gave.
    void dcfOfInstalledList()
    {
        QString text, error;
        QVERIFY2(readTextFile(installed("cdo/settings.cdo"), &text, &error), qPrintable(error));
        CdoList cdo = parseCdo(text);
        QVERIFY(cdo.problems.isEmpty());
        // Entries that are dropped: below 0x1000 and 0x6000; a wrong size.
        cdo.entries << CdoEntry{QStringLiteral("0FFF0008"), 0x0FFF00, 900} << CdoEntry{QStringLiteral("60000008"), 0x600000, 901}
                    << CdoEntry{QStringLiteral("64100220"), 0x641002, 902};
        // The three added entries have line numbers 900 to 902, so any problem can be traced to
        // one of them.
        DcfModel model(cdo);
        // The entries below 0x1000 and at 0x6000 are dropped without a problem. Only 64100220 is
        // reported, because the database gives that object size 08.
        QCOMPARE(model.problems().size(), 1);
        QCOMPARE(model.problems().first().line, 902);
        QVERIFY(model.problems().first().reason.contains(QStringLiteral("should be 08")));
        // The table rows start with the device objects 1008, 1009 and 100A, ahead of 2F80.
        QCOMPARE(model.tableRows().mid(0, 4), (QStringList{"10080008", "10090008", "100A0008", "2F800008"}));
        QVERIFY(model.entries(DcfModel::List::Mandatory).contains(QStringLiteral("10180420")));
        QVERIFY(model.entries(DcfModel::List::Manufacturer).contains(QStringLiteral("20100210")));
        QVERIFY(model.entries(DcfModel::List::Optional).contains(QStringLiteral("64100208")));
        QVERIFY(model.entries(DcfModel::List::Optional).contains(QStringLiteral("10050020")));
        // Completed with the subindexes the database knows of a listed index.
        QVERIFY(model.entries(DcfModel::List::Manufacturer).contains(QStringLiteral("20100008")));
        // Each known object gets its od modulo 1000 in decimal as its value, so every value in the
        // file can be checked. For example, 0x641002 is 6557698, so its value is "698".
        for (const QString &key : model.tableRows()) {
            QVERIFY2(key.left(4) != QLatin1String("0FFF") && key.left(4) != QLatin1String("6000"), qPrintable(key));
            if (DcfModel::isKnown(key))
                model.setValue(DcfModel::odOfKey(key), QString::number(DcfModel::odOfKey(key) % 1000), true);
        }
        // These three device strings, joined by spaces, become ProductName below.
        model.setValue(0x100800, QStringLiteral("MARLO-S3"), true);
        model.setValue(0x100900, QStringLiteral("HW-C"), true);
        model.setValue(0x100A00, QStringLiteral("V1.00"), true);
        // A read that failed, passed as not ok. The DCF writes it as 0 and read-only.
        model.setValue(0x641003, QStringLiteral("Unknown_Error"), false);
        // Passes the file name, the creation time and node ID 5 that end up in FileInfo and
        // DeviceComissioning.
        const QString dcf = model.dcfText(QStringLiteral("x.DCF"), QDateTime(QDate(2026, 12, 12), QTime(9, 8, 7)), 5);

        const auto fileInfo = sectionOf(dcf, QStringLiteral("FileInfo"));
        QCOMPARE(valueOf(fileInfo, QStringLiteral("CreationDate")), QStringLiteral("12-12-2026"));
        QCOMPARE(valueOf(fileInfo, QStringLiteral("CreationTime")), QStringLiteral("09:08:07"));
        QCOMPARE(valueOf(fileInfo, QStringLiteral("FileName")), QStringLiteral("x.DCF"));
        const auto device = sectionOf(dcf, QStringLiteral("DeviceInfo"));
        QCOMPARE(valueOf(device, QStringLiteral("ProductName")), QStringLiteral("MARLO-S3 HW-C V1.00"));
        QCOMPARE(valueOf(device, QStringLiteral("BaudRate_10")), QStringLiteral("0"));
        QCOMPARE(valueOf(device, QStringLiteral("BaudRate_1000")), QStringLiteral("1"));
        // Dummy0007 is checked as "0" under DummyUsage.
        QCOMPARE(valueOf(sectionOf(dcf, QStringLiteral("DummyUsage")), QStringLiteral("Dummy0007")), QStringLiteral("0"));

        const auto mandatory = sectionOf(dcf, QStringLiteral("MandatoryObjects"));
        // The mandatory list has three objects, and entry 3 is 0x1018.
        QCOMPARE(valueOf(mandatory, QStringLiteral("SupportedObjects")), QStringLiteral("3"));
        QCOMPARE(valueOf(mandatory, QStringLiteral("3")), QStringLiteral("0x1018"));
        const auto identity = sectionOf(dcf, QStringLiteral("1018"));
        // 1018 is a record (ObjectType 8) with SubNumber 5, and each subindex has its own
        // "1018subNN" section.
        QCOMPARE(valueOf(identity, QStringLiteral("ObjectType")), QStringLiteral("8"));
        QCOMPARE(valueOf(identity, QStringLiteral("SubNumber")), QStringLiteral("5"));
        QCOMPARE(valueOf(sectionOf(dcf, QStringLiteral("1018sub00")), QStringLiteral("ParameterName")),
                 QStringLiteral("Identity_Entries_number_of_entries"));

        // Every listed index has its section; every value read is in it.
        for (const char *list : {"ManufacturerObjects", "OptionalObjects"}) {
            const auto objects = sectionOf(dcf, QLatin1String(list));
            // Each list section has SupportedObjects plus one numbered key per index, hence count
            // + 1 keys.
            const int count = valueOf(objects, QStringLiteral("SupportedObjects")).toInt();
            QVERIFY(count > 10);
            QCOMPARE(objects.size(), count + 1);
            for (int i = 1; i <= count; ++i) {
                // Values look like "0x2010"; mid(2) drops the "0x" to give the section name.
                const QString index = valueOf(objects, QString::number(i)).mid(2);
                QVERIFY2(!sectionOf(dcf, index).isEmpty(), qPrintable(index));
            }
        }
        for (const QString &key : model.entries(DcfModel::List::Manufacturer)) {
            const quint32 od = DcfModel::odOfKey(key);
            // Subindex sections are named "XXXXsubYY" from the key's hex digits. A key without
            // such a section falls back to its index section, for a single-entry index.
            const QString name = QStringLiteral("%1sub%2").arg(key.left(4)).arg(key.mid(4, 2));
            auto section = sectionOf(dcf, name);
            if (section.isEmpty())
                section = sectionOf(dcf, key.left(4));
            QCOMPARE(valueOf(section, QStringLiteral("ParameterValue")), QString::number(od % 1000));
        }
        const auto pole = sectionOf(dcf, QStringLiteral("6410sub02"));
        QCOMPARE(valueOf(pole, QStringLiteral("ParameterValue")), QString::number(0x641002 % 1000));
        // 6410sub02 is checked for DataType 0x0005, AccessType rw and ObjFlags 0, all from the
        // database.
        QCOMPARE(valueOf(pole, QStringLiteral("DataType")), QStringLiteral("0x0005"));
        QCOMPARE(valueOf(pole, QStringLiteral("AccessType")), QStringLiteral("rw"));
        QCOMPARE(valueOf(pole, QStringLiteral("ObjFlags")), QStringLiteral("0"));
        // A refused read is 0 and read-only in the file.
        const auto refused = sectionOf(dcf, QStringLiteral("6410sub03"));
        QCOMPARE(valueOf(refused, QStringLiteral("ParameterValue")), QStringLiteral("0"));
        QCOMPARE(valueOf(refused, QStringLiteral("AccessType")), QStringLiteral("ro"));
        // A single-entry index is one section of its own.
        const auto single = sectionOf(dcf, QStringLiteral("6083"));
        QCOMPARE(valueOf(single, QStringLiteral("ObjectType")), QStringLiteral("7"));
        // 0x608300 is 6324992, so the expected value is "992".
        QCOMPARE(valueOf(single, QStringLiteral("ParameterValue")), QString::number(0x608300 % 1000));
        // NodeID comes from the last argument of dcfText, 5.
        QCOMPARE(valueOf(sectionOf(dcf, QStringLiteral("DeviceComissioning")), QStringLiteral("NodeID")), QStringLiteral("5"));
    }

    // The installed list names writable settings both drive families' databases
    // know, each with the size the database gives it.
    void installedListFitsBothDatabases()
    {
        // Each database is loaded into the Global singleton in turn. marlo.dat3 goes last, so the
        // singleton ends as initTestCase left it.
        QString text, error;
        QVERIFY2(readTextFile(installed("cdo/settings.cdo"), &text, &error), qPrintable(error));
        const CdoList cdo = parseCdo(text);
        QVERIFY(cdo.problems.isEmpty());
        Global *g = Global::getInstance();
        for (const char *db : {"marlo_RV1X5.dat3", "marlo.dat3"}) {
            g->setDatFilePath(installed(db));
            QVERIFY(g->loadODDatabase());
            for (const CdoEntry &e : cdo.entries) {
                QVERIFY2(g->contains(e.od), qPrintable(e.key));
                // The database's size text must match the key's last two characters, so "64100208"
                // needs "08".
                QVERIFY2(g->getSizeText(e.od).toUpper() == e.key.right(2), qPrintable(e.key));
                // A listed object must be writable and have a write command, or a restore could
                // not send it.
                QVERIFY2(!g->isReadOnly(e.od) && g->getWriteCmd(e.od) != 0, qPrintable(e.key));
            }
        }
    }

    void datFileList()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("sys.ini"));
        // Creates an empty file. Only its existence matters to the list.
        const auto touch = [&](const QString &name) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::WriteOnly);
        };
        QVERIFY(touch(QStringLiteral("marlo.dat3")));
        QVERIFY(touch(QStringLiteral("marlo_RV1X5.dat3")));
        QDir(dir.path()).mkdir(QStringLiteral("other"));
        QVERIFY(touch(QStringLiteral("other/custom.dat3")));
        QVERIFY(touch(QStringLiteral("other/gone.dat3")));
        // The stored list names gone.dat3 before custom.dat3. gone.dat3 is deleted right after, so
        // the stored list points at a missing file.
        writeIniValue(ini, DatFileList::listKey(),
                      dir.filePath(QStringLiteral("other/gone.dat3")) + QLatin1Char(',') + dir.filePath(QStringLiteral("other/custom.dat3")));
        QFile::remove(dir.filePath(QStringLiteral("other/gone.dat3")));

        DatFileList list(ini, dir.path());
        const QStringList files = list.refresh(QStringLiteral("./marlo.dat3"));
        // refresh drops the missing file, keeps custom.dat3 from the stored list first, then
        // appends the .dat3 files of the given directory.
        QCOMPARE(files, (QStringList{dir.filePath(QStringLiteral("other/custom.dat3")), dir.filePath(QStringLiteral("marlo.dat3")),
                                     dir.filePath(QStringLiteral("marlo_RV1X5.dat3"))}));
        // refresh writes the cleaned list back to the INI file, joined by commas.
        QCOMPARE(readIniValue(ini, DatFileList::listKey()), files.join(QLatin1Char(',')));
        // Adding a file that is already listed succeeds but adds no second copy.
        QVERIFY(list.add(dir.filePath(QStringLiteral("marlo.dat3"))));
        QCOMPARE(list.files().size(), 3);
        // A file that no longer exists cannot be added.
        QVERIFY(!list.add(dir.filePath(QStringLiteral("other/gone.dat3"))));
    }
};

QTEST_GUILESS_MAIN(TestParameterFiles)
#include "tst_parameter_files.moc"

// The installation data is consistent: every object named by a table file,
// the oscilloscope settings, the I/O pages and the unit formulas exists in
// both parameter databases.
#include "dictionary/Global.h"
#include "dictionary/ValueConversion.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QtTest>

namespace {
// Every path below is built from this compile-time directory, so the test reads the staged
// installation tree and not the source tree.
const QString kStage = QStringLiteral(MARLO_STAGE_DIR);

// Sorted list of every *.ini under sys except the four named files; the oscilloscope and digital
// I/O files among them are checked by their own steps further down.
QStringList tableFiles()
{
    const QStringList notTables{"sys.ini", "Oscilloscope.ini", "DigitIOSettings_CN.ini", "DigitIOSettings_EN.ini"};
    QStringList files = QDir(kStage + "/sys").entryList({"*.ini"}, QDir::Files, QDir::Name);
    for (const QString &n : notTables)
        files.removeAll(n);
    return files;
}

// Keys of a table file as the parameter table reads them: keys 1 .. line count - 2.
QStringList tableKeys(const QString &path, const QString &table)
{
    QFile f(path);
    // An unreadable file yields an empty list, which the caller reports as a failure for that
    // file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // For "[T]\n1=a\n2=b\n" there are 3 line feeds, so lines is 4 and keys 1..2 are read; without
    // the last line feed lines is 3 and key 2 is never read, while a trailing blank line asks for
    // a key 3 that does not exist.
    const int lines = f.readAll().count('\n') + 1;
    QSettings s(path, QSettings::IniFormat);
    QStringList keys;
    for (int i = 1; i <= lines - 2; ++i)
        keys << s.value(table + "/" + QString::number(i)).toString();
    return keys;
}
} // namespace

class TestInstallationData : public QObject
{
    Q_OBJECT

private slots:
    // Each row runs databases() once against one database file in the staged directory.
    void databases_data()
    {
        QTest::addColumn<QString>("db");
        QTest::newRow("marlo") << "marlo.dat3";
        QTest::newRow("RV1X5") << "marlo_RV1X5.dat3";
    }

    void databases()
    {
        QFETCH(QString, db);
        // Global is a shared instance; the path must be set before loadODDatabase, and the row's
        // database stays loaded for every check below.
        Global *g = Global::getInstance();
        g->setDatFilePath(kStage + "/" + db);
        QVERIFY(g->loadODDatabase());
        const QList<quint32> ods = g->odList();
        QVERIFY2(ods.size() >= 300, qPrintable(QString::number(ods.size())));
        // The set drops duplicates, so the sizes differ exactly when some object appears twice.
        QCOMPARE(QSet<quint32>(ods.begin(), ods.end()).size(), ods.size()); // no object twice

        QSet<QString> types;
        for (quint32 od : ods) {
            types.insert(g->getDataType(od));
            QVERIFY2(!g->getODInfo(od).objectName.isEmpty() && !g->getODInfo(od).objectNameCh.isEmpty(),
                     qPrintable(g->getODKey(od)));
        }
        // An exact comparison: any other type string fails, and so does a listed type that no
        // object uses.
        QCOMPARE(types, (QSet<QString>{"Unsigned8", "Unsigned16", "Unsigned32", "Integer8", "Integer16", "Integer32",
                                       "Visible String"}));
        QVERIFY(g->isVisibleString(0x100A00));

        // Every formula reference names a numeric object of the same database.
        for (quint32 ref : g->formulaODListFull()) {
            QVERIFY2(g->contains(ref), qPrintable(QString::number(ref, 16)));
            QVERIFY(!g->isVisibleString(ref));
        }

        // Every formula of every object evaluates for a plain value once its
        // references are known, and where the unit has a way back, the
        // shown text converts back to the same value.
        for (quint32 ref : g->formulaODListFull())
            g->setCurrentValue(ref, QStringLiteral("1000"));
        for (quint32 od : ods) {
            const ODInfo info = g->getODInfo(od);
            for (const QString &unit : g->getUnitList(od)) {
                // Every unit of every object must convert the raw text "100" after all formula
                // references were set to 1000 above.
                const ConvertedValue shown = g->displayText(od, unit, QStringLiteral("100"));
                QVERIFY2(shown.ok, qPrintable(g->getODKey(od) + " " + unit + ": " + shown.reason));
                // The round trip is checked only where the object has a formula key named after
                // the unit plus " DEC"; the text shown must convert back to raw 100.
                if (info.formulaKeys.contains(unit + QStringLiteral(" DEC"))) {
                    const ConvertedValue back = g->rawFromText(od, shown.text, unit);
                    QVERIFY2(back.ok && back.raw == 100,
                             qPrintable(g->getODKey(od) + " " + unit + ": " + shown.text + " " + back.reason));
                }
            }
        }

        // Table files.
        const QStringList tables = tableFiles();
        // Each listed table must be shipped; extra tables are allowed and are still checked below.
        for (const char *name : {"BasicOperation", "PositionLoop", "VelocityLoop", "CurrentLoop", "PulseMode",
                                    "AnalogVelocityMode", "AnalogTorqueMode", "DINPositionMode", "DINVelocityMode",
                                    "HomingMode", "AutoTuning", "AutoReverse", "DriverConfiguration", "ECANSettings",
                                    "F002", "F003", "F004", "F005", "MotorSettings", "DriverProperties"})
            QVERIFY2(tables.contains(QString(name) + ".ini"), name);
        // Both PDO directions need tables 1 through 8.
        for (int i = 1; i <= 8; ++i) {
            QVERIFY(tables.contains(QStringLiteral("RPDO%1.ini").arg(i)));
            QVERIFY(tables.contains(QStringLiteral("TPDO%1.ini").arg(i)));
        }
        for (const QString &file : tables) {
            // The group name is the file name without ".ini", e.g. "PulseMode.ini" reads group
            // "PulseMode".
            const QString table = file.chopped(4);
            const QStringList keys = tableKeys(kStage + "/sys/" + file, table);
            QVERIFY2(!keys.isEmpty(), qPrintable(file));
            for (const QString &key : keys) {
                QVERIFY2(!key.isEmpty(), qPrintable(file + ": a key is empty or the file does not end with a line feed"));
                // Keys are hex text and must name an object of the loaded database.
                QVERIFY2(g->contains(hexTextToUInt(key)), qPrintable(file + ": " + key));
            }
        }

        // Oscilloscope sources: numbered without gaps, numeric objects of the database.
        QSettings scope(kStage + "/sys/Oscilloscope.ini", QSettings::IniFormat);
        for (const QString &group : {QStringLiteral("trigger"), QStringLiteral("channel")}) {
            scope.beginGroup(group);
            // Keys are read as 1..count, so numbering 1, 2, 4 gives count 3: key 3 reads empty and
            // key 4 is never looked at.
            const int count = scope.childKeys().size();
            QVERIFY2(count > 0, qPrintable(group));
            for (int i = 1; i <= count; ++i) {
                const quint32 od = hexTextToUInt(scope.value(QString::number(i)).toString());
                // A zero bit length would leave the scope nothing to sample, so each source must
                // have one.
                QVERIFY2(g->contains(od) && g->getBitLength(od) > 0, qPrintable(QString("%1/%2").arg(group).arg(i)));
            }
            scope.endGroup();
        }

        // Objects of the digital I/O pages.
        for (quint32 sub = 0x01; sub <= 0x14; ++sub)
            QVERIFY2(g->contains(0x201000 | sub), qPrintable(QString::number(sub, 16)));
    }

    void digitalIoFunctionTables_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("CN") << "DigitIOSettings_CN.ini";
        QTest::newRow("EN") << "DigitIOSettings_EN.ini";
    }

    // Read as plain text rather than through QSettings, so every line after a section header is
    // checked as one entry.
    void digitalIoFunctionTables()
    {
        QFETCH(QString, file);
        QFile f(kStage + "/sys/" + file);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        int inputs = 0, outputs = 0;
        bool inOutputs = false;
        for (const QString &raw : QString::fromUtf8(f.readAll()).split('\n')) {
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            // Lines before any section header count as inputs, since the flag starts false.
            if (line == "[DigitIN]") {
                inOutputs = false;
                continue;
            }
            if (line == "[DigitOUT]") {
                inOutputs = true;
                continue;
            }
            // An entry needs text before the slash; what follows, without spaces and an optional
            // 0x prefix, must parse as hex.
            const int slash = line.indexOf('/');
            QVERIFY2(slash > 0, qPrintable(line));
            QString value = line.mid(slash + 1);
            value.remove(' ');
            if (value.startsWith("0x"))
                value.remove(0, 2);
            bool ok = false;
            value.toUInt(&ok, 16);
            QVERIFY2(ok, qPrintable(line));
            (inOutputs ? outputs : inputs)++;
        }
        // Minimum counts across both sections; each language file must meet them on its own.
        QVERIFY(inputs >= 5);
        QVERIFY(outputs >= 3);
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestInstallationData)
#include "tst_installation_data.moc"

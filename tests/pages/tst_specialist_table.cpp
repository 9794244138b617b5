// The parameter table against the drive simulator: values polled and shown,
// writes read back, failed reads marked, the operation-mode editor, and the
// table file with its copy in "Temporary".
#include "PageTestSupport.h"
#include "dictionary/ValueConversion.h"
#include "views/MyLineEdit.h"
#include "views/OperComboBox.h"
#include "views/SpecialistTable.h"
#include "views/UnitComboBox.h"

#include <QStandardItemModel>
#include <QtTest>

using namespace serialtest;

namespace {
int rowOf(const SpecialistTable &t, quint32 od)
{
    for (int r = 0; r < t.tableModel()->rowCount(); ++r)
        if (hexTextToUInt(t.tableModel()->item(r, 0)->text()) == od)
            return r;
    return -1;
}
QColor textColour(const QLineEdit *e)
{
    return e->palette().color(QPalette::Text);
}
} // namespace

class TestSpecialistTable : public QObject
{
    Q_OBJECT
    pagetest::Installation m_install;

    // A link to a fresh simulator with the main window's own polling lists.
    bool connectSim(LinkHarness &h, SimProcess &sim)
    {
        if (!sim.isReady() || !h.connectTo(sim.port(), {0x604100}, {0x100A00}))
            return false;
        h.g->datChecked = true; // the main window sets this once the drive's model is known
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        Global::getInstance()->setDatFilePath(m_install.databasePath());
        QVERIFY(Global::getInstance()->loadODDatabase());
    }
    void init() { QDir(SpecialistTable::temporaryDir()).removeRecursively(); }

    void pollsShowsAndWritesValues()
    {
        SimProcess sim(m_install.databasePath());
        LinkHarness h;
        QVERIFY(connectSim(h, sim));
        SpecialistTable table(QStringLiteral("BasicOperation"));
        QCOMPARE(table.tableModel()->rowCount(), 27);
        table.show();

        // Values of both polled lists arrive: read-only (status word) and writable (target position).
        const int status = rowOf(table, 0x604100), target = rowOf(table, 0x607A00);
        QVERIFY(status >= 0 && target >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!table.valueEditor(status)->text().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!table.valueEditor(target)->text().isEmpty(), 10000);
        QCOMPARE(table.valueEditor(status)->text().size(), 4); // HEX of a 16-bit word
        QVERIFY(table.valueEditor(status)->isReadOnly());
        QVERIFY(!table.valueEditor(target)->isReadOnly());

        // Return writes the value in the row's unit; the read-back shows it.
        MyLineEdit *editor = table.valueEditor(target);
        editor->setFocus();
        editor->setText(QStringLiteral("12345"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(h.frames.begin(), h.frames.end(), [](const QByteArray &f) {
            return SerialFrame::command(f) == 0x23 && SerialFrame::od(f) == 0x607A00 && SerialFrame::data(f) == 12345;
        }), 10000);
        // The drive's own value comes back and is shown.
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(0x607A00).isEmpty()
                                     && h.publishedFor(0x607A00).last().text == QStringLiteral("12345"), 10000);
        QCOMPARE(table.valueEditor(target)->text(), QStringLiteral("12345"));

        // Another unit re-shows the value without asking the drive.
        const int framesBefore = h.frames.size();
        UnitComboBox *unit = table.unitBox(target);
        unit->setCurrentText(QStringLiteral("rev"));
        QCOMPARE(table.valueEditor(target)->text(),
                 h.g->getDisplayValue(0x607A00, QStringLiteral("rev"), QStringLiteral("12345")));
        QVERIFY(table.valueEditor(target)->text() != QStringLiteral("12345"));
        QVERIFY(h.frames.size() - framesBefore < 3); // polling goes on, nothing extra for the unit

        // Hidden, the table's objects are no longer polled.
        table.hide();
        MySpinLockGuard guard(h.g->m_spinLock);
        QVERIFY(!h.g->m_readODList.contains(0x604100) || h.g->m_readODList == QList<quint32>{0x604100});
        QVERIFY(!h.g->m_readODList2.contains(0x607A00));
    }

    void failedReadMarksOnlyItsRow()
    {
        SimProcess sim(m_install.databasePath(), {QStringLiteral("--abort"), QStringLiteral("607300:06020000")});
        LinkHarness h;
        QVERIFY(connectSim(h, sim));
        SpecialistTable table(QStringLiteral("BasicOperation"));
        table.show();
        const int refused = rowOf(table, 0x607300), fine = rowOf(table, 0x607200);
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(0x607300).isEmpty() && !h.publishedFor(0x607200).isEmpty(), 10000);
        QCOMPARE(h.publishedFor(0x607300).last().text, QStringLiteral("Invalid_Index"));
        QCOMPARE(textColour(table.valueEditor(refused)), QColor(Qt::red));
        QCOMPARE(textColour(table.valueEditor(fine)), QColor(Qt::black));
        QVERIFY(table.valueEditor(refused)->text() != QStringLiteral("Invalid_Index"));

        // The next good value turns it black again.
        emit MySubject::getInstance()->updateData(0x607300, QStringLiteral("3000"), true);
        QCOMPARE(textColour(table.valueEditor(refused)), QColor(Qt::black));
        QVERIFY(!table.valueEditor(refused)->text().isEmpty());
    }

    void operationModeEditorWritesTheModeNumber()
    {
        SimProcess sim(m_install.databasePath());
        LinkHarness h;
        QVERIFY(connectSim(h, sim));
        SpecialistTable table(QStringLiteral("BasicOperation"));
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int row = rowOf(table, 0x606000);
        QTRY_VERIFY_WITH_TIMEOUT(table.valueEditor(row) && !table.valueEditor(row)->text().isEmpty(), 10000);

        table.valueEditor(row)->setFocus();
        QTRY_VERIFY(qobject_cast<OperComboBox *>(table.indexWidget(table.tableModel()->index(row, 2))));
        auto *combo = qobject_cast<OperComboBox *>(table.indexWidget(table.tableModel()->index(row, 2)));
        QCOMPARE(combo->itemText(0), QStringLiteral("-4:Pulse train Control"));
        emit combo->activated(0);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(h.frames.begin(), h.frames.end(), [](const QByteArray &f) {
            return SerialFrame::command(f) == 0x2F && SerialFrame::od(f) == 0x606000 && (SerialFrame::data(f) & 0xFF) == 0xFC;
        }), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(h.g->getCurrentValue(0x606000), QStringLiteral("-4"), 10000);
        QTRY_VERIFY(table.valueEditor(row) && table.valueEditor(row)->text() == QStringLiteral("-4"));
    }

    void deletedRowStaysDeleted()
    {
        int rows = 0;
        {
            SpecialistTable table(QStringLiteral("PositionLoop"));
            rows = table.tableModel()->rowCount();
            QVERIFY(rows > 2);
            const QString second = table.tableModel()->item(1, 0)->text();
            table.setCurrentIndex(table.tableModel()->index(1, 0));
            table.deleteCurrentRow();
            QCOMPARE(table.tableModel()->rowCount(), rows - 1);
            QVERIFY(!table.keyList().contains(second));
            table.close();
        }
        QVERIFY(QFile::exists(SpecialistTable::temporaryDir() + "/PositionLoop.ini"));
        SpecialistTable reopened(QStringLiteral("PositionLoop"));
        QCOMPARE(reopened.tableModel()->rowCount(), rows - 1);
    }

    void tableFileRules()
    {
        // Keys are read up to the line count minus two: without a final line
        // feed the last key is lost; empty keys are skipped.
        QVERIFY(QDir().mkpath(SpecialistTable::temporaryDir()));
        QFile f(SpecialistTable::temporaryDir() + "/Probe.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Probe]\n1=606300\n2=\n3=606c00\n4=607a00");
        f.close();
        SpecialistTable table(QStringLiteral("Probe"));
        QCOMPARE(table.keyList(), (QStringList{"606300", "606C00"}));
        QCOMPARE(table.readOnlyODs(), (QList<quint32>{0x606300, 0x606C00}));
        QVERIFY(table.writableODs().isEmpty());
    }
};

MARLO_PAGE_TEST_MAIN(TestSpecialistTable)
#include "tst_specialist_table.moc"

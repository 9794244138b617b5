// The parameter table against the drive simulator: values polled and shown,
// writes read back, failed reads marked, the operation-mode editor, and the
// table file with its copy in "Temporary".
#include "PageTestSupport.h"
#include "dictionary/ValueConversion.h"
#include "views/MyLineEdit.h"
#include "views/OperComboBox.h"
#include "views/SpecialistTable.h"
#include "views/UnitComboBox.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using namespace serialtest;
using pagetest::connectSim;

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

        // Return on the value as shown writes nothing: only typed text is written.
        MyLineEdit *editor = table.valueEditor(target);
        QSignalSpy refused(h.g, &Global::sigWriteRefused);
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(refused.isEmpty());
        const int seen = h.publishedFor(0x607A00).size();
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(0x607A00).size() > seen + 2, 10000);
        QVERIFY(h.requestedODs(0x23).isEmpty());

        // Return writes the typed value in the row's unit; the read-back shows it.
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("12345"));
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
        QCOMPARE(valueStateOf(table.valueEditor(refused)), ValueState::ReadRefused);
        QVERIFY(table.valueEditor(refused)->toolTip().contains(QStringLiteral("Invalid_Index")));
        QCOMPARE(textColour(table.valueEditor(fine)), QColor(Qt::black));
        QVERIFY(table.valueEditor(refused)->text() != QStringLiteral("Invalid_Index"));

        // Entering and leaving the cell (its look changes twice) keeps the mark.
        MyLineEdit *editor = table.valueEditor(refused);
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        const int seen = h.publishedFor(0x607300).size();
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(0x607300).size() > seen, 10000);
        table.setFocus();
        QTRY_VERIFY(!editor->hasFocus());
        QCOMPARE(textColour(editor), QColor(Qt::red));
        QCOMPARE(valueStateOf(editor), ValueState::ReadRefused);

        // The next good value turns it black again.
        emit MySubject::getInstance()->updateData(0x607300, QStringLiteral("3000"), true);
        QCOMPARE(textColour(table.valueEditor(refused)), QColor(Qt::black));
        QVERIFY(!table.valueEditor(refused)->text().isEmpty());
    }

    // A click opens the mode list; polling of the mode never takes the open
    // editor away; a chosen or typed mode is written as its number.
    void operationModeEditor()
    {
        SimProcess sim(m_install.databasePath());
        LinkHarness h;
        QVERIFY(connectSim(h, sim));
        SpecialistTable table(QStringLiteral("BasicOperation"));
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int row = rowOf(table, 0x606000);
        const QModelIndex cell = table.tableModel()->index(row, 2);
        QTRY_VERIFY_WITH_TIMEOUT(table.valueEditor(row) && !table.valueEditor(row)->text().isEmpty(), 10000);

        QTest::mouseClick(table.valueEditor(row), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<OperComboBox *>(table.indexWidget(cell)));
        auto *combo = qobject_cast<OperComboBox *>(table.indexWidget(cell));
        QTRY_VERIFY(combo->view()->isVisible()); // one click: the list is open
        QCOMPARE(combo->itemText(0), QStringLiteral("-4:Pulse train Control"));
        const int polled = h.publishedFor(0x606000).size();
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(0x606000).size() > polled + 3, 10000);
        QCOMPARE(table.indexWidget(cell), combo);

        combo->hidePopup();
        QVERIFY(combo->hasFocus());
        QTest::keyClick(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("8"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCOMPARE(combo->count(), 10); // the typed mode is not added to the list
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(h.frames.begin(), h.frames.end(), [](const QByteArray &f) {
            return SerialFrame::command(f) == 0x2F && SerialFrame::od(f) == 0x606000 && (SerialFrame::data(f) & 0xFF) == 8;
        }), 10000);
        QTRY_VERIFY(table.valueEditor(row));
        QTRY_COMPARE_WITH_TIMEOUT(table.valueEditor(row)->text(), QStringLiteral("8"), 10000);

        // Chosen from the list: "-4:Pulse train Control" writes -4.
        table.valueEditor(row)->setFocus();
        QTRY_VERIFY(qobject_cast<OperComboBox *>(table.indexWidget(cell)));
        combo = qobject_cast<OperComboBox *>(table.indexWidget(cell));
        emit combo->activated(0);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(h.frames.begin(), h.frames.end(), [](const QByteArray &f) {
            return SerialFrame::command(f) == 0x2F && SerialFrame::od(f) == 0x606000 && (SerialFrame::data(f) & 0xFF) == 0xFC;
        }), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(h.g->getCurrentValue(0x606000), QStringLiteral("-4"), 10000);
        QTRY_VERIFY(table.valueEditor(row) && table.valueEditor(row)->text() == QStringLiteral("-4"));
    }

    // A mode chosen without a link is not sent; the cell says so.
    void operationModeRefusedOffline()
    {
        Global::getInstance()->connectState = 2;
        SpecialistTable table(QStringLiteral("BasicOperation"));
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int row = rowOf(table, 0x606000);
        const QModelIndex cell = table.tableModel()->index(row, 2);
        QSignalSpy refused(Global::getInstance(), &Global::sigWriteRefused);
        table.valueEditor(row)->setFocus();
        QTRY_VERIFY(qobject_cast<OperComboBox *>(table.indexWidget(cell)));
        auto *combo = qobject_cast<OperComboBox *>(table.indexWidget(cell));
        emit combo->activated(2); // "1:Position Control"
        QCOMPARE(refused.size(), 1);
        QTRY_VERIFY(table.valueEditor(row));
        QCOMPARE(table.valueEditor(row)->text(), QStringLiteral("1"));
        QCOMPARE(valueStateOf(table.valueEditor(row)), ValueState::WriteRefused);
        QCOMPARE(table.valueEditor(row)->toolTip(), refused.first().at(2).toString());
        QCOMPARE(textColour(table.valueEditor(row)), QColor(Qt::red));
    }

    // A write that is refused is told at the cell, which shows the drive's
    // value again with the next poll; after the link closes every value is
    // shown as stale until a fresh one arrives.
    void refusedWriteAndStaleValues()
    {
        SimProcess sim(m_install.databasePath());
        LinkHarness h;
        QVERIFY(connectSim(h, sim));
        SpecialistTable table(QStringLiteral("BasicOperation"));
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int target = rowOf(table, 0x607A00), status = rowOf(table, 0x604100);
        MyLineEdit *editor = table.valueEditor(target);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->text().isEmpty(), 10000);
        const QString driveValue = editor->text();

        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("abc"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(valueStateOf(editor), ValueState::WriteRefused);
        QCOMPARE(editor->text(), QStringLiteral("abc")); // kept for correcting while in the cell
        QVERIFY(!editor->toolTip().isEmpty());
        QVERIFY(textColour(editor).red() > 150 && textColour(editor).green() < 100);
        // Leaving the cell, the next poll shows the drive's value again.
        table.setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(editor->text(), driveValue, 10000);
        QCOMPARE(valueStateOf(editor), ValueState::Live);
        QCOMPARE(textColour(editor), QColor(Qt::black));
        QVERIFY(h.requestedODs(0x23).isEmpty());

        h.close();
        QTRY_COMPARE_WITH_TIMEOUT(valueStateOf(table.valueEditor(status)), ValueState::Stale, 5000);
        QCOMPARE(valueStateOf(editor), ValueState::Stale);
        QVERIFY(textColour(editor) != QColor(Qt::black));
        QCOMPARE(editor->text(), driveValue); // the last value, marked
        emit MySubject::getInstance()->updateData(0x607A00, QStringLiteral("77"), true);
        QCOMPARE(valueStateOf(editor), ValueState::Live);
        QCOMPARE(valueStateOf(table.valueEditor(status)), ValueState::Stale);
    }

    // The unit chosen per row survives closing the table and a project file.
    void chosenUnitsKept()
    {
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("p.zp"));
        int target = -1;
        {
            SpecialistTable table(QStringLiteral("BasicOperation"));
            target = rowOf(table, 0x607A00);
            QCOMPARE(table.unitBox(target)->currentText(), Global::getInstance()->getDefaultUnit(0x607A00));
            table.unitBox(target)->setCurrentText(QStringLiteral("rev"));
            QCOMPARE(table.unitBox(target)->currentText(), QStringLiteral("rev"));
            QSettings file(project, QSettings::IniFormat);
            table.saveToProject(file);
            table.close();
        }
        {
            SpecialistTable reopened(QStringLiteral("BasicOperation"));
            QCOMPARE(reopened.unitBox(target)->currentText(), QStringLiteral("rev"));
        }
        QDir(SpecialistTable::temporaryDir()).removeRecursively();
        QSettings file(project, QSettings::IniFormat);
        QVERIFY(SpecialistTable::restoreFromProject(file, QStringLiteral("BasicOperationTable")));
        SpecialistTable restored(QStringLiteral("BasicOperation"));
        QCOMPARE(restored.tableModel()->rowCount(), 27);
        QCOMPARE(rowOf(restored, 0x607A00), target);
        QCOMPARE(restored.unitBox(target)->currentText(), QStringLiteral("rev"));
        const int other = rowOf(restored, 0x608100);
        QCOMPARE(restored.unitBox(other)->currentText(), Global::getInstance()->getDefaultUnit(0x608100));
    }

    // Values find their rows through a lookup kept with the table: after a
    // row is deleted or an object inserted above others, each value still
    // lands in its own object's row and in no other.
    void valuesFollowTheirRowsWhenRowsChange()
    {
        Global *g = Global::getInstance();
        g->datChecked = true;
        SpecialistTable table(QStringLiteral("BasicOperation"));
        table.show();
        QVERIFY(table.tableModel()->rowCount() > 4);
        const quint32 first = hexTextToUInt(table.tableModel()->item(0, 0)->text());
        const quint32 third = hexTextToUInt(table.tableModel()->item(2, 0)->text());
        const quint32 inserted = 0x100A00; // the software version: not in this table
        QCOMPARE(rowOf(table, inserted), -1);
        MySubject *subject = MySubject::getInstance();
        emit subject->updateData(third, QStringLiteral("11"), true); // the lookup is built
        QCOMPARE(table.valueEditor(2)->text(), g->getDisplayValue(third, table.unitBox(2)->currentText(), QStringLiteral("11")));

        table.setCurrentIndex(table.tableModel()->index(0, 0));
        table.deleteCurrentRow(); // the third object moves up one row
        table.insertObject(inserted, -1); // and back down: a new first row
        QCOMPARE(rowOf(table, first), -1);
        QCOMPARE(rowOf(table, third), 2);
        QCOMPARE(rowOf(table, inserted), 0);

        const QString before1 = table.valueEditor(1)->text();
        emit subject->updateData(third, QStringLiteral("22"), true);
        emit subject->updateData(inserted, QStringLiteral("V1.00"), true);
        QCOMPARE(table.valueEditor(rowOf(table, third))->text(),
                 g->getDisplayValue(third, table.unitBox(rowOf(table, third))->currentText(), QStringLiteral("22")));
        QVERIFY(table.valueEditor(0)->text().contains(QStringLiteral("V1.00")));
        QCOMPARE(table.valueEditor(1)->text(), before1); // the row the third object left is untouched
        QStringList shown;
        for (int r = 0; r < table.tableModel()->rowCount(); ++r)
            shown << table.valueEditor(r)->text();
        emit subject->updateData(first, QStringLiteral("33"), true); // a deleted object's value goes nowhere
        for (int r = 0; r < table.tableModel()->rowCount(); ++r)
            QCOMPARE(table.valueEditor(r)->text(), shown.at(r));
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

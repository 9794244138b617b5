// The drive pages against the drive simulator over a pseudo-terminal: the
// dictionary browser finds and writes objects and hands one to a parameter
// table, the error pages show an injected fault, its mask and its history.
#include "../pages/PageTestSupport.h"
#include "dictionary/ValueConversion.h"
#include "settings/MyLinguist.h"
#include "views/DictionaryWidget.h"
#include "views/ErrorDisplayWidget.h"
#include "views/ErrorHistoryWidget.h"
#include "views/ErrorLogRecorder.h"
#include "views/MyLineEdit.h"
#include "views/ObjectPicker.h"
#include "views/SpecialistTable.h"
#include "views/UnitComboBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace serialtest;
using pagetest::connectSim;
using pagetest::writesTo;
using pagetest::wrote;

namespace {
int countIn(const QList<quint32> &list, quint32 od)
{
    MySpinLockGuard guard(Global::getInstance()->m_spinLock);
    return list.count(od);
}
} // namespace

class TestDrivePages : public QObject
{
    Q_OBJECT
    pagetest::Installation m_install;

private slots:
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        Global::getInstance()->setDatFilePath(m_install.databasePath());
        QVERIFY(Global::getInstance()->loadODDatabase());
    }

    // Typing narrows the list to the objects that match by name (either
    // language), index or Modbus address; nothing is written by searching.
    void browserSearchesAsTheUserTypes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("od");
        QTest::newRow("english name") << "din_polarity" << 0x201001u;
        QTest::newRow("chinese name") << "输入极性" << 0x201001u;
        QTest::newRow("index") << "2010.01" << 0x201001u;
        QTest::newRow("modbus address") << "1001" << 0x201001u;
        QTest::newRow("target position") << "Target_Position" << 0x607A00u;
    }
    void browserSearchesAsTheUserTypes()
    {
        QFETCH(QString, text);
        QFETCH(quint32, od);
        DictionaryWidget browser;
        browser.show();
        // Key events carry only Latin-1 here: Chinese is typed as an input method would.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(browser.searchField(), text);
        else
            browser.searchField()->insert(text);
        QVERIFY(browser.isRowShown(browser.rowOf(od)));
        QVERIFY(!browser.isRowShown(browser.rowOf(0x606000)));
        // The first match is shown unless another one was; Search walks on.
        for (int i = 0; i < 5 && browser.currentOD() != od; ++i)
            QTest::keyClick(browser.searchField(), Qt::Key_Return);
        QCOMPARE(browser.currentOD(), od);
        QVERIFY(browser.detailText().contains(Global::getInstance()->getODName(od)));
        QCOMPARE(countIn(Global::getInstance()->m_readODList, od), 1);
    }

    void browserShowsAndWritesTheLiveValue()
    {
        SimProcess sim(m_install.databasePath());
        LinkHarness h;
        QVERIFY(connectSim(h, sim));
        DictionaryWidget browser;
        browser.show();
        // Selecting ten objects one after another leaves only the last polled.
        const QList<quint32> ods = h.g->odList().mid(0, 10);
        for (quint32 od : ods)
            QVERIFY(browser.showObject(od));
        for (quint32 od : ods.mid(0, 9))
            QCOMPARE(countIn(h.g->m_readODList, od), 0);
        QVERIFY(browser.showObject(0x607A00));
        QCOMPARE(countIn(h.g->m_readODList, 0x607A00), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!browser.valueEditor()->text().isEmpty(), 10000);
        QVERIFY(writesTo(h, 0x607A00) == 0); // showing reads only

        // A text that does not convert is refused with its reason, never sent.
        MyLineEdit *value = browser.valueEditor();
        value->setFocus();
        value->selectAll();
        QTest::keyClicks(value, QStringLiteral("twelve"));
        QTest::keyClick(value, Qt::Key_Return);
        QVERIFY(!browser.messageLabel()->text().isEmpty());
        QTest::qWait(100);
        QCOMPARE(writesTo(h, 0x607A00), 0);

        value->selectAll();
        QTest::keyClicks(value, QStringLiteral("4321"));
        QTest::keyClick(value, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(wrote(h, 0x607A00, 4321), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(0x607A00).isEmpty()
                                     && h.publishedFor(0x607A00).last().text == QStringLiteral("4321"), 10000);
        browser.setFocus(); // leaving the cell lets the polled value in again
        QTRY_COMPARE(value->text(), h.g->getDisplayValue(0x607A00, browser.unitBox()->currentText(), QStringLiteral("4321")));

        // Hidden, the browser polls nothing.
        browser.hide();
        QCOMPARE(countIn(h.g->m_readODList, 0x607A00), 0);
    }

    // "Add Row" lets the user pick an object and puts it below the current row.
    void addRowPutsThePickedObjectIntoTheTable()
    {
        QDir(SpecialistTable::temporaryDir()).removeRecursively();
        SpecialistTable table(QStringLiteral("BasicOperation"));
        table.show();
        const int rowsBefore = table.tableModel()->rowCount();
        table.setCurrentIndex(table.tableModel()->index(1, 0));
        bool picked = false;
        QTimer::singleShot(0, this, [&picked] {
            auto *picker = qobject_cast<ObjectPicker *>(QApplication::activeModalWidget());
            if (!picker)
                return;
            QTest::keyClicks(picker->browser()->searchField(), QStringLiteral("Din_Polarity"));
            if (picker->browser()->currentOD() != 0x201001)
                return;
            picker->browser()->choose();
            picked = true;
        });
        table.chooseAndAddRow();
        QVERIFY(picked);
        QCOMPARE(table.tableModel()->rowCount(), rowsBefore + 1);
        QCOMPARE(hexTextToUInt(table.tableModel()->item(2, 0)->text()), 0x201001u);
        QVERIFY(table.writableODs().contains(0x201001));
        QCOMPARE(countIn(Global::getInstance()->m_readODList2, 0x201001), 1);

        // Cancelled: nothing added.
        QTimer::singleShot(0, this, [] {
            if (auto *picker = qobject_cast<ObjectPicker *>(QApplication::activeModalWidget()))
                picker->reject();
        });
        table.chooseAndAddRow();
        QCOMPARE(table.tableModel()->rowCount(), rowsBefore + 1);
    }

    // Another database fills the list anew and keeps the object shown.
    void browserFollowsADatabaseSwitch()
    {
        DictionaryWidget browser;
        QVERIFY(browser.showObject(0x607A00));
        Global *g = Global::getInstance();
        g->setDatFilePath(m_install.path(QStringLiteral("marlo_RV1X5.dat3")));
        QVERIFY(g->loadODDatabase());
        QCOMPARE(browser.objectList()->model()->rowCount(), g->odList().size());
        QCOMPARE(browser.currentOD(), 0x607A00u);
        QVERIFY(browser.detailText().contains(g->getODName(0x607A00)));
        g->setDatFilePath(m_install.databasePath());
        QVERIFY(g->loadODDatabase());
        QCOMPARE(browser.objectList()->model()->rowCount(), g->odList().size());
    }

    // "Help" shows the row's object in a browser that polls it while open.
    void helpShowsTheRowsObject()
    {
        SpecialistTable table(QStringLiteral("BasicOperation"));
        table.show();
        table.setCurrentIndex(table.tableModel()->index(2, 0));
        const quint32 od = hexTextToUInt(table.tableModel()->item(2, 0)->text());
        QPointer<QWidget> help = table.showHelp();
        QVERIFY(help);
        auto *browser = help->findChild<DictionaryWidget *>();
        QVERIFY(browser);
        QCOMPARE(browser->currentOD(), od);
        QVERIFY(browser->detailText().contains(Global::getInstance()->getODName(od)));
        const int polled = countIn(Global::getInstance()->m_readODList, od);
        help->close();
        QTRY_VERIFY(!help);
        QCOMPARE(countIn(Global::getInstance()->m_readODList, od), polled - 1);
    }

    void pickerRefusesStringsWhenAsked()
    {
        ObjectPicker picker(nullptr, 0x100A00, ObjectPicker::NoStrings);
        picker.show();
        QCOMPARE(picker.browser()->currentOD(), 0x100A00u);
        picker.browser()->choose();
        QCOMPARE(picker.browser()->messageLabel()->text(), QStringLiteral("Can't add a String!"));
        QVERIFY(picker.result() != QDialog::Accepted && picker.isVisible());
        QVERIFY(picker.browser()->showObject(0x607A00));
        picker.browser()->choose();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.chosen(), 0x607A00u);
    }

    // A fault raised in the simulator shows with its text and a red lamp and
    // is logged; clearing its mask box writes the mask without the bit, the
    // drive stops reporting it and the log closes the entry.
    void errorPageShowsMasksAndLogsAFault()
    {
        ErrorLogRecorder::instance()->clear();
        SimProcess sim(m_install.databasePath(), {QStringLiteral("--fault"), QStringLiteral("4")});
        LinkHarness h;
        QVERIFY(connectSim(h, sim));
        ErrorDisplayWidget page;
        page.show();
        const int bit = 3; // fault 4 is bit 3 of error word 1
        QTRY_COMPARE_WITH_TIMEOUT(page.lampOf(0, bit), 1, 10000);
        QCOMPARE(page.lampOf(0, 0), 2);
        QVERIFY(page.wordTable(0)->item(bit, 2)->text().startsWith(QStringLiteral("Encoder count error")));
        QCOMPARE(page.wordTable(0)->horizontalHeaderItem(2)->text(), QStringLiteral("0008"));
        QVERIFY(page.maskBox(0, bit)->isChecked());
        QVERIFY(!page.maskBox(0, 4)->isEnabled() && !page.maskBox(0, 10)->isEnabled());
        QCOMPARE(ErrorLogRecorder::instance()->log().activeEntries().size(), 1);
        QCOMPARE(page.logTable()->rowCount(), 1);
        QVERIFY(page.reportText().contains(QStringLiteral("Encoder count error")));

        page.maskBox(0, bit)->click();
        QCOMPARE(page.lampOf(0, bit), 0); // grey at once
        QTRY_VERIFY_WITH_TIMEOUT(wrote(h, 0x260501, 0xFFF7), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ErrorLogRecorder::instance()->log().activeEntries().isEmpty(), 10000);
        QCOMPARE(page.wordTable(0)->horizontalHeaderItem(2)->text(), QStringLiteral("0000"));
        QVERIFY(!page.maskBox(0, bit)->isChecked());
        QCOMPARE(page.lampOf(0, bit), 0);
        QVERIFY(ErrorLogRecorder::instance()->log().entries().at(0).cleared.isValid());

        page.hide();
        QCOMPARE(countIn(h.g->m_readODList, 0x260501), 0);
    }

    // Opened after the main window read an error word but before any mask
    // was read, the page changes no mask: a guessed mask would switch off
    // the reporting of every other fault.
    void maskIsNotWrittenBeforeItIsRead()
    {
        Global *g = Global::getInstance();
        g->errorState1 = 0x0008;
        g->errorMask1 = 0; // as Global holds it before the first mask reply
        g->connectState = 1;
        ErrorDisplayWidget page;
        page.show();
        QCOMPARE(page.lampOf(0, 3), 0);
        QVERIFY(!page.maskBox(0, 3)->isChecked());
        page.maskBox(0, 3)->click();
        QVERIFY(!page.maskBox(0, 3)->isChecked());
        QCOMPARE(page.messageLabel()->text(), QStringLiteral("The mask has not been read yet."));
        {
            MySpinLockGuard guard(g->m_spinLock);
            QVERIFY(!g->m_writeODHash.contains(0x260501));
        }
        g->connectState = 2;
        g->errorState1 = Global::kErrorStateUnread;
    }

    void historyListsTheFault()
    {
        SimProcess sim(m_install.databasePath(), {QStringLiteral("--fault"), QStringLiteral("4")});
        LinkHarness h;
        QVERIFY(connectSim(h, sim));
        ErrorHistoryWidget page;
        page.show();
        QCOMPARE(countIn(h.g->m_readODList2, 0x261707), 1);
        QTRY_VERIFY_WITH_TIMEOUT(page.table()->item(0, 0) && !page.table()->item(0, 0)->text().isEmpty(), 30000);
        QCOMPARE(hexTextToUInt(page.table()->item(0, 0)->text()), 4u);
        QVERIFY(page.reportText().contains(QStringLiteral("Code")));
        page.hide();
        QCOMPARE(countIn(h.g->m_readODList2, 0x261707), 0);
    }
};

MARLO_PAGE_TEST_MAIN(TestDrivePages)
#include "tst_drive_pages.moc"

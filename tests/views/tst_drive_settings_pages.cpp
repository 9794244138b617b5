// The pages that change the drive's set-up, against the drive simulator
// over a pseudo-terminal: digital I/O functions, polarity and simulation,
// the init/save/reboot commands behind their confirmations, the Modbus
// list and a PDO mapping entry.
#include "../pages/PageTestSupport.h"
#include "dictionary/ValueConversion.h"
#include "settings/MyLinguist.h"
#include "views/DigitalIoWidget.h"
#include "views/InitSaveRebootWidget.h"
#include "views/ModBusTable.h"
#include "views/MyLineEdit.h"
#include "views/PdoWidget.h"
#include "views/SpecialistTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QtTest>

using namespace serialtest;
using pagetest::connectSim;
using pagetest::writesTo;
using pagetest::wrote;

namespace {
// Answers the next message box with a button, as a user would.
void answerNextMessageBox(QObject *context, QMessageBox::StandardButton answer, QString *text = nullptr)
{
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, answer, text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        if (text)
            *text = box->text();
        if (QAbstractButton *b = box->button(answer))
            b->click();
        else
            box->reject();
    });
    timer->start(10);
}
} // namespace

class TestDriveSettingsPages : public QObject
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

    // Functions chosen in the dialog, a polarity and a simulated input are
    // written and shown as the drive reads them back.
    void digitalInputsAreSetAndReadBack()
    {
        SimProcess sim(m_install.databasePath(), {QStringLiteral("--inputs"), QStringLiteral("1")});
        LinkHarness h;
        QVERIFY(connectSim(h, sim));
        DigitalIoWidget page(DigitalIo::Kind::Inputs);
        page.show();
        QCOMPARE(page.terminalCount(), 7);
        QTRY_COMPARE_WITH_TIMEOUT(page.realState(1), 1, 10000); // the physical input
        QCOMPARE(page.realState(2), 0);
        QTRY_COMPARE_WITH_TIMEOUT(page.internalState(1), 1, 10000);

        // An impossible combination is refused in the dialog; a possible one is written.
        bool refused = false;
        QTimer::singleShot(0, this, [&refused] {
            auto *dialog = qobject_cast<FunctionSelectDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QTableWidget *t = dialog->table();
            for (int r = 0; r < t->rowCount(); ++r) {
                const QString id = static_cast<QCheckBox *>(t->cellWidget(r, 0))->text();
                dialog->setTicked(r, id == QLatin1String("0001") || id == QLatin1String("8001"));
            }
            dialog->on_pushButtonOK_clicked();
            refused = dialog->isVisible() && dialog->messageLabel()->text() == QLatin1String("Can't configure like this!");
            for (int r = 0; r < t->rowCount(); ++r) {
                const QString id = static_cast<QCheckBox *>(t->cellWidget(r, 0))->text();
                dialog->setTicked(r, id == QLatin1String("0010") || id == QLatin1String("0020"));
            }
            dialog->on_pushButtonOK_clicked();
        });
        page.chooseFunctions(1);
        QVERIFY(refused);
        QTRY_VERIFY_WITH_TIMEOUT(wrote(h, 0x201003, 0x30), 10000);
        QCOMPARE(writesTo(h, 0x201003), 1);
        QTRY_COMPARE_WITH_TIMEOUT(page.functionField(1)->text(), QStringLiteral("Home switch + Quick stop"), 10000);

        // Polarity of input 1 inverts its internal state; simulating input 3 turns it on.
        page.polarityButton(1)->click();
        QTRY_VERIFY_WITH_TIMEOUT(wrote(h, 0x201001, 0x1), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(page.polarityButton(1)->property("state").toInt(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(page.internalState(1), 0, 10000);
        page.simulateButton(3)->click();
        QTRY_VERIFY_WITH_TIMEOUT(wrote(h, 0x201002, 0x4), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(page.realState(3), 1, 10000);
        QCOMPARE(page.simulateButton(3)->property("state").toInt(), 1);

        page.hide();
        MySpinLockGuard guard(h.g->m_spinLock);
        QVERIFY(!h.g->m_readODList.contains(0x201003));
    }

    // Each command is written only after "Yes"; "No" sends nothing; without
    // a link nothing is asked or sent. The link survives the restart.
    void commandsAskFirstAndTheLinkSurvivesTheReboot()
    {
        // A restart longer than the link watch's five silent periods.
        SimProcess sim(m_install.databasePath(), {QStringLiteral("--reboot-ms"), QStringLiteral("2000")});
        LinkHarness h;
        InitSaveRebootWidget page;
        page.show();

        QString warning;
        answerNextMessageBox(this, QMessageBox::Ok, &warning);
        page.button(DriveCommands::Command::SaveControl)->click();
        QCOMPARE(warning, QStringLiteral("Please connect driver first!"));

        QVERIFY(connectSim(h, sim));
        struct Case { DriveCommands::Command command; quint32 od; quint32 value; };
        const Case cases[] = {{DriveCommands::Command::SaveControl, 0x2FF001, 1},
                              {DriveCommands::Command::SaveMotor, 0x2FF003, 1},
                              {DriveCommands::Command::InitControl, 0x2FF001, 10},
                              {DriveCommands::Command::Reboot, 0x2FFF00, 0xAA55}};
        for (const Case &c : cases) {
            const int before = writesTo(h, c.od);
            answerNextMessageBox(this, QMessageBox::No);
            page.button(c.command)->click();
            QTest::qWait(150);
            QCOMPARE(writesTo(h, c.od), before);
            answerNextMessageBox(this, QMessageBox::Yes);
            page.button(c.command)->click();
            QTRY_VERIFY_WITH_TIMEOUT(wrote(h, c.od, c.value), 10000);
        }
        // The drive is silent while restarting; afterwards polling goes on on the same link.
        const int seen = h.publishedFor(0x604100).size();
        QTest::qWait(DriveCommands::kRebootGraceMs);
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(0x604100).size() > seen + 5, 10000);
        QCOMPARE(h.g->connectState.load(), 1);
    }

    void modbusListHasEveryAddressedObjectInOrder()
    {
        ModBusTable page;
        QList<quint32> expected;
        for (quint32 od : Global::getInstance()->odList()) {
            const QString m = Global::getInstance()->getModbus(od);
            if (!m.isEmpty() && m != QLatin1String("N"))
                expected << od;
        }
        QVERIFY(expected.size() > 100);
        QCOMPARE(page.model()->rowCount(), expected.size());
        for (int r = 0; r < expected.size(); ++r) {
            QCOMPARE(hexTextToUInt(page.model()->item(r, 1)->text()), expected.at(r));
            QCOMPARE(page.model()->item(r, 0)->text(), Global::getInstance()->getModbus(expected.at(r)));
        }
        const QString csv = m_install.path(QStringLiteral("modbus.csv"));
        QVERIFY(page.saveCsv(csv));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().count('\n'), expected.size() + 1);

        // Another database refills the list.
        Global *g = Global::getInstance();
        g->setDatFilePath(m_install.path(QStringLiteral("marlo_RV1X5.dat3")));
        QVERIFY(g->loadODDatabase());
        QCOMPARE(page.model()->rowCount(), ModbusList::rowsOfDictionary().size());
        g->setDatFilePath(m_install.databasePath());
        QVERIFY(g->loadODDatabase());
        QCOMPARE(page.model()->rowCount(), expected.size());
    }

    // A mapping entry typed into the RPDO1 table is written, read back and
    // spelled out under the table.
    void pdoMappingIsWrittenAndReadBack()
    {
        QDir(SpecialistTable::temporaryDir()).removeRecursively();
        SimProcess sim(m_install.databasePath());
        LinkHarness h;
        QVERIFY(connectSim(h, sim));
        PdoWidget page(PdoMapping::Direction::Receive);
        page.show();
        QCOMPARE(page.tabs()->count(), 8);
        SpecialistTable *table = page.table(1);
        int row = -1;
        for (int r = 0; r < table->tableModel()->rowCount(); ++r)
            if (hexTextToUInt(table->tableModel()->item(r, 0)->text()) == 0x160003)
                row = r;
        QVERIFY(row >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!table->valueEditor(row)->text().isEmpty(), 10000);
        MyLineEdit *editor = table->valueEditor(row);
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("607A0020"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(wrote(h, 0x160003, 0x607A0020), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(page.mappingLabel()->text().contains(QStringLiteral("3: 607A.00  32 bit  Target_Position")), 10000);
    }
};

MARLO_PAGE_TEST_MAIN(TestDriveSettingsPages)
#include "tst_drive_settings_pages.moc"

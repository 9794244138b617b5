// The communication dialog hosted the way the main window hosts it, in a
// sub-window of an MDI area: shown, closed, and the drive then goes away.
// The loss must still close the link and be told, and the dialog must open
// again afterwards.
#include "../pages/PageTestSupport.h"
#include "settings/IniSettings.h"
#include "comm/CommDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace serialtest;

class TestCommLinkLoss : public QObject
{
    Q_OBJECT
    pagetest::Installation m_install;

private slots:
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        Global::getInstance()->setDatFilePath(m_install.databasePath());
        QVERIFY(Global::getInstance()->loadODDatabase());
        // No system ports: the simulator's pseudo-terminal is typed in.
        CommDialog::setSerialPortLister([] { return QStringList(); });
    }

    void lossAfterSettingsWereClosed()
    {
        SimProcess sim(m_install.databasePath());
        QVERIFY(sim.isReady());
        Global *g = Global::getInstance();
        {
            // The main window's own polled objects.
            MySpinLockGuard guard(g->m_spinLock);
            g->m_readODList = {0x604100};
            g->m_readODList2 = {0x100A00};
        }
        QSignalSpy published(MySubject::getInstance(), &MySubject::updateData);
        LinkHarness log; // records the program's log lines

        QMdiArea area;
        area.resize(800, 600);
        area.show();
        QPointer<CommDialog> dialog = CommDialog::getInstance();
        QMdiSubWindow *sub = area.addSubWindow(dialog);
        dialog->show();
        sub->show();
        const CommDialogForm &ui = dialog->form();
        ui.tabWidget->setCurrentWidget(ui.tab232);
        ui.comboBoxRS232Ports->setEditText(sim.port());
        ui.lineEditRS232DriverID->setText(QStringLiteral("1"));
        ui.pushButtonOpenRS232->click();
        QCOMPARE(g->connectState.load(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(published.size() > 3, 10000); // the drive answers

        // The user closes the settings window.
        sub->close();
        QTRY_VERIFY(area.subWindowList().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the sub-window is gone for good
        QVERIFY2(dialog, "closing its window must not delete the dialog");

        // The drive goes away.
        QSignalSpy comm(dialog.data(), &CommDialog::commSignal);
        const int firstResendsBefore = log.logCount(QStringLiteral("resend 1 times!"));
        sim.process().kill();
        QTRY_VERIFY_WITH_TIMEOUT(!comm.isEmpty(), 20000);
        // Within the connection watch's time: five resends, one per silent
        // 200 ms tick, counted once from the first silence to the loss.
        QCOMPARE(log.logCount(QStringLiteral("resend 1 times!")) - firstResendsBefore, 1);
        QCOMPARE(log.logCount(QStringLiteral("did not receive data after resend 5 times!")), 1);
        QCOMPARE(g->connectState.load(), 0);
        QVERIFY(!RS232Protocol::getInstance()->isPortOpen());
        QCOMPARE(ui.pushButtonOpenRS232->text(), QStringLiteral("Open"));
        QVERIFY(ui.comboBoxRS232Ports->isEnabled());

        // Settings open again, showing the closed link.
        QVERIFY(CommDialog::getInstance() == dialog);
        QMdiSubWindow *again = area.addSubWindow(CommDialog::getInstance());
        CommDialog::getInstance()->show();
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again));
        QCOMPARE(ui.pushButtonOpenRS232->text(), QStringLiteral("Open"));
        QCOMPARE(ui.comboBoxRS232Ports->currentText(), sim.port());

        // Escape leaves no empty window behind: the sub-window closes with the dialog.
        QTest::keyClick(CommDialog::getInstance(), Qt::Key_Escape);
        QTRY_VERIFY(area.subWindowList().isEmpty());
        QVERIFY(dialog);
    }
};

MARLO_PAGE_TEST_MAIN(TestCommLinkLoss)
#include "tst_comm_link_loss.moc"

// The communication dialog as the user drives it: port lists, settings keys,
// one link at a time, bit rates handed to the CAN adapters, warnings.
#include "settings/IniSettings.h"
#include "comm/CANThread.h"
#include "comm/CanBusThread.h"
#include "comm/ComChange.h"
#include "comm/CommDialog.h"
#include "comm/RS232Protocol.h"
#include "dictionary/Global.h"

#include <QApplication>
#include <QCanBus>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// Full allocation stacks under the leak checker, so that the leaks of Qt's
// offscreen platform can be told apart (see tests/lsan.supp).
extern "C" const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {
// A pseudo-terminal whose slave end the dialog opens as a serial port.
class Pty
{
public:
    // Opens a master/slave pair and puts the slave into raw mode, so no line discipline changes
    // the bytes; if openpty fails, the path stays empty.
    Pty()
    {
        if (openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) == 0) {
            termios t{};
            tcgetattr(m_slave, &t);
            cfmakeraw(&t);
            tcsetattr(m_slave, TCSANOW, &t);
            // ptsname on the master gives the slave's device path, which is the name typed into
            // the dialog's port box.
            m_path = QString::fromLocal8Bit(ptsname(m_master));
        }
    }
    // Each descriptor is closed only if it was opened; -1 marks one that never was.
    ~Pty()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    QString path() const { return m_path; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

// Returns the entries in display order, so a whole list can be compared at once, order included.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Reads one key from the settings file the dialog writes to, so that the tests check what was
// saved rather than what the form shows.
QString sysIni(const QString &key)
{
    return readIniValue(sysIniPath(), key);
}
} // namespace

// Drives the singleton communication dialog through its form: the serial port list comes from
// m_ports, the CAN back ends are set through environment variables, settings live in a copy of
// sys.ini inside a temporary working directory, and every modal message box is recorded as
// "title|text" in m_tips and dismissed.
class TestCommDialog : public QObject
{
    Q_OBJECT

private slots:
    // The copy of sys.ini is made writable for the owner even if the source file is read-only, and
    // the working directory is switched to the temporary directory, so every settings write in
    // these tests goes to that copy.
    void initTestCase()
    {
        qputenv("MARLO_CONTROLCAN_BACKEND", "virtualcan");
        qputenv("MARLO_CONTROLCAN_CHANNELS", "can0,can1");
        qputenv("MARLO_PEAKCAN_PLUGIN", "virtualcan");
        qputenv("MARLO_SOCKETCAN_PLUGIN", "virtualcan");
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sys")));
        QVERIFY(QFile::copy(QStringLiteral(MARLO_SOURCE_DIR "/data/sys/sys.ini"), m_dir.filePath(QStringLiteral("sys/sys.ini"))));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("sys/sys.ini")), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // The lister returns m_ports, so a test sets the ports the dialog sees by assigning
        // m_ports and then refreshing.
        CommDialog::setSerialPortLister([this] { return m_ports; });
        m_dialog = CommDialog::getInstance();
        // Warnings are recorded and dismissed.
        connect(&m_boxCloser, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                m_tips << box->windowTitle() + QLatin1Char('|') + box->text();
                box->done(QMessageBox::Ok);
            }
        });
        m_boxCloser.start(10);
    }
    // Cleared per test, so comparing with an empty list means that no warning came up in this
    // test.
    void init() { m_tips.clear(); }
    // Closes whatever link is open through its own button and resets the scope-file state, so the
    // next test starts with all four adapters closed.
    void cleanup()
    {
        // Every test ends with no link open.
        Global *g = Global::getInstance();
        g->stopConnectCheck();
        for (QPushButton *b : {ui().pushButtonOpenRS232, ui().pushButtonOpenRS485, ui().pushButtonOpenCAN})
            if (b->text() == QLatin1String("Close"))
                b->click();
        m_dialog->dealScopeFileOpen(false);
        QVERIFY(!RS232Protocol::getInstance()->isPortOpen());
        QVERIFY(!CANThread::getInstance()->getIsOpen());
        QVERIFY(!PeakCanThread::getInstance()->isOpen());
        QVERIFY(!SocketCanThread::getInstance()->isOpen());
    }

    // Ports in the order of their numbers; a saved port that is gone leaves
    // the first one selected.
    void portsOrdered()
    {
        // COM7 is gone from the new list, so RS232 falls back to the first entry, COM1; COM3 is
        // still present and stays selected for RS485.
        writeIniValue(sysIniPath(), QStringLiteral("/RS232/serial"), QStringLiteral("COM7"));
        writeIniValue(sysIniPath(), QStringLiteral("/RS485/serial"), QStringLiteral("COM3"));
        m_ports = QStringList{QStringLiteral("COM10"), QStringLiteral("COM3"), QStringLiteral("COM1")};
        m_dialog->updateSerialPort();
        // Ordered by port number, so COM10 comes after COM3, where a plain text sort would put it
        // before.
        const QStringList expected{QStringLiteral("COM1"), QStringLiteral("COM3"), QStringLiteral("COM10")};
        QCOMPARE(items(ui().comboBoxRS232Ports), expected);
        QCOMPARE(items(ui().comboBoxRS485Ports), expected);
        QCOMPARE(ui().comboBoxRS232Ports->currentText(), QStringLiteral("COM1"));
        QCOMPARE(ui().comboBoxRS485Ports->currentText(), QStringLiteral("COM3"));
    }

    // A port added or removed refreshes both lists without user action.
    void deviceChangeRefreshesLists()
    {
        m_ports = QStringList{QStringLiteral("COM1")};
        m_dialog->updateSerialPort();
        m_ports = QStringList{QStringLiteral("COM4"), QStringLiteral("COM1")};
        // The signal is emitted directly, as a device change would be, and the lists are compared
        // at once, so the refresh must be complete when emit returns.
        emit ComChange::instance()->plugSig();
        QCOMPARE(items(ui().comboBoxRS232Ports), QStringList({QStringLiteral("COM1"), QStringLiteral("COM4")}));
        QCOMPARE(items(ui().comboBoxRS485Ports), QStringList({QStringLiteral("COM1"), QStringLiteral("COM4")}));
    }

    // Open writes the type first, the port settings after success only;
    // a failed open warns and leaves the saved port alone.
    void serialSettingsPerKey()
    {
        Pty pty;
        QVERIFY(!pty.path().isEmpty());
        // With no listed ports, the pseudo-terminal path reaches the dialog only as typed edit
        // text.
        m_ports.clear();
        m_dialog->updateSerialPort();
        ui().tabWidget->setCurrentWidget(ui().tab232);
        QVERIFY(ui().radioButtonRS232->isChecked());
        ui().comboBoxRS232Ports->setEditText(pty.path());
        ui().comboBoxRS232Baud->setCurrentText(QStringLiteral("57600"));
        ui().lineEditRS232DriverID->setText(QStringLiteral("5"));
        QSignalSpy comm(m_dialog, &CommDialog::commSignal);
        ui().pushButtonOpenRS232->click();
        Global *g = Global::getInstance();
        // In these tests connectState is 1 while a link is open, 2 after a user close, and 0 after
        // a failed open or a lost link.
        QCOMPARE(g->connectState.load(), 1);
        QCOMPARE(g->connectionType.load(), 0);
        QCOMPARE(int(g->driverID), 5);
        QCOMPARE(ui().pushButtonOpenRS232->text(), QStringLiteral("Close"));
        QVERIFY(!ui().comboBoxRS232Ports->isEnabled());
        QCOMPARE(comm.size(), 1);
        // The connection types these tests save are 0 for RS232, 1 for RS485, 2 for peakCAN, 3 for
        // chuangxinCAN and 4 for socketCAN.
        QCOMPARE(sysIni(QStringLiteral("/sys/connection_type")), QStringLiteral("0"));
        QCOMPARE(sysIni(QStringLiteral("/RS232/serial")), pty.path());
        QCOMPARE(sysIni(QStringLiteral("/RS232/baudrate")), QStringLiteral("57600"));
        QCOMPARE(sysIni(QStringLiteral("/RS232/driverID")), QStringLiteral("5"));
        QCOMPARE(sysIni(QStringLiteral("/Update/moduleVersion")), QStringLiteral("1.0.0")); // other keys untouched

        ui().pushButtonOpenRS232->click(); // close
        QCOMPARE(g->connectState.load(), 2);
        QCOMPARE(ui().pushButtonOpenRS232->text(), QStringLiteral("Open"));
        QVERIFY(ui().comboBoxRS232Ports->isEnabled());

        // The saved pseudo-terminal is offered although the system does not list it.
        m_dialog->updateSerialPort();
        QCOMPARE(ui().comboBoxRS232Ports->currentText(), pty.path());

        // The type is set to 1 beforehand, so reading 0 after the failed open shows that the type
        // is written before the open is tried, while /RS232/serial keeps the last good path.
        writeIniValue(sysIniPath(), QStringLiteral("/sys/connection_type"), QStringLiteral("1"));
        ui().comboBoxRS232Ports->setEditText(QStringLiteral("/nonexistent/ttyUSB9"));
        ui().pushButtonOpenRS232->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_tips.isEmpty(); }, 5000));
        QCOMPARE(m_tips.size(), 1);
        QVERIFY2(m_tips.first().startsWith(QStringLiteral("Tips|Serial open failed!\n")), qPrintable(m_tips.first()));
        // The warning must carry text after the fixed prefix, the reason the port did not open.
        QVERIFY(m_tips.first().size() > QStringLiteral("Tips|Serial open failed!\n").size()); // and why
        QCOMPARE(g->connectState.load(), 0);
        QCOMPARE(sysIni(QStringLiteral("/sys/connection_type")), QStringLiteral("0"));
        QCOMPARE(sysIni(QStringLiteral("/RS232/serial")), pty.path());
        QCOMPARE(ui().pushButtonOpenRS232->text(), QStringLiteral("Open"));
    }

    // Opening RS485 while RS232 is connected closes RS232 first.
    void rs485ClosesRs232First()
    {
        Pty a, b;
        ui().comboBoxRS232Ports->setEditText(a.path());
        ui().pushButtonOpenRS232->click();
        QCOMPARE(ui().pushButtonOpenRS232->text(), QStringLiteral("Close"));

        struct Seen
        {
            QString rs232, rs485;
            int state;
        };
        QList<Seen> seen;
        // Records both buttons and the state on each commSignal: one signal for closing RS232, one
        // for opening RS485. The lambda holds seen by reference, so it is disconnected before the
        // checks.
        auto c = connect(m_dialog, &CommDialog::commSignal, this, [&] {
            seen << Seen{ui().pushButtonOpenRS232->text(), ui().pushButtonOpenRS485->text(),
                         Global::getInstance()->connectState.load()};
        });
        ui().comboBoxRS485Ports->setEditText(b.path());
        ui().pushButtonOpenRS485->click();
        disconnect(c);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).rs232, QStringLiteral("Open")); // RS232 closed ...
        QCOMPARE(seen.at(0).rs485, QStringLiteral("Open")); // ... before RS485 opened
        QCOMPARE(seen.at(0).state, 2);
        QCOMPARE(seen.at(1).rs485, QStringLiteral("Close"));
        QCOMPARE(seen.at(1).state, 1);
        QCOMPARE(Global::getInstance()->connectionType.load(), 1);
        // RS232 was closed first, so the port reported open here can only be the RS485 one.
        QVERIFY(RS232Protocol::getInstance()->isPortOpen());
        QVERIFY(ui().comboBoxRS232Ports->isEnabled());
        QCOMPARE(sysIni(QStringLiteral("/sys/connection_type")), QStringLiteral("1"));
        QCOMPARE(sysIni(QStringLiteral("/RS485/serial")), b.path());
    }

    // The bit-rate text reaches each CAN adapter in its own unit.
    void canBitRates_data()
    {
        // The KBit/s text is handed to chuangxinCAN as the bare number (50 KBit/s gives 50) and to
        // peakCAN and socketCAN in bit/s (125 KBit/s gives 125000).
        QTest::addColumn<QString>("canType");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<int>("connectionType");
        QTest::addColumn<int>("handedOn");
        QTest::newRow("chuangxinCAN 1000") << "chuangxinCAN" << "CAN 2" << "1000 KBit/s" << 3 << 1000;
        QTest::newRow("chuangxinCAN 50") << "chuangxinCAN" << "CAN 1" << "50 KBit/s" << 3 << 50;
        QTest::newRow("peakCAN 1000") << "peakCAN" << "can0" << "1000 KBit/s" << 2 << 1000000;
        QTest::newRow("peakCAN 125") << "peakCAN" << "can1" << "125 KBit/s" << 2 << 125000;
        QTest::newRow("socketCAN 500") << "socketCAN" << "can1" << "500 KBit/s" << 4 << 500000;
    }
    void canBitRates()
    {
        if (!QCanBus::instance()->plugins().contains(QStringLiteral("virtualcan")))
            QSKIP("no virtualcan plug-in");
        QFETCH(QString, canType);
        QFETCH(QString, port);
        QFETCH(QString, baud);
        QFETCH(int, connectionType);
        QFETCH(int, handedOn);
        ui().tabWidget->setCurrentWidget(ui().tabCAN);
        QVERIFY(ui().radioButtonCAN->isChecked());
        ui().comboBoxCANTypes->setCurrentText(canType);
        if (canType == QLatin1String("chuangxinCAN"))
            QCOMPARE(items(ui().comboBoxCANPorts), QStringList({QStringLiteral("CAN 1"), QStringLiteral("CAN 2")}));
        else
            QVERIFY(items(ui().comboBoxCANPorts).contains(port)); // the virtual bus's channels
        ui().comboBoxCANPorts->setCurrentText(port);
        ui().comboBoxCANBauds->setCurrentText(baud);
        ui().lineEditCANDriverID->setText(QStringLiteral("3"));
        ui().pushButtonOpenCAN->click();
        QCOMPARE(m_tips, QStringList());
        Global *g = Global::getInstance();
        QCOMPARE(g->connectState.load(), 1);
        QCOMPARE(g->connectionType.load(), connectionType);
        QCOMPARE(int(g->driverID), 3);
        QCOMPARE(ui().pushButtonOpenCAN->text(), QStringLiteral("Close"));
        QVERIFY(!ui().comboBoxCANTypes->isEnabled());
        if (connectionType == 3) {
            QVERIFY(CANThread::getInstance()->getIsOpen());
            QCOMPARE(int(CANThread::getInstance()->baudRate()), handedOn);
            // The chuangxinCAN channel is the port's index in the list, so "CAN 2" is channel 1.
            QCOMPARE(int(CANThread::getInstance()->channel()), ui().comboBoxCANPorts->currentIndex());
        } else {
            CanBusThread *t = connectionType == 2 ? static_cast<CanBusThread *>(PeakCanThread::getInstance())
                                                  : static_cast<CanBusThread *>(SocketCanThread::getInstance());
            QVERIFY(t->isOpen());
            QCOMPARE(t->bitRate(), handedOn);
            QCOMPARE(t->portName(), port);
        }
        QCOMPARE(sysIni(QStringLiteral("/sys/connection_type")), QString::number(connectionType));
        // /CAN/type repeats the connection type, the port and drive ID are saved under a group
        // named after the adapter, and the bit rate is saved as its display text.
        QCOMPARE(sysIni(QStringLiteral("/CAN/type")), QString::number(connectionType));
        QCOMPARE(sysIni(QStringLiteral("/%1/port").arg(canType)), port);
        QCOMPARE(sysIni(QStringLiteral("/%1/driverID").arg(canType)), QStringLiteral("3"));
        QCOMPARE(sysIni(QStringLiteral("/CAN/baudRate")), baud);

        // Showing the dialog again changes nothing of the open link.
        writeIniValue(sysIniPath(), QStringLiteral("/RS232/driverID"), QStringLiteral("127"));
        m_dialog->show();
        QCOMPARE(g->connectionType.load(), connectionType);
        QCOMPARE(int(g->driverID), 3);
        QCOMPARE(ui().pushButtonOpenCAN->text(), QStringLiteral("Close"));
        m_dialog->hide();

        // Opening a serial link closes the CAN adapter first.
        Pty pty;
        ui().comboBoxRS232Ports->setEditText(pty.path());
        ui().pushButtonOpenRS232->click();
        QCOMPARE(ui().pushButtonOpenCAN->text(), QStringLiteral("Open"));
        QVERIFY(ui().comboBoxCANTypes->isEnabled());
        QVERIFY(!CANThread::getInstance()->getIsOpen() && !PeakCanThread::getInstance()->isOpen()
                && !SocketCanThread::getInstance()->isOpen());
        QCOMPARE(g->connectionType.load(), 0);
    }

    void canOpenFailure()
    {
        // The missing plug-in is in place only for the click and restored right after, so later
        // tests open normally; the warning is awaited only after the restore.
        qputenv("MARLO_CONTROLCAN_BACKEND", "nosuchplugin");
        ui().comboBoxCANTypes->setCurrentText(QStringLiteral("chuangxinCAN"));
        ui().pushButtonOpenCAN->click();
        qputenv("MARLO_CONTROLCAN_BACKEND", "virtualcan");
        QVERIFY(QTest::qWaitFor([this] { return !m_tips.isEmpty(); }, 5000));
        QCOMPARE(m_tips, QStringList{QStringLiteral("Tips|Connection failed, please check device!")});
        QCOMPARE(Global::getInstance()->connectState.load(), 0);
        QCOMPARE(ui().pushButtonOpenCAN->text(), QStringLiteral("Open"));
    }

    // While the oscilloscope shows a file, no link opens; loading a file
    // while connected closes the link.
    void scopeFileGuard()
    {
        Pty pty;
        Global *g = Global::getInstance();
        // The type is still 1 after the refused open, so a blocked open saves nothing.
        writeIniValue(sysIniPath(), QStringLiteral("/sys/connection_type"), QStringLiteral("1"));
        m_dialog->dealScopeFileOpen(true);
        ui().comboBoxRS232Ports->setEditText(pty.path());
        ui().pushButtonOpenRS232->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_tips.isEmpty(); }, 5000));
        QCOMPARE(m_tips, QStringList{QStringLiteral("Tips|Please switch the scope mode to normal!")});
        QVERIFY(!RS232Protocol::getInstance()->isPortOpen());
        QCOMPARE(sysIni(QStringLiteral("/sys/connection_type")), QStringLiteral("1"));

        m_dialog->dealScopeFileOpen(false);
        ui().pushButtonOpenRS232->click();
        QCOMPARE(g->connectState.load(), 1);
        // Loading a scope file while connected closes the link as a user close would, leaving
        // state 2.
        m_dialog->dealScopeFileOpen(true);
        QCOMPARE(g->connectState.load(), 2);
        QCOMPARE(ui().pushButtonOpenRS232->text(), QStringLiteral("Open"));
        QVERIFY(!RS232Protocol::getInstance()->isPortOpen());
    }

    // A drive ID that is no node id of the link is refused with a message,
    // never cut to 8 bits; the open link and the drive's ID stay as they were.
    void driverIdRange_data()
    {
        // Serial IDs run from 1 to 255 and CAN IDs from 1 to 127. 300 must be refused rather than
        // cut to 8 bits, which would give 44 (300 - 256).
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("serial 300") << "RS232" << "300" << false;
        QTest::newRow("serial 0") << "RS232" << "0" << false;
        QTest::newRow("serial -1") << "RS485" << "-1" << false;
        QTest::newRow("serial letters") << "RS232" << "1a" << false;
        QTest::newRow("serial empty") << "RS485" << "" << false;
        QTest::newRow("serial 255") << "RS232" << "255" << true;
        QTest::newRow("serial 1") << "RS485" << "1" << true;
        QTest::newRow("CAN 128") << "CAN" << "128" << false;
        QTest::newRow("CAN 0") << "CAN" << "0" << false;
        QTest::newRow("CAN 127") << "CAN" << "127" << true;
    }
    void driverIdRange()
    {
        QFETCH(QString, tab);
        QFETCH(QString, id);
        QFETCH(bool, accepted);
        const bool can = tab == QLatin1String("CAN");
        if (can && !QCanBus::instance()->plugins().contains(QStringLiteral("virtualcan")))
            QSKIP("no virtualcan plug-in");
        Pty pty;
        Global *g = Global::getInstance();
        // A known ID set before the click, so a refused ID shows up as an unchanged 9.
        g->driverID = 9;
        QPushButton *open = can ? ui().pushButtonOpenCAN
                                : tab == QLatin1String("RS232") ? ui().pushButtonOpenRS232 : ui().pushButtonOpenRS485;
        QLineEdit *idEdit = can ? ui().lineEditCANDriverID
                                : tab == QLatin1String("RS232") ? ui().lineEditRS232DriverID : ui().lineEditRS485DriverID;
        if (can) {
            ui().tabWidget->setCurrentWidget(ui().tabCAN);
            ui().comboBoxCANTypes->setCurrentText(QStringLiteral("socketCAN"));
            ui().comboBoxCANPorts->setCurrentText(QStringLiteral("can0"));
        } else {
            QComboBox *ports = tab == QLatin1String("RS232") ? ui().comboBoxRS232Ports : ui().comboBoxRS485Ports;
            ports->setEditText(pty.path());
        }
        idEdit->setText(id);
        open->click();
        if (accepted) {
            QCOMPARE(m_tips, QStringList());
            QCOMPARE(g->connectState.load(), 1);
            QCOMPARE(int(g->driverID), id.toInt());
            return;
        }
        QVERIFY(QTest::qWaitFor([this] { return !m_tips.isEmpty(); }, 5000));
        QCOMPARE(m_tips.size(), 1);
        QVERIFY2(m_tips.first().startsWith(QStringLiteral("Tips|Drive ID")), qPrintable(m_tips.first()));
        QVERIFY2(m_tips.first().contains(can ? QStringLiteral("1 to 127") : QStringLiteral("1 to 255")), qPrintable(m_tips.first()));
        QCOMPARE(open->text(), QStringLiteral("Open"));
        // Only "not open" is checked, since 0 or 2 depends on how earlier tests left the link.
        QVERIFY(g->connectState != 1);
        QCOMPARE(int(g->driverID), 9);
    }

    // A baud rate the port does not take fails the open (a pseudo-terminal
    // takes any rate but 0): at its old rate the drive would not understand it.
    void refusedBaudRateFailsTheOpen()
    {
        Pty pty;
        QString error;
        RS232Protocol *protocol = RS232Protocol::getInstance();
        // A pseudo-terminal takes any rate but 0, so 0 is the rate that fails; the message must
        // name it, and no port may stay open.
        QVERIFY(!protocol->openPort(pty.path(), 0, &error));
        QVERIFY2(error.contains(QStringLiteral("baud rate 0")), qPrintable(error));
        QVERIFY(!protocol->isPortOpen());
        // The same path opens at a real rate afterwards, so the failed open left nothing behind
        // that blocks the port.
        QVERIFY(protocol->openPort(pty.path(), 57600, &error));
        protocol->closePort();
    }

    // A lost link is closed and its button shows Open again.
    void lostLinkCloses()
    {
        Pty pty;
        ui().comboBoxRS232Ports->setEditText(pty.path());
        ui().pushButtonOpenRS232->click();
        QVERIFY(RS232Protocol::getInstance()->isPortOpen());
        QSignalSpy comm(m_dialog, &CommDialog::commSignal);
        // Emitted directly, as a lost link would be; one commSignal, state 0, the Open text and
        // the closed port must all follow before emit returns.
        emit Global::getInstance()->sigDisconnected();
        QCOMPARE(comm.size(), 1);
        QCOMPARE(Global::getInstance()->connectState.load(), 0);
        QCOMPARE(ui().pushButtonOpenRS232->text(), QStringLiteral("Open"));
        QVERIFY(!RS232Protocol::getInstance()->isPortOpen());
    }

private:
    // The dialog's widgets, reached through the form so the tests can set and click them like a
    // user.
    const CommDialogForm &ui() const { return m_dialog->form(); }

    // Working directory holding the sys.ini copy; it is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    CommDialog *m_dialog = nullptr;
    // What the injected port lister returns.
    QStringList m_ports;
    // Message boxes seen in the current test, each as "title|text".
    QStringList m_tips;
    // Polls for modal message boxes every 10 ms for the whole run.
    QTimer m_boxCloser;
};

// The dialog needs widgets, so this uses a full application, not the GUI-less main.
QTEST_MAIN(TestCommDialog)
#include "tst_comm_dialog.moc"

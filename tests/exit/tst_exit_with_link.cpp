// A program that ends with a drive link open must exit, whichever link it is:
// each link type is opened in a child process (this test's own program in
// child mode) that polls the simulator, then leaves its event loop, with the
// links closed first as the programs do, and with the links left to the exit
// routines alone. The parent only waits for the child to end.
#include "../can/CanTestSupport.h"
#include "comm/LinkShutdown.h"
#include "comm/RS232Protocol.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

// Long enough for any machine; a child still running then never ends.
constexpr int kExitWaitMs = 60000;
constexpr int kPollingWaitMs = 20000;

bool openLink(const QString &link, const QString &port)
{
    Global *g = Global::getInstance();
    g->driverID = 1;
    if (link == QLatin1String("rs232")) {
        g->connectionType = 0;
        QString error;
        return RS232Protocol::getInstance()->openPort(port, 115200, &error);
    }
    CANopenProtocol::getInstance(); // wires the adapters' replies to the protocol
    if (link == QLatin1String("chuangxin")) {
        g->connectionType = 3;
        CANThread *adapter = CANThread::getInstance();
        adapter->setDeviceType(VCI_USBCAN2);
        adapter->setDeviceIndex(0);
        adapter->setChannel(0);
        adapter->setBaudRate(1000);
        return adapter->open();
    }
    if (link == QLatin1String("peak")) {
        g->connectionType = 2;
        return PeakCanThread::getInstance()->open(port, 1000000);
    }
    g->connectionType = 4;
    return SocketCanThread::getInstance()->open(port, 500000);
}

// Child: opens the link, polls the position until a value arrives, leaves
// the event loop and returns from main. Prints what it reached.
int runChild(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString link = args.value(2), port = args.value(3), db = args.value(4);
    const bool closeFirst = args.value(5) == QLatin1String("close");
    Global *g = Global::getInstance();
    g->setDatFilePath(db);
    if (!g->loadODDatabase() || !openLink(link, port)) {
        std::puts("open failed");
        return 2;
    }
    std::puts("opened");
    {
        MySpinLockGuard guard(g->m_spinLock);
        g->m_formulaODList.clear();
        g->m_readODList = {cantest::kPosActual};
        g->m_readODList2.clear();
        g->readIndex = 0;
        g->readIndex2 = 0;
    }
    g->connectState = 1;
    g->updateFormulaODValue();
    int status = 3;
    QObject::connect(MySubject::getInstance(), &MySubject::updateData, &app, [&](uint od, const QString &, bool ok) {
        if (od == cantest::kPosActual && ok && status != 0) {
            status = 0;
            std::puts("polling");
            // Leaves while requests are still going out.
            QTimer::singleShot(100, &app, &QCoreApplication::quit);
        }
    });
    QTimer::singleShot(kPollingWaitMs, &app, &QCoreApplication::quit);
    app.exec();
    if (closeFirst)
        closeAllLinks();
    std::puts("leaving main");
    std::fflush(stdout);
    return status;
}

} // namespace

class ExitWithLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QCanBus::instance()->plugins().contains(QStringLiteral("virtualcan")))
            QSKIP("no virtualcan plug-in");
        cantest::useVirtualBus(); // inherited by the children
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("fixture.dat3"));
        m_serial = m_dir.filePath(QStringLiteral("ttyDrive"));
        QVERIFY(simtest::makeDatabase(m_db));
        QVERIFY2(m_sim.start(m_db, {QStringLiteral("--serial"), m_serial}), "the simulator did not start");
    }

    void exitsWithLinkOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("closeFirst");
        for (const char *link : {"rs232", "peak", "chuangxin", "socketcan"}) {
            QTest::addRow("%s, closed after the event loop", link) << QString::fromLatin1(link) << true;
            QTest::addRow("%s, left to the exit routines", link) << QString::fromLatin1(link) << false;
        }
    }
    void exitsWithLinkOpen()
    {
        QFETCH(QString, link);
        QFETCH(bool, closeFirst);
        const QString port = link == QLatin1String("rs232") ? m_serial : cantest::busChannel(0);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--exit-child"), link, port, m_db,
                     closeFirst ? QStringLiteral("close") : QStringLiteral("leave")});
        QVERIFY(child.waitForStarted(10000));
        const bool ended = child.waitForFinished(kExitWaitMs);
        const QByteArray out = child.readAllStandardOutput();
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
        }
        QVERIFY2(out.contains("polling"), out.constData()); // the link carried traffic
        QVERIFY2(out.contains("leaving main"), out.constData());
        QVERIFY2(ended, "the program did not end after leaving main with the link open");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

private:
    QTemporaryDir m_dir;
    QString m_db;
    QString m_serial;
    cantest::SimProcess m_sim;
};

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--exit-child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    ExitWithLinkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exit_with_link.moc"

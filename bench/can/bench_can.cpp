// CAN link figures against the drive simulator on Qt's virtual CAN bus, for
// each receive path: SDO reads per second against the 10 ms spacing limit,
// CPU use while connected (idle and polling), and the request/reply latency
// of the receive path. The USB-CAN adapter layer is measured twice: with its
// receive loop waiting for frames (as the program runs it) and with a loop
// polling without waiting (a busy loop), for comparison.
//
// Usage: bench_can [seconds per figure, default 3] [receive path 1-4, default all]
// (one path alone, e.g. under a profiler)
#include "../common/BarePolling.h"
#include "../common/ProcessUsage.h"
#include "comm/CANThread.h"
#include "comm/CANopenProtocol.h"
#include "comm/CanBusThread.h"
#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {
// Installed only after the database has loaded, so Qt's messages are dropped from then on and stay
// out of the printed table.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// User plus system time of every thread of this process, in seconds, so CPU use in the adapter
// threads counts too.
double cpuSeconds()
{
    return bench::ProcessUsage::now().cpuSeconds;
}

// A nested event loop rather than a sleep, so queued signals, protocol timers and replies keep
// being handled while the caller waits.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One receive path to measure; type is also written to g->connectionType. 3 selects the USB-CAN
// layer, 2 PEAK, and any other value SocketCAN.
struct Path
{
    const char *name;
    int type;
    // Read only for type 3; the table passes 0 here for the busy loop that polls without waiting.
    int waitMs; // ControlCAN receive wait
};

// For type 3 the CANThread singleton is configured (rate, channel 0, receive wait) before open.
// The others open interface can0, which the environment set in main routes to the virtual bus.
bool openPath(const Path &p)
{
    if (p.type == 3) {
        CANThread *t = CANThread::getInstance();
        t->setBaudRate(1000);
        t->setChannel(0);
        t->setReceiveWaitMs(p.waitMs);
        return t->open();
    }
    // Any type other than 2 falls through to the SocketCAN singleton, so type 4 in the table lands
    // here.
    CanBusThread *t = p.type == 2 ? static_cast<CanBusThread *>(PeakCanThread::getInstance())
                                  : static_cast<CanBusThread *>(SocketCanThread::getInstance());
    return t->open(QStringLiteral("can0"), 1000000);
}

// Dispatches on type exactly as openPath does, so each path closes the singleton it opened.
void closePath(const Path &p)
{
    if (p.type == 3)
        CANThread::getInstance()->close();
    else if (p.type == 2)
        PeakCanThread::getInstance()->close();
    else
        SocketCanThread::getInstance()->close();
}

// Used only for the non-USB-CAN paths, to reach the sigReceiveData of the Qt plug-in thread.
CanBusThread *busThreadOf(const Path &p)
{
    return p.type == 2 ? static_cast<CanBusThread *>(PeakCanThread::getInstance())
                       : static_cast<CanBusThread *>(SocketCanThread::getInstance());
}

// Writes a frame straight to the adapter, past the protocol, for the latency samples.
void sendRaw(const Path &p, const QByteArray &frame)
{
    if (p.type == 3)
        CANThread::getInstance()->send(frame);
    else if (p.type == 2)
        PeakCanThread::getInstance()->send(frame);
    else
        SocketCanThread::getInstance()->send(frame);
}
} // namespace

int main(int argc, char *argv[])
{
    // Set before any CAN object exists, so every backend of all four paths lands on Qt's virtual
    // CAN bus, where the simulator listens on can0.
    qputenv("MARLO_CONTROLCAN_BACKEND", "virtualcan");
    qputenv("MARLO_CONTROLCAN_CHANNELS", "can0,can1");
    qputenv("MARLO_PEAKCAN_PLUGIN", "virtualcan");
    qputenv("MARLO_SOCKETCAN_PLUGIN", "virtualcan");
    qputenv("QT_LOGGING_RULES", "qt.canbus*=false");
    QCoreApplication app(argc, argv);
    // A missing or non-numeric first argument gives 3, and 0 is raised to 1. An absent second
    // argument gives 0, which runs all paths.
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    const int onlyPath = argc > 2 ? atoi(argv[2]) : 0;

    QProcess sim;
    sim.start(QStringLiteral(MARLO_STAGE_DIR "/marlo-drive-sim"),
              {QStringLiteral("--can"), QStringLiteral("virtualcan:can0"), QStringLiteral("--db"),
               QStringLiteral(MARLO_STAGE_DIR "/marlo.dat3")});
    // The simulator's first output is taken as its sign of being ready on the bus.
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    Global *g = Global::getInstance();
    g->setDatFilePath(QStringLiteral(MARLO_STAGE_DIR "/marlo.dat3"));
    if (!g->loadODDatabase()) {
        std::fprintf(stderr, "cannot load %s/marlo.dat3\n", MARLO_STAGE_DIR);
        return 1;
    }
    qInstallMessageHandler(quiet);
    CANopenProtocol *protocol = CANopenProtocol::getInstance();
    QMutex mutex;
    long answered = 0;
    // A direct connection runs this in whichever thread emits, possibly an adapter thread, so the
    // count is guarded by the mutex that the main thread also takes when it resets or reads it.
    QObject::connect(protocol, &PollingProtocol::sigRequestAnswered, protocol, [&](uint, uint, uint, bool) {
        QMutexLocker locker(&mutex);
        ++answered;
    }, Qt::DirectConnection);

    // Names are padded to 46 characters to line up under the %-46s column of the header and rows.
    const Path paths[] = {
        {"USB-CAN layer, receive loop waiting (program)", 3, CANThread::kDefaultReceiveWaitMs},
        {"USB-CAN layer, receive loop polling (busy)   ", 3, 0},
        {"PEAK path (Qt plug-in, event-driven)          ", 2, 0},
        {"SocketCAN path (Qt plug-in, event-driven)     ", 4, 0},
    };
    // Warm-up, not measured: the first seconds on a fresh bus are slower
    // (connections being set up, pages touched for the first time).
    {
        const Path warm{"warm-up", 2, 0};
        g->connectionType = warm.type;
        if (openPath(warm)) {
            {
                // The read lists are shared with the protocol and changed only under its spin
                // lock. readIndex is reset so polling starts at the first and only entry.
                MySpinLockGuard guard(g->m_spinLock);
                g->m_formulaODList.clear();
                g->m_readODList = {0x606300};
                g->readIndex = 0;
            }
            // connectState 1 and updateFormulaODValue start the protocol polling the list; setting
            // 2 afterwards makes the protocol leave replies alone.
            g->connectState = 1;
            g->updateFormulaODValue();
            runFor(1500);
            g->stopConnectCheck();
            g->connectState = 2;
            // 50 ms for replies still in flight to arrive before the device is closed.
            runFor(50);
            closePath(warm);
        }
    }
    std::printf("CAN link on virtualcan against marlo-drive-sim, %d s per figure\n\n", seconds);
    std::printf("%-46s %9s %7s %9s %9s %9s %8s %10s %10s %9s %6s\n", "receive path", "reads/s", "of max", "CPU idle",
                "CPU poll", "CPU/read", "sw/read", "lat. p50", "lat. p99", "bare/read", "x bare");
    for (const Path &p : paths) {
        // Paths are told apart by address, so only paths[onlyPath - 1] runs when a path is given.
        if (onlyPath > 0 && &p != &paths[onlyPath - 1])
            continue;
        g->connectionType = p.type;
        g->driverID = 1;
        if (!openPath(p)) {
            std::printf("%-46s cannot open\n", p.name);
            continue;
        }
        // 300 ms for the link to settle after opening, before idle CPU is measured.
        runFor(300);

        // Connected and idle: nothing requested.
        const double c0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runFor(seconds * 1000);
        // As a percentage of one core: for example, 0.03 s of CPU over 3 s of wall time prints 1
        // %.
        const double idleCpu = (cpuSeconds() - c0) / (wall.nsecsElapsed() / 1e9) * 100;

        // Request/reply latency of the receive path: a read sent straight to
        // the adapter, the reply's arrival at the adapter's signal.
        std::vector<double> lat;
        {
            // The clock, mutex, send time and waiting flag are shared between this thread and the
            // receive lambda, which may run in the adapter's thread.
            QElapsedTimer clock;
            QMutex m;
            qint64 sentAt = 0;
            bool waiting = false;
            QObject receiver;
            // Kept so the connection is cut before receiver and the captured locals leave this
            // scope.
            QMetaObject::Connection conn;
            if (p.type == 3)
                conn = QObject::connect(CANThread::getInstance(), &CANThread::sigReceiveData, &receiver, [&](const QByteArray &) {
                    QMutexLocker l(&m);
                    // Only the first frame after each send is sampled, and waiting is cleared, so
                    // extra frames add nothing until the next send.
                    if (waiting) {
                        lat.push_back((clock.nsecsElapsed() - sentAt) / 1000.0);
                        waiting = false;
                    }
                }, Qt::DirectConnection);
            else
                conn = QObject::connect(busThreadOf(p), &CanBusThread::sigReceiveData, &receiver,
                                        [&](const QByteArray &) {
                                            QMutexLocker l(&m);
                                            if (waiting) {
                                                lat.push_back((clock.nsecsElapsed() - sentAt) / 1000.0);
                                                waiting = false;
                                            }
                                        }, Qt::DirectConnection);
            // With the protocol ignoring these replies, they reach only the lambda above.
            g->connectState = 2; // the protocol leaves these replies alone
            clock.start();
            const QByteArray read = QByteArray::fromHex("4063600000000000");
            // At most 300 samples, one send every 5 ms with the event loop running between sends.
            for (int i = 0; i < 300; ++i) {
                {
                    QMutexLocker l(&m);
                    waiting = true;
                    sentAt = clock.nsecsElapsed();
                }
                sendRaw(p, read);
                runFor(5);
            }
            QObject::disconnect(conn);
        }
        std::sort(lat.begin(), lat.end());
        // Sorted samples: the median is index size/2, and p99 is index size*99/100 capped at the
        // last. With 300 samples that is 150 and 297; with one sample both are 0.
        const double p50 = lat.empty() ? 0 : lat[lat.size() / 2];
        const double p99 = lat.empty() ? 0 : lat[std::min(lat.size() - 1, lat.size() * 99 / 100)];

        // Polling one object as fast as the spacing allows.
        {
            // The same single object as the warm-up. m_readODList2 is also emptied, so nothing
            // else is polled.
            MySpinLockGuard guard(g->m_spinLock);
            g->m_formulaODList.clear();
            g->m_readODList = {0x606300};
            g->m_readODList2.clear();
            g->readIndex = 0;
        }
        g->connectState = 1;
        g->updateFormulaODValue();
        // 300 ms to reach a steady rate; answered is reset afterwards, under the mutex, so only
        // the measured window is counted.
        runFor(300);
        {
            QMutexLocker locker(&mutex);
            answered = 0;
        }
        const bench::ProcessUsage u0 = bench::ProcessUsage::now();
        wall.restart();
        runFor(seconds * 1000);
        const double elapsed = wall.nsecsElapsed() / 1e9;
        const bench::ProcessUsage u1 = bench::ProcessUsage::now();
        const double pollCpuSeconds = u1.cpuSeconds - u0.cpuSeconds;
        const double pollCpu = pollCpuSeconds / elapsed * 100;
        long n;
        {
            QMutexLocker locker(&mutex);
            n = answered;
        }
        // Stop order: end the connect check, make the protocol ignore replies, empty the list,
        // wait 50 ms, then close.
        g->stopConnectCheck();
        g->connectState = 2;
        {
            MySpinLockGuard guard(g->m_spinLock);
            g->m_readODList.clear();
        }
        runFor(50);
        closePath(p);
        // The bare loop right after, so that both meet the machine in the same minute.
        const bench::BarePollingResult bare = bench::bareCanPolling(QStringLiteral("virtualcan"), QStringLiteral("can0"), seconds);
        // Microseconds of CPU per answered read: for example, 0.15 s over 300 reads gives 500 us.
        const double cpuPerRead = n > 0 ? pollCpuSeconds / n * 1e6 : 0.0;
        // The "of max" column divides by 1000 / kFrameSpacingMs. With 10 ms spacing that is 100
        // reads/s, so 85 reads/s prints 85 %.
        const double rate = n / elapsed;
        std::printf("%-46s %9.1f %6.1f%% %8.2f%% %8.2f%% %7.0fus %8.2f %8.0fus %8.0fus %7.0fus %6.2f\n", p.name, rate,
                    rate / (1000.0 / PollingProtocol::kFrameSpacingMs) * 100, idleCpu, pollCpu, cpuPerRead,
                    n > 0 ? double(u1.switches - u0.switches) / n : 0.0, p50, p99, bare.cpuPerReplyMicroseconds(),
                    bare.replies > 0 ? cpuPerRead / bare.cpuPerReplyMicroseconds() : 0.0);
        std::fflush(stdout);
    }
    std::printf("\nof max: reads per second against the 10 ms spacing limit (100/s). CPU: this process, %% of one\n"
                "core (the simulator runs in its own process); CPU/read: that CPU\n"
                "time per answered read (at the full 100 reads/s, 100 us per read is 1 %%); sw/read: thread\n"
                "switches of this process per read. Latency: read request\n"
                "written to the adapter until "
                "the reply leaves the adapter's receive path (simulator and bus included).\n"
                "bare/read: CPU per read of a bare loop measured right after the path: one worker thread with\n"
                "the Qt device on the same bus reads the same object every 10 ms and hands each reply to the\n"
                "main thread, with none of the program's work; x bare: the path's CPU/read over it.\n");
    // Printed once, after all paths, as the machine's floor for a periodic wake.
    std::printf("One timer wake of a thread costs %.1f us CPU on this machine.\n", bench::timerWakeCpuMicroseconds());
    sim.terminate();
    // Waits up to 3 s for the simulator to exit after the terminate request.
    sim.waitForFinished(3000);
    return 0;
}

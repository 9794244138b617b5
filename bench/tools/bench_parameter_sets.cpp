// Backup and restore of every readable object of the parameter database
// against the drive simulator on a pseudo-terminal: objects and requests per
// second, next to the limit of the 10 ms request spacing, measured in the
// same run.
//
//   bench_parameter_sets [--can]    (--can: CANopen over Qt's virtual CAN bus)
#include "ObjectSequence.h"
#include "ParameterFiles.h"
#include "TransferPlans.h"
#include "comm/CANopenProtocol.h"
#include "comm/CanBusThread.h"
#include "comm/RS232Protocol.h"
#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

struct Measured
{
    int objects = 0;
    int failed = 0;
    qint64 requests = 0;
    double seconds = 0;
    bool complete = false;
};

// Runs the steps through a SequenceRun, passing each outcome to take. requests is the number of
// frames counted by the shared counter between start and sigFinished. If start fails, the result
// has no objects and no time.
Measured run(const QList<SequenceStep> &steps, PollingProtocol *protocol, std::atomic<qint64> &frames,
             const std::function<void(const StepOutcome &)> &take)
{
    Measured m;
    SequenceRun sequence;
    QEventLoop loop;
    QObject::connect(&sequence, &SequenceRun::sigStepDone, [&](const StepOutcome &o) {
        m.failed += o.ok ? 0 : 1;
        take(o);
    });
    QObject::connect(&sequence, &SequenceRun::sigFinished, [&](bool complete, const QString &reason) {
        m.complete = complete;
        if (!complete)
            std::fprintf(stderr, "%s\n", qPrintable(reason));
        loop.quit();
    });
    const qint64 before = frames;
    QElapsedTimer clock;
    clock.start();
    QString why;
    if (!sequence.start(steps, protocol, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return m;
    }
    loop.exec();
    m.seconds = clock.nsecsElapsed() / 1e9;
    m.requests = frames - before;
    m.objects = steps.size();
    return m;
}

void print(const char *what, const Measured &m)
{
    // With a spacing of 10 ms, the limit is 100 requests per second.
    const double limit = 1000.0 / PollingProtocol::kFrameSpacingMs;
    const double rate = m.requests / m.seconds;
    std::printf("%-8s %4d objects (%d failed), %5lld requests in %6.2f s: %6.1f objects/s, %6.1f requests/s;"
                " spacing limit %.0f requests/s: %5.1f %% of it (goal >= 95 %%)\n",
                what, m.objects, m.failed, static_cast<long long>(m.requests), m.seconds, m.objects / m.seconds, rate,
                limit, 100.0 * rate / limit);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool overCan = app.arguments().contains(QStringLiteral("--can"));
    const QString stage = QStringLiteral(MARLO_STAGE_DIR);
    const QString db = stage + QStringLiteral("/marlo.dat3");
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("ttyBench"));
    // A virtual bus of this run's own port, hosted by the simulator.
    const QString bus = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(38000 + QCoreApplication::applicationPid() % 2000);
    // The simulator, started below, inherits this environment because QProcess passes on the
    // parent's environment by default.
    if (overCan)
        qputenv("MARLO_SOCKETCAN_PLUGIN", "virtualcan");
    QProcess sim;
    sim.start(stage + QStringLiteral("/marlo-drive-sim"),
              {overCan ? QStringLiteral("--can") : QStringLiteral("--serial"),
               overCan ? QStringLiteral("virtualcan:") + bus : port, QStringLiteral("--db"), db});
    QByteArray out;
    QElapsedTimer wait;
    wait.start();
    while (!out.contains("ready") && wait.elapsed() < 20000 && sim.state() != QProcess::NotRunning) {
        sim.waitForReadyRead(200);
        out += sim.readAllStandardOutput();
    }
    if (!out.contains("ready")) {
        std::fprintf(stderr, "simulator did not start: %s\n", sim.readAllStandardError().constData());
        return 1;
    }
    qInstallMessageHandler(quiet);

    Global *g = Global::getInstance();
    g->setDatFilePath(db);
    if (!g->loadODDatabase())
        return 1;
    PollingProtocol *protocol = overCan ? static_cast<PollingProtocol *>(CANopenProtocol::getInstance())
                                        : static_cast<PollingProtocol *>(RS232Protocol::getInstance());
    std::atomic<qint64> frames{0};
    // The count runs in the emitting thread through a direct connection; the atomic counter lets
    // run() read it from the main thread.
    QObject::connect(protocol, &PollingProtocol::sigFrameSent, protocol, [&frames] { ++frames; }, Qt::DirectConnection);
    QString error;
    // error is filled only on the serial path, so a failed CAN open prints no reason.
    if (overCan ? !SocketCanThread::getInstance()->open(bus, 500000)
                : !RS232Protocol::getInstance()->openPort(port, 115200, &error)) {
        std::fprintf(stderr, "cannot open the link: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("link: %s\n", overCan ? "CANopen over the virtual CAN bus" : "serial over a pseudo-terminal");
    g->driverID = 1;
    g->connectionType = overCan ? 4 : 0;
    {
        MySpinLockGuard guard(g->m_spinLock);
        // Only the formula objects are polled, and the program waits up to 20 s for them before
        // the sequences start.
        g->m_formulaODList = g->formulaODListFull();
        g->m_readODList.clear();
        g->m_readODList2.clear();
    }
    g->connectState = 1;
    g->updateFormulaODValue();
    QElapsedTimer ready;
    ready.start();
    while (g->commState != 0 && ready.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // Every readable object, in the database's order, once.
    CdoList list;
    // An object is taken if its attribute text contains 'R'. Only a repeat of the directly
    // preceding object is skipped, and entries are numbered from 1.
    for (quint32 od : g->odList()) {
        const QString attribute = g->getAttribute(od);
        if (!attribute.contains(QLatin1Char('R')))
            continue;
        if (!list.entries.isEmpty() && list.entries.last().od == od)
            continue;
        list.entries << CdoEntry{odText(od) + g->getSizeText(od), od, list.entries.size() + 1};
    }
    BackupPlan backup(list);
    const Measured read = run(backup.steps(), protocol, frames, [&](const StepOutcome &o) { backup.take(o); });
    print("backup", read);

    // The backup written back: every writable object, each write followed by its read-back.
    RestorePlan restore(parseCdi(cdiText(backup.cdiLines(), BackupOrigin())));
    const Measured write = run(restore.writeSteps(false), protocol, frames, [&](const StepOutcome &o) { restore.takeWrite(o); });
    print("restore", write);
    for (int r : restore.failedRows())
        std::printf("restore: %s %s: %s\n", qPrintable(restore.row(r).entry.key), qPrintable(g->getODInfo(restore.row(r).entry.od).objectName),
                    qPrintable(restore.row(r).reason));
    // Since each write is followed by its read-back, requests should be about twice the object
    // count.
    std::printf("restore: %lld requests for %d objects (a write and a read each)\n", static_cast<long long>(write.requests),
                write.objects);

    g->stopConnectCheck();
    g->connectState = 2;
    if (overCan)
        SocketCanThread::getInstance()->close();
    else
        RS232Protocol::getInstance()->closePort();
    sim.terminate();
    sim.waitForFinished(3000);
    // The exit code is 0 only if both the backup and the restore ran to completion.
    return read.complete && write.complete ? 0 : 1;
}

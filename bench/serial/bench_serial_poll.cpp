// Polled objects per second over the serial link against the drive
// simulator on a pseudo-terminal, next to the limit the 10 ms frame spacing
// and the line allow, and the CPU time the program spends while polling,
// beside a bare polling loop on the same port in the same minutes.
//
//   bench_serial_poll [--seconds S] [--baud N]
#include "comm/RS232Protocol.h"
#include "comm/SerialFrame.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include "../common/BarePolling.h"
#include "../common/ProcessUsage.h"

#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// A nested event loop ended by a single-shot timer lets the thread sleep between events, so the
// measured CPU time is only real work.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    double seconds = 10;
    int baud = 115200;
    const QStringList args = app.arguments();
    // Arguments are read in pairs, so an unknown flag also skips the word after it, and a trailing
    // flag without a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--seconds"))
            seconds = args.at(i + 1).toDouble();
        else if (args.at(i) == QLatin1String("--baud"))
            baud = args.at(i + 1).toInt();
    }
    const QString stage = QStringLiteral(MARLO_STAGE_DIR);
    const QString db = stage + QStringLiteral("/marlo.dat3");
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("ttyBench"));
    QProcess sim;
    sim.start(stage + QStringLiteral("/marlo-drive-sim"), {QStringLiteral("--serial"), port, QStringLiteral("--db"), db});
    QByteArray out;
    QElapsedTimer wait;
    wait.start();
    // Waits up to 20 s for "ready" on the simulator's stdout, and stops earlier if the simulator
    // exits.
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
    if (!g->loadODDatabase()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(db));
        return 1;
    }
    RS232Protocol *protocol = RS232Protocol::getInstance();
    bool measuring = false;
    qint64 replies = 0;
    // Each updateData signal counts as one polled object, but only inside the measured windows.
    QObject::connect(MySubject::getInstance(), &MySubject::updateData, [&](uint, const QString &, bool) {
        if (measuring)
            ++replies;
    });
    g->driverID = 1;
    g->connectionType = 0;

    // The program and the bare loop take turns on the port, so that both
    // meet the machine in the same minutes.
    const int rounds = 3;
    // For example, --seconds 10 gives three turns of about 3.33 s each for the program, each
    // followed by as long for the bare loop.
    const double roundSeconds = seconds / rounds;
    double elapsed = 0, cpu = 0;
    long switches = 0;
    bench::BarePollingResult bare;
    for (int round = 0; round < rounds; ++round) {
        QString error;
        if (!protocol->openPort(port, baud, &error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(port), qPrintable(error));
            return 1;
        }
        {
            MySpinLockGuard guard(g->m_spinLock);
            // Each turn polls the full formula list first, then cycles through four objects in the
            // first read list and two in the second.
            g->m_formulaODList = g->formulaODListFull();
            g->m_readODList = {0x606300, 0x604100, 0x606C00, 0x607700};
            g->m_readODList2 = {0x603F00, 0x606100};
            g->readIndex = 0;
            g->readIndex2 = 0;
        }
        g->connectState = 1;
        g->updateFormulaODValue();
        // Warm-up: the formula objects are read first.
        QElapsedTimer warmUp;
        warmUp.start();
        // commState stays non-zero while the formula objects are being read. This waits at most 30
        // s, then 500 ms more so that steady polling is what gets measured.
        while (g->commState != 0 && warmUp.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        runFor(500);

        measuring = true;
        const bench::ProcessUsage u0 = bench::ProcessUsage::now();
        QElapsedTimer wall;
        wall.start();
        runFor(static_cast<int>(roundSeconds * 1000));
        const bench::ProcessUsage u1 = bench::ProcessUsage::now();
        elapsed += wall.nsecsElapsed() / 1e9;
        measuring = false;
        cpu += u1.cpuSeconds - u0.cpuSeconds;
        switches += u1.switches - u0.switches;
        // Polling stops and the port closes before the bare loop, so the two never share the port.
        g->stopConnectCheck();
        g->connectState = 2;
        protocol->closePort();
        runFor(50);

        const bench::BarePollingResult b = bench::bareSerialPolling(port, baud, roundSeconds);
        // ran takes the last turn's value, while the counts add up across all turns.
        bare.ran = b.ran;
        bare.seconds += b.seconds;
        bare.replies += b.replies;
        bare.cpuSeconds += b.cpuSeconds;
        bare.switches += b.switches;
    }
    sim.terminate();
    sim.waitForFinished(5000);
    const qint64 measuredReplies = replies;

    // Frame time: 10 bytes of 10 bits (start, 8 data, stop) each way.
    const double frameSeconds = 2 * SerialFrame::kLength * 10.0 / baud;
    // The limit is one request per spacing plus one round of two frames. The printed
    // frameSeconds·500 is the time of one frame in milliseconds.
    const double limit = 1.0 / (PollingProtocol::kFrameSpacingMs / 1000.0 + frameSeconds);
    // replies and elapsed both add up over the three turns, so the rate is their overall mean.
    const double rate = replies / elapsed;
    std::printf("serial polling over a pty, %d baud, %.1f s\n", baud, elapsed);
    std::printf("  polled objects per second: %.1f\n", rate);
    std::printf("  limit 1/(10 ms + 2 frames of %.3f ms): %.1f per second\n", frameSeconds * 500, limit);
    std::printf("  ratio: %.1f %% (goal >= 95 %%)\n", 100.0 * rate / limit);
    std::printf("  CPU while polling: %.2f s in %.1f s = %.1f %% of one core\n", cpu, elapsed, 100.0 * cpu / elapsed);
    if (measuredReplies > 0)
        std::printf("  per reply: %.0f us CPU, %.2f thread switches; one timer wake of a thread costs %.1f us CPU here\n",
                    cpu / measuredReplies * 1e6, double(switches) / measuredReplies,
                    bench::timerWakeCpuMicroseconds());
    if (bare.ran && bare.replies > 0) {
        std::printf("  a bare polling loop on the same port (one worker thread, each reply handed to the main\n"
                    "  thread, no program): %.1f %% of one core, %.0f us CPU and %.2f thread switches per reply\n",
                    bare.cpuPercent(), bare.cpuPerReplyMicroseconds(), bare.switchesPerReply());
        if (measuredReplies > 0)
            std::printf("  CPU per reply of the program / of the bare loop: %.2f\n",
                        cpu / measuredReplies * 1e6 / bare.cpuPerReplyMicroseconds());
    }
    return 0;
}

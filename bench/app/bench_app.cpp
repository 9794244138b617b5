// The tool with the simulated drive attached: time from start to the first
// live value shown, the CPU use of the tool while it polls an open 27-row
// parameter table (beside a bare polling loop on the same port), and its
// memory meanwhile.
//
//   bench_app [--minutes M] [--cpu-seconds S]
//     M: how long the table is polled (default 10; the memory figures need minutes)
//     S: the CPU figure's window, after 3 s of settling (default 20)
#include "../common/BarePolling.h"
#include "../common/ProcessUsage.h"
#include "settings/IniSettings.h"
#include "app/MainWindow.h"
#include "comm/CommDialog.h"
#include "comm/RS232Protocol.h"
#include "dictionary/Global.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <sys/resource.h>

namespace {
QElapsedTimer g_sinceStart;

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Runs the event loop for ms (waiting for events, as the program does).
void runFor(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

bool copyInstallation(const QString &to)
{
    const QString stage = QStringLiteral(MARLO_STAGE_DIR);
    QDir().mkpath(to + QStringLiteral("/sys"));
    for (const QString &name : QDir(stage + QStringLiteral("/sys")).entryList(QDir::Files))
        QFile::copy(stage + QStringLiteral("/sys/") + name, to + QStringLiteral("/sys/") + name);
    return QFile::copy(stage + QStringLiteral("/marlo.dat3"), to + QStringLiteral("/marlo.dat3"))
           && QFile::copy(stage + QStringLiteral("/marlo_RV1X5.dat3"), to + QStringLiteral("/marlo_RV1X5.dat3"));
}
} // namespace

int main(int argc, char *argv[])
{
    g_sinceStart.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QTextStream out(stdout);
    double minutes = 10;
    const int m = app.arguments().indexOf(QStringLiteral("--minutes"));
    if (m > 0 && m + 1 < app.arguments().size())
        minutes = app.arguments().at(m + 1).toDouble();
    double cpuWindowS = 20;
    const int c = app.arguments().indexOf(QStringLiteral("--cpu-seconds"));
    if (c > 0 && c + 1 < app.arguments().size())
        cpuWindowS = qMax(1.0, app.arguments().at(c + 1).toDouble());

    QTemporaryDir dir;
    if (!copyInstallation(dir.path()) || !QDir::setCurrent(dir.path())) {
        out << "cannot lay out the installation\n";
        return 1;
    }
    const QString port = dir.filePath(QStringLiteral("ttyDrive"));
    QProcess sim;
    sim.start(QStringLiteral(MARLO_STAGE_DIR "/marlo-drive-sim"),
              {QStringLiteral("--serial"), port, QStringLiteral("--db"), dir.filePath(QStringLiteral("marlo.dat3")),
               QStringLiteral("--demo")});
    if (!sim.waitForReadyRead(20000)) {
        out << "simulator did not start\n";
        return 1;
    }
    writeIniValue(sysIniPath(), QStringLiteral("/sys/connection_type"), QStringLiteral("0"));
    writeIniValue(sysIniPath(), QStringLiteral("/RS232/serial"), port);

    // Start as the program does: load the database, build and show the window.
    QElapsedTimer t;
    t.start();
    Global::getInstance()->loadODDatabase();
    const double loadMs = t.nsecsElapsed() / 1e6;
    MainWindow window;
    window.show();
    QCoreApplication::processEvents();
    const double windowMs = t.nsecsElapsed() / 1e6;

    // The connect button, then the first live value in the strip.
    emit window.sigConnectClicked();
    QLineEdit *status = window.liveValueField(0);
    while (status->text().isEmpty() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double firstValueMs = t.nsecsElapsed() / 1e6;
    if (status->text().isEmpty()) {
        out << "no live value within 20 s\n";
        return 1;
    }
    out << "Start-up with the simulated drive on a pseudo-terminal:\n";
    out << "  parameter database loaded:   " << QString::number(loadMs, 'f', 1) << " ms\n";
    out << "  main window shown:           " << QString::number(windowMs, 'f', 1) << " ms\n";
    out << "  first live value shown:      " << QString::number(firstValueMs, 'f', 1) << " ms after start-up began ("
        << QString::number(firstValueMs - windowMs, 'f', 1) << " ms after the connect click)\n";
    out << "  process start to first value: " << g_sinceStart.elapsed() << " ms (includes starting the simulator)\n";
    out.flush();

    // CPU, then memory, while a 27-row table is polled.
    window.action(QStringLiteral("actionBasicOperationSpecialist"))->trigger();
    QElapsedTimer poll;
    poll.start();
    std::atomic<long> answered{0};
    QObject::connect(RS232Protocol::getInstance(), &PollingProtocol::sigRequestAnswered, &app,
                     [&answered](uint, uint, uint, bool) { ++answered; }, Qt::DirectConnection);
    runFor(3000);
    {
        const bench::ProcessUsage u0 = bench::ProcessUsage::now();
        const long a0 = answered;
        QElapsedTimer wall;
        wall.start();
        runFor(qint64(cpuWindowS * 1000));
        const double elapsed = wall.nsecsElapsed() / 1e9;
        const bench::ProcessUsage u1 = bench::ProcessUsage::now();
        const double cpu = u1.cpuSeconds - u0.cpuSeconds;
        const long n = answered - a0;
        const double wakeUs = bench::timerWakeCpuMicroseconds();
        out << "CPU polling the 27-row \"Basic Operation\" table and the live values over RS232 ("
            << cpuWindowS << " s):\n";
        out << "  " << QString::number(cpu / elapsed * 100, 'f', 2) << " % of one core (this process; the simulator runs in"
            << " its own), " << QString::number(n / elapsed, 'f', 1) << " requests answered per second, "
            << QString::number(n > 0 ? cpu / n * 1e6 : 0.0, 'f', 0) << " us CPU per request\n";
        out << "  " << QString::number(n > 0 ? double(u1.switches - u0.switches) / n : 0.0, 'f', 2)
            << " thread switches per request; one timer wake of a thread costs " << QString::number(wakeUs, 'f', 1)
            << " us CPU on this machine, so a request costs "
            << QString::number(n > 0 && wakeUs > 0 ? cpu / n * 1e6 / wakeUs : 0.0, 'f', 1) << " such wakes\n";
        out.flush();

        // Right after, with the link closed, a bare polling loop on the same
        // port: what polling alone costs on this machine in the same minute.
        emit window.sigConnectClicked();
        runFor(300);
        const bench::BarePollingResult bare = bench::bareSerialPolling(port, 115200, cpuWindowS);
        if (bare.ran && bare.replies > 0 && n > 0) {
            out << "  a bare polling loop on the same port (one worker thread, each reply handed to the main thread,\n"
                << "  no window, no program): " << QString::number(bare.cpuPercent(), 'f', 2) << " % of one core, "
                << QString::number(bare.cpuPerReplyMicroseconds(), 'f', 0) << " us CPU per request; the window costs "
                << QString::number(cpu / n * 1e6 / bare.cpuPerReplyMicroseconds(), 'f', 2) << " times that per request\n";
            out.flush();
        }
        emit window.sigConnectClicked(); // connected again for the memory figures
    }
    const long answeredBeforeMemory = answered;
    const qint64 end = qint64(minutes * 60000);
    QVector<long> samples;
    const int sampleMs = qMax(1000, int(end / 60));
    while (poll.elapsed() < end) {
        runFor(qMin<qint64>(sampleMs, qMax<qint64>(1, end - poll.elapsed())));
        samples << residentKiB();
    }
    if (samples.size() < 4) {
        out << "too short for memory figures\n";
        return 0;
    }
    // The first tenth settles caches; growth is measured from there.
    const long settled = samples.at(samples.size() / 10);
    const long last = samples.last();
    const long peak = *std::max_element(samples.begin(), samples.end());
    out << "Memory polling the 27-row \"Basic Operation\" table for " << minutes << " min ("
        << samples.size() << " samples, " << (answered - answeredBeforeMemory) << " requests answered):\n";
    out << "  resident after settling: " << settled << " KiB, at the end: " << last << " KiB, peak: " << peak << " KiB\n";
    out << "  growth after settling: " << (last - settled) << " KiB ("
        << QString::number(100.0 * (last - settled) / settled, 'f', 2) << " %)\n";
    sim.terminate();
    sim.waitForFinished(5000);
    return 0;
}

// Firmware download speed against the drive simulator, over RS485 on a
// pseudo-terminal and over the virtual CAN bus: bytes per second of the
// segment phase next to 7 bytes per request/reply round trip measured on the
// same link in the same run (the most a download of one segment per round
// trip can reach), the CPU time this program spends meanwhile (percent of
// one core), and whether the image arrived intact (the simulator's
// --firmware-out). The round trip is that of the bare segmented download
// of the same image (runRounds). The figures move with the machine's load.
//
//   bench_firmware [--kib N] [--rounds N]
#include "comm/CANopenProtocol.h"
#include "comm/CanBusThread.h"
#include "comm/RS232Protocol.h"
#include "dictionary/Global.h"
#include "firmware/FirmwareDownload.h"
#include "firmware/FirmwareFile.h"
#include "firmware/DownloadSegment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

bool startSim(QProcess &sim, const QStringList &args)
{
    sim.start(QStringLiteral(MARLO_STAGE_DIR "/marlo-drive-sim"), args);
    QByteArray out;
    QElapsedTimer wait;
    wait.start();
    while (!out.contains("ready") && wait.elapsed() < 20000 && sim.state() != QProcess::NotRunning) {
        sim.waitForReadyRead(200);
        out += sim.readAllStandardOutput();
    }
    if (!out.contains("ready"))
        std::fprintf(stderr, "simulator did not start: %s\n", sim.readAllStandardError().constData());
    return out.contains("ready");
}

void stopSim(QProcess &sim)
{
    sim.terminate();
    if (!sim.waitForFinished(3000))
        sim.kill();
    sim.waitForFinished(3000);
}

// The bare exchange of a segmented download: initiate, then each segment as
// soon as the previous one is acknowledged; no steps before it, no progress
// reports. Its round trips are what the firmware download is held against.
class BareSegments : public DriveTransfer
{
public:
    explicit BareSegments(QByteArray image) : m_image(std::move(image)) {}
    int receiveState() const override { return 4; }
    void start(Link &link) override { link.sendRequest(0x1F5001, 0x20, 0); }
    void handleReply(const Reply &reply, Link &link) override
    {
        ++m_roundTrips;
        if (!reply.ok || m_done) {
            link.finishTransfer();
            return;
        }
        const DownloadSegment segment = DownloadSegment::at(m_image, m_pos);
        m_pos = segment.nextPos;
        m_done = segment.last;
        link.sendRequest(segment.frameOd(), segment.command(), segment.frameData());
    }
    int roundTrips() const { return m_roundTrips; }

private:
    QByteArray m_image;
    int m_pos = 0;
    int m_roundTrips = 0;
    bool m_done = false;
};

// Microseconds per request/reply round trip of the bare segmented download.
double measureRoundTrip(PollingProtocol *protocol, const QByteArray &image)
{
    QEventLoop loop;
    QObject::connect(protocol, &PollingProtocol::sigTransferFinished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // A frame lost on the way (the virtual bus may drop a new client's first
    // one) is asked for again, as the download's silence check would.
    Global *g = Global::getInstance();
    g->replySeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [g, protocol] {
        if (!g->replySeen.exchange(false))
            protocol->resendLastRequest();
    });
    watch.start(500);
    const auto bare = std::make_shared<BareSegments>(image);
    QElapsedTimer t;
    t.start();
    protocol->runTransfer(bare);
    loop.exec();
    return bare->roundTrips() > 0 ? t.nsecsElapsed() / 1e3 / bare->roundTrips() : 0;
}

struct Result
{
    double rttUs = 0;
    double bytesPerSecond = 0;
    double cpuPercent = 0;
    bool intact = false;
    bool finished = false;
};

Result downloadOnce(PollingProtocol *protocol, const FirmwareFile &file, const QString &outPath)
{
    Result r;
    Global *g = Global::getInstance();
    g->connectState = 1;
    g->commState = 0;
    QFile::remove(outPath);

    FirmwareDownload download(protocol);
    download.setVerifyDelay(300);
    QEventLoop loop;
    QElapsedTimer segments;
    double cpuStart = 0;
    double seconds = 0;
    double cpu = 0;
    QObject::connect(&download, &FirmwareDownload::sigRate, &loop, [&](qint64 sent, qint64, double, double) {
        if (sent > 0 && !segments.isValid()) {
            segments.start();
            cpuStart = cpuSeconds();
        }
    });
    QObject::connect(&download, &FirmwareDownload::sigDownloadEnded, &loop, [&](bool ok) {
        seconds = segments.isValid() ? segments.nsecsElapsed() / 1e9 : 0;
        cpu = cpuSeconds() - cpuStart;
        r.finished = ok;
    });
    QObject::connect(&download, &FirmwareDownload::sigFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    download.start(file);
    loop.exec();
    if (seconds > 0) {
        r.bytesPerSecond = file.image().size() / seconds;
        r.cpuPercent = cpu / seconds * 100;
    }
    QFile out(outPath);
    r.intact = out.open(QIODevice::ReadOnly) && out.readAll() == file.image();
    return r;
}

double ratio(const Result &r)
{
    const double reference = r.rttUs > 0 ? 7.0 / (r.rttUs / 1e6) : 0;
    return reference > 0 ? r.bytesPerSecond / reference * 100 : 0;
}

void print(const QString &link, const Result &r)
{
    const double reference = r.rttUs > 0 ? 7.0 / (r.rttUs / 1e6) : 0;
    std::printf("%-22s %10.1f %14.0f %14.0f %8.1f %% %8.1f %%  %s\n", qPrintable(link), r.rttUs, reference,
                r.bytesPerSecond, ratio(r), r.cpuPercent,
                !r.finished ? "download failed" : r.intact ? "image intact" : "IMAGE DIFFERS");
}

// Rounds of bare exchange, download, bare exchange: each download is held
// against the mean round trip just before and after it, so that a change of
// the machine's load between them counts less. Prints each round and the
// median ratio.
void runRounds(const char *link, PollingProtocol *protocol, const FirmwareFile &file, const QString &outPath, int rounds)
{
    QList<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        const double before = measureRoundTrip(protocol, file.image());
        Result r = downloadOnce(protocol, file, outPath);
        r.rttUs = (before + measureRoundTrip(protocol, file.image())) / 2;
        print(QStringLiteral("%1 #%2").arg(QLatin1String(link)).arg(i + 1), r);
        ratios << ratio(r);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-22s median %.1f %% of 7 bytes per round trip\n", link, ratios.at(ratios.size() / 2));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int kib = 256;
    int rounds = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--kib"))
            kib = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--rounds"))
            rounds = qMax(1, args.at(i + 1).toInt());
    }
    // The virtual bus on a port of its own, away from other programs using it.
    const QString bus = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(38000 + QCoreApplication::applicationPid() % 1000);
    qputenv("MARLO_SOCKETCAN_PLUGIN", "virtualcan");
    qInstallMessageHandler(quiet);

    QTemporaryDir dir;
    const QString db = QStringLiteral(MARLO_STAGE_DIR "/marlo.dat3");
    Global *g = Global::getInstance();
    g->setDatFilePath(db);
    if (!g->loadODDatabase()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(db));
        return 1;
    }
    // An image line of kib KiB: hexadecimal text of a program carrying its version.
    QByteArray program = "SWVER:BENCH\0";
    while (program.size() * 2 < kib * 1024)
        program.append(static_cast<char>(program.size() * 37 & 0xFF));
    FirmwareFile file;
    file.parse("This is MARLO firmware.00000000.Bench\n" + program.toHex().left(kib * 1024 - 1) + "\n");

    std::printf("firmware download of %d KiB (%lld bytes)\n", kib, static_cast<long long>(file.image().size()));
    std::printf("%-22s %10s %14s %14s %10s %10s\n", "link", "RTT us", "7 B/RTT B/s", "download B/s", "of 7B/RTT", "CPU");

    {
        const QString port = dir.filePath(QStringLiteral("ttyBench"));
        const QString out = dir.filePath(QStringLiteral("serial.bin"));
        QProcess sim;
        if (!startSim(sim, {QStringLiteral("--serial"), port, QStringLiteral("--db"), db, QStringLiteral("--firmware-out"), out,
                            QStringLiteral("--reboot-ms"), QStringLiteral("100")}))
            return 1;
        RS232Protocol *protocol = RS232Protocol::getInstance();
        g->connectionType = 1;
        if (!protocol->openPort(port, 115200)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(port));
            return 1;
        }
        runRounds("RS485 (pty)", protocol, file, out, rounds);
        g->connectState = 2;
        protocol->closePort();
        stopSim(sim);
    }
    {
        const QString out = dir.filePath(QStringLiteral("can.bin"));
        QProcess sim;
        if (!startSim(sim, {QStringLiteral("--can"), QStringLiteral("virtualcan:") + bus, QStringLiteral("--db"), db,
                            QStringLiteral("--firmware-out"), out, QStringLiteral("--reboot-ms"), QStringLiteral("100")}))
            return 1;
        g->connectionType = 4;
        SocketCanThread *adapter = SocketCanThread::getInstance();
        if (!adapter->open(bus, 500000)) {
            std::fprintf(stderr, "cannot join the virtual bus %s\n", qPrintable(bus));
            return 1;
        }
        runRounds("CAN (virtualcan)", CANopenProtocol::getInstance(), file, out, rounds);
        g->connectState = 2;
        adapter->close();
        stopSim(sim);
    }
    return 0;
}

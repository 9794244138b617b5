// Figures of the oscilloscope, each next to a reference measured in the
// same run so that machines compare:
//   file    open a .scope3 file of 1,000,000 rows x 4 channels up to the
//           first full plot, against reading the same file line by line;
//   redraw  frames per second of 4 channels x 10,000 points (offscreen);
//   upload  the drive's record buffer over the serial link and over the
//           virtual CAN bus, against the link's request/reply limit
//           (7 bytes per request at the polling rate measured just before).
//
//   bench_scope [file|redraw|upload] [--rows N] [--bytes N]
#include "ScopeAcquisition.h"
#include "ScopeData.h"
#include "ScopeFile.h"
#include "ScopePlotWidget.h"
#include "comm/CanBusThread.h"
#include "comm/RS232Protocol.h"
#include "comm/CANopenProtocol.h"
#include "dictionary/Global.h"
#include "dictionary/PollingProtocol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>

namespace {

// kPosition and kVelocity are the two objects recorded by the upload bench (channels 0 and 2), and
// kPosition is also the single object polled to measure the read rate. kChannels gives, in channel
// order, the four objects of the generated recording in the file bench.
constexpr quint32 kPosition = 0x606300;
constexpr quint32 kVelocity = 0x606C00;
constexpr quint32 kChannels[4] = {0x606300, 0x606C00, 0x606400, 0x60FC00};

// A message is printed only if its type's enum value is at least QtCriticalMsg; debug and warning
// messages are dropped so they do not mix into the printed figures.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type >= QtCriticalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// This spins the event loop so that queued signals, timers and link replies are handled during the
// wait. Each processEvents call returns after at most 5 ms, so the wait overshoots ms by at most
// about that much.
void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Builds a recording of rows samples on the four kChannels objects, with sample time "1". Each
// channel is a rounded sine of amplitude 100000 whose frequency grows with the channel number,
// plus 7 per channel; for example, channel 1 at i = 1000 gives round(100000·sin(2.0) + 7) = 90937.
ScopeRecording bigRecording(int rows)
{
    ScopeRecording r;
    r.setup = ScopeSetup();
    r.setup.samples = QString::number(rows);
    r.setup.sampleTime = QStringLiteral("1");
    Global *g = Global::getInstance();
    for (int c = 0; c < 4; ++c) {
        ScopeChannel &ch = r.channels[c];
        ch.od = kChannels[c];
        ch.enabled = true;
        // The data type comes from the loaded database, so loadODDatabase must have succeeded
        // first, as main ensures.
        ch.dataType = g->getDataType(ch.od);
        r.setup.channelOd[c] = ch.od;
        ch.raw.resize(rows);
        for (int i = 0; i < rows; ++i)
            ch.raw[i] = std::round(100000 * std::sin(i * 0.001 * (c + 1)) + c * 7);
    }
    return r;
}

// Times the writing of a rows-row file, then a plain line reader over it as the reference, then
// read, conversion and plotting up to the first immediate replot. The plot figure is reported as a
// multiple of the reader's time.
void benchFile(int rows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.scope3"));
    QElapsedTimer t;
    t.start();
    QString error;
    if (!ScopeFile::write(path, bigRecording(rows), &error)) {
        std::printf("cannot write the file: %s\n", qPrintable(error));
        return;
    }
    // saveMs also includes building the recording in memory, because the timer starts before
    // bigRecording is called.
    const double saveMs = t.nsecsElapsed() / 1e6;
    const double mb = QFile(path).size() / 1e6;

    // Reference: the same file read line by line, nothing else.
    t.restart();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    long lines = 0;
    // readLine stops at 255 bytes here, so a longer line would be counted more than once.
    char buffer[256];
    while (f.readLine(buffer, sizeof buffer) > 0)
        ++lines;
    f.close();
    const double plainMs = t.nsecsElapsed() / 1e6;

    // The widget is shown and its pending events processed before the timer restarts, so creating
    // and laying out the plot stays outside the open-to-plot figure.
    ScopePlotWidget plot;
    plot.resize(1000, 600);
    plot.show();
    QCoreApplication::processEvents();
    t.restart();
    ScopeRecording r;
    if (!ScopeFile::read(path, &r, nullptr, &error)) {
        std::printf("cannot read the file: %s\n", qPrintable(error));
        return;
    }
    const double readMs = t.nsecsElapsed() / 1e6;
    for (int c = 0; c < 4; ++c) {
        QVector<double> values;
        scopeConvertChannel(r.channels[c].od, Global::getInstance()->getDefaultUnit(r.channels[c].od), r.channels[c].raw, &values);
        QVector<double> keys(values.size());
        for (int i = 0; i < keys.size(); ++i)
            keys[i] = i * 0.0625;
        plot.setChannelData(c, keys, values);
    }
    plot.showAll();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    // plotMs runs from the same restart as readMs, so it contains the read, the conversion, key
    // building and the replot.
    const double plotMs = t.nsecsElapsed() / 1e6;
    std::printf("file: %d rows x 4 channels, %.1f MB\n", rows, mb);
    std::printf("  save (temporary file + rename)        %8.0f ms\n", saveMs);
    std::printf("  plain line reader (%ld lines)     %8.0f ms\n", lines, plainMs);
    std::printf("  open: parse and check                 %8.0f ms\n", readMs);
    std::printf("  open to first full plot               %8.0f ms  (%.1f x the line reader; goal < 1000 ms)\n\n", plotMs,
                plotMs / plainMs);
}

// Draws once before timing, so the first draw's extra work is left out. It then counts immediate
// replots of unchanged data for 3 s; the last frame may end after 3000 ms, so the rate uses the
// exact elapsed time.
void benchRedraw(int points)
{
    ScopePlotWidget plot;
    plot.resize(1000, 600);
    plot.show();
    QCoreApplication::processEvents();
    for (int c = 0; c < 4; ++c) {
        QVector<double> keys(points), values(points);
        for (int i = 0; i < points; ++i) {
            keys[i] = i;
            values[i] = std::sin(i * 0.01 * (c + 1)) * 1000 + (i % 17);
        }
        plot.setChannelData(c, keys, values);
    }
    plot.showAll();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    QElapsedTimer t;
    t.start();
    int frames = 0;
    while (t.elapsed() < 3000) {
        plot.replot(QCustomPlot::rpImmediateRefresh);
        ++frames;
    }
    const double fps = frames / (t.nsecsElapsed() / 1e9);
    std::printf("redraw: 4 channels x %d points, %.1f frames/s offscreen (goal >= 25)\n\n", points, fps);
}

// Polled reads per second of one object, then the upload of a recording of
// the given size; both on the open link.
void benchUpload(const char *name, PollingProtocol *protocol, int bytes)
{
    Global *g = Global::getInstance();
    long answered = 0;
    // A direct connection counts each answer in the thread that emits it. Only the difference
    // taken after the warm-up enters the rate.
    const auto counter = QObject::connect(protocol, &PollingProtocol::sigRequestAnswered, protocol,
                                          [&answered](uint, uint, uint, bool) { ++answered; }, Qt::DirectConnection);
    {
        // Under the spin lock, polling is cut down to kPosition alone: no formula or write
        // objects, and readIndex restarts at 0. Every polled request therefore reads the same
        // object.
        MySpinLockGuard guard(g->m_spinLock);
        g->m_formulaODList.clear();
        g->m_readODList = {kPosition};
        g->m_readODList2.clear();
        g->m_writeODHash.clear();
        g->readIndex = 0;
    }
    g->connectState = 1;
    g->updateFormulaODValue();
    // A 500 ms warm-up keeps the start-up of polling out of the 2 s measurement.
    runFor(500);
    const long before = answered;
    QElapsedTimer t;
    t.start();
    runFor(2000);
    const double readsPerSecond = (answered - before) / (t.nsecsElapsed() / 1e9);
    QObject::disconnect(counter);

    ScopeSetup s;
    s.channelOd[0] = kPosition;
    s.channelOd[2] = kVelocity;
    // There are bytes / 8 samples, and the completeness check below expects exactly bytes rounded
    // down to a multiple of 8. For example, 2805 gives 350 samples and an expected 2800 bytes.
    s.samples = QString::number(bytes / 8);
    s.sampleTime = QStringLiteral("1");
    ScopeAcquisition acq;
    acq.setSetup(s);
    QString error;
    qint64 uploadStart = 0, uploadEnd = 0;
    QElapsedTimer clock;
    clock.start();
    // The upload time runs from entering Uploading to sigRecordingFinished, so the recording phase
    // before it is excluded.
    QObject::connect(&acq, &ScopeAcquisition::sigStateChanged, [&](ScopeAcquisition::State state) {
        if (state == ScopeAcquisition::State::Uploading)
            uploadStart = clock.nsecsElapsed();
    });
    QObject::connect(&acq, &ScopeAcquisition::sigRecordingFinished, [&] { uploadEnd = clock.nsecsElapsed(); });
    if (!acq.start(true, &error)) {
        std::printf("%s: cannot record: %s\n", name, qPrintable(error));
        return;
    }
    while (acq.isRunning() && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const int records = acq.recording().channels[0].raw.size();
    // If uploadEnd is still 0, the finish signal never came within the 600 s wait.
    if (!uploadEnd || records * 8 != bytes - bytes % 8) {
        std::printf("%s: the upload did not complete (%d records)\n", name, records);
    } else {
        const double seconds = (uploadEnd - uploadStart) / 1e9;
        const double rate = records * 8 / seconds;
        // The reference is 7 bytes per polled request at the rate measured above; for example, 90
        // reads/s gives 630 bytes/s.
        const double limit = 7 * readsPerSecond;
        std::printf("%s: %d bytes in %.2f s = %.0f bytes/s; request/reply limit %.1f requests/s x 7 bytes = %.0f bytes/s "
                    "(%.2f of it)\n",
                    name, records * 8, seconds, rate, readsPerSecond, limit, rate / limit);
    }
    // Polling is stopped here, before the caller closes the link; the 50 ms run lets queued events
    // drain.
    g->stopConnectCheck();
    g->connectState = 2;
    runFor(50);
}

} // namespace

int main(int argc, char *argv[])
{
    // These variables must be set before QApplication is built, because the platform plugin is
    // chosen there. offscreen is used only when the caller has not set a platform.
    qputenv("MARLO_SOCKETCAN_PLUGIN", "virtualcan");
    qputenv("QT_LOGGING_RULES", "qt.canbus*=false");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString only;
    int rows = 1000000, bytes = 2800;
    const QStringList args = app.arguments();
    // Any argument other than --rows or --bytes with a value selects a single bench; the last one
    // given wins, and with none, all three run.
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows") && i + 1 < args.size())
            rows = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--bytes") && i + 1 < args.size())
            bytes = args.at(++i).toInt();
        else
            only = args.at(i);
    }
    Global *g = Global::getInstance();
    g->setDatFilePath(QStringLiteral(MARLO_STAGE_DIR "/marlo.dat3"));
    if (!g->loadODDatabase()) {
        std::fprintf(stderr, "cannot load %s/marlo.dat3\n", MARLO_STAGE_DIR);
        return 1;
    }
    qInstallMessageHandler(quiet);
    if (only.isEmpty() || only == QLatin1String("file"))
        benchFile(rows);
    if (only.isEmpty() || only == QLatin1String("redraw"))
        benchRedraw(10000);
    if (only.isEmpty() || only == QLatin1String("upload")) {
        QTemporaryDir dir;
        const QString tty = dir.filePath(QStringLiteral("tty"));
        QProcess sim;
        // One simulator in demo mode serves both the serial pseudo-terminal and the virtual bus
        // can0.
        sim.start(QStringLiteral(MARLO_STAGE_DIR "/marlo-drive-sim"),
                  {QStringLiteral("--serial"), tty, QStringLiteral("--can"), QStringLiteral("virtualcan:can0"),
                   QStringLiteral("--db"), QStringLiteral(MARLO_STAGE_DIR "/marlo.dat3"), QStringLiteral("--demo")});
        // This waits for any first output rather than a "ready" line, then gives the simulator
        // another 300 ms.
        if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(10000)) {
            std::fprintf(stderr, "the simulator did not start\n");
            return 1;
        }
        runFor(300);
        QString error;
        g->driverID = 1;
        // connectionType is set to 0 before the serial link and to 4 before CAN, matching the link
        // opened next.
        g->connectionType = 0;
        if (RS232Protocol::getInstance()->openPort(tty, 115200, &error)) {
            benchUpload("serial (pty)", RS232Protocol::getInstance(), bytes);
            RS232Protocol::getInstance()->closePort();
        } else {
            std::printf("serial: %s\n", qPrintable(error));
        }
        g->connectionType = 4;
        if (SocketCanThread::getInstance()->open(QStringLiteral("can0"), 1000000)) {
            benchUpload("CAN (virtualcan)", CANopenProtocol::getInstance(), bytes);
            SocketCanThread::getInstance()->close();
        } else {
            std::printf("CAN: the virtual bus could not be opened\n");
        }
        sim.terminate();
        sim.waitForFinished(3000);
    }
    return 0;
}

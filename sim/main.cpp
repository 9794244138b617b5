// marlo-drive-sim: a virtual servo drive on a pseudo-terminal and/or a CAN bus.

#include "src/CanTransport.h"
#include "src/Drive.h"
#include "src/FaultInjector.h"
#include "src/SerialTransport.h"
#include "src/SimOptions.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A self-pipe: onSignal writes the signal number to the write end, and a notifier on the read end
// handles it later in the event loop.
int g_signalPipe[2] = {-1, -1};
bool g_verbose = false;

// Debug lines of the dictionary loader only with --verbose.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug and info lines are printed only with --verbose; warnings and worse are always printed.
    if ((type == QtDebugMsg || type == QtInfoMsg) && !g_verbose)
        return;
    QTextStream(stderr) << message << "\n";
}

void onSignal(int sig)
{
    // The handler only calls write(). The signal number is narrowed to one byte, and the reader
    // compares that byte with SIGUSR1.
    const char c = static_cast<char>(sig);
    (void)::write(g_signalPipe[1], &c, 1);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("marlo-drive-sim"));
    QTextStream err(stderr);
    QTextStream out(stdout);

    SimConfig config;
    QString error;
    // Usage errors exit with 2; failures at run time exit with 1.
    if (!parseSimOptions(app.arguments(), &config, &error)) {
        err << "marlo-drive-sim: " << error << "\n";
        return 2;
    }
    if (config.serialPath.isEmpty() && config.canDevice.isEmpty()) {
        err << "marlo-drive-sim: give --serial PATH and/or --can PLUGIN:INTERFACE (see --help)\n";
        return 2;
    }
    // The flag is set before the handler is installed and before the database loads, so the
    // loader's debug lines are already filtered.
    g_verbose = config.verbose;
    qInstallMessageHandler(messageHandler);

    Drive drive(config);
    if (!drive.load(&error)) {
        err << "marlo-drive-sim: " << error << "\n";
        return 1;
    }
    FaultInjector faults(config);

    // The pipe exists before any handler is installed, so the write end is always valid when a
    // signal arrives. O_NONBLOCK keeps the handler from blocking on a full pipe and ends the
    // reader's loop once the pipe is empty.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        err << "marlo-drive-sim: cannot create signal pipe\n";
        return 1;
    }
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char c = 0;
        // The loop drains every queued byte. SIGUSR1 toggles silence; SIGINT, SIGTERM and SIGHUP
        // stop the event loop.
        while (::read(g_signalPipe[0], &c, 1) == 1) {
            if (c == SIGUSR1) {
                faults.toggleSilence();
                err << "marlo-drive-sim: " << (faults.silent() ? "silent" : "answering again") << "\n";
                err.flush();
            } else {
                app.quit();
            }
        }
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupted.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGUSR1, &sa, nullptr);

    // Both transports are always constructed, but only the requested ones are opened.
    // CanTransport::close on a device that was never opened finds no device and does nothing.
    SerialTransport serial(drive, faults);
    CanTransport can(drive, faults);
    if (!config.serialPath.isEmpty()) {
        if (!serial.open(config.serialPath, &error)) {
            err << "marlo-drive-sim: " << error << "\n";
            return 1;
        }
        out << "marlo-drive-sim: serial " << config.serialPath << " ready (" << serial.slaveName() << ", node "
            << config.nodeId << ")\n";
    }
    if (!config.canDevice.isEmpty()) {
        if (!can.open(config.canDevice, &error)) {
            err << "marlo-drive-sim: " << error << "\n";
            return 1;
        }
        out << "marlo-drive-sim: can " << config.canDevice << " ready (node " << config.nodeId << ")\n";
    }
    out.flush();

    const int rc = app.exec();
    serial.close();
    can.close();
    return rc;
}

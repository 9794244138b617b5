// marlo-cli firmware FILE [--yes]: loads a firmware file into the drive over
// the link of --link, with the same transfers as the firmware page.
#include "CliCommand.h"
#include "CliLink.h"

#include "dictionary/Global.h"
#include "dictionary/PollingProtocol.h"
#include "firmware/FirmwareDownload.h"
#include "firmware/FirmwareFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTranslator>
#include <unistd.h>

namespace {


// Progress on a terminal: one line redrawn in place; otherwise a line per
// whole percent, which logs and scripts read more easily.
class ProgressPrinter
{
public:
    // Chooses the mode once: redraw in place on a terminal, one line per percent otherwise.
    ProgressPrinter() : m_terminal(isatty(fileno(stdout)) != 0) {}

    void show(qint64 sent, qint64 total, double rate, double secondsLeft)
    {
        // Whole percent, rounded down: 512 of 2048 bytes gives 25; a zero total gives 0.
        const int percent = total > 0 ? static_cast<int>(sent * 100 / total) : 0;
        if (!m_terminal) {
            // When output is not a terminal, repeated calls within the same percent print nothing.
            if (percent == m_lastPercent)
                return;
            m_lastPercent = percent;
            printLine(stdout, QStringLiteral("%1 %").arg(percent));
            return;
        }
        constexpr int width = 30;
        // With width 30, 25 % gives 25*30/100 = 7 '#' and 23 '.'.
        const int filled = percent * width / 100;
        // The leading carriage return moves back to the start of the line, so each call overwrites
        // the previous one.
        QString line = QStringLiteral("\r[%1%2] %3 %  %4/%5 bytes")
                           .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('.')))
                           .arg(percent, 3)
                           .arg(sent)
                           .arg(total);
        if (rate > 0)
            line += QStringLiteral("  %1 B/s").arg(rate, 0, 'f', 0);
        if (secondsLeft >= 0)
            line += QStringLiteral("  %1 s left").arg(secondsLeft, 0, 'f', 1);
        // The trailing spaces cover what is left of a longer earlier line, such as a rate or
        // time-left figure that is now missing.
        const QByteArray bytes = (line + QStringLiteral("   ")).toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fflush(stdout);
        // Records that a line is open, so endLine() knows a newline is needed.
        m_open = true;
    }
    // Ends the redrawn line before other output.
    void endLine()
    {
        // Only a redrawn line is ended; in percent-line mode m_open stays false and nothing is
        // written.
        if (m_open)
            std::fputc('\n', stdout);
        m_open = false;
    }

private:
    bool m_terminal;
    bool m_open = false;
    int m_lastPercent = -1;
};

int runFirmware(const CliOptions &options)
{
    QTranslator translator;
    if (options.language == QLatin1String("zh") && translator.load(QStringLiteral(":/i18n/firmware_zh_CN.qm")))
        QCoreApplication::installTranslator(&translator);
    // Exactly one argument is accepted, the firmware file.
    if (options.args.size() != 1) {
        printLine(stderr, QCoreApplication::translate("FirmwareCommand", "firmware needs one FILE"));
        return ExitUsage;
    }
    FirmwareFile file;
    QString reason;
    // The file is loaded and checked before the link is opened, so a bad file never touches the
    // drive.
    if (!file.load(options.args.first(), &reason)) {
        printLine(stderr, options.args.first() + QStringLiteral(": ") + reason);
        return ExitBadInput;
    }
    const int opened = openCliLink(options);
    if (opened != ExitOk)
        return opened;
    Global *g = Global::getInstance();
    g->connectState = 1;
    g->commState = 0;

    FirmwareDownload download(cliProtocol());
    ProgressPrinter progress;
    QEventLoop loop;
    bool silent = false;
    // Only notes that the link went away; after a failed transfer this tells ExitLinkLost from
    // ExitRefused.
    QObject::connect(g, &Global::sigDisconnected, &loop, [&silent] { silent = true; });
    QObject::connect(&download, &FirmwareDownload::sigMessage, &loop,
                     [&progress](FirmwareDownload::MessageKind kind, const QString &text) {
                         progress.endLine();
                         printLine(kind == FirmwareDownload::MessageKind::Warning ? stderr : stdout, text);
                     });
    QObject::connect(&download, &FirmwareDownload::sigRate, &loop,
                     [&progress](qint64 sent, qint64 total, double rate, double left) { progress.show(sent, total, rate, left); });
    // Both this and the version signal leave the same loop with 1 for success and 2 for failure;
    // the loop runs once for the version and again for the transfer.
    QObject::connect(&download, &FirmwareDownload::sigFinished, &loop, [&loop](bool ok) { loop.exit(ok ? 1 : 2); });
    QObject::connect(&download, &FirmwareDownload::sigDriveVersion, &loop, [&loop](const QString &, bool ok) {
        loop.exit(ok ? 1 : 2);
    });

    int status = ExitOk;
    download.readDriveVersion();
    // The first run of the loop waits only for the version answer.
    const bool versionRead = loop.exec() == 1;
    // Without a version the load goes ahead only with --yes; the exit status depends on whether
    // the version read went silent or was refused.
    if (!versionRead && !options.flags.contains(QStringLiteral("--yes"))) {
        printLine(stderr, QCoreApplication::translate("FirmwareCommand", "the drive gives no software version; give --yes to load the file anyway"));
        status = download.versionReadWasSilent() ? ExitLinkLost : ExitRefused;
    } else {
        // "?" stands for the version when the load was forced with --yes.
        const QString version = versionRead ? download.versionBefore() : QStringLiteral("?");
        printLine(stdout, QCoreApplication::translate("FirmwareCommand", "drive: %1").arg(version));
        printLine(stdout, QCoreApplication::translate("FirmwareCommand", "file: %1 (firmware %2, %3 bytes)").arg(file.path(), file.firmwareName()).arg(file.image().size()));
        // The fit check needs a version, so it is skipped when the load was forced without one.
        if (versionRead && !FirmwareFile::fitsDrive(file.firmwareName(), version)
            && !options.flags.contains(QStringLiteral("--yes"))) {
            printLine(stderr, QCoreApplication::translate("FirmwareCommand", "firmware %1 does not fit the drive (%2); give --yes to load it anyway")
                                  .arg(file.firmwareName(), version));
            status = ExitBadInput;
        } else if (!download.start(file)) {
            status = ExitRefused;
        } else {
            const int result = loop.exec();
            progress.endLine();
            // 1 is a finished transfer; any other result is ExitLinkLost if a disconnect was seen
            // during the run, otherwise ExitRefused.
            status = result == 1 ? ExitOk : silent ? ExitLinkLost : ExitRefused;
        }
    }
    // Every path that opened the link passes here, so the link is always closed.
    closeCliLink();
    return status;
}

} // namespace

CliCommand firmwareCommand()
{
    CliCommand command;
    command.name = QStringLiteral("firmware");
    command.usage = QStringLiteral("  firmware FILE [--yes]       loads a firmware file (.marlo) into the drive; --yes loads a\n"
                                   "                              file whose name does not fit the drive\n");
    command.flags = QStringList{QStringLiteral("--yes")};
    command.run = runFirmware;
    return command;
}

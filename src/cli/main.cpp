// marlo-cli: reads, writes and polls drive objects from the command line,
// through the same request path as the windows.
#include "CliCommand.h"
#include "CliLink.h"
#include "CliSession.h"

#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>
#include <cstdio>

namespace {
// Set only by --verbose while the arguments are parsed. cliMessages reads it to decide whether a
// message reaches stderr.
bool g_verbose = false;

// Replaces Qt's default handler. Without --verbose every message except a fatal one is dropped, so
// the qDebug lines of the link and protocol code stay silent. A kept message is written as one
// UTF-8 line with no type or context prefix.
void cliMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The request log is for diagnosis only (--verbose); stderr carries one
    // clear line per failure.
    if (!g_verbose && type != QtFatalMsg)
        return;
    const QByteArray line = message.toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
}

// Lists the built-in commands, then the usage string of each extra command in the order
// extraCliCommands returns them, then the option notes and exit codes. Extra usage strings are
// appended unchanged, so each must end with its own newline.
QString usageText()
{
    QString text = QStringLiteral("usage: marlo-cli [--db PATH] [--lang en|zh] --link rs232|rs485 --port PATH [--baud N] [--id N]\n"
           "       marlo-cli [--db PATH] [--lang en|zh] --link peak|chuangxin|socketcan --port PORT\n"
           "                 [--bitrate KBITS] [--id N]\n"
           "                 [--verbose] COMMAND\n"
           "commands:\n"
           "  objects                     every object: key, name, data type, access, units\n"
           "  read OD [--unit U]          reads one object and prints its value in the unit\n"
           "  write OD VALUE [--unit U]   writes the value and prints the value read back\n"
           "  poll OD... --seconds S      prints each value change, then the requests per second\n");
    for (const CliCommand &command : extraCliCommands())
        text += command.usage;
    text += QStringLiteral("OD is six hex digits (606300) or INDEX:SUB (6063:00).\n"
           "CAN: --port is the interface (can0) for peak and socketcan, the channel 1 or 2 for\n"
           "chuangxin; --bitrate in kbit/s (default 500); adapter back-ends: doc/can.md.\n"
           "exit status: 0 success, 1 usage, 2 no such port, 3 link lost, 4 unknown object/unit, value\n"
           "that does not convert or is out of range, 5 refused by the drive, 6 parameter database unreadable\n");
    return text;
}

void printUsage(FILE *stream)
{
    std::fputs(usageText().toUtf8().constData(), stream);
}

// Linear search by exact name; with duplicate names the first one wins. The pointer refers into
// the caller's list and is valid only while that list lives.
const CliCommand *findCommand(const QList<CliCommand> &commands, const QString &name)
{
    for (const CliCommand &command : commands)
        if (command.name == name)
            return &command;
    return nullptr;
}
} // namespace

int main(int argc, char *argv[])
{
    // Installed before QCoreApplication is constructed, so messages from the construction already
    // go through the filter.
    qInstallMessageHandler(cliMessages);
    QCoreApplication app(argc, argv);

    CliOptions options;
    // The default database sits next to the executable. A later --db replaces it.
    options.dbPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("marlo.dat3"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QList<CliCommand> commands = extraCliCommands();
    // The flags and value options of every extra command go into one pool, so each of them is
    // accepted whichever command is named. The command then finds them in options.flags and
    // options.values.
    QStringList commandFlags, commandValueOptions;
    for (const CliCommand &command : commands) {
        commandFlags += command.flags;
        commandValueOptions += command.valueOptions;
    }
    QStringList positional;
    // One pass over the arguments. --help prints usage and exits as soon as it is reached, so only
    // options before it can end the run with an error.
    for (int i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            printUsage(stdout);
            return ExitOk;
        }
        if (arg == QLatin1String("--verbose")) {
            g_verbose = true;
            continue;
        }
        // Anything without a leading double dash counts as positional. This includes single-dash
        // words.
        if (!arg.startsWith(QLatin1String("--"))) {
            positional << arg; // values such as -5 are positional
            continue;
        }
        if (commandFlags.contains(arg)) {
            options.flags.insert(arg);
            continue;
        }
        // The value comes from --opt=value or from the next argument. The next argument is taken
        // even if it starts with dashes, so "--port --id" makes "--id" the port.
        QString value;
        const int eq = arg.indexOf(QLatin1Char('='));
        if (eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
        } else if (i + 1 < args.size()) {
            value = args.at(++i);
        } else {
            std::fprintf(stderr, "option %s needs a value\n", qPrintable(arg));
            return ExitUsage;
        }
        // ok stays true for text options; only the numeric conversions can clear it. --bitrate
        // also accepts a suffix: "500KBit/s" has "KBit/s" removed case-insensitively, is trimmed
        // and gives 500.
        bool ok = true;
        if (arg == QLatin1String("--db"))
            options.dbPath = value;
        else if (arg == QLatin1String("--lang"))
            options.language = value;
        else if (arg == QLatin1String("--link"))
            options.link = value;
        else if (arg == QLatin1String("--port"))
            options.port = value;
        else if (arg == QLatin1String("--baud"))
            options.baudRate = value.toInt(&ok);
        else if (arg == QLatin1String("--bitrate"))
            options.bitRate = QString(value).remove(QStringLiteral("KBit/s"), Qt::CaseInsensitive).trimmed().toInt(&ok);
        else if (arg == QLatin1String("--id"))
            options.driverId = value.toInt(&ok);
        else if (arg == QLatin1String("--unit"))
            options.unit = value;
        else if (arg == QLatin1String("--seconds"))
            options.seconds = value.toDouble(&ok);
        else if (commandValueOptions.contains(arg))
            options.values.insert(arg, value);
        else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(arg));
            printUsage(stderr);
            return ExitUsage;
        }
        // For example, --baud abc fails toInt and is reported here, before any range check.
        if (!ok) {
            std::fprintf(stderr, "option %s: \"%s\" is not a number\n", qPrintable(arg), qPrintable(value));
            return ExitUsage;
        }
    }
    if (positional.isEmpty()) {
        printUsage(stderr);
        return ExitUsage;
    }
    // The first positional word is the command and the rest are its arguments: "read 606300" gives
    // command "read" and args ["606300"].
    options.command = positional.takeFirst();
    options.args = positional;
    // Checked after the loop, so it is the last --lang given that must be en or zh.
    if (options.language != QLatin1String("en") && options.language != QLatin1String("zh")) {
        std::fprintf(stderr, "--lang must be en or zh\n");
        return ExitUsage;
    }
    const CliCommand *extra = findCommand(commands, options.command);
    // An extra command declares for itself whether it needs a link. Of the other commands only
    // "objects" runs without --link and --port; any other name, including an unknown one, requires
    // them.
    const bool needsLink = extra ? extra->needsLink : options.command != QLatin1String("objects");
    if (needsLink && (options.link.isEmpty() || options.port.isEmpty())) {
        std::fprintf(stderr, "--link and --port are needed for %s\n", qPrintable(options.command));
        return ExitUsage;
    }
    // These ranges are enforced even for commands that need no link, so "objects --id 300" still
    // exits with a usage error.
    if (options.driverId < 0 || options.driverId > 255 || options.baudRate <= 0 || options.bitRate <= 0) {
        std::fprintf(stderr, "--id must be 0..255, --baud and --bitrate positive\n");
        return ExitUsage;
    }

    QTranslator translator;
    // Chinese is installed only if the resource loads; a failed load leaves the English text. The
    // translator lives on main's stack, so it stays installed for the whole run.
    if (options.language == QLatin1String("zh") && translator.load(QStringLiteral(":/MarloServo3_CN.qm")))
        QCoreApplication::installTranslator(&translator);

    // For an extra command the database is loaded here, and the command is never run if loading
    // fails. Built-in commands are handed to CliSession.
    if (extra)
        return loadCliDatabase(options) ? extra->run(options) : ExitNoDatabase;
    CliSession session(options);
    return session.run();
}

/*
 * Turns the command line into a SimConfig: every option is declared on a QCommandLineParser, the
 * arguments are parsed, then each value is checked and copied into the config one option after
 * another. Guarded options leave their config field alone when not given, but serial, can,
 * firmware-out and the flag options are always overwritten, with an empty text or false when
 * absent. The first bad value stops parsing with a message in *error and a false return, and
 * fields set before it stay changed.
 */
#include "SimOptions.h"

#include <QCommandLineParser>

namespace {
// Base 0 lets Qt pick the base from the text: "0x10" reads as 16, "010" as octal 8, "10" as 10.
// Negative or non-numeric text fails.
bool toNumber(const QString &text, quint32 *value)
{
    bool ok = false;
    *value = text.trimmed().toUInt(&ok, 0);
    return ok;
}

// An option that was not given succeeds and keeps *out as it was; "100" is accepted and "101" is
// refused.
bool percent(const QCommandLineParser &p, const QString &name, int *out, QString *error)
{
    if (!p.isSet(name))
        return true;
    quint32 v = 0;
    if (!toNumber(p.value(name), &v) || v > 100) {
        *error = QStringLiteral("--%1 wants a percentage 0..100").arg(name);
        return false;
    }
    *out = static_cast<int>(v);
    return true;
}
} // namespace

bool parseSimOptions(const QStringList &arguments, SimConfig *c, QString *error)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A virtual servo drive: serial frames on a pseudo-terminal and CANopen SDO on a CAN bus.\n"
        "Numbers may be given in decimal or with 0x in hexadecimal."));
    p.addHelpOption();
    // An empty value name declares a flag that takes no value; any other name declares an option
    // that needs one.
    auto opt = [&p](const QString &name, const QString &help, const QString &value = QString()) {
        p.addOption(value.isEmpty() ? QCommandLineOption(name, help) : QCommandLineOption(name, help, value));
    };
    opt(QStringLiteral("db"), QStringLiteral("Parameter database (default ./marlo.dat3)."), QStringLiteral("PATH"));
    opt(QStringLiteral("serial"), QStringLiteral("Create a pseudo-terminal with a symlink at PATH."), QStringLiteral("PATH"));
    opt(QStringLiteral("can"), QStringLiteral("Serve SDO on a CAN bus, e.g. virtualcan:can0 or socketcan:can0."),
        QStringLiteral("PLUGIN:INTERFACE"));
    opt(QStringLiteral("id"), QStringLiteral("Node id 1..127 (default 1)."), QStringLiteral("N"));
    opt(QStringLiteral("verbose"), QStringLiteral("Log every request and reply in hex on stderr."));
    opt(QStringLiteral("model"), QStringLiteral("Software version text of object 0x100A (default \"MARLO-S3 V1.00\")."),
        QStringLiteral("TEXT"));
    opt(QStringLiteral("firmware-name"), QStringLiteral("Firmware name the text bootloader accepts (default MARLO)."),
        QStringLiteral("NAME"));
    opt(QStringLiteral("firmware-out"), QStringLiteral("Write every received firmware image to FILE."), QStringLiteral("FILE"));
    opt(QStringLiteral("reject-firmware"), QStringLiteral("Refuse erase with abort 0x06060000 and bootloader blocks with \"wrong data\"."));
    opt(QStringLiteral("reboot-ms"), QStringLiteral("Silence after a reboot command (default 900)."), QStringLiteral("N"));
    opt(QStringLiteral("seed"), QStringLiteral("Seed of the noise and fault dice (default 1)."), QStringLiteral("N"));
    opt(QStringLiteral("fault"), QStringLiteral("Raise fault N (1..32) at start; may repeat."), QStringLiteral("N"));
    opt(QStringLiteral("demo"), QStringLiteral("Start enabled in profile velocity mode, alternating +1000 and -600 rpm every 4 s "
                                             "until the control word, the mode or the target velocity is written."));
    opt(QStringLiteral("inputs"), QStringLiteral("Physical states of the digital inputs as a bit mask."), QStringLiteral("BITS"));
    opt(QStringLiteral("drop-replies"), QStringLiteral("Drop this share of replies."), QStringLiteral("PERCENT"));
    opt(QStringLiteral("corrupt-checksum"), QStringLiteral("Serial: send this share of replies with a wrong checksum."),
        QStringLiteral("PERCENT"));
    opt(QStringLiteral("stray-bytes"), QStringLiteral("Serial: put 1..3 random bytes before this share of replies."),
        QStringLiteral("PERCENT"));
    opt(QStringLiteral("split-replies"), QStringLiteral("Serial: write every reply in two parts 5 ms apart."));
    opt(QStringLiteral("merge-replies"), QStringLiteral("Serial: hold back this share of replies and send each with the next one."),
        QStringLiteral("PERCENT"));
    opt(QStringLiteral("delay-ms"), QStringLiteral("Delay every reply by N ms."), QStringLiteral("N"));
    opt(QStringLiteral("silent-after-ms"), QStringLiteral("Stop answering N ms after start (SIGUSR1 toggles silence at any time)."),
        QStringLiteral("N"));
    opt(QStringLiteral("abort"), QStringLiteral("Answer every access to object OD (index<<8|sub, hex) with abort CODE (hex); may repeat."),
        QStringLiteral("OD:CODE"));

    // Fails on an unknown option or on a value option given without its value.
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return false;
    }
    // showHelp prints the usage and ends the process with exit code 0, so nothing below runs.
    if (p.isSet(QStringLiteral("help")))
        p.showHelp(0);
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument %1").arg(p.positionalArguments().first());
        return false;
    }
    // Shared scratch value for the number lambda and the fault loop; each use overwrites it before
    // reading it.
    quint32 v = 0;
    // Generic over the setter, so each option can cast to its own field type. The range is checked
    // before the setter runs: --reboot-ms 70000 is above 60000 and is reported without touching
    // rebootMs.
    auto number = [&](const char *name, quint32 max, auto setter) {
        const QString n = QString::fromLatin1(name);
        if (!p.isSet(n))
            return true;
        if (!toNumber(p.value(n), &v) || v > max) {
            *error = QStringLiteral("bad value \"%1\" for --%2").arg(p.value(n), n);
            return false;
        }
        setter(v);
        return true;
    };
    // Assigned only when given, so the default path in SimConfig survives.
    if (p.isSet(QStringLiteral("db")))
        c->dbPath = p.value(QStringLiteral("db"));
    c->serialPath = p.value(QStringLiteral("serial"));
    c->canDevice = p.value(QStringLiteral("can"));
    c->verbose = p.isSet(QStringLiteral("verbose"));
    if (p.isSet(QStringLiteral("model")))
        c->model = p.value(QStringLiteral("model"));
    if (p.isSet(QStringLiteral("firmware-name")))
        c->firmwareName = p.value(QStringLiteral("firmware-name"));
    c->firmwareOut = p.value(QStringLiteral("firmware-out"));
    c->rejectFirmware = p.isSet(QStringLiteral("reject-firmware"));
    c->splitReplies = p.isSet(QStringLiteral("split-replies"));
    c->demo = p.isSet(QStringLiteral("demo"));
    // The || chain stops at the first failing option. For seed the limit is the largest quint32,
    // so any text toUInt accepts passes.
    if (!number("id", 127, [c](quint32 x) { c->nodeId = static_cast<quint8>(x); })
        || !number("reboot-ms", 60000, [c](quint32 x) { c->rebootMs = static_cast<int>(x); })
        || !number("seed", 0xFFFFFFFFu, [c](quint32 x) { c->seed = x; })
        || !number("inputs", 0xFFFF, [c](quint32 x) { c->inputs = static_cast<quint16>(x); })
        || !number("delay-ms", 60000, [c](quint32 x) { c->delayMs = static_cast<int>(x); })
        || !number("silent-after-ms", 0x7FFFFFFF, [c](quint32 x) { c->silentAfterMs = static_cast<int>(x); }))
        return false;
    // The number check allows 0, so id 0 is refused here; without --id the default node id of 1
    // passes.
    if (c->nodeId == 0) {
        *error = QStringLiteral("--id must be 1..127");
        return false;
    }
    if (!percent(p, QStringLiteral("drop-replies"), &c->dropPercent, error)
        || !percent(p, QStringLiteral("corrupt-checksum"), &c->corruptPercent, error)
        || !percent(p, QStringLiteral("stray-bytes"), &c->strayPercent, error)
        || !percent(p, QStringLiteral("merge-replies"), &c->mergePercent, error))
        return false;
    // Each repeat of --fault is appended in order; the same fault given twice is kept twice.
    for (const QString &f : p.values(QStringLiteral("fault"))) {
        if (!toNumber(f, &v) || v < 1 || v > 32) {
            *error = QStringLiteral("--fault wants a number 1..32, got \"%1\"").arg(f);
            return false;
        }
        c->faults.append(static_cast<int>(v));
    }
    // Each --abort is split at colons; "606300:06020000" maps object 0x606300 to abort code
    // 0x06020000. A repeated object replaces its earlier code, since QHash::insert overwrites.
    for (const QString &a : p.values(QStringLiteral("abort"))) {
        const QStringList parts = a.split(QLatin1Char(':'));
        bool ok1 = false, ok2 = false;
        // Any text other than exactly two parts leaves ok1 and ok2 false and is reported. remove()
        // drops every "0x" in a part, not only a leading one, before the part is read as hex.
        const quint32 od = parts.size() == 2 ? parts.at(0).trimmed().remove(QStringLiteral("0x")).toUInt(&ok1, 16) : 0;
        const quint32 code = parts.size() == 2 ? parts.at(1).trimmed().remove(QStringLiteral("0x")).toUInt(&ok2, 16) : 0;
        // An object number wider than 24 bits cannot be an index with a subindex, so it is
        // refused; the code may take any 32-bit value.
        if (!ok1 || !ok2 || od > 0xFFFFFF) {
            *error = QStringLiteral("--abort wants OD:CODE in hex, e.g. 606300:06020000, got \"%1\"").arg(a);
            return false;
        }
        c->forcedAborts.insert(od, code);
    }
    return true;
}

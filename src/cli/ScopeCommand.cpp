// marlo-cli scope: one recording of up to four objects, by the drive's own
// recorder ("driver") or by reading the objects in turn ("computer"),
// written as a .scope3 file that the oscilloscope page opens.
#include "CliCommand.h"
#include "CliLink.h"

#include "dictionary/Global.h"
#include "dictionary/PollingProtocol.h"
#include "scope/ScopeAcquisition.h"
#include "scope/ScopeData.h"
#include "scope/ScopeFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTranslator>

namespace {

// "606C00", "0x606C00" or "606C:00".
bool parseOd(QString text, quint32 *od)
{
    // For example, "0x606C:00" loses its "0x" prefix and then takes the index:sub branch.
    text = text.trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text.remove(0, 2);
    bool ok = false;
    if (text.contains(QLatin1Char(':'))) {
        const QStringList parts = text.split(QLatin1Char(':'));
        bool okIndex = false, okSub = false;
        const uint index = parts.value(0).toUInt(&okIndex, 16);
        const uint sub = parts.value(1).toUInt(&okSub, 16);
        // "606C:00" gives index 0x606C and sub 0x00, so od = 0x606C00; more than one ':' or an
        // out-of-range part is rejected.
        ok = parts.size() == 2 && okIndex && okSub && index <= 0xFFFF && sub <= 0xFF;
        *od = (index << 8) | sub;
    } else {
        *od = text.toUInt(&ok, 16);
        // The plain form must be exactly six hex digits: "606C00" passes, "606C0" is rejected.
        ok = ok && text.size() == 6;
    }
    // A well-formed number still fails unless the dictionary holds that object.
    return ok && Global::getInstance()->contains(*od);
}

// Prints the line on stderr and hands back the status, so callers can fail with a single return.
int fail(int status, const QString &line)
{
    printLine(stderr, line);
    return status;
}

// Reads the options into a set-up; returns ExitOk or the status after a line on stderr.
int readSetup(const CliOptions &options, ScopeSetup *s, int *samplesLimit)
{
    // Without --mode the drive's own recorder is used.
    const QString mode = options.values.value(QStringLiteral("--mode"), QStringLiteral("driver"));
    if (mode != QLatin1String("driver") && mode != QLatin1String("computer"))
        return fail(ExitUsage, QCoreApplication::translate("ScopeCommand", "--mode is driver or computer, not \"%1\"").arg(mode));
    s->mode = mode == QLatin1String("driver") ? ScopeMode::Driver : ScopeMode::Computer;
    // Empty parts are skipped: "606C00,,606300" names two objects.
    const QStringList channels = options.values.value(QStringLiteral("--channels")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (channels.isEmpty() || channels.size() > kScopeChannels)
        return fail(ExitUsage, QCoreApplication::translate("ScopeCommand", "--channels names 1 to 4 objects, e.g. --channels 606C00,606300"));
    // Objects wider than 16 bits share one slot per pair of channels (1-2,
    // 3-4): they are placed one to a pair, the others fill the free channels.
    QList<quint32> wide, narrow;
    // Each object is checked against the dictionary, then sorted by width: more than 16 bits
    // counts as wide.
    for (const QString &text : channels) {
        quint32 od = 0;
        if (!parseOd(text, &od))
            return fail(ExitBadInput, QCoreApplication::translate("ScopeCommand", "unknown object %1").arg(text));
        (Global::getInstance()->getBitLength(od) > 16 ? wide : narrow) << od;
    }
    // Only two pairs exist, so a third wide object cannot be placed.
    if (wide.size() > 2)
        return fail(ExitBadInput, QCoreApplication::translate("ScopeCommand", "at most two objects wider than 16 bits can be recorded at once"));
    // Wide objects take the first channel of each pair, 0 and 2. For example, A and C at 32 bits
    // and B and D at 16 bits give A in 0, C in 2, B in 1 and D in 3.
    for (int i = 0; i < wide.size(); ++i)
        s->channelOd[2 * i] = wide.at(i);
    for (quint32 od : qAsConst(narrow)) {
        int c = 0;
        // Each narrow object goes into the first slot still holding 0, after the wide ones are
        // placed.
        while (s->channelOd[c] != 0)
            ++c;
        s->channelOd[c] = od;
    }
    // Stores the option's text, or the fallback, and accepts it only as a whole number above zero:
    // "0" and "2.5" fail.
    const auto number = [&options](const char *name, const QString &fallback, QString *out) {
        const QString text = options.values.value(QLatin1String(name), fallback);
        bool ok = false;
        const uint n = text.toUInt(&ok);
        *out = text;
        return ok && n > 0;
    };
    if (!number("--sample-time", QStringLiteral("1"), &s->sampleTime))
        return fail(ExitUsage, QCoreApplication::translate("ScopeCommand", "--sample-time is a whole number of 62.5 us steps, at least 1"));
    // This separates an explicit --samples from the 1000 default, which is what limits a computer
    // recording.
    const bool samplesGiven = options.values.contains(QStringLiteral("--samples"));
    if (!number("--samples", QStringLiteral("1000"), &s->samples))
        return fail(ExitUsage, QCoreApplication::translate("ScopeCommand", "--samples is a whole number, at least 1"));
    *samplesLimit = s->mode == ScopeMode::Computer && samplesGiven ? s->samples.toInt() : 0;
    // Computer mode needs a stop condition, either a time limit or a sample count.
    if (s->mode == ScopeMode::Computer && !samplesGiven && options.seconds <= 0)
        return fail(ExitUsage, QCoreApplication::translate("ScopeCommand", "computer mode needs --seconds S or --samples N"));
    // The trigger options are read only when --trigger is given; the level is taken in --unit, or
    // DEC when --unit is not given.
    if (options.values.contains(QStringLiteral("--trigger"))) {
        if (!parseOd(options.values.value(QStringLiteral("--trigger")), &s->triggerOd))
            return fail(ExitBadInput, QCoreApplication::translate("ScopeCommand", "unknown object %1").arg(options.values.value(QStringLiteral("--trigger"))));
        s->triggerEnabled = true;
        s->levelText = options.values.value(QStringLiteral("--level"), QStringLiteral("0"));
        s->levelUnit = options.unit.isEmpty() ? QStringLiteral("DEC") : options.unit;
        s->offsetText = options.values.value(QStringLiteral("--offset"), QStringLiteral("0"));
        const QString edge = options.values.value(QStringLiteral("--edge"), QStringLiteral("rising"));
        // rising maps to kRising, falling to 0 and both to kBothEdges; any other word is a usage
        // error.
        if (edge == QLatin1String("rising"))
            s->triggerMode = ScopeTriggerBits::kRising;
        else if (edge == QLatin1String("falling"))
            s->triggerMode = 0;
        else if (edge == QLatin1String("both"))
            s->triggerMode = ScopeTriggerBits::kBothEdges;
        else
            return fail(ExitUsage, QCoreApplication::translate("ScopeCommand", "--edge is rising, falling or both, not \"%1\"").arg(edge));
    }
    return ExitOk;
}

int runScope(const CliOptions &options)
{
    QTranslator translator;
    if (options.language == QLatin1String("zh") && translator.load(QStringLiteral(":/i18n/scope_zh_CN.qm")))
        QCoreApplication::installTranslator(&translator);
    ScopeSetup setup;
    int samplesLimit = 0;
    int status = readSetup(options, &setup, &samplesLimit);
    if (status != ExitOk)
        return status;
    const QString out = options.values.value(QStringLiteral("--out"));
    // Checked before the link is opened, so a wrong name costs no recording.
    if (!out.isEmpty() && !out.endsWith(QLatin1String(".scope3")))
        return fail(ExitUsage, QCoreApplication::translate("ScopeCommand", "--out names a .scope3 file"));
    // The set-up is checked without a link; in driver mode the writes are also built only so that
    // a trigger level that does not convert is reported now.
    QString problem = scopeSetupProblem(setup);
    if (problem.isEmpty() && setup.mode == ScopeMode::Driver)
        scopeSetupWrites(setup, &problem); // the trigger level converts
    if (!problem.isEmpty())
        return fail(ExitBadInput, problem);

    status = openCliLink(options);
    if (status != ExitOk)
        return status;
    Global *g = Global::getInstance();
    {
        // Only the first active channel is polled; it serves as the sign that the link answers in
        // normal polling.
        MySpinLockGuard guard(g->m_spinLock);
        g->m_formulaODList = g->formulaODListFull();
        g->m_readODList = {setup.channelOd[setup.activeChannels().first()]};
        g->m_readODList2.clear();
        g->m_readOnceODList.clear();
        g->m_writeODHash.clear();
        g->readIndex = 0;
        g->readIndex2 = 0;
    }
    QEventLoop loop;
    ScopeAcquisition acquisition;
    acquisition.setSetup(setup);
    QString error;
    bool started = false;
    status = ExitOk;
    // Prints the reason if there is one, records the exit status and leaves the loop; every
    // outcome below ends through here.
    const auto finish = [&](int exitStatus, const QString &line) {
        if (!line.isEmpty())
            printLine(stderr, line);
        status = exitStatus;
        loop.quit();
    };
    // Recording starts once the link answers in normal polling (the formula
    // objects have been read then).
    QObject::connect(cliProtocol(), &PollingProtocol::sigRequestAnswered, &loop, [&] {
        // Only the first answer starts the recording; later answers are ignored.
        if (started)
            return;
        started = true;
        // The connection is queued, so the acquisition starts from the event loop and not inside
        // the protocol's own signal.
        if (!acquisition.start(true, &error, samplesLimit))
            finish(ExitBadInput, error);
    }, Qt::QueuedConnection);
    QObject::connect(&acquisition, &ScopeAcquisition::sigStopped, &loop, [&](const QString &why) {
        // An empty reason is a normal end; otherwise a link still in state 1 means the drive
        // refused, and any other state means the link was lost.
        if (why.isEmpty())
            finish(ExitOk, QString());
        else
            finish(g->connectState == 1 ? ExitRefused : ExitLinkLost, why);
    });
    QObject::connect(g, &Global::sigDisconnected, &loop, [&] {
        finish(ExitLinkLost, QCoreApplication::translate("ScopeCommand", "link lost: drive %1 on %2 does not answer").arg(options.driverId).arg(options.port));
    });
    // Computer mode samples for --seconds; a driver recording waits at most
    // that long (60 s unless given) for the drive.
    QTimer limit;
    // One timer serves both modes: it ends computer sampling, or it gives up on a driver recording
    // that never arrived.
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        if (setup.mode == ScopeMode::Computer && acquisition.state() == ScopeAcquisition::State::Sampling)
            acquisition.stop();
        else
            finish(ExitLinkLost, QCoreApplication::translate("ScopeCommand", "no recording within %1 s").arg(options.seconds > 0 ? options.seconds : 60));
    });
    // For example, --seconds 2.5 gives 2500 ms, and no --seconds gives 60000 ms.
    limit.start(static_cast<int>((options.seconds > 0 ? options.seconds : 60) * 1000));
    g->connectState = 1;
    g->updateFormulaODValue();
    loop.exec();
    // The acquisition is stopped, polling halted and the link closed on every path before the
    // result is used.
    acquisition.stop();
    g->stopConnectCheck();
    g->connectState = 2;
    closeCliLink();
    if (status != ExitOk)
        return status;

    const ScopeRecording &r = acquisition.recording();
    if (!out.isEmpty() && !ScopeFile::write(out, r, &error))
        return fail(ExitBadInput, error);
    const int channels = setup.activeChannels().size();
    // The reported count is the smallest number of raw samples over the active channels, and never
    // more than rowCount().
    int fewest = r.rowCount();
    for (int c : setup.activeChannels())
        fewest = std::min(fewest, r.channels[c].raw.size());
    // Driver mode takes rowCount() times sampleTimeUs(); computer mode takes the measured time, so
    // 2345 ms shows as "2.35s".
    const QString duration = setup.mode == ScopeMode::Driver
                                 ? scopeFormatTime(r.rowCount() * setup.sampleTimeUs())
                                 : QStringLiteral("%1s").arg(acquisition.elapsedMs() / 1000.0, 0, 'f', 2);
    printLine(stdout, QCoreApplication::translate("ScopeCommand", "%1 samples per channel, channels: %2, duration: %3%4")
                          .arg(fewest)
                          .arg(channels)
                          .arg(duration, out.isEmpty() ? QString() : QCoreApplication::translate("ScopeCommand", ", written to %1").arg(out)));
    return ExitOk;
}

} // namespace

CliCommand scopeCliCommand()
{
    CliCommand command;
    command.name = QStringLiteral("scope");
    command.usage = QStringLiteral(
        "  scope --channels OD[,OD...] [--mode driver|computer] [--sample-time N] [--samples N]\n"
        "        [--trigger OD --level V [--unit U] --edge rising|falling|both [--offset N]] [--seconds S]\n"
        "        [--out FILE.scope3]   records 1-4 objects; driver: the drive's recorder (N x 62.5 us),\n"
        "        computer: the objects read in turn for S seconds or N samples each\n");
    // --unit and --seconds are not listed here because they fill the CliOptions fields unit and
    // seconds.
    command.valueOptions = QStringList{QStringLiteral("--channels"), QStringLiteral("--mode"),  QStringLiteral("--sample-time"),
                            QStringLiteral("--samples"),  QStringLiteral("--trigger"), QStringLiteral("--level"),
                            QStringLiteral("--edge"),     QStringLiteral("--offset"),  QStringLiteral("--out")};
    command.run = runScope;
    return command;
}

// marlo-cli backup, restore and dcf: the parameter files of the settings
// transfer and the DCF converter, from the command line.
#include "CliCommand.h"
#include "CliLink.h"

#include "DcfModel.h"
#include "ObjectSequence.h"
#include "ParameterFiles.h"
#include "TransferPlans.h"
#include "dictionary/Global.h"
#include "dictionary/PollingProtocol.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QTranslator>

namespace {


// The Chinese name is chosen only when the language is exactly "zh". Any other value gives the
// default name.
QString objectName(quint32 od, const CliOptions &options)
{
    const ODInfo info = Global::getInstance()->getODInfo(od);
    return options.language == QLatin1String("zh") ? info.objectNameCh : info.objectName;
}

// Opens the link and waits until the objects of the unit formulas are read
// and the link is free for a transfer. Returns ExitOk or the exit status.
int connectDrive(const CliOptions &options)
{
    // A failed open has already printed its line on stderr, so its status is passed up without
    // another message.
    const int opened = openCliLink(options);
    if (opened != ExitOk)
        return opened;
    Global *g = Global::getInstance();
    {
        // The read lists and both indexes are reset together under the spin lock. Only the formula
        // objects stay queued, so the first round fetches just what the unit conversions need.
        MySpinLockGuard guard(g->m_spinLock);
        g->m_formulaODList = g->formulaODListFull();
        g->m_readODList.clear();
        g->m_readODList2.clear();
        g->m_readOnceODList.clear();
        g->m_writeODHash.clear();
        g->readIndex = 0;
        g->readIndex2 = 0;
    }
    g->connectState = 1;
    // With no formula objects there is nothing to wait for, so commState is set to 0 directly.
    // That is the same value the wait loop below watches for.
    if (g->m_formulaODList.isEmpty()) {
        g->commState = 0; // nothing to read first
        g->startConnectCheck();
        return ExitOk;
    }
    g->updateFormulaODValue();
    QEventLoop loop;
    bool lost = false;
    // commState is checked every 20 ms instead of through a signal. A disconnect ends the wait
    // early and sets lost, so the caller gets ExitLinkLost instead of ExitOk.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (g->commState == 0)
            loop.quit();
    });
    const auto c = QObject::connect(g, &Global::sigDisconnected, &loop, [&] {
        lost = true;
        loop.quit();
    });
    poll.start(20);
    loop.exec();
    // The lambda captures locals by reference, so it is disconnected before they go out of scope.
    QObject::disconnect(c);
    if (lost) {
        printLine(stderr, QCoreApplication::translate("BackupCommand", "link lost: drive %1 on %2 does not answer").arg(options.driverId).arg(options.port));
        return ExitLinkLost;
    }
    return ExitOk;
}

// The connection check stops and connectState is set to 2 before the link closes, the same order
// CliSession::run uses at its end.
void disconnectDrive()
{
    Global *g = Global::getInstance();
    g->stopConnectCheck();
    g->connectState = 2;
    closeCliLink();
}

// Runs steps to their end; each outcome goes to take. False (with the reason
// on stderr) when the run stopped early.
bool runSteps(const QList<SequenceStep> &steps, const std::function<void(const StepOutcome &)> &take)
{
    SequenceRun run;
    QEventLoop loop;
    bool complete = false;
    QString reason;
    // Outcomes reach take one by one while the loop runs. The finished signal alone fills complete
    // and reason and ends the loop.
    QObject::connect(&run, &SequenceRun::sigStepDone, &loop, take);
    QObject::connect(&run, &SequenceRun::sigFinished, &loop, [&](bool done, const QString &why) {
        complete = done;
        reason = why;
        loop.quit();
    });
    // When start refuses the steps, its reason is printed and false is returned without entering
    // the loop.
    if (!run.start(steps, cliProtocol(), &reason)) {
        printLine(stderr, reason);
        return false;
    }
    // The loop is entered only while the run still goes on. A run already over when start returns
    // would never quit it.
    if (run.isRunning())
        loop.exec();
    if (!complete)
        printLine(stderr, reason);
    return complete;
}

bool readInput(const QString &path, QString *text)
{
    QString error;
    if (readTextFile(path, text, &error))
        return true;
    printLine(stderr, QCoreApplication::translate("BackupCommand", "cannot read %1: %2").arg(path, error));
    return false;
}

bool writeOutput(const QString &path, const QString &text)
{
    QString error;
    // On failure the path and the error are printed and false is returned, which every caller
    // turns into ExitBadInput.
    if (writeFileAtomically(path, text.toUtf8(), &error))
        return true;
    printLine(stderr, QCoreApplication::translate("BackupCommand", "cannot write %1: %2").arg(path, error));
    return false;
}

// Each parse problem becomes one "skipped" line on stderr. The entry is left out, but the command
// goes on.
void reportProblems(const QList<FileProblem> &problems, const QString &path)
{
    for (const FileProblem &p : problems)
        printLine(stderr, QCoreApplication::translate("BackupCommand", "%1: skipped: %2").arg(path, p.reason));
}

// The file is read and parsed before the link opens, so a bad file never touches the drive. Failed
// rows do not stop the file from being written. For example, 40 rows with 2 failures print two
// FAILED lines, save the file, report "40 objects saved, 2 failed" and return ExitRefused.
int runBackup(const CliOptions &options)
{
    const QString out = options.values.value(QStringLiteral("--out"));
    if (options.args.size() != 1 || out.isEmpty()) {
        printLine(stderr, QCoreApplication::translate("BackupCommand", "usage: backup CDO_FILE --out FILE.cdi"));
        return ExitUsage;
    }
    QString text;
    if (!readInput(options.args.first(), &text))
        return ExitBadInput;
    const CdoList list = parseCdo(text);
    reportProblems(list.problems, options.args.first());
    BackupPlan plan(list);
    const int connected = connectDrive(options);
    if (connected != ExitOk)
        return connected;
    // plan.take receives each outcome as it arrives, so plan.rows() holds the drive's answers once
    // runSteps returns.
    const bool complete = runSteps(plan.steps(), [&](const StepOutcome &o) { plan.take(o); });
    disconnectDrive();
    if (!complete)
        return ExitLinkLost; // nothing is saved from a backup cut short
    int failures = 0;
    for (const BackupPlan::Row &row : plan.rows()) {
        if (row.ok)
            continue;
        ++failures;
        printLine(stdout, QCoreApplication::translate("BackupCommand", "FAILED\t%1\t%2\t%3").arg(row.entry.key, objectName(row.entry.od, options), row.value));
    }
    // The origin records the drive ID and the current UTC time as ISO 8601 text.
    const BackupOrigin origin = plan.origin(options.driverId, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (!writeOutput(out, cdiText(plan.cdiLines(), origin)))
        return ExitBadInput;
    printLine(stdout, QCoreApplication::translate("BackupCommand", "%1 objects saved to %2, %3 failed").arg(plan.rows().size()).arg(out).arg(failures));
    return failures > 0 ? ExitRefused : ExitOk;
}

QString changedText(const RestorePlan::Row &row)
{
    return row.changed ? QCoreApplication::translate("BackupCommand", "changed") : QCoreApplication::translate("BackupCommand", "same");
}

// The steps are: parse, print the origin, report refused rows, connect, compare and print the
// table. After that it stops for --dry-run, or writes, sums up and optionally stores. The exit
// status is ExitLinkLost, ExitRefused or ExitOk, in that order of precedence.
int runRestore(const CliOptions &options)
{
    if (options.args.size() != 1) {
        printLine(stderr, QCoreApplication::translate("BackupCommand", "usage: restore FILE.cdi [--store] [--dry-run] [--all]"));
        return ExitUsage;
    }
    QString text;
    if (!readInput(options.args.first(), &text))
        return ExitBadInput;
    const CdiFile file = parseCdi(text);
    reportProblems(file.problems, options.args.first());
    if (!file.origin.isEmpty())
        printLine(stdout, QCoreApplication::translate("BackupCommand", "# saved from %1 (software %2, node %3) at %4")
                              .arg(file.origin.model, file.origin.software)
                              .arg(file.origin.node)
                              .arg(file.origin.time));
    RestorePlan plan(file);
    for (int r = 0; r < plan.rowCount(); ++r) {
        const RestorePlan::Row &row = plan.row(r);
        // Rows with a bad value or an unknown key are listed on stderr before the link opens.
        // These rows take no part in the comparison or the writes.
        if (row.kind == RestorePlan::Entry::BadValue || row.kind == RestorePlan::Entry::Unknown)
            printLine(stderr, QCoreApplication::translate("BackupCommand", "refused\t%1\t%2").arg(row.entry.key, row.reason));
    }
    const int connected = connectDrive(options);
    if (connected != ExitOk)
        return connected;
    // The comparison comes first, whatever is written afterwards.
    if (!runSteps(plan.compareSteps(), [&](const StepOutcome &o) { plan.takeCompare(o); })) {
        // The link is closed before returning, so no adapter thread stays busy.
        disconnectDrive();
        return ExitLinkLost;
    }
    for (int r = 0; r < plan.rowCount(); ++r) {
        const RestorePlan::Row &row = plan.row(r);
        // Only rows the comparison read are printed. The drive column is converted for display
        // only when the read succeeded; otherwise driveValue is printed as it is.
        if (!row.compared)
            continue;
        const QString unit = RestorePlan::displayUnit(row.entry.od);
        printLine(stdout, QStringList{row.entry.key, objectName(row.entry.od, options),
                                      row.driveOk ? RestorePlan::displayValue(row.entry.od, row.driveValue) : row.driveValue,
                                      RestorePlan::displayValue(row.entry.od, row.entry.value.trimmed()), unit, changedText(row)}
                              .join(QLatin1Char('\t')));
    }
    const int changed = plan.changedRows().size();
    // The count is taken over the writable rows, for example "3 of 20 objects differ".
    printLine(stdout, QCoreApplication::translate("BackupCommand", "%1 of %2 objects differ").arg(changed).arg(plan.writableCount()));
    // --dry-run returns ExitOk after the comparison even when rows differ, and nothing is written.
    if (options.flags.contains(QStringLiteral("--dry-run"))) {
        disconnectDrive();
        return ExitOk;
    }
    // The argument is true unless --all is given. Per the usage text, only the differing rows are
    // then written, while --all writes every row.
    const QList<SequenceStep> writes = plan.writeSteps(!options.flags.contains(QStringLiteral("--all")));
    const bool complete = runSteps(writes, [&](const StepOutcome &o) { plan.takeWrite(o); });
    int written = 0;
    QStringList notDone;
    // The tally also runs after an incomplete write run, so the rows written before the stop are
    // counted.
    for (int r = 0; r < plan.rowCount(); ++r) {
        const RestorePlan::Row &row = plan.row(r);
        if (row.result == RestorePlan::Result::Written)
            ++written;
        else if (row.result == RestorePlan::Result::Failed)
            printLine(stdout, QCoreApplication::translate("BackupCommand", "FAILED\t%1\t%2\t%3").arg(row.entry.key, objectName(row.entry.od, options), row.reason));
        else if (!complete && row.kind == RestorePlan::Entry::Writable && row.changed)
            notDone << row.entry.key;
    }
    if (!notDone.isEmpty())
        printLine(stdout, QCoreApplication::translate("BackupCommand", "NOT WRITTEN\t%1").arg(notDone.join(QLatin1Char(' '))));
    const QList<int> failed = plan.failedRows();
    printLine(stdout, QCoreApplication::translate("BackupCommand", "%1 written, %2 failed").arg(written).arg(failed.size()));
    int status = !complete ? ExitLinkLost : (failed.isEmpty() ? ExitOk : ExitRefused);
    // The store step runs only after a complete write with no failures and only with --store. It
    // is a single write step with readBack off.
    if (complete && failed.isEmpty() && options.flags.contains(QStringLiteral("--store"))) {
        SequenceStep store;
        store.od = 0x101001;
        store.write = true;
        store.raw = 0x65766173; // "save"
        store.writeCmd = 0x23;
        store.readBack = false;
        bool stored = false;
        QString why;
        // The outcome records whether the store succeeded and its abort text. If runSteps returns
        // false, the link stopped, so the status becomes ExitLinkLost.
        if (runSteps({store}, [&](const StepOutcome &o) {
                stored = o.ok;
                why = RestorePlan::abortText(o);
            })) {
            printLine(stdout, stored ? QCoreApplication::translate("BackupCommand", "parameters stored in EEPROM") : QCoreApplication::translate("BackupCommand", "FAILED\t101001\tstore: %1").arg(why));
            status = stored ? ExitOk : ExitRefused;
        } else {
            status = ExitLinkLost;
        }
    }
    disconnectDrive();
    return status;
}

// Keys missing from the database are reported and left out before the link opens. Each remaining
// key becomes a step with only od set.
int runDcf(const CliOptions &options)
{
    const QString out = options.values.value(QStringLiteral("--out"));
    if (options.args.size() != 1 || out.isEmpty()) {
        printLine(stderr, QCoreApplication::translate("BackupCommand", "usage: dcf CDO_FILE --out FILE.dcf"));
        return ExitUsage;
    }
    QString text;
    if (!readInput(options.args.first(), &text))
        return ExitBadInput;
    DcfModel model(parseCdo(text));
    reportProblems(model.problems(), options.args.first());
    QList<SequenceStep> steps;
    for (const QString &key : model.tableRows()) {
        if (!DcfModel::isKnown(key)) {
            printLine(stderr, QCoreApplication::translate("BackupCommand", "%1: not in the parameter database, left out").arg(key));
            continue;
        }
        SequenceStep step;
        step.od = DcfModel::odOfKey(key);
        steps << step;
    }
    const int connected = connectDrive(options);
    if (connected != ExitOk)
        return connected;
    int failures = 0;
    const bool complete = runSteps(steps, [&](const StepOutcome &o) {
        // Each outcome is stored in the model, failed or not. Failures are printed but do not
        // change the exit status, which stays ExitOk once the DCF is written.
        model.setValue(o.od, o.value, o.ok);
        if (!o.ok) {
            ++failures;
            printLine(stdout, QCoreApplication::translate("BackupCommand", "FAILED\t%1\t%2\t%3").arg(odText(o.od), objectName(o.od, options), RestorePlan::abortText(o)));
        }
    });
    disconnectDrive();
    if (!complete)
        return ExitLinkLost;
    // The DCF takes the output file's own name, the local time and the drive ID.
    if (!writeOutput(out, model.dcfText(QFileInfo(out).fileName(), QDateTime::currentDateTime(), options.driverId)))
        return ExitBadInput;
    printLine(stdout, QCoreApplication::translate("BackupCommand", "%1 objects read, %2 failed, DCF saved to %3").arg(steps.size()).arg(failures).arg(out));
    return ExitOk;
}

// The texts of these commands in Chinese, with --lang zh.
template <int (*Command)(const CliOptions &)>
int translated(const CliOptions &options)
{
    // The translator is static for each command instantiation and is loaded only while empty, so
    // repeated runs install it at most once. If the load fails, the untranslated texts remain.
    static QTranslator translator;
    if (options.language == QLatin1String("zh") && translator.isEmpty()
        && translator.load(QStringLiteral(":/i18n/tools_zh_CN.qm")))
        QCoreApplication::installTranslator(&translator);
    return Command(options);
}

} // namespace

// None of the three commands changes needsLink, so each needs --link and --port. Each runs through
// translated so that --lang zh applies.
QList<CliCommand> backupCliCommands()
{
    CliCommand backup;
    backup.name = QStringLiteral("backup");
    backup.usage = QStringLiteral("  backup CDO_FILE --out FILE.cdi  reads the listed objects into a CDI file\n");
    backup.valueOptions = QStringList{QStringLiteral("--out")};
    backup.run = translated<runBackup>;

    CliCommand restore;
    restore.name = QStringLiteral("restore");
    restore.usage = QStringLiteral("  restore FILE.cdi [--dry-run] [--all] [--store]\n"
                                   "                              compares the file with the drive (KEY, name, drive value,\n"
                                   "                              file value, unit, changed/same), then writes what differs\n"
                                   "                              (--all: everything) and checks it; --store saves to EEPROM\n");
    restore.flags = QStringList{QStringLiteral("--dry-run"), QStringLiteral("--all"), QStringLiteral("--store")};
    restore.run = translated<runRestore>;

    CliCommand dcf;
    dcf.name = QStringLiteral("dcf");
    dcf.usage = QStringLiteral("  dcf CDO_FILE --out FILE.dcf     reads the listed objects and writes a DCF file\n");
    dcf.valueOptions = QStringList{QStringLiteral("--out")};
    dcf.run = translated<runDcf>;
    return {backup, restore, dcf};
}

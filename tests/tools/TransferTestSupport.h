/*
 * Test helpers that start a SequenceRun over a PollingProtocol, spin the event loop until it ends,
 * and collect each step outcome in a RunRecord. compareThenWrite and backup build their steps from
 * a plan, feed every outcome back into that plan, and put a failure reason in why.
 * compareThenWrite takes all compare outcomes before it asks the plan for write steps.
 */
#pragma once

// Runs object sequences to their end and keeps what they reported.

#include "ObjectSequence.h"
#include "ParameterFiles.h"
#include "TransferPlans.h"
#include "dictionary/Global.h"

#include <QTest>

namespace transfertest {

inline QString installed(const char *name)
{
    return QStringLiteral(MARLO_STAGE_DIR "/") + QLatin1String(name);
}

inline CdoList installedCdo()
{
    QString text, error;
    // If the read fails, only a warning is logged and the empty text is still parsed.
    if (!readTextFile(installed("cdo/settings.cdo"), &text, &error))
        qWarning() << "installed CDO list not read:" << error;
    return parseCdo(text);
}

struct RunRecord
{
    // This is set when sigFinished arrives or start fails. It stays false on a timeout, and reason
    // then names the timeout.
    bool finished = false;
    bool complete = false;
    QString reason;
    QList<StepOutcome> outcomes;
};

// Starts the steps and waits for the end; afterStep runs after each outcome
// (for faults injected in the middle of a run).
inline RunRecord runSteps(const QList<SequenceStep> &steps, PollingProtocol *protocol, int timeoutMs,
                          std::function<void(const StepOutcome &)> afterStep = {})
{
    RunRecord record;
    SequenceRun run;
    // These lambdas capture record by reference, which holds only because run and its connections
    // are destroyed when this function returns.
    QObject::connect(&run, &SequenceRun::sigStepDone, [&](const StepOutcome &o) {
        record.outcomes << o;
        if (afterStep)
            afterStep(o);
    });
    QObject::connect(&run, &SequenceRun::sigFinished, [&](bool complete, const QString &reason) {
        record.finished = true;
        record.complete = complete;
        record.reason = reason;
    });
    QString why;
    if (!run.start(steps, protocol, &why)) {
        record.finished = true;
        record.reason = why;
        return record;
    }
    // qWaitFor runs the event loop, so signals can be delivered while it waits.
    if (!QTest::qWaitFor([&] { return record.finished; }, timeoutMs))
        record.reason = QStringLiteral("the run did not end within %1 ms").arg(timeoutMs);
    return record;
}

// Reads the plan's objects into it, compares, and writes what differs.
inline bool compareThenWrite(RestorePlan &plan, PollingProtocol *protocol, bool onlyChanged, QString *why)
{
    const RunRecord compared = runSteps(plan.compareSteps(), protocol, 60000);
    if (!compared.complete) {
        *why = QStringLiteral("compare: ") + compared.reason;
        return false;
    }
    for (const StepOutcome &o : compared.outcomes)
        plan.takeCompare(o);
    const RunRecord written = runSteps(plan.writeSteps(onlyChanged), protocol, 60000);
    // Write outcomes are taken even when the run failed, so the plan keeps the partial writes.
    for (const StepOutcome &o : written.outcomes)
        plan.takeWrite(o);
    if (!written.complete)
        *why = QStringLiteral("write: ") + written.reason;
    return written.complete;
}

inline BackupPlan backup(const CdoList &list, PollingProtocol *protocol, QString *why)
{
    BackupPlan plan(list);
    const RunRecord record = runSteps(plan.steps(), protocol, 60000);
    for (const StepOutcome &o : record.outcomes)
        plan.take(o);
    // why is written only on failure; the plan is returned either way.
    if (!record.complete)
        *why = record.reason;
    return plan;
}

// od -> value of every row the drive gave.
inline QHash<quint32, QString> valuesOf(const BackupPlan &plan)
{
    QHash<quint32, QString> values;
    for (const BackupPlan::Row &row : plan.rows())
        if (row.ok)
            values.insert(row.entry.od, row.value);
    return values;
}

} // namespace transfertest

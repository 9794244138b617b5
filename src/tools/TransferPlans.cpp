/*
 * Builds the step lists for a backup (reading the objects of a CDO list) and for a restore
 * (writing the values of a CDI file), then files each step's outcome under the row it came from.
 * Both plans keep a list that maps a step index to a row, and rowOfStep uses it to place an
 * outcome. RestorePlan rebuilds that list in compareSteps, writeSteps and writeStepsFor, so
 * outcomes must come from the list made last. BackupPlan adds reads of the drive's name and
 * software version for the file's origin comment. RestorePlan sorts each entry once in its
 * constructor, and only Writable rows ever become steps.
 */
#include "TransferPlans.h"

#include "dictionary/Global.h"

#include <QCoreApplication>

namespace {
// Object numbers use the index << 8 | subindex form, so this is index 0x1008, subindex 0.
constexpr quint32 kDeviceNameOD = 0x100800;
constexpr quint32 kSoftwareOD = 0x100A00;

} // namespace

// ---- BackupPlan --------------------------------------------------------------

BackupPlan::BackupPlan(const CdoList &list)
{
    // Every CDO entry gets a row, known or not, so the CDI file keeps the list's order and length.
    Global *g = Global::getInstance();
    for (const CdoEntry &entry : list.entries) {
        Row row;
        row.entry = entry;
        row.known = g->contains(entry.od);
        if (!row.known)
            row.value = tr("not in the parameter database");
        m_rows << row;
    }
    // Holds the objects already read for the list, so an identity object that the list names is
    // not read a second time.
    QList<quint32> listed;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rows.at(i).known)
            continue;
        // m_stepRows and m_stepODs run in parallel: step i reads m_stepODs[i] and belongs to row
        // m_stepRows[i].
        m_stepRows << i;
        m_stepODs << m_rows.at(i).entry.od;
        listed << m_rows.at(i).entry.od;
    }
    // Example: three known rows and neither identity object listed give steps 0 to 2 for rows 0 to
    // 2, then steps 3 and 4 with row -1 for 0x100800 and 0x100A00. Each one is added only if the
    // database has it.
    for (quint32 od : {kDeviceNameOD, kSoftwareOD}) {
        if (g->contains(od) && !listed.contains(od)) {
            m_stepRows << -1;
            m_stepODs << od;
        }
    }
}

QList<SequenceStep> BackupPlan::steps() const
{
    QList<SequenceStep> steps;
    for (quint32 od : m_stepODs) {
        SequenceStep step;
        step.od = od;
        steps << step;
    }
    return steps;
}

void BackupPlan::take(const StepOutcome &outcome)
{
    // Checked before the row lookup, so outcomes of the -1 steps still fill the origin; a listed
    // identity object is caught here too.
    if (outcome.ok && (outcome.od == kDeviceNameOD || outcome.od == kSoftwareOD))
        m_identity.insert(outcome.od, outcome.value);
    // Origin-only steps map to -1 and leave the rows untouched.
    const int r = rowOfStep(outcome.index);
    if (r < 0 || r >= m_rows.size())
        return;
    Row &row = m_rows[r];
    row.done = true;
    row.ok = outcome.ok;
    // A failed read keeps the refusal text, which cdiLines then marks False.
    row.value = outcome.ok ? outcome.value : RestorePlan::abortText(outcome);
}

// Counts only rows that were read and failed; unknown rows and rows not yet read are not failures.
int BackupPlan::failureCount() const
{
    int n = 0;
    for (const Row &row : m_rows)
        n += row.known && row.done && !row.ok ? 1 : 0;
    return n;
}

// Model and software stay empty when those reads failed or were never made, because QHash::value
// returns an empty string.
BackupOrigin BackupPlan::origin(int node, const QString &isoTime) const
{
    BackupOrigin origin;
    origin.model = m_identity.value(kDeviceNameOD);
    origin.software = m_identity.value(kSoftwareOD);
    origin.node = node;
    origin.time = isoTime;
    return origin;
}

QList<CdiLine> BackupPlan::cdiLines() const
{
    QList<CdiLine> lines;
    for (const Row &row : m_rows) {
        // Only a value the drive gave is marked True; anything else (not read,
        // refused, unknown) is kept as a reason and never written back.
        lines << CdiLine{row.entry.key, row.value, row.known && row.done && row.ok};
    }
    return lines;
}

// ---- RestorePlan -------------------------------------------------------------

RestorePlan::RestorePlan(const CdiFile &file)
{
    // The order of the checks decides the kind: a False line never reaches the database lookup,
    // and only an entry that passes every check is converted.
    Global *g = Global::getInstance();
    for (const CdiEntry &entry : file.entries) {
        Row row;
        row.entry = entry;
        if (!entry.valid) {
            row.kind = Entry::Invalid;
            row.reason = tr("Invalid");
        } else if (!g->contains(entry.od)) {
            row.kind = Entry::Unknown;
            row.reason = tr("not in the parameter database");
        } else if (g->isReadOnly(entry.od)) {
            row.kind = Entry::ReadOnly;
            row.reason = tr("read-only");
        } else if (g->getWriteCmd(entry.od) == 0) {
            row.kind = Entry::ReadOnly;
            row.reason = tr("cannot be written by value");
        } else {
            // The value is the drive's own raw decimal text; one that does not
            // convert or does not fit the type is refused here, before
            // anything is sent.
            const ConvertedValue value = g->rawFromText(entry.od, entry.value.trimmed(), QStringLiteral("DEC"));
            if (!value.ok) {
                row.kind = Entry::BadValue;
                row.reason = tr("line %1: %2").arg(entry.line).arg(value.reason);
            } else {
                row.kind = Entry::Writable;
                // The raw value is narrowed to 32 bits, the size a step carries.
                row.raw = static_cast<quint32>(value.raw);
                row.writeCmd = g->getWriteCmd(entry.od);
            }
        }
        m_rows << row;
    }
}

QList<SequenceStep> RestorePlan::compareSteps()
{
    QList<SequenceStep> steps;
    // The old mapping is dropped, so outcomes of an earlier list no longer find rows.
    m_stepRows.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).kind != Entry::Writable)
            continue;
        SequenceStep step;
        step.od = m_rows.at(i).entry.od;
        steps << step;
        m_stepRows << i;
    }
    return steps;
}

QList<SequenceStep> RestorePlan::writeSteps(bool onlyChanged)
{
    QList<int> rows;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        if (row.kind != Entry::Writable)
            continue;
        // A row is skipped only if it was compared, read without error and found equal. A failed
        // read counts as changed, so that row is written.
        if (onlyChanged && row.compared && row.driveOk && !row.changed) {
            m_rows[i].result = Result::Same; // already what the file says: not written
            continue;
        }
        rows << i;
    }
    return writeStepsFor(rows);
}

// Indexes out of range and rows that are not Writable are dropped without notice, so failedRows
// can be passed in as it is.
QList<SequenceStep> RestorePlan::writeStepsFor(const QList<int> &rows)
{
    QList<SequenceStep> steps;
    m_stepRows.clear();
    for (int i : rows) {
        if (i < 0 || i >= m_rows.size() || m_rows.at(i).kind != Entry::Writable)
            continue;
        Row &row = m_rows[i];
        // Clears the last result and read-back value, so a row being written again shows no stale
        // outcome.
        row.result = Result::NotDone;
        row.checkValue.clear();
        SequenceStep step;
        step.od = row.entry.od;
        step.write = true;
        step.raw = row.raw;
        step.writeCmd = row.writeCmd;
        steps << step;
        m_stepRows << i;
    }
    return steps;
}

void RestorePlan::takeCompare(const StepOutcome &outcome)
{
    const int r = rowOfStep(outcome.index);
    if (r < 0)
        return;
    Row &row = m_rows[r];
    row.compared = true;
    row.driveOk = outcome.ok;
    row.driveValue = outcome.ok ? outcome.value : abortText(outcome);
    // The comparison is done on text: the file's raw value is turned back into text by the
    // database and compared with the drive's answer.
    row.changed = !outcome.ok || Global::getInstance()->valueToString(row.entry.od, row.raw, {}) != outcome.value;
}

void RestorePlan::takeWrite(const StepOutcome &outcome)
{
    const int r = rowOfStep(outcome.index);
    if (r < 0)
        return;
    Row &row = m_rows[r];
    if (!outcome.ok) {
        row.result = Result::Failed;
        row.checkValue = abortText(outcome);
        // The written flag tells a value the drive accepted but could not read back apart from one
        // it refused.
        row.reason = outcome.written ? tr("written, but not read back: %1").arg(row.checkValue)
                                     : tr("refused: %1").arg(row.checkValue);
        return;
    }
    row.checkValue = outcome.value;
    const QString expected = Global::getInstance()->valueToString(row.entry.od, row.raw, {});
    // A write counts only if the read-back text equals the file's value turned into text.
    row.result = outcome.value == expected ? Result::Written : Result::Failed;
    row.reason = row.result == Result::Failed ? tr("the drive keeps %1 instead of %2").arg(outcome.value, expected)
                                              : QString();
    // The comparison state is refreshed too, so a later onlyChanged write skips rows that now
    // match and retries those the drive kept otherwise.
    row.compared = true;
    row.driveOk = true;
    row.driveValue = outcome.value;
    row.changed = row.result == Result::Failed;
}

// With no writable rows this is true.
bool RestorePlan::isCompared() const
{
    for (const Row &row : m_rows)
        if (row.kind == Entry::Writable && !row.compared)
            return false;
    return true;
}

QList<int> RestorePlan::changedRows() const
{
    QList<int> rows;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).kind == Entry::Writable && m_rows.at(i).compared && m_rows.at(i).changed)
            rows << i;
    return rows;
}

// Includes BadValue rows, which writeStepsFor later drops.
QList<int> RestorePlan::failedRows() const
{
    QList<int> rows;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).result == Result::Failed || m_rows.at(i).kind == Entry::BadValue)
            rows << i;
    return rows;
}

int RestorePlan::writableCount() const
{
    int n = 0;
    for (const Row &row : m_rows)
        n += row.kind == Entry::Writable ? 1 : 0;
    return n;
}

QString RestorePlan::displayUnit(quint32 od)
{
    Global *g = Global::getInstance();
    const QString unit = g->getDefaultUnit(od);
    if (!unit.isEmpty())
        return unit;
    // Falls back from the database's default unit to "String" for visible strings, and otherwise
    // to "DEC".
    return g->isVisibleString(od) ? QStringLiteral("String") : QStringLiteral("DEC");
}

QString RestorePlan::displayValue(quint32 od, const QString &decimal)
{
    const ConvertedValue value = Global::getInstance()->displayText(od, displayUnit(od), decimal);
    // When conversion fails, the drive's decimal text is shown as it is.
    return value.ok ? value.text : decimal;
}

QString RestorePlan::abortText(const StepOutcome &outcome)
{
    if (outcome.malformed)
        return tr("the drive's answer was not a value");
    // The abort code is shown as eight zero-padded hex digits; for example 0x1234 becomes
    // "0x00001234".
    return QStringLiteral("%1 (0x%2)")
        .arg(Global::getInstance()->getAbortCodeText(outcome.abortCode))
        .arg(outcome.abortCode, 8, 16, QLatin1Char('0'));
}

QString RestorePlan::resultText(int i) const
{
    const Row &row = m_rows.at(i);
    // The kind is checked first, so only Writable rows reach the result switch.
    switch (row.kind) {
    case Entry::Invalid:
        return tr("Invalid");
    case Entry::Unknown:
    case Entry::ReadOnly:
        return tr("not written: %1").arg(row.reason);
    case Entry::BadValue:
        return tr("refused: %1").arg(row.reason);
    case Entry::Writable:
        break;
    }
    switch (row.result) {
    case Result::NotDone:
        // A row that was neither written nor compared gets an empty cell.
        return row.compared ? (row.changed ? tr("differs") : tr("same")) : QString();
    case Result::Same:
        return tr("same, not written");
    case Result::Written:
        // Left untranslated, matching the word used in CDI files.
        return QStringLiteral("True");
    case Result::Failed:
        return tr("False: %1").arg(row.reason);
    }
    return QString();
}

#pragma once

#include "ObjectSequence.h"
#include "ParameterFiles.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>

// Reading the objects of a CDO list into CDI lines.
class BackupPlan
{
    Q_DECLARE_TR_FUNCTIONS(BackupPlan)
public:
    struct Row
    {
        CdoEntry entry;
        bool known = false;   // the parameter database has the object
        bool done = false;
        bool ok = false;
        QString value;        // decimal text, or why it was not read
    };

    explicit BackupPlan(const CdoList &list);

    // One read per known object, then the drive's name and software version
    // when the list does not read them (they name the drive in the file).
    QList<SequenceStep> steps() const;
    // The row a step's outcome belongs to; -1 for the objects read for the origin only.
    int rowOfStep(int step) const { return m_stepRows.value(step, -1); }
    void take(const StepOutcome &outcome);

    const QList<Row> &rows() const { return m_rows; }
    int failureCount() const;
    BackupOrigin origin(int node, const QString &isoTime) const;
    QList<CdiLine> cdiLines() const;

private:
    QList<Row> m_rows;
    QList<int> m_stepRows;
    QList<quint32> m_stepODs;
    QHash<quint32, QString> m_identity; // 0x1008 / 0x100A values
};

// Putting the values of a CDI file into the drive: what can be written, how
// the file compares with the drive, and what became of each write.
class RestorePlan
{
    Q_DECLARE_TR_FUNCTIONS(RestorePlan)
public:
    enum class Entry {
        Writable,   // a value of a writable object that fits its type
        Invalid,    // marked "False" in the file: never written
        Unknown,    // not in the parameter database
        ReadOnly,   // the drive does not take values for it
        BadValue,   // does not fit the object's type: refused before anything is sent
    };
    enum class Result { NotDone, Same, Written, Failed };

    struct Row
    {
        CdiEntry entry;
        Entry kind = Entry::Unknown;
        QString reason;          // why the entry is not written (BadValue, ReadOnly, ...)
        quint32 raw = 0;
        quint8 writeCmd = 0;
        // Comparison with the drive.
        bool compared = false;
        bool driveOk = false;
        QString driveValue;      // decimal text, or the drive's refusal
        bool changed = false;
        // Writing.
        Result result = Result::NotDone;
        QString checkValue;      // the value read back (decimal), or the refusal
    };

    explicit RestorePlan(const CdiFile &file);

    const QList<Row> &rows() const { return m_rows; }
    int rowCount() const { return m_rows.size(); }
    const Row &row(int i) const { return m_rows.at(i); }

    // A read of every writable entry, to compare the drive with the file.
    QList<SequenceStep> compareSteps();
    // Writes (each followed by a read back): every writable entry, only those
    // that differ from the drive (after a comparison), or only the rows given.
    QList<SequenceStep> writeSteps(bool onlyChanged);
    QList<SequenceStep> writeStepsFor(const QList<int> &rows);
    // The row of a step of the last list made.
    int rowOfStep(int step) const { return m_stepRows.value(step, -1); }
    void takeCompare(const StepOutcome &outcome);
    void takeWrite(const StepOutcome &outcome);

    bool isCompared() const;
    QList<int> changedRows() const;
    QList<int> failedRows() const;
    int writableCount() const;

    // Texts for the user: a value in the object's display unit, and the
    // result of a row.
    static QString displayValue(quint32 od, const QString &decimal);
    static QString displayUnit(quint32 od);
    static QString abortText(const StepOutcome &outcome);
    QString resultText(int row) const;

private:
    QList<Row> m_rows;
    QList<int> m_stepRows;
};

#pragma once

#include "NativeFormula.h"

#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QVarLengthArray>
#include <QList>
#include <QString>
#include <QVector>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Stops a call into a QJSEngine that runs longer than a time limit, from a
// thread of its own (QJSEngine::setInterrupted may be called from any
// thread). Costs two atomic stores per call; the thread sleeps while no call
// runs and wakes once per time limit while calls do.
class FormulaWatchdog
{
public:
    FormulaWatchdog(QJSEngine *engine, int limitMs);
    ~FormulaWatchdog();
    FormulaWatchdog(const FormulaWatchdog &) = delete;
    FormulaWatchdog &operator=(const FormulaWatchdog &) = delete;

    int limitMs() const { return m_limitMs; }
    // Marks the start of a call; the ticket identifies it to end().
    quint64 begin();
    // Marks its end. Returns true when this call was stopped for running
    // too long; false otherwise, also when a stop meant for an earlier call
    // arrived late (the caller then repeats the call). Clears the engine's
    // interruption either way.
    bool end(quint64 ticket, bool *stoppedLate = nullptr);

private:
    void run();
    static qint64 nowNs();

    QJSEngine *m_engine;
    const int m_limitMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<quint64> m_ticket{0};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_idle{false};
    std::atomic<quint64> m_stoppedTicket{0};
    std::atomic<qint64> m_startedNs{0}; // steady clock, when the current call began
    std::thread m_thread;
};

// Result of one formula evaluation.
struct FormulaResult
{
    bool ok = false;
    double value = 0;
    // Decimals that tell this result apart from the results of the
    // neighbouring raw values (N - 1, N + 1): shown with them, the value
    // converts back to the same raw value. Set only when asked for.
    int decimals = 0;
    QList<quint32> missing; // referenced objects that have no numeric value
    QString error;          // why it failed (empty when ok)
};

// Evaluates the unit formulas of the object dictionary as ECMAScript.
//
// A formula is arithmetic text in which N is the value being converted and a
// bracketed group of hex digits ("[60FB0120]") is the current value of
// another object (the first six digits are its od). Only arithmetic is
// accepted: numbers, N, references, + - * / % ( ) , and the Math functions
// (sqrt alone also means Math.sqrt). That keeps a formula's memory bounded
// (it cannot build strings or arrays) and its run time short; a time limit
// on every call stops an evaluation that runs away all the same.
//
// Each distinct formula is compiled once into a function of N and its
// referenced values, so a conversion is a single function call; values are
// always passed as numbers, never put into the script text. A formula of
// plain arithmetic, nearly all of them, is also compiled into a
// NativeFormula and then evaluated without the engine, to the same result.
//
// An engine belongs to the thread that created it; use one per thread.
class FormulaEngine
{
public:
    // The current numeric value of a referenced od; false when it has none.
    using NumberLookup = std::function<bool(quint32 od, double *value)>;
    // The current value text of a referenced od.
    using ValueLookup = std::function<QString(quint32 od)>;

    static constexpr int kTimeLimitMs = 100;
    static constexpr int kMaxExpressionLength = 1024;
    static constexpr int kMaxNesting = 32;

    explicit FormulaEngine(int timeLimitMs = kTimeLimitMs);
    ~FormulaEngine();

    FormulaResult evaluate(const QString &expression, double n, const NumberLookup &lookup, bool wantDecimals = false);

    // Text form: valueText must be a plain decimal number and every
    // referenced value text one too. The result as number text, or the
    // reason it does not evaluate.
    QString evaluate(const QString &expression, const QString &valueText, const ValueLookup &lookup);

    // Plain arithmetic (numbers, N, references, + - * /, sqrt) is evaluated
    // without the script engine, to the same result (NativeFormula). Off,
    // every formula goes through the engine: for comparing the two.
    void setNativeArithmetic(bool on) { m_nativeArithmetic = on; }
    bool evaluatesNatively(const QString &expression);

    // Why an expression is not an acceptable formula; empty when it is.
    static QString checkExpression(const QString &expression);

    // The ods a formula refers to, in order of appearance.
    static QList<quint32> referencedODs(const QString &expression);

private:
    struct Compiled
    {
        QJSValue function;   // function(N, r0, r1, ...) when callable
        QString error;       // why it is not
        QList<quint32> refs; // od of each r argument
        // Slope of the formula over N, probed once for a set of referenced
        // values: an affine formula needs the same decimals for every N.
        QVector<double> probedRefs;
        bool probed = false;
        bool affine = false;
        int affineDecimals = 0;
        NativeFormula native; // valid for plain arithmetic
    };

    using Values = QVarLengthArray<double, 8>;

    Compiled &compiled(const QString &expression);
    bool call(Compiled &c, double n, const Values &refs, double *value, QString *error);
    int decimalsFor(Compiled &c, double n, double value, const Values &refs);
    static int decimalsForStep(double step);

    QJSEngine m_engine;
    FormulaWatchdog m_watchdog;
    QHash<QString, Compiled> m_cache;
    // The formula of the previous call: conversions come in runs of one
    // unit, and the text is then the same shared string.
    QString m_lastExpression;
    Compiled *m_last = nullptr;
    // Arguments of the previous call, kept so that a call only replaces
    // the values that changed (each QJSValue is an allocation).
    QJSValueList m_args;
    Values m_argValues;
    bool m_nativeArithmetic = true;
};

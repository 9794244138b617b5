#pragma once

#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QString>
#include <QStringList>
#include <functional>

// Evaluates the unit formulas of the object dictionary as ECMAScript.
//
// A formula is arithmetic text in which N is the value being converted and a
// bracketed group of eight hex digits ("[60FB0120]") is the current value of
// another object (the first six digits are its od). Each distinct formula is
// compiled once into a function of N and its referenced values, so a
// conversion is a single function call, and values are passed as numbers
// rather than spliced into the text (so "10-N" with N = -5 gives 15).
//
// An engine belongs to the thread that created it; use one per thread.
class FormulaEngine
{
public:
    // Looks up the current value text of a referenced od.
    using ValueLookup = std::function<QString(quint32 od)>;

    FormulaEngine();

    // Result text of the formula applied to valueText, or the evaluator's
    // error text when it does not evaluate.
    QString evaluate(const QString &expression, const QString &valueText, const ValueLookup &lookup);

    // The ods a formula refers to, in order of appearance.
    static QList<quint32> referencedODs(const QString &expression);

private:
    struct Compiled
    {
        QJSValue function;     // function(N, r0, r1, ...) or an error value
        QList<quint32> refs;   // od of each r argument
    };

    Compiled &compiled(const QString &expression);
    QString evaluateBySplicing(const QString &expression, const QString &valueText, const ValueLookup &lookup);
    static QString withMathSqrt(QString expression);

    QJSEngine m_engine;
    QHash<QString, Compiled> m_cache;
};

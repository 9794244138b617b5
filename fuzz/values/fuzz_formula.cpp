// Unit formula text as a database might hold it: read as a Formula cell and
// evaluated through the formula engine. An expression the checks refuse
// never evaluates; one they accept ends (the time limit) with a finite
// number or a reason; the cell parser keeps to its bounds.
#include "dictionary/DictionaryReader.h"
#include "dictionary/FormulaEngine.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The script engine keeps strings in its own garbage-collected heap, which
// the leak checker does not scan: its allocations look leaked. Full stacks
// on every allocation let fuzz/lsan.supp recognise them as the engine's
// (the fast unwinder stops at the first library without frame pointers).
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace {
[[noreturn]] void fail(const char *what, const QString &expression, const QString &detail)
{
    fprintf(stderr, "PROPERTY FAILED: %s\n  expression \"%s\"\n  %s\n", what, qPrintable(expression), qPrintable(detail));
    std::abort();
}

// Plain arithmetic is evaluated natively; the engine alone must give the
// same numbers, bit for bit, and the same failures.
void checkNativeAgainstEngine(FormulaEngine &engine, FormulaEngine &scriptOnly, const QString &expression, double n,
                              const FormulaEngine::NumberLookup &lookup)
{
    if (!engine.evaluatesNatively(expression))
        return;
    const FormulaResult a = engine.evaluate(expression, n, lookup, true);
    const FormulaResult b = scriptOnly.evaluate(expression, n, lookup, true);
    if (a.ok != b.ok || a.error != b.error || a.decimals != b.decimals
        || (a.ok && std::memcmp(&a.value, &b.value, sizeof(double)) != 0))
        fail("native arithmetic differs from the engine", expression,
             QStringLiteral("N = %1: %2 \"%3\" against %4 \"%5\"")
                 .arg(n)
                 .arg(a.value, 0, 'g', 17)
                 .arg(a.error)
                 .arg(b.value, 0, 'g', 17)
                 .arg(b.error));
}

void checkEvaluation(FormulaEngine &engine, const QString &expression)
{
    static FormulaEngine scriptOnly;
    scriptOnly.setNativeArithmetic(false);
    const bool accepted = FormulaEngine::checkExpression(expression).isEmpty();
    const auto lookup = [](quint32 od, double *value) {
        if (od == 0x999900)
            return false; // an object that has no value
        *value = 10000;
        return true;
    };
    for (double n : {0.0, 1.0, -7.0, 123456.0}) {
        const FormulaResult r = engine.evaluate(expression, n, lookup, true);
        if (r.ok && !accepted)
            fail("a refused expression evaluated", expression, QString::number(r.value));
        if (r.ok && !std::isfinite(r.value))
            fail("a result that is not finite", expression, QString::number(r.value));
        if (!r.ok && r.error.isEmpty())
            fail("a failure without a reason", expression, QString());
        if (r.ok && (r.decimals < 0 || r.decimals > 17))
            fail("decimals out of bounds", expression, QString::number(r.decimals));
        checkNativeAgainstEngine(engine, scriptOnly, expression, n, lookup);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    static FormulaEngine engine;
    const QString cell = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    // As a whole expression.
    checkEvaluation(engine, cell);

    // As a Formula cell of a database row.
    ODInfo info;
    QStringList cuts;
    const QList<quint32> refs = DictionaryReader::parseFormulaCell(cell, info, cuts);
    if (info.formulaKeys.size() > DictionaryBounds::kMaxFormulaLines)
        fail("more formula lines than the bound", cell, QString::number(info.formulaKeys.size()));
    if (info.unitList.size() > 2 * DictionaryBounds::kMaxFormulaLines)
        fail("more units than the lines allow", cell, QString::number(info.unitList.size()));
    for (const QString &key : info.formulaKeys) {
        if (key.size() > DictionaryBounds::kMaxKeyLength || key.count(QLatin1Char(' ')) > 1)
            fail("a key beyond the bound", cell, key);
        const QString expression = info.formulaHash.value(key);
        if (expression.size() > DictionaryBounds::kMaxFormulaCellLength)
            fail("an expression beyond the cell bound", cell, QString::number(expression.size()));
        checkEvaluation(engine, expression);
    }
    for (quint32 od : refs) {
        if (od > 0xFFFFFF)
            fail("a referenced od beyond 24 bits", cell, QString::number(od, 16));
    }
    return 0;
}

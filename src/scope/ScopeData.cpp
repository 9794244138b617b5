/*
 * Converts a channel's raw samples into display units, measures a stretch of samples, and renders
 * a recording as scope-file rows or as CSV, along with time and frequency labels. Conversion looks
 * up the unit's formula in the dictionary singleton and evaluates it through a formula engine kept
 * per thread. When probes show the formula is a straight line in N, it is replaced by one
 * multiply-add per sample; otherwise it is evaluated once per run of equal values. scopeSampleRows
 * writes the raw integers, while scopeCsv writes whatever converted values the caller passes in.
 */
#include "ScopeData.h"

#include "dictionary/FormulaEngine.h"
#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QThreadStorage>
#include <algorithm>
#include <cmath>

namespace {

// Tries the unit's "DEC "-prefixed formula first, then the plain unit name; with neither found,
// "N*1" leaves the samples unchanged.
QString formulaFor(quint32 od, const QString &unit)
{
    Global *g = Global::getInstance();
    QString expression = g->getFormula(od, QStringLiteral("DEC ") + unit);
    if (expression.isEmpty())
        expression = g->getFormula(od, unit);
    return expression.isEmpty() ? QStringLiteral("N*1") : expression;
}

// Each thread gets its own engine, made on its first use there, so conversions on different
// threads never share one engine's state; QThreadStorage owns the pointer.
FormulaEngine &engine()
{
    static QThreadStorage<FormulaEngine *> engines;
    if (!engines.hasLocalData())
        engines.setLocalData(new FormulaEngine);
    return *engines.localData();
}

// Relative tolerance of 1e-9, floored at an absolute 1e-9 near zero: 0.5 and 0.5000000001 differ
// by 1e-10, under the limit 1e-9 * 1, so they count as equal.
bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

} // namespace

bool scopeConvertChannel(quint32 od, const QString &unit, const QVector<double> &raw, QVector<double> *out, QString *error)
{
    out->clear();
    // These units show the raw number itself, so no formula is looked up.
    if (unit.isEmpty() || unit == QLatin1String("DEC") || unit == QLatin1String("String") || unit == QLatin1String("ASCII")) {
        *out = raw;
        return true;
    }
    if (unit == QLatin1String("HEX")) {
        out->resize(raw.size());
        // A negative raw value is a signed 32-bit reading and gets 2^32 added to show its bits
        // unsigned, e.g. -1 becomes 4294967295.
        std::transform(raw.begin(), raw.end(), out->begin(), [](double v) { return v < 0 ? v + 4294967296.0 : v; });
        return true;
    }
    Global *g = Global::getInstance();
    const QString expression = formulaFor(od, unit);
    // Formulas may refer to other objects; their current dictionary values are used, and one that
    // does not convert to a number makes the evaluation fail.
    const FormulaEngine::NumberLookup lookup = [g](quint32 ref, double *value) {
        bool ok = false;
        *value = g->getCurrentValue(ref).toDouble(&ok);
        return ok;
    };
    FormulaEngine &e = engine();
    const auto eval = [&](double n, FormulaResult *r) {
        *r = e.evaluate(expression, n, lookup);
        return r->ok;
    };
    FormulaResult r0, r1;
    // The values at N=0 and N=1 give the candidate line a*N+b; e.g. N*0.1+5 gives b=5, a=0.1. If
    // either evaluation fails, the first failing result's message is reported.
    if (!eval(0, &r0) || !eval(1, &r1)) {
        if (error)
            *error = !r0.ok ? r0.error : r1.error;
        return false;
    }
    const double b = r0.value, a = r1.value - r0.value;
    bool affine = std::isfinite(a) && std::isfinite(b);
    double lo = 0, hi = 0;
    if (!raw.isEmpty()) {
        const auto mm = std::minmax_element(raw.begin(), raw.end());
        lo = *mm.first;
        hi = *mm.second;
    }
    // Checks the candidate line at fixed points and at the data's own min, max and midpoint; a
    // single mismatch or failed evaluation switches to per-sample evaluation below.
    for (double probe : {-1000.0, 7.0, 12345.0, lo, hi, (lo + hi) / 2}) {
        if (!affine)
            break;
        FormulaResult r;
        affine = eval(probe, &r) && nearlyEqual(r.value, a * probe + b);
    }
    out->resize(raw.size());
    if (affine) {
        std::transform(raw.begin(), raw.end(), out->begin(), [a, b](double v) { return a * v + b; });
        return true;
    }
    // lastIn starts as NaN, which compares unequal to everything, so the first sample is always
    // evaluated; after that the formula runs only when the value changes.
    double lastIn = std::nan(""), lastOut = 0;
    for (int i = 0; i < raw.size(); ++i) {
        const double v = raw.at(i);
        if (v != lastIn) { // recordings hold long runs of one value
            FormulaResult r;
            if (!eval(v, &r)) {
                if (error)
                    *error = r.error;
                // On failure out is left empty rather than partly filled.
                out->clear();
                return false;
            }
            lastIn = v;
            lastOut = r.value;
        }
        (*out)[i] = lastOut;
    }
    return true;
}

ScopeStatistics scopeStatistics(const QVector<double> &values, int first, int last)
{
    ScopeStatistics s;
    // The indexes may come in either order and are clamped to the vector. E.g. first=8, last=3 on
    // 5 values becomes 3..4 with count 2; a range wholly outside the vector, or an empty vector,
    // returns count 0 and all zeros.
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, values.size() - 1);
    if (first > last)
        return s;
    s.min = s.max = values.at(first);
    double sum = 0, squares = 0;
    for (int i = first; i <= last; ++i) {
        const double v = values.at(i);
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
        sum += v;
        squares += v * v;
    }
    s.count = last - first + 1;
    s.mean = sum / s.count;
    // rms is the root of the mean square, e.g. values 3 and -3 give rms 3 and mean 0.
    s.rms = std::sqrt(squares / s.count);
    return s;
}

QString scopeSampleRows(const ScopeRecording &recording, QChar separator)
{
    const int rows = recording.rowCount();
    QString text;
    // Reserves about eight characters for each of four fields per row, to avoid regrowing the
    // string for long recordings.
    text.reserve(rows * 4 * 8);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kScopeChannels; ++c) {
            if (c)
                text += separator;
            const QVector<double> &raw = recording.channels[c].raw;
            // A channel without samples writes "0" in every row; past a channel's last sample its
            // field stays empty between separators. Values are truncated to whole numbers.
            if (raw.isEmpty())
                text += QLatin1Char('0');
            else if (r < raw.size())
                text += QString::number(static_cast<qint64>(raw.at(r)));
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString scopeCsv(const ScopeRecording &recording, const QVector<double> values[kScopeChannels], const QStringList &units,
                 const QStringList &names)
{
    const double tickUs = recording.sampleTimeUs();
    // The first column is time in ms when the recording has a sample time, else the plain sample
    // number.
    QStringList header{tickUs > 0 ? QCoreApplication::translate("ScopeData", "time (ms)")
                                  : QCoreApplication::translate("ScopeData", "sample")};
    QList<int> shown;
    for (int c = 0; c < kScopeChannels; ++c) {
        if (!recording.channels[c].enabled || recording.channels[c].raw.isEmpty())
            continue;
        shown << c;
        const QString unit = units.value(c);
        QString name = QStringLiteral("CH%1 %2").arg(c + 1).arg(names.value(c));
        if (!unit.isEmpty())
            name += QStringLiteral(" (%1)").arg(unit);
        // Quotes inside a name are doubled, as CSV needs within a quoted field.
        name.replace(QLatin1Char('"'), QLatin1String("\"\""));
        header << QLatin1Char('"') + name + QLatin1Char('"');
    }
    QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    const int rows = recording.rowCount();
    for (int r = 0; r < rows; ++r) {
        // E.g. row 3 at a sample time of 62.5 us gives 3*62.5/1000 = 0.1875 ms, printed with up to
        // 12 significant digits.
        text += tickUs > 0 ? QString::number(r * tickUs / 1000.0, 'g', 12) : QString::number(r);
        for (int c : qAsConst(shown)) {
            text += QLatin1Char(',');
            if (r < values[c].size())
                text += QString::number(values[c].at(r), 'g', 10);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString scopeFormatTime(double us)
{
    const double whole = std::trunc(us);
    // A time whose whole part is a multiple of 1000 us prints as whole ms without decimals: 2000
    // gives "2ms", 1000.4 gives "1ms", and 0 gives "0ms".
    if (std::fmod(whole, 1000.0) == 0.0)
        return QString::number(us / 1000.0, 'f', 0) + QStringLiteral("ms");
    static const char *const units[] = {"us", "ms", "s"};
    int u = 0;
    // The value is divided by 1000 while it is at least 100000, stopping at seconds; e.g. 150100
    // us becomes "150.1ms".
    while (std::abs(us) >= 100000 && u < 2) {
        us /= 1000;
        ++u;
    }
    return QString::number(us, 'f', 1) + QLatin1String(units[u]);
}

QString scopeFormatFrequency(double hz)
{
    static const char *const units[] = {"Hz", "kHz", "MHz", "GHz"};
    int u = 0;
    // E.g. 250000 Hz becomes "250.0kHz"; 99999 stays as "99999.0Hz".
    while (hz >= 100000 && u < 3) {
        hz /= 1000;
        ++u;
    }
    return QString::number(hz, 'f', 1) + QLatin1String(units[u]);
}

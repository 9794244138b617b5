#include "FormulaEngine.h"

#include "ValueConversion.h"

#include <QRegularExpression>

namespace {
const QRegularExpression &referencePattern()
{
    static const QRegularExpression re(QStringLiteral("\\[(.*?)]"));
    return re;
}

quint32 odOfReference(const QString &content)
{
    return hexTextToUInt(content.left(6));
}

// A value that ECMAScript would read as the same plain number: decimal, with
// an optional sign, fraction and exponent. Anything else (empty text, hex,
// words) takes the slow path so the evaluator's own result or error shows.
// Checked by hand: it runs for every conversion.
bool isPlainNumber(const QString &text, double *value)
{
    const QStringView t = QStringView(text).trimmed();
    int i = 0;
    const int n = t.size();
    const auto digitAt = [&t](int k) { return t.at(k).unicode() >= '0' && t.at(k).unicode() <= '9'; };
    if (i < n && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        ++i;
    int digits = 0;
    while (i < n && digitAt(i)) {
        ++i;
        ++digits;
    }
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && digitAt(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
            ++i;
        if (i == n || !digitAt(i))
            return false;
        while (i < n && digitAt(i))
            ++i;
    }
    if (i != n)
        return false;
    bool ok = false;
    *value = t.toDouble(&ok);
    return ok;
}
} // namespace

FormulaEngine::FormulaEngine() = default;

QList<quint32> FormulaEngine::referencedODs(const QString &expression)
{
    QList<quint32> ods;
    auto it = referencePattern().globalMatch(expression);
    while (it.hasNext())
        ods.append(odOfReference(it.next().captured(1)));
    return ods;
}

QString FormulaEngine::withMathSqrt(QString expression)
{
    // Formulas may say "sqrt" or "Math.sqrt".
    static const QRegularExpression bareSqrt(QStringLiteral("(?<!Math\\.)\\bsqrt\\b"));
    expression.replace(bareSqrt, QStringLiteral("Math.sqrt"));
    return expression;
}

FormulaEngine::Compiled &FormulaEngine::compiled(const QString &expression)
{
    auto found = m_cache.find(expression);
    if (found != m_cache.end())
        return *found;

    Compiled c;
    QString body;
    int last = 0;
    auto it = referencePattern().globalMatch(expression);
    while (it.hasNext()) {
        const auto m = it.next();
        body += expression.mid(last, m.capturedStart() - last);
        body += QStringLiteral("(r%1)").arg(c.refs.size());
        c.refs.append(odOfReference(m.captured(1)));
        last = m.capturedEnd();
    }
    body += expression.mid(last);

    QStringList params{QStringLiteral("N")};
    for (int i = 0; i < c.refs.size(); ++i)
        params << QStringLiteral("r%1").arg(i);
    const QString source = QStringLiteral("(function(%1) { return (%2\n); })")
                               .arg(params.join(QLatin1Char(',')), withMathSqrt(body));
    c.function = m_engine.evaluate(source, QString(), 1);
    return *m_cache.insert(expression, c);
}

QString FormulaEngine::evaluate(const QString &expression, const QString &valueText, const ValueLookup &lookup)
{
    Compiled &c = compiled(expression);
    if (!c.function.isCallable())
        return evaluateBySplicing(expression, valueText, lookup);

    QJSValueList args;
    args.reserve(c.refs.size() + 1);
    double n = 0;
    if (!isPlainNumber(valueText, &n))
        return evaluateBySplicing(expression, valueText, lookup);
    args.append(QJSValue(n));
    for (quint32 od : c.refs) {
        double v = 0;
        if (!isPlainNumber(lookup(od), &v))
            return evaluateBySplicing(expression, valueText, lookup);
        args.append(QJSValue(v));
    }
    return c.function.call(args).toString();
}

// The plain way: values are put into the formula text and the whole text is
// evaluated. Used only where a value is not a plain number (for example a
// referenced object not read yet), so the result is the evaluator's own
// answer, error text included.
QString FormulaEngine::evaluateBySplicing(const QString &expression, const QString &valueText, const ValueLookup &lookup)
{
    QString text;
    int last = 0;
    auto it = referencePattern().globalMatch(expression);
    while (it.hasNext()) {
        const auto m = it.next();
        text += expression.mid(last, m.capturedStart() - last);
        text += lookup(odOfReference(m.captured(1)));
        last = m.capturedEnd();
    }
    text += expression.mid(last);
    text.replace(QLatin1Char('N'), valueText);
    return m_engine.evaluate(withMathSqrt(text), QString(), 1).toString();
}

/*
 * Checks unit-formula text, compiles it into script functions, and evaluates them under a time
 * limit. translate scans the text once and produces a script body, the referenced ods and a token
 * list. compiled wraps the body into a function of N and the references, caches it by text, and
 * also builds a NativeFormula from the tokens. call runs the native form when it is valid;
 * otherwise it calls the script function between the watchdog's begin and end, and repeats once
 * when a late stop hits it. FormulaWatchdog's thread shares the ticket, busy flag and start time
 * with callers only through atomics.
 */
#include "FormulaEngine.h"

#include "ValueConversion.h"

#include <QCoreApplication>
#include <QSet>
#include <chrono>
#include <algorithm>
#include <cmath>
#include <limits>

// ---- FormulaWatchdog ---------------------------------------------------------

FormulaWatchdog::FormulaWatchdog(QJSEngine *engine, int limitMs)
    : m_engine(engine), m_limitMs(limitMs), m_thread([this] { run(); })
{
}

// The thread waits on m_wake with predicates that test m_stop. Setting the flag, notifying and
// joining therefore ends it within one wake, whether it sleeps or ticks.
FormulaWatchdog::~FormulaWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex because the thread checks its predicates while holding it. A store
        // outside could fall between that check and the thread going to sleep, so the notify would
        // be lost and join would hang.
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// Steady clock, so changes to the wall clock cannot make a call look long or short. Only
// differences between two readings mean anything.
qint64 FormulaWatchdog::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

quint64 FormulaWatchdog::begin()
{
    // The start is stored before the ticket is raised. A thread that reads the new ticket
    // therefore also sees this start, and never judges this call by its predecessor's start.
    m_startedNs = nowNs();
    // Tickets start at 1, so the initial m_stoppedTicket of 0 matches no call.
    const quint64 ticket = ++m_ticket;
    m_busy = true;
    // The thread sets m_idle before it looks at m_busy, this side the other
    // way round: one of the two sees the other's store, so a call is never
    // left unwatched and the lock is only taken to wake a sleeping thread.
    if (m_idle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wake.notify_one();
    }
    return ticket;
}

// Clears busy first. An engine that is not interrupted means nothing was stopped. Otherwise the
// flag is cleared, and the stop belongs to this call only when the thread recorded this ticket;
// any other stop came from an earlier call and only delays this one.
bool FormulaWatchdog::end(quint64 ticket, bool *stoppedLate)
{
    m_busy = false;
    if (stoppedLate)
        *stoppedLate = false;
    if (!m_engine->isInterrupted())
        return false;
    m_engine->setInterrupted(false);
    const bool mine = m_stoppedTicket == ticket;
    if (!mine && stoppedLate)
        *stoppedLate = true;
    return mine;
}

void FormulaWatchdog::run()
{
    // Calls take microseconds and come in bursts (a table's values). Woken
    // by the first call after a quiet spell, the thread then looks every
    // half limit for as long as calls keep coming, instead of being woken
    // for each of them; a call is stopped once it has run for the limit, at
    // most half a limit late. After a second without calls it sleeps again.
    const auto tick = std::chrono::milliseconds(std::max(1, m_limitMs / 2));
    // Number of consecutive quiet ticks that make up about a second. With a 100 ms limit a tick is
    // 50 ms, so 20 ticks; with a 1 ms limit the tick is floored to 1 ms, so 1000 ticks.
    const int quietTicksBeforeSleep = std::max(1, 1000 / std::max(1, m_limitMs / 2));
    // The limit in nanoseconds, for comparing with nowNs: 100 ms gives 100,000,000.
    const qint64 limitNs = qint64(m_limitMs) * 1000 * 1000;
    // The mutex stays held for the whole loop except inside the two waits, which release it while
    // sleeping.
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        // Sleeps until a call starts or destruction begins. m_idle lets begin skip the lock and
        // notify while the thread is already ticking.
        m_idle = true;
        m_wake.wait(lock, [this] { return m_stop || m_busy.load(); });
        m_idle = false;
        quint64 lastTicket = 0;
        int quietTicks = 0;
        while (!m_stop && quietTicks < quietTicksBeforeSleep) {
            // Sleeps one tick. Only m_stop ends the wait early, so calls starting during the tick
            // do not wake the thread.
            m_wake.wait_for(lock, tick, [this] { return m_stop; });
            if (m_stop)
                break;
            const quint64 ticket = m_ticket;
            // A tick counts as quiet only when no ticket was issued since the last tick and no
            // call is running. Any activity resets the count to zero.
            quietTicks = ticket == lastTicket && !m_busy ? quietTicks + 1 : 0;
            lastTicket = ticket;
            const qint64 started = m_startedNs;
            // The ticket read again: a call that began meanwhile is not
            // judged by its predecessor's start.
            if (m_busy && m_ticket == ticket && nowNs() - started >= limitNs && m_stoppedTicket != ticket) {
                // The ticket is recorded before the engine is interrupted, so end() of that call,
                // once it sees the interruption, finds its own ticket. The != test keeps the same
                // call from being stopped twice.
                m_stoppedTicket = ticket;
                m_engine->setInterrupted(true);
            }
        }
    }
}

// ---- Formula text -------------------------------------------------------------

namespace {
// A referenced object: "[60FB0120]"; six to eight hex digits, the first six
// are the od.
bool referenceContent(QStringView content, quint32 *od)
{
    // For "60FB0120" the eight digits pass, and the first six, "60FB01", give od 0x60FB01; the
    // last two digits are not kept.
    if (content.size() < 6 || content.size() > 8)
        return false;
    for (QChar c : content) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    *od = content.left(6).toUInt(nullptr, 16);
    return true;
}

// ASCII letters and underscore only, so letters of other scripts end up in the "not allowed"
// error.
bool isIdentifierStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || c == QLatin1Char('_');
}

bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Names accepted after "Math.". Built once on first use; initialising a local static is
// thread-safe in C++11.
const QSet<QString> &mathNames()
{
    static const QSet<QString> names{
        QStringLiteral("abs"),   QStringLiteral("sqrt"),  QStringLiteral("cbrt"),  QStringLiteral("pow"),
        QStringLiteral("min"),   QStringLiteral("max"),   QStringLiteral("floor"), QStringLiteral("ceil"),
        QStringLiteral("round"), QStringLiteral("trunc"), QStringLiteral("sign"),  QStringLiteral("log"),
        QStringLiteral("log10"), QStringLiteral("log2"),  QStringLiteral("exp"),   QStringLiteral("sin"),
        QStringLiteral("cos"),   QStringLiteral("tan"),   QStringLiteral("asin"),  QStringLiteral("acos"),
        QStringLiteral("atan"),  QStringLiteral("atan2"), QStringLiteral("hypot"), QStringLiteral("PI"),
        QStringLiteral("E"),
    };
    return names;
}

// Reads an expression token by token and writes the script body from the
// tokens it accepts, so that nothing but arithmetic ever reaches the engine.
struct Translation
{
    // Script text made only of accepted tokens, with each reference replaced by its parameter
    // name.
    QString body;
    // One entry per appearance: a reference written twice gets two entries and two parameters.
    QList<quint32> refs;
    QString error;
    QVector<NativeFormula::Token> tokens; // the accepted tokens, for the native evaluator
};

NativeFormula::Token token(NativeFormula::Token::Kind kind, double number = 0, int ref = 0)
{
    NativeFormula::Token t;
    t.kind = kind;
    t.number = number;
    t.ref = ref;
    return t;
}

// Scans left to right, tracking parenthesis depth and whether the last token ends an operand. That
// rejects two operands in a row, such as "2 3" or "N [60FB0120]". Operators may follow operators,
// so unary minus is allowed. The first problem found ends the scan and sets error; the fields
// filled so far are kept.
Translation translate(const QString &expression)
{
    Translation t;
    // Checked before scanning, which bounds the cost of every later step.
    if (expression.size() > FormulaEngine::kMaxExpressionLength) {
        t.error = QStringLiteral("formula longer than %1 characters").arg(FormulaEngine::kMaxExpressionLength);
        return t;
    }
    int depth = 0;
    bool operand = false; // whether the last token ends an operand
    const int n = expression.size();
    for (int i = 0; i < n;) {
        const QChar c = expression.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A number starts with a digit, or with '.' followed by a digit, so ".5" is accepted.
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && expression.at(i + 1).isDigit())) {
            int j = i;
            // Digits and dots are gathered as one run; parseCDecimal then decides whether the
            // whole run is a number.
            while (j < n && (expression.at(j).isDigit() || expression.at(j) == QLatin1Char('.')))
                ++j;
            // An exponent is taken only when digits follow it. In "2e" the 'e' is left over, then
            // rejected by the identifier branch as a word that is not allowed.
            if (j < n && (expression.at(j) == QLatin1Char('e') || expression.at(j) == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (expression.at(k) == QLatin1Char('+') || expression.at(k) == QLatin1Char('-')))
                    ++k;
                if (k < n && expression.at(k).isDigit()) {
                    j = k;
                    while (j < n && expression.at(j).isDigit())
                        ++j;
                }
            }
            double value = 0;
            const QString number = expression.mid(i, j - i);
            // Decimal only: "010" would be octal and "0x10" hex to the engine.
            if (!parseCDecimal(number, &value) || (number.size() > 1 && number.at(0) == QLatin1Char('0')
                                                    && number.at(1).isDigit())) {
                t.error = QStringLiteral("\"%1\" is not a decimal number").arg(number);
                return t;
            }
            if (operand) {
                t.error = QStringLiteral("a number follows an operand at \"%1\"").arg(number);
                return t;
            }
            t.body += number;
            t.tokens.append(token(NativeFormula::Token::Number, value));
            operand = true;
            i = j;
            continue;
        }
        if (isIdentifierStart(c)) {
            int j = i;
            // Dots are part of a word, so "Math.sqrt" is read as one word, and "Math.foo" fails
            // the lookup below.
            while (j < n && (isIdentifierPart(expression.at(j)) || expression.at(j) == QLatin1Char('.')))
                ++j;
            const QString word = expression.mid(i, j - i);
            QString script;
            // Only N, bare sqrt (rewritten to Math.sqrt) and Math.<name> from mathNames are
            // accepted; "PI" alone is rejected.
            if (word == QLatin1String("N"))
                script = word;
            else if (word == QLatin1String("sqrt"))
                script = QStringLiteral("Math.sqrt");
            else if (word.startsWith(QLatin1String("Math.")) && mathNames().contains(word.mid(5)))
                script = word;
            if (script.isEmpty()) {
                t.error = QStringLiteral("\"%1\" is not allowed in a formula").arg(word.left(40));
                return t;
            }
            if (operand) {
                t.error = QStringLiteral("\"%1\" follows an operand").arg(word.left(40));
                return t;
            }
            t.body += script;
            // Every Math name but sqrt is recorded as Other, and so are '%' and ',' below.
            t.tokens.append(token(script == QLatin1String("N")           ? NativeFormula::Token::N
                                  : script == QLatin1String("Math.sqrt") ? NativeFormula::Token::Sqrt
                                                                         : NativeFormula::Token::Other));
            // N and the constants PI and E end an operand; function names do not, since a '(' must
            // follow them.
            operand = script == QLatin1String("N") || script == QLatin1String("Math.PI") || script == QLatin1String("Math.E");
            i = j;
            continue;
        }
        if (c == QLatin1Char('[')) {
            // The first ']' after the '[' closes the reference; what lies between must be six to
            // eight hex digits.
            const int close = expression.indexOf(QLatin1Char(']'), i + 1);
            quint32 od = 0;
            if (close < 0 || !referenceContent(QStringView(expression).mid(i + 1, close - i - 1), &od)) {
                t.error = QStringLiteral("\"%1\" is not a reference to an object").arg(expression.mid(i, 12));
                return t;
            }
            if (operand) {
                t.error = QStringLiteral("a reference follows an operand");
                return t;
            }
            // The reference becomes r0, r1, … by its position in refs, so the od text never
            // reaches the script.
            t.body += QStringLiteral("r%1").arg(t.refs.size());
            t.tokens.append(token(NativeFormula::Token::Ref, 0, t.refs.size()));
            t.refs.append(od);
            operand = true;
            i = close + 1;
            continue;
        }
        switch (c.unicode()) {
        case '(':
            // '(' counts toward a depth limit of kMaxNesting; ')' below may not take the depth
            // under zero.
            if (++depth > FormulaEngine::kMaxNesting) {
                t.error = QStringLiteral("parentheses nested deeper than %1").arg(FormulaEngine::kMaxNesting);
                return t;
            }
            operand = false;
            break;
        case ')':
            if (--depth < 0) {
                t.error = QStringLiteral("\")\" without \"(\"");
                return t;
            }
            operand = true;
            break;
        case '/':
            if (i + 1 < n && (expression.at(i + 1) == QLatin1Char('/') || expression.at(i + 1) == QLatin1Char('*'))) {
                t.error = QStringLiteral("comments are not allowed in a formula");
                return t;
            }
            Q_FALLTHROUGH();
        case '+':
        case '-':
        case '*':
        case '%':
        case ',':
            operand = false;
            break;
        default:
            t.error = QStringLiteral("\"%1\" is not allowed in a formula").arg(c);
            return t;
        }
        // Native token for the accepted punctuation; '%' and ',' become Other.
        switch (c.unicode()) {
        case '(': t.tokens.append(token(NativeFormula::Token::Open)); break;
        case ')': t.tokens.append(token(NativeFormula::Token::Close)); break;
        case '+': t.tokens.append(token(NativeFormula::Token::Plus)); break;
        case '-': t.tokens.append(token(NativeFormula::Token::Minus)); break;
        case '*': t.tokens.append(token(NativeFormula::Token::Times)); break;
        case '/': t.tokens.append(token(NativeFormula::Token::Divide)); break;
        default: t.tokens.append(token(NativeFormula::Token::Other)); break;
        }
        // One space around operators keeps "N- -1" from becoming "N--1".
        t.body += QLatin1Char(' ');
        t.body += c;
        t.body += QLatin1Char(' ');
        ++i;
    }
    // Unclosed '(' is found only here, after the whole text. Text with no tokens, such as "" or "
    // ", is reported as empty.
    if (depth != 0)
        t.error = QStringLiteral("\"(\" without \")\"");
    else if (t.body.trimmed().isEmpty())
        t.error = QStringLiteral("empty formula");
    return t;
}
} // namespace

// Translates without an engine; nothing is compiled or cached.
QString FormulaEngine::checkExpression(const QString &expression)
{
    return translate(expression).error;
}

// For text that fails, the ods read before the failure.
QList<quint32> FormulaEngine::referencedODs(const QString &expression)
{
    return translate(expression).refs;
}

// ---- FormulaEngine ------------------------------------------------------------

FormulaEngine::FormulaEngine(int timeLimitMs) : m_watchdog(&m_engine, timeLimitMs) {}

FormulaEngine::~FormulaEngine() = default;

// Compiles and caches the formula as a side effect.
bool FormulaEngine::evaluatesNatively(const QString &expression)
{
    return m_nativeArithmetic && compiled(expression).native.isValid();
}

FormulaEngine::Compiled &FormulaEngine::compiled(const QString &expression)
{
    // m_lastExpression shares the string's buffer and keeps it alive. Because of implicit sharing
    // that buffer cannot change or be reused, so the same data pointer and size mean the same
    // text, found without hashing it.
    if (m_last && expression.constData() == m_lastExpression.constData() && expression.size() == m_lastExpression.size())
        return *m_last;
    auto found = m_cache.find(expression);
    if (found != m_cache.end()) {
        m_lastExpression = expression;
        m_last = &*found;
        return *found;
    }

    // Failures are cached too, so bad text is translated only once.
    Compiled c;
    const Translation t = translate(expression);
    if (!t.error.isEmpty()) {
        c.error = t.error;
    } else {
        c.refs = t.refs;
        QString params = QStringLiteral("N");
        for (int i = 0; i < c.refs.size(); ++i)
            params += QStringLiteral(",r%1").arg(i);
        // For "N*[60FB0120]/2" the body is "N * r0 / 2" and the source "(function(N,r0) { return
        // (N * r0 / 2); })".
        const QString source = QStringLiteral("(function(%1) { return (%2); })").arg(params, t.body);
        bool stopped = false;
        // Compiling also runs under the watchdog, and is repeated once when a stop meant for an
        // earlier call arrives.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const quint64 ticket = m_watchdog.begin();
            c.function = m_engine.evaluate(source, QString(), 1);
            bool stoppedLate = false;
            stopped = m_watchdog.end(ticket, &stoppedLate);
            if (!stoppedLate)
                break; // else a stop meant for an earlier call hit this one: once more
        }
        // On a failure the error is either the timeout or the engine's message for the value
        // evaluate returned, and function is reset so later calls see it is not callable.
        if (stopped || !c.function.isCallable()) {
            c.error = stopped ? QStringLiteral("compiling the formula took too long") : c.function.toString();
            c.function = QJSValue();
        } else {
            c.native = NativeFormula::compile(t.tokens); // only what the engine accepts too
        }
    }
    // Cleared before the insert, and m_last is set right after, so no pointer into the cleared
    // hash is used again.
    if (m_cache.size() > 4096)
        m_cache.clear(); // formulas come from a bounded database; this only guards against churn
    m_lastExpression = expression;
    m_last = &*m_cache.insert(expression, c); // QHash nodes stay where they are until removed
    return *m_last;
}

bool FormulaEngine::call(Compiled &c, double n, const Values &refs, double *value, QString *error)
{
    if (m_nativeArithmetic && c.native.isValid()) {
        // Plain arithmetic: the same numbers as the engine gives, without
        // the engine's call and its watchdog.
        const double d = c.native.evaluate(n, refs.constData(), refs.size());
        // Non-finite results are reported with the same text the engine path gives: 1/0 gives
        // "Infinity", 0/0 gives "NaN".
        if (!std::isfinite(d)) {
            *error = QStringLiteral("the formula gives %1")
                         .arg(std::isnan(d) ? QStringLiteral("NaN") : d > 0 ? QStringLiteral("Infinity")
                                                                          : QStringLiteral("-Infinity"));
            return false;
        }
        *value = d;
        return true;
    }
    // N is the first argument, followed by one per reference in r order.
    const int count = refs.size() + 1;
    while (m_args.size() > count) {
        m_args.removeLast();
        m_argValues.removeLast();
    }
    while (m_args.size() < count) {
        m_args.append(QJSValue());
        m_argValues.append(std::numeric_limits<double>::quiet_NaN()); // equal to nothing: set below
    }
    for (int i = 0; i < count; ++i) {
        const double v = i == 0 ? n : refs.at(i - 1);
        // Only changed values get a new QJSValue. The signbit test separates 0 and -0, which
        // compare equal but differ in 1/N. NaN never equals itself, so a NaN slot, including a
        // newly added one, is always set.
        if (!(m_argValues.at(i) == v) || std::signbit(v) != std::signbit(m_argValues.at(i))) {
            m_args[i] = QJSValue(v);
            m_argValues[i] = v;
        }
    }
    // Two attempts at most. If late stops hit both, the call ends with the "was stopped" error
    // after the loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const quint64 ticket = m_watchdog.begin();
        const QJSValue result = c.function.call(m_args);
        bool stoppedLate = false;
        if (m_watchdog.end(ticket, &stoppedLate)) {
            *error = QStringLiteral("the formula ran longer than %1 ms").arg(m_watchdog.limitMs());
            return false;
        }
        if (stoppedLate)
            continue; // a stop meant for an earlier call hit this one
        if (result.isError()) {
            *error = result.toString();
            return false;
        }
        // The result is converted to a number; NaN and infinities are refused.
        const double d = result.toNumber();
        if (!std::isfinite(d)) {
            *error = QStringLiteral("the formula gives %1").arg(result.toString());
            return false;
        }
        *value = d;
        return true;
    }
    *error = QStringLiteral("the formula was stopped");
    return false;
}

int FormulaEngine::decimalsForStep(double step)
{
    // Shown with d decimals, a value is off by at most half of 10^-d; one
    // raw step apart must stay more than twice that, so the value converts
    // back to its own raw value.
    step = std::fabs(step);
    // A zero, negative-zero or non-finite step gives the most decimals, 15.
    if (!std::isfinite(step) || step <= 0)
        return 15;
    // Step 0.1: −log10(0.05) ≈ 1.30, so 2 decimals. Step 1: −log10(0.5) ≈ 0.30, so 1. Step 2 or
    // more gives 0 after clamping.
    return qBound(0, static_cast<int>(std::ceil(-std::log10(step / 2))), 15);
}

int FormulaEngine::decimalsFor(Compiled &c, double n, double value, const Values &refs)
{
    // The probe belongs to one set of referenced values; when they change, the formula's slope
    // over N can change too.
    const bool sameRefs = c.probedRefs.size() == refs.size()
                          && std::equal(refs.constBegin(), refs.constEnd(), c.probedRefs.constBegin());
    if (!c.probed || !sameRefs) {
        c.probed = true;
        c.probedRefs = QVector<double>(refs.constBegin(), refs.constEnd());
        c.affine = false;
        // Affine in N when four points lie on one line.
        double f0 = 0, f1 = 0, fBig = 0, fNeg = 0;
        QString ignored;
        constexpr double kFar = 1048576;
        // Probes N = 0, 1, 2^20 and −2^20; a failed probe leaves affine false. For N*0.1: f0 = 0,
        // f1 = 0.1, and fBig = 104857.6 lies on the line, so the formula is affine with 2
        // decimals.
        if (call(c, 0, refs, &f0, &ignored) && call(c, 1, refs, &f1, &ignored) && call(c, kFar, refs, &fBig, &ignored)
            && call(c, -kFar, refs, &fNeg, &ignored)) {
            const double slope = f1 - f0;
            const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * qMax(1.0, std::fabs(b)); };
            // A slope of zero is excluded. A constant formula then takes the neighbour path, which
            // finds a zero step and gives 15 decimals.
            if (slope != 0 && near(fBig, f0 + slope * kFar) && near(fNeg, f0 - slope * kFar)) {
                c.affine = true;
                c.affineDecimals = decimalsForStep(slope);
            }
        }
    }
    if (c.affine)
        return c.affineDecimals;
    // Elsewhere the step depends on N: the smaller one to either side.
    double below = 0, above = 0;
    QString ignored;
    double step = std::numeric_limits<double>::infinity();
    // Example Math.sqrt(N) at N = 100: the step below is 0.0501 and above 0.0499; the smaller
    // gives 2 decimals.
    if (call(c, n - 1, refs, &below, &ignored))
        step = std::fabs(value - below);
    if (call(c, n + 1, refs, &above, &ignored) && std::fabs(above - value) < step)
        step = std::fabs(above - value);
    // When both neighbours fail the step stays infinite and is passed as 0, giving 15 decimals.
    return decimalsForStep(std::isfinite(step) ? step : 0);
}

FormulaResult FormulaEngine::evaluate(const QString &expression, double n, const NumberLookup &lookup, bool wantDecimals)
{
    FormulaResult r;
    // A compile failure is returned as the result's error.
    Compiled &c = compiled(expression);
    if (!c.function.isCallable()) {
        r.error = c.error;
        return r;
    }
    Values refs;
    // Values are collected in the order of c.refs, matching r0, r1, ….
    for (quint32 od : c.refs) {
        double v = 0;
        if (!lookup(od, &v)) {
            // Each missing od is listed once, and all are collected, so the error names every one,
            // as six uppercase hex digits.
            if (!r.missing.contains(od))
                r.missing.append(od);
            continue;
        }
        refs.append(v);
    }
    if (!r.missing.isEmpty()) {
        QStringList keys;
        for (quint32 od : r.missing)
            keys << QStringLiteral("%1").arg(od, 6, 16, QLatin1Char('0')).toUpper();
        r.error = QStringLiteral("no value for %1").arg(keys.join(QLatin1String(", ")));
        return r;
    }
    if (!call(c, n, refs, &r.value, &r.error))
        return r;
    // Asked for only, since it may cost up to four probes and two neighbour calls.
    if (wantDecimals)
        r.decimals = decimalsFor(c, n, r.value, refs);
    r.ok = true;
    return r;
}

QString FormulaEngine::evaluate(const QString &expression, const QString &valueText, const ValueLookup &lookup)
{
    double n = 0;
    // The value text and each referenced text must pass parseCDecimal; a referenced text that
    // fails counts as missing.
    if (!parseCDecimal(valueText, &n))
        return QStringLiteral("\"%1\" is not a number").arg(valueText.left(40));
    const FormulaResult r = evaluate(expression, n, [&lookup](quint32 od, double *v) {
        return parseCDecimal(lookup(od), v);
    });
    // Seventeen significant digits are enough to read a double back exactly.
    return r.ok ? QString::number(r.value, 'g', 17) : r.error;
}

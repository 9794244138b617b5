/*
 * Compiles the tokens of a unit formula into a postfix program and runs that program on a small
 * stack of doubles. compile parses with the recursive-descent Parser, then walks the program,
 * counting pushes and pops to find the deepest the stack gets. evaluate reserves that depth before
 * it runs. An empty program marks tokens that were not accepted. evaluate returns NaN for a
 * reference index outside the given values or when the program leaves nothing on the stack.
 */
#include "NativeFormula.h"

#include <QVarLengthArray>
#include <cmath>
#include <limits>

// Recursive descent over the tokens, writing the program in postfix order:
//   sum     := product (("+" | "-") product)*
//   product := unary (("*" | "/") unary)*
//   unary   := ("+" | "-") unary | primary
//   primary := number | N | reference | "(" sum ")" | sqrt "(" sum ")"
// This is the script language's grammar for these tokens.
class NativeFormula::Parser
{
public:
    explicit Parser(const QVector<Token> &tokens) : m_tokens(tokens) {}

    bool parse(QVector<Step> &program)
    {
        // Parsing fails unless sum consumed every token, so trailing tokens such as the ")" in
        // "N)" reject the whole formula; program is left untouched on failure.
        if (!sum() || m_at != m_tokens.size())
            return false;
        program = m_program;
        return true;
    }

private:
    // Deeper than any formula the checks let through (32 levels of
    // parentheses); a longer chain of signs is left to the script engine.
    static constexpr int kMaxDepth = 200;

    bool sum()
    {
        if (!product())
            return false;
        while (peek(Token::Plus) || peek(Token::Minus)) {
            const Step::Op op = m_tokens.at(m_at++).kind == Token::Plus ? Step::Add : Step::Subtract;
            if (!product())
                return false;
            appendStep(op);
        }
        return true;
    }
    bool product()
    {
        if (!unary())
            return false;
        while (peek(Token::Times) || peek(Token::Divide)) {
            const Step::Op op = m_tokens.at(m_at++).kind == Token::Times ? Step::Multiply : Step::Divide;
            if (!unary())
                return false;
            appendStep(op);
        }
        return true;
    }
    bool unary()
    {
        // Every nesting path (parentheses, sqrt, chains of signs) passes through unary, so
        // counting depth here bounds the recursion for all of them.
        if (++m_depth > kMaxDepth)
            return false;
        bool ok;
        if (peek(Token::Plus)) { // a number stays the number
            ++m_at;
            ok = unary();
        } else if (peek(Token::Minus)) {
            ++m_at;
            ok = unary();
            // Negate follows its operand's steps, so "-N*2" becomes PushN Negate PushNumber
            // Multiply and the sign applies before the product, as unary signs bind tighter.
            if (ok)
                appendStep(Step::Negate);
        } else {
            ok = primary();
        }
        --m_depth;
        return ok;
    }
    bool primary()
    {
        if (m_at >= m_tokens.size())
            return false;
        const Token &t = m_tokens.at(m_at++);
        switch (t.kind) {
        case Token::Number:
            m_program.append(Step{Step::PushNumber, t.number, 0});
            return true;
        case Token::N:
            m_program.append(Step{Step::PushN, 0, 0});
            return true;
        case Token::Ref:
            m_program.append(Step{Step::PushRef, 0, t.ref});
            return true;
        case Token::Open:
            // Parentheses emit no step of their own: the postfix order already carries the
            // grouping.
            return sum() && expect(Token::Close);
        case Token::Sqrt:
            if (!expect(Token::Open) || !sum() || !expect(Token::Close))
                return false;
            appendStep(Step::SquareRoot);
            return true;
        default:
            return false;
        }
    }
    bool peek(Token::Kind kind) const { return m_at < m_tokens.size() && m_tokens.at(m_at).kind == kind; }
    bool expect(Token::Kind kind)
    {
        if (!peek(kind))
            return false;
        ++m_at;
        return true;
    }
    void appendStep(Step::Op op) { m_program.append(Step{op, 0, 0}); }

    const QVector<Token> &m_tokens;
    int m_at = 0;
    int m_depth = 0;
    QVector<Step> m_program;
};

NativeFormula NativeFormula::compile(const QVector<Token> &tokens)
{
    NativeFormula f;
    QVector<Step> program;
    if (!Parser(tokens).parse(program))
        return f;
    // Pushes add one to the depth, Negate and SquareRoot leave it unchanged, and each binary step
    // pops one. For "N*[a]/[b]" the program PushN PushRef Multiply PushRef Divide gives depths 1,
    // 2, 1, 2, 1, so the deepest is 2.
    int depth = 0, deepest = 0;
    for (const Step &s : program) {
        if (s.op == Step::PushNumber || s.op == Step::PushN || s.op == Step::PushRef)
            deepest = std::max(deepest, ++depth);
        else if (s.op != Step::Negate && s.op != Step::SquareRoot)
            --depth;
    }
    f.m_program = program;
    f.m_stackDepth = deepest;
    return f;
}

double NativeFormula::evaluate(double n, const double *refs, int refCount) const
{
    QVarLengthArray<double, 16> stack;
    // Reserving the deepest depth computed by compile means the appends below never grow the array
    // mid-run.
    stack.reserve(m_stackDepth);
    for (const Step &s : m_program) {
        switch (s.op) {
        case Step::PushNumber:
            stack.append(s.number);
            break;
        case Step::PushN:
            stack.append(n);
            break;
        case Step::PushRef:
            // An index outside refs yields NaN instead of reading past the array.
            if (s.ref < 0 || s.ref >= refCount)
                return std::numeric_limits<double>::quiet_NaN();
            stack.append(refs[s.ref]);
            break;
        case Step::Negate:
            stack.last() = -stack.last();
            break;
        case Step::SquareRoot:
            stack.last() = std::sqrt(stack.last());
            break;
        default: {
            // The right operand is on top and the left one beneath it. The result overwrites the
            // left in place, so "6 2 Divide" leaves 3 where 6 was.
            const double right = stack.last();
            stack.removeLast();
            double &left = stack.last();
            switch (s.op) {
            case Step::Add:
                left = left + right;
                break;
            case Step::Subtract:
                left = left - right;
                break;
            case Step::Multiply:
                left = left * right;
                break;
            // Divide is the only binary step left at this point.
            default:
                left = left / right;
                break;
            }
        }
        }
    }
    // The stack is empty only when the program is, which happens for a formula that did not
    // compile.
    return stack.isEmpty() ? std::numeric_limits<double>::quiet_NaN() : stack.last();
}

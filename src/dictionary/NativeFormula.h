#pragma once

#include <QVector>

// A unit formula of plain arithmetic, evaluated without the script engine.
//
// Nearly every formula of a parameter database is a product or quotient of
// N, constants and referenced objects ("N*[608F0120]/[608F0220]",
// "N/1000/sqrt(2)"). Those are compiled here into a short program that
// computes exactly what the script engine computes: numbers are IEEE
// doubles in both, + - * / and sqrt are correctly rounded, and the program
// keeps the script's order of evaluation (left to right, * and / before
// + and -, unary signs first). Anything else (%, other Math functions, a
// construct this parser does not know) is left to the script engine.
class NativeFormula
{
public:
    // One token of a formula that passed the formula checks.
    struct Token
    {
        enum Kind { Number, N, Ref, Plus, Minus, Times, Divide, Open, Close, Sqrt, Other };
        Kind kind = Other;
        double number = 0; // Number
        int ref = 0;       // Ref: index of the referenced value
    };

    // Compiles the tokens; isValid() is false when they are not plain
    // arithmetic this class evaluates exactly as the script engine does.
    static NativeFormula compile(const QVector<Token> &tokens);

    bool isValid() const { return !m_program.isEmpty(); }
    // The value for N and the referenced values (as many as the formula
    // references, in the order of the tokens' ref indexes). May be NaN or
    // infinite, as in the script engine.
    double evaluate(double n, const double *refs, int refCount) const;

private:
    struct Step
    {
        enum Op { PushNumber, PushN, PushRef, Negate, Add, Subtract, Multiply, Divide, SquareRoot };
        Op op = PushNumber;
        double number = 0;
        int ref = 0;
    };
    class Parser;

    QVector<Step> m_program; // postfix
    int m_stackDepth = 0;
};

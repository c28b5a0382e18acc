#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

class CVXString;
class TThermFkt;

// A function name used in an expression; the target is filled by linking
// (null: undefined, evaluates to `unresolved`: 0, or the gas constant for
// "R#", which databases write for R when they define no function R).
struct ThermFktReference
{
    QByteArray name;
    const TThermFkt* target = nullptr;
    double unresolved = 0.0;
};

// One instruction of the stack program of a range. Operands are ThermJet
// values; `index` selects a reference, `value` is a constant or exponent.
struct ThermFktOp
{
    enum Code : std::uint8_t { PushConst, PushT, PushP, PushRef, Add, Sub, Mul, Div, Neg, PowConst, Pow, Ln, Exp };
    Code code = PushConst;
    int index = 0;
    double value = 0.0;
};

struct ThermFktPolyTerm
{
    int power = 0;
    double coefficient = 0.0;
};

// One compiled temperature range: value = sum c_k T^k + a ln T + b T ln T
// + the program's result (empty program: nothing added).
struct ThermFktRange
{
    static constexpr int kMaxStack = 32;
    static constexpr int kMaxPower = 30; // |k| of polynomial terms

    double upper = 0.0;  // the range's upper limit
    QByteArray source;   // the expression as typed, blanks collapsed
    std::vector<ThermFktPolyTerm> poly;
    double lnT = 0.0;
    double tLnT = 0.0;
    std::vector<ThermFktOp> program;
};

// Compiles an expression of numbers, T, P, R, function names (with or
// without "#"), + - * /, ** (signed or parenthesised exponent), parentheses,
// LN, LOG (natural) and EXP. New names are appended to `references`. Fills
// poly, lnT, tLnT, program and source of `range`; false with `error` set on
// anything else.
bool CompileThermFktExpression(QByteArrayView text, ThermFktRange& range,
                               std::vector<ThermFktReference>& references, CVXString* error);

// The gas constant of expressions, J/(mol K).
inline constexpr double kThermFktGasConstant = 8.314472145136097;

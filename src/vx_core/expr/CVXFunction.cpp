#include "expr/CVXFunction.h"

#include "expr/CompiledDescriptor.h"
#include "expr/hooks.h"
#include "io/category.h"
#include "io/print.h"

#include "ChunkedDataStream.h"
#include "kernel_helpers.h"
#include "scoped_c_locale.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using core::expr::EvalIndices;
using core::expr::EvaluationContext;

namespace {

enum class Op : std::uint8_t {
    Number, Term, Neg, Not, Add, Sub, Mul, Div, Pow, Lt, Le, Gt, Ge, Eq, Ne, And, Or, Call
};

enum class Fn : std::uint8_t {
    Pow, Exp, Ln, Log10, Sqrt, Abs, Min, Max, Sin, Cos, Tan, Asin, Acos, Atan, Sinh, Cosh, Tanh,
    Floor, Ceil, Int, Sign, If
};

struct FunctionInfo
{
    const char* name;
    Fn fn;
    int arity; // -1: one or more
};

constexpr FunctionInfo kFunctions[] = {
    {"pow", Fn::Pow, 2},
    {"exp", Fn::Exp, 1},
    {"ln", Fn::Ln, 1},
    {"log", Fn::Ln, 1},
    {"log10", Fn::Log10, 1},
    {"sqrt", Fn::Sqrt, 1},
    {"abs", Fn::Abs, 1},
    {"min", Fn::Min, -1},
    {"max", Fn::Max, -1},
    {"sin", Fn::Sin, 1},
    {"cos", Fn::Cos, 1},
    {"tan", Fn::Tan, 1},
    {"asin", Fn::Asin, 1},
    {"acos", Fn::Acos, 1},
    {"atan", Fn::Atan, 1},
    {"sinh", Fn::Sinh, 1},
    {"cosh", Fn::Cosh, 1},
    {"tanh", Fn::Tanh, 1},
    {"floor", Fn::Floor, 1},
    {"ceil", Fn::Ceil, 1},
    {"int", Fn::Int, 1},
    {"sign", Fn::Sign, 1},
    {"if", Fn::If, 3},
};

// Names the hosts without a windowed program answer with -1, so scripts
// written for the windowed program still run.
constexpr const char* kReservedNames[] = {
    "active_frame_id", "last_plot_id", "last_plot_series_index"};

struct Instruction
{
    Op op;
    Fn fn;
    int count;     // term index, or argument count of a call
    double number; // the constant of Op::Number
};

// The evaluation stack lives on the evaluating thread's own stack up to this
// depth; only deeper programs take one from the heap.
constexpr int kLocalStack = 128;
// Deeper nesting of the text is refused rather than risking the parser's stack.
constexpr int kMaxTextNesting = 256;
// User functions that call user functions: more levels fail the evaluation.
constexpr int kMaxFunctionNesting = 100;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNameChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '#';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsTrue(double x)
{
    // NaN compares unequal to 0, so it counts as true, as conditions read it.
    return x != 0.0;
}

double Apply(Fn fn, const double* a, int n)
{
    switch (fn) {
    case Fn::Pow: return std::pow(a[0], a[1]);
    case Fn::Exp: return std::exp(a[0]);
    case Fn::Ln: return std::log(a[0]);
    case Fn::Log10: return std::log10(a[0]);
    case Fn::Sqrt: return std::sqrt(a[0]);
    case Fn::Abs: return std::fabs(a[0]);
    case Fn::Min:
    case Fn::Max: {
        // A NaN argument makes the result NaN rather than being skipped.
        double m = a[0];
        for (int i = 1; i < n; ++i)
            if (std::isnan(a[i]) || (fn == Fn::Min ? a[i] < m : a[i] > m)) m = a[i];
        return m;
    }
    case Fn::Sin: return std::sin(a[0]);
    case Fn::Cos: return std::cos(a[0]);
    case Fn::Tan: return std::tan(a[0]);
    case Fn::Asin: return std::asin(a[0]);
    case Fn::Acos: return std::acos(a[0]);
    case Fn::Atan: return std::atan(a[0]);
    case Fn::Sinh: return std::sinh(a[0]);
    case Fn::Cosh: return std::cosh(a[0]);
    case Fn::Tanh: return std::tanh(a[0]);
    case Fn::Floor: return std::floor(a[0]);
    case Fn::Ceil: return std::ceil(a[0]);
    case Fn::Int: return std::trunc(a[0]);
    case Fn::Sign: return std::isnan(a[0]) ? a[0] : double((a[0] > 0.0) - (a[0] < 0.0));
    case Fn::If: return IsTrue(a[0]) ? a[1] : a[2];
    }
    return 0.0;
}

std::recursive_mutex& compileMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

void Warn(const QString& text)
{
    vx::io::print(vx::io::CalcWarning, text);
}

// The user functions under evaluation on this thread, outermost first. A
// function that appears twice is a cycle; it is caught before it recurses.
struct CallStack
{
    struct Entry
    {
        const CVXFunction* function;
        const char* name; // as the caller wrote it; null for the outermost expression
    };
    Entry entries[kMaxFunctionNesting];
    int depth = 0;
};

thread_local CallStack callStack;

} // namespace

struct CVXFunction::Term
{
    enum class Kind { BuiltIn, UserVariable, UserFunction, Reserved, Gui, Descriptor };

    CVXString name; // as written, "::" included
    int position = 0;
    Kind kind = Kind::Reserved;
    bool global = false; // "::": a name of the default context
    std::shared_ptr<const core::expr::CompiledDescriptor> descriptor;

    const char* Bare() const { return name.GetString() + (global ? 2 : 0); }
};

struct CVXFunction::Program
{
    std::vector<Instruction> code;
    std::vector<Term> terms;
    int maxDepth = 0;
};

namespace {

struct Fault
{
    QString message;
    int position; // 0-based
};

// Infix text to postfix program by recursive descent, one function per
// precedence level, lowest first.
class Parser
{
public:
    Parser(const char* text, CVXFunction::Program& program) : text_(text), program_(program) { }

    void Parse()
    {
        Next();
        if (token_.kind == Tok::End) throw Fault{QStringLiteral("empty expression"), 0};
        ParseOr();
        if (token_.kind != Tok::End) Unexpected();
    }

private:
    enum class Tok { End, Number, Name, Operator, Open, Close, Semicolon, Comma };

    struct Token
    {
        Tok kind = Tok::End;
        int begin = 0;
        int length = 0;
        double number = 0.0;
    };

    std::string TokenText() const { return std::string(text_ + token_.begin, token_.length); }

    bool IsOp(const char* op) const
    {
        return token_.kind == Tok::Operator &&
            std::string_view(text_ + token_.begin, token_.length) == op;
    }

    void Next()
    {
        int p = pos_;
        while (IsBlank(text_[p])) ++p;
        token_ = Token{Tok::End, p, 0, 0.0};
        const char c = text_[p];
        if (c == '\0') {
            pos_ = p;
            return;
        }
        int q = p;
        if (IsDigit(c) || (c == '.' && IsDigit(text_[p + 1]))) {
            ScanNumber(q);
        } else if (IsLetter(c) || c == '_' || c == '%' || (c == ':' && text_[p + 1] == ':')) {
            ScanName(q);
        } else if (const Tok punctuation = Punctuation(c); punctuation != Tok::End) {
            token_.kind = punctuation;
            ++q;
        } else {
            static constexpr const char* kTwoCharOps[] = {"||", "&&", "==", "!=", "<=", ">=", "**"};
            token_.kind = Tok::Operator;
            for (const char* op : kTwoCharOps)
                if (c == op[0] && text_[p + 1] == op[1]) q = p + 2;
            if (q == p) {
                if (c == '=')
                    throw Fault{QStringLiteral("'=' is no operator, compare with '=='"), p};
                if (c == '&' || c == '|')
                    throw Fault{
                        QStringLiteral("'%1' is no operator, use '%1%1'").arg(QChar::fromLatin1(c)),
                        p};
                if (std::string_view("+-*/^<>!").find(c) == std::string_view::npos)
                    throw Fault{QStringLiteral("unexpected character '%1'")
                                    .arg(Utf8(std::string(1, c).c_str())),
                        p};
                q = p + 1;
            }
        }
        token_.length = q - p;
        pos_ = q;
    }

    static Tok Punctuation(char c)
    {
        switch (c) {
        case '(': return Tok::Open;
        case ')': return Tok::Close;
        case ';': return Tok::Semicolon;
        case ',': return Tok::Comma;
        default: return Tok::End;
        }
    }

    void ScanNumber(int& q)
    {
        const int p = q;
        while (IsDigit(text_[q])) ++q;
        if (text_[q] == '.') {
            ++q;
            while (IsDigit(text_[q])) ++q;
        }
        if (text_[q] == 'e' || text_[q] == 'E') {
            int e = q + 1;
            if (text_[e] == '+' || text_[e] == '-') ++e;
            if (IsDigit(text_[e])) {
                while (IsDigit(text_[e])) ++e;
                q = e;
            }
        }
        // Only the characters scanned above reach strtod, so "inf", "nan" and
        // hexadecimal forms never count as numbers; the C locale keeps the
        // decimal point a point whatever the host set.
        const std::string digits(text_ + p, q - p);
        token_.kind = Tok::Number;
        token_.number = strtod_l(digits.c_str(), nullptr, common::ScopedCLocale::handle());
    }

    // [::][%n%] letter-or-_ {letter, digit, _, #} {$ part}
    void ScanName(int& q)
    {
        if (text_[q] == ':') q += 2;
        if (text_[q] == '%') {
            const int start = q++;
            if (!IsDigit(text_[q]))
                throw Fault{QStringLiteral("size class number expected after '%'"), start};
            while (IsDigit(text_[q])) ++q;
            if (text_[q] != '%')
                throw Fault{QStringLiteral("'%' expected after size class number"), q};
            ++q;
        }
        if (!IsLetter(text_[q]) && text_[q] != '_') throw Fault{QStringLiteral("name expected"), q};
        while (IsNameChar(text_[q])) ++q;
        while (text_[q] == '$') {
            ++q;
            if (!IsNameChar(text_[q]))
                throw Fault{QStringLiteral("name part expected after '$'"), q};
            while (IsNameChar(text_[q])) ++q;
        }
        token_.kind = Tok::Name;
    }

    [[noreturn]] void Unexpected() const
    {
        switch (token_.kind) {
        case Tok::End: throw Fault{QStringLiteral("unexpected end of expression"), token_.begin};
        case Tok::Comma:
            throw Fault{QStringLiteral("unexpected ',' (numbers take a decimal point, function "
                                       "arguments are separated by ';')"),
                token_.begin};
        default:
            throw Fault{
                QStringLiteral("unexpected '%1'").arg(Utf8(TokenText().c_str())), token_.begin};
        }
    }

    void Emit(Op op, int count = 0, double number = 0.0, Fn fn = {})
    {
        program_.code.push_back({op, fn, count, number});
        switch (op) {
        case Op::Number:
        case Op::Term: ++depth_; break;
        case Op::Neg:
        case Op::Not: break;
        case Op::Call: depth_ += 1 - count; break;
        default: --depth_; break;
        }
        program_.maxDepth = std::max(program_.maxDepth, depth_);
    }

    // Guards the recursion of nested parentheses, calls and unary operators.
    struct Nesting
    {
        explicit Nesting(Parser& p) : parser(p)
        {
            if (++parser.nesting_ > kMaxTextNesting)
                throw Fault{QStringLiteral("expression nested too deeply"), parser.token_.begin};
        }
        ~Nesting() { --parser.nesting_; }
        Parser& parser;
    };

    template <class Operand>
    void ParseLevel(std::initializer_list<std::pair<const char*, Op>> ops, Operand operand)
    {
        (this->*operand)();
        for (;;) {
            const auto it = std::find_if(
                ops.begin(), ops.end(), [this](const auto& o) { return IsOp(o.first); });
            if (it == ops.end()) return;
            Next();
            (this->*operand)();
            Emit(it->second);
        }
    }

    void ParseOr()
    {
        Nesting guard(*this);
        ParseLevel({{"||", Op::Or}}, &Parser::ParseAnd);
    }
    void ParseAnd() { ParseLevel({{"&&", Op::And}}, &Parser::ParseEquality); }
    void ParseEquality() { ParseLevel({{"==", Op::Eq}, {"!=", Op::Ne}}, &Parser::ParseRelation); }
    void ParseRelation()
    {
        ParseLevel(
            {{"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}}, &Parser::ParseSum);
    }
    void ParseSum() { ParseLevel({{"+", Op::Add}, {"-", Op::Sub}}, &Parser::ParseProduct); }
    void ParseProduct() { ParseLevel({{"*", Op::Mul}, {"/", Op::Div}}, &Parser::ParseUnary); }

    void ParseUnary()
    {
        Nesting guard(*this);
        if (IsOp("-") || IsOp("!")) {
            const Op op = IsOp("-") ? Op::Neg : Op::Not;
            Next();
            ParseUnary();
            Emit(op);
        } else if (IsOp("+")) {
            Next();
            ParseUnary();
        } else {
            ParsePower();
        }
    }

    // "^" binds tighter than the unary signs on its left (-2^2 = -4) and
    // takes a signed right operand, which makes it right-associative.
    void ParsePower()
    {
        ParsePrimary();
        if (IsOp("^") || IsOp("**")) {
            Next();
            ParseUnary();
            Emit(Op::Pow);
        }
    }

    void ParsePrimary()
    {
        switch (token_.kind) {
        case Tok::Number:
            Emit(Op::Number, 0, token_.number);
            Next();
            return;
        case Tok::Name: {
            const Token name = token_;
            Next();
            if (token_.kind == Tok::Open)
                ParseCall(name);
            else
                Emit(Op::Term, TermIndex(name));
            return;
        }
        case Tok::Open:
            Next();
            ParseOr();
            if (token_.kind != Tok::Close) {
                if (token_.kind == Tok::End)
                    throw Fault{QStringLiteral("missing ')'"), token_.begin};
                Unexpected();
            }
            Next();
            return;
        default: Unexpected();
        }
    }

    void ParseCall(const Token& name)
    {
        const std::string text(text_ + name.begin, name.length);
        const FunctionInfo* info = nullptr;
        for (const FunctionInfo& f : kFunctions)
            if (CompareNoCase(f.name, text.c_str()) == 0) info = &f;
        if (!info)
            throw Fault{
                QStringLiteral("unknown function '%1'").arg(Utf8(text.c_str())), name.begin};
        Next();
        int count = 0;
        if (token_.kind != Tok::Close) {
            for (;;) {
                ParseOr();
                ++count;
                if (token_.kind == Tok::Semicolon) {
                    Next();
                    continue;
                }
                if (token_.kind == Tok::Close) break;
                if (token_.kind == Tok::Comma)
                    throw Fault{
                        QStringLiteral("',' in a function call, separate arguments with ';'"),
                        token_.begin};
                if (token_.kind == Tok::End)
                    throw Fault{QStringLiteral("missing ')'"), token_.begin};
                Unexpected();
            }
        }
        Next();
        if (info->arity < 0 ? count < 1 : count != info->arity) {
            QString wanted = QStringLiteral("%1 arguments").arg(info->arity);
            if (info->arity < 0)
                wanted = QStringLiteral("at least 1 argument");
            else if (info->arity == 1)
                wanted = QStringLiteral("1 argument");
            throw Fault{QStringLiteral("function '%1' takes %2, not %3")
                            .arg(QString::fromLatin1(info->name), wanted)
                            .arg(count),
                name.begin};
        }
        Emit(Op::Call, count, 0.0, info->fn);
    }

    // One term per distinct name (ignoring case), so a name used twice is
    // looked up once.
    int TermIndex(const Token& name)
    {
        const std::string text(text_ + name.begin, name.length);
        auto& terms = program_.terms;
        for (std::size_t i = 0; i < terms.size(); ++i)
            if (CompareNoCase(terms[i].name.GetString(), text.c_str()) == 0) return int(i);
        CVXFunction::Term term;
        term.name = text.c_str();
        term.position = name.begin;
        term.global = text.starts_with("::");
        terms.push_back(std::move(term));
        return int(terms.size() - 1);
    }

    const char* text_;
    CVXFunction::Program& program_;
    Token token_;
    int pos_ = 0;
    int depth_ = 0;
    int nesting_ = 0;
};

// Text with every "@" replaced by the substitution.
CVXString Substitute(const char* text, const CVXString& substitution)
{
    if (substitution.IsEmpty()) return CVXString(text);
    std::string result;
    for (const char* p = text; *p; ++p) {
        if (*p == '@')
            result += substitution.GetString();
        else
            result += *p;
    }
    return CVXString(result.c_str());
}

bool IsBlankText(const char* text)
{
    for (; *text; ++text)
        if (!IsBlank(*text)) return false;
    return true;
}

} // namespace

CVXFunction::CVXFunction() = default;

CVXFunction::CVXFunction(const char* text) : text_(text ? text : "") { }

CVXFunction::CVXFunction(const CVXFunction& other)
    : Substitution(other.Substitution),
      text_(other.text_),
      context_(other.context_),
      program_(other.program_.load(std::memory_order_acquire)),
      parseWarned_(other.parseWarned_.load(std::memory_order_relaxed))
{
}

CVXFunction& CVXFunction::operator=(const CVXFunction& other)
{
    if (this == &other) return *this;
    const CVXString text = other.text_;
    if (context_) {
        SetFuncDesc(text.GetString(), context_, true, true);
    } else {
        SetTextUnparsed(text);
    }
    return *this;
}

CVXFunction::~CVXFunction() = default;

bool CVXFunction::SetFuncDesc(
    const char* text, EvaluationContext* context, bool quiet, bool deferred)
{
    if (!text || !context) return false;
    // Substitute before storing, so a text that is this expression's own text works too.
    const CVXString substituted = Substitute(text, Substitution);
    context_ = context;
    SetTextUnparsed(substituted);
    if (!deferred) return Compile(quiet);
    if (!IsBlankText(text_.GetString()) && !Compile(true))
        Warn(QStringLiteral(
                 "*** Warning ***: expression could not yet be evaluated, will retry upon use: ") +
            Utf8(text_.GetString()) + QLatin1Char('\n'));
    return true;
}

bool CVXFunction::Assign(const CVXFunction& other)
{
    EvaluationContext* context = context_ ? context_ : other.context_;
    const CVXString text = other.text_;
    if (!context) {
        SetTextUnparsed(text);
        return false;
    }
    return SetFuncDesc(text.GetString(), context, false, false);
}

void CVXFunction::SetTextUnparsed(const CVXString& text)
{
    text_ = text;
    program_.store(nullptr, std::memory_order_release);
    parseWarned_.store(false, std::memory_order_relaxed);
}

void CVXFunction::SetContext(EvaluationContext* context)
{
    context_ = context;
    program_.store(nullptr, std::memory_order_release);
}

bool CVXFunction::IsParsed(bool retry)
{
    if (program_.load(std::memory_order_acquire)) return true;
    return retry && Compile(true);
}

double CVXFunction::GetCurrentValue(bool quiet, int index1, int index2)
{
    double value = 0.0;
    return Evaluate(value, quiet, index1, index2) ? value : 0.0;
}

bool CVXFunction::Evaluate(double& value, bool quiet, int index1, int index2)
{
    return EvaluateAs(nullptr, EvalIndices{index1, index2}, quiet, value);
}

bool CVXFunction::EvaluateAs(
    const char* callName, const EvalIndices& indices, bool quiet, double& value)
{
    CallStack& stack = callStack;
    for (int i = 0; i < stack.depth; ++i) {
        if (stack.entries[i].function != this) continue;
        if (!quiet) {
            const char* self = callName ? callName : text_.GetString();
            QString cycle = Utf8(stack.entries[i].name ? stack.entries[i].name : self);
            for (int j = i + 1; j < stack.depth; ++j)
                cycle += QStringLiteral(" -> ") + Utf8(stack.entries[j].name);
            cycle += QStringLiteral(" -> ") + Utf8(self);
            Warn(QStringLiteral("*** warning *** cyclic reference of user functions: ") + cycle +
                QLatin1Char('\n'));
        }
        return false;
    }
    if (stack.depth == kMaxFunctionNesting) {
        if (!quiet)
            Warn(QStringLiteral(
                "*** warning *** user functions nested deeper than %1 levels at '%2'\n")
                     .arg(kMaxFunctionNesting)
                     .arg(Utf8(callName ? callName : text_.GetString())));
        return false;
    }
    stack.entries[stack.depth++] = {this, callName};
    struct Pop
    {
        CallStack& stack;
        ~Pop() { --stack.depth; }
    } pop{stack};

    std::shared_ptr<const Program> program = program_.load(std::memory_order_acquire);
    if (!program) {
        if (Compile(true)) {
            program = program_.load(std::memory_order_acquire);
        } else if (!quiet && !parseWarned_.exchange(true)) {
            Warn(QStringLiteral("*** warning *** function descriptor does not parse, its value is "
                                "taken as 0.0:\n     '") +
                Utf8(text_.GetString()) + QStringLiteral("'\n"));
        }
    }
    if (program) {
        double result = 0.0;
        switch (Run(*program, indices, quiet, result)) {
        case Outcome::Value: value = result; return true;
        case Outcome::Failed: return false;
        case Outcome::Unresolved:
            // A name has vanished since compiling: the next use compiles again.
            program_.compare_exchange_strong(program, nullptr, std::memory_order_acq_rel);
            break;
        }
    }
    if (!quiet)
        Warn(QStringLiteral(
                 "*** warning *** in GetCurrentValue(): function IsParsed() returned false\n"
                 "     Gibbs module: ") +
            (context_ ? context_->Label() : QStringLiteral("<<default>>")) +
            QStringLiteral(", function descriptor: ") + Utf8(text_.GetString()) +
            QLatin1Char('\n'));
    return false;
}

bool CVXFunction::Compile(bool quiet)
{
    const std::lock_guard lock(compileMutex());
    if (program_.load(std::memory_order_acquire)) return true;
    if (!context_) return false;
    auto program = std::make_shared<Program>();
    try {
        Parser(text_.GetString(), *program).Parse();
        for (Term& term : program->terms)
            if (!LookupVariable(*context_, term))
                throw Fault{QStringLiteral("unknown name '%1'").arg(Utf8(term.name.GetString())),
                    term.position};
    } catch (const Fault& fault) {
        if (!quiet)
            Warn(QStringLiteral(
                "*** warning *** expression '%1' does not compile: %2 (position %3)\n")
                     .arg(Utf8(text_.GetString()), fault.message)
                     .arg(fault.position + 1));
        return false;
    }
    program_.store(std::move(program), std::memory_order_release);
    return true;
}

bool CVXFunction::LookupVariable(EvaluationContext& context, Term& term)
{
    double value = 0.0;
    EvaluationContext* global = core::expr::defaultContext();
    // Built-ins come first and from the default system, whichever system the
    // expression belongs to; without a default system the own one answers.
    EvaluationContext& builtIns = global ? *global : context;
    if (builtIns.BuiltInVariable(term.Bare(), value)) {
        term.kind = Term::Kind::BuiltIn;
        return true;
    }
    if (EvaluationContext* owner = term.global ? global : &context) {
        if (owner->UserVariable(term.Bare(), value)) {
            term.kind = Term::Kind::UserVariable;
            return true;
        }
        if (owner->UserFunction(term.Bare())) {
            term.kind = Term::Kind::UserFunction;
            return true;
        }
    }
    if (!term.global) {
        const core::expr::GuiVariableHook gui = core::expr::guiVariable();
        if (gui && gui(term.name.GetString(), value)) {
            term.kind = Term::Kind::Gui;
            return true;
        }
        for (const char* reserved : kReservedNames) {
            if (CompareNoCase(reserved, term.name.GetString()) == 0) {
                term.kind = Term::Kind::Reserved;
                return true;
            }
        }
    }
    // Quietly: a name that is no descriptor is reported as an unknown name.
    term.descriptor = core::expr::CompileDescriptor(context, term.name.GetString(), true);
    if (!term.descriptor) return false;
    term.kind = Term::Kind::Descriptor;
    return true;
}

CVXFunction::Outcome CVXFunction::ValueOf(
    const Term& term, const EvalIndices& indices, bool quiet, double& value) const
{
    EvaluationContext* global = core::expr::defaultContext();
    EvaluationContext* owner = term.global ? global : context_;
    switch (term.kind) {
    case Term::Kind::BuiltIn:
        return (global ? global : context_)->BuiltInVariable(term.Bare(), value)
            ? Outcome::Value
            : Outcome::Unresolved;
    case Term::Kind::UserVariable:
        return owner && owner->UserVariable(term.Bare(), value) ? Outcome::Value
                                                                : Outcome::Unresolved;
    case Term::Kind::UserFunction: {
        CVXFunction* function = owner ? owner->UserFunction(term.Bare()) : nullptr;
        if (!function) return Outcome::Unresolved;
        return function->EvaluateAs(term.Bare(), indices, quiet, value) ? Outcome::Value
                                                                        : Outcome::Failed;
    }
    case Term::Kind::Reserved: value = -1.0; return Outcome::Value;
    case Term::Kind::Gui: {
        const core::expr::GuiVariableHook gui = core::expr::guiVariable();
        return gui && gui(term.name.GetString(), value) ? Outcome::Value : Outcome::Unresolved;
    }
    case Term::Kind::Descriptor:
        return term.descriptor->Value(*context_, indices, quiet, value) ? Outcome::Value
                                                                        : Outcome::Failed;
    }
    return Outcome::Failed;
}

CVXFunction::Outcome CVXFunction::Run(
    const Program& program, const EvalIndices& indices, bool quiet, double& value) const
{
    double local[kLocalStack];
    std::unique_ptr<double[]> heap;
    double* stack = local;
    if (program.maxDepth > kLocalStack) {
        heap = std::make_unique<double[]>(program.maxDepth);
        stack = heap.get();
    }
    int top = 0; // entries in use
    for (const Instruction& in : program.code) {
        if (in.op == Op::Number) {
            stack[top++] = in.number;
            continue;
        }
        if (in.op == Op::Term) {
            const Outcome outcome = ValueOf(program.terms[in.count], indices, quiet, stack[top]);
            if (outcome != Outcome::Value) return outcome;
            ++top;
            continue;
        }
        if (in.op == Op::Call) {
            top -= in.count;
            stack[top] = Apply(in.fn, stack + top, in.count);
            ++top;
            continue;
        }
        double& a = stack[top - 1];
        if (in.op == Op::Neg) {
            a = -a;
            continue;
        }
        if (in.op == Op::Not) {
            a = IsTrue(a) ? 0.0 : 1.0;
            continue;
        }
        // Binary: both operands are on the stack, so both were evaluated.
        const double b = a;
        double& r = stack[top - 2];
        --top;
        switch (in.op) {
        case Op::Add: r = r + b; break;
        case Op::Sub: r = r - b; break;
        case Op::Mul: r = r * b; break;
        case Op::Div: r = r / b; break;
        case Op::Pow: r = std::pow(r, b); break;
        case Op::Lt: r = r < b; break;
        case Op::Le: r = r <= b; break;
        case Op::Gt: r = r > b; break;
        case Op::Ge: r = r >= b; break;
        case Op::Eq: r = r == b; break;
        case Op::Ne: r = r != b; break;
        case Op::And: r = IsTrue(r) && IsTrue(b); break;
        case Op::Or: r = IsTrue(r) || IsTrue(b); break;
        default: break;
        }
    }
    value = stack[0];
    return Outcome::Value;
}

bool CVXFunction::Write(ChunkedDataStream& stream) const
{
    *stream.stream << QString::fromUtf8(text_.GetString());
    return true;
}

bool CVXFunction::Read(ChunkedDataStream& stream)
{
    ChunkedDataStream::SkipUnknownChunks(stream.version, *stream.stream);
    QString text;
    *stream.stream >> text;
    const QByteArray utf8 = text.toUtf8();
    if (context_) {
        SetFuncDesc(utf8.constData(), context_, true, true);
    } else {
        SetTextUnparsed(CVXString(utf8.constData()));
    }
    return true;
}

#include "database/ThermFktRange.h"

#include "CVXString.h"
#include "scoped_c_locale.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Deeper parentheses and longer expressions than these are refused: the
// analysis recurses over the tree, and a hostile text must not exhaust the
// stack. Real functions stay far below (a few dozen nodes).
constexpr int kMaxNesting = 200;
constexpr size_t kMaxNodes = 512;

struct Node
{
    enum Kind { Number, VarT, VarP, Ref, Add, Sub, Mul, Div, Neg, Pow, Ln, Exp };
    Kind kind = Number;
    double value = 0.0;
    int ref = -1;
    int a = -1;
    int b = -1;
};

// A Laurent polynomial in T plus a ln T + b T ln T: what the power table
// evaluates without a program.
struct Poly
{
    static constexpr int kSize = 2 * ThermFktRange::kMaxPower + 1;
    std::array<double, kSize> c{};
    double lnT = 0.0;
    double tLnT = 0.0;

    double& at(int k) { return c[static_cast<size_t>(k + ThermFktRange::kMaxPower)]; }
    double at(int k) const { return c[static_cast<size_t>(k + ThermFktRange::kMaxPower)]; }
    bool hasLogs() const { return lnT != 0.0 || tLnT != 0.0; }
    // Number of non-zero powers, and the last one found.
    int powers(int* power = nullptr) const
    {
        int n = 0;
        for (int k = -ThermFktRange::kMaxPower; k <= ThermFktRange::kMaxPower; ++k) {
            if (at(k) != 0.0) {
                ++n;
                if (power) *power = k;
            }
        }
        return n;
    }
    bool isConstant() const
    {
        int k = 0;
        return !hasLogs() && (powers(&k) == 0 || (powers() == 1 && k == 0));
    }
    // c T^k with k returned; constants count (k = 0).
    bool isMonomial(int* power, double* coefficient) const
    {
        if (hasLogs() || powers(power) > 1) return false;
        if (powers() == 0) *power = 0;
        *coefficient = at(*power);
        return true;
    }
    void scale(double f)
    {
        for (double& x : c) x *= f;
        lnT *= f;
        tLnT *= f;
    }
    static Poly constant(double v)
    {
        Poly p;
        p.at(0) = v;
        return p;
    }
};

class Compiler
{
public:
    Compiler(QByteArrayView text, std::vector<ThermFktReference>& references, CVXString* error)
        : text_(text), references_(references), error_(error)
    {}

    bool Compile(ThermFktRange& range)
    {
        const int root = ParseExpression(0);
        if (root < 0) return false;
        if (nodes_.size() > kMaxNodes) return Fail("expression too long");
        SkipBlanks();
        if (pos_ < text_.size()) return Fail("unexpected '%c' in expression", text_[pos_]);
        // A power of T (or of anything depending on it) beyond the model's
        // powers overflows at ordinary temperatures; constants fold and are
        // checked below.
        for (const Node& n : nodes_) {
            if (n.kind != Node::Pow) continue;
            const auto base = AsPoly(n.a);
            const auto exponent = AsPoly(n.b);
            if (!exponent || !exponent->isConstant() || (base && base->isConstant())) continue;
            if (std::abs(exponent->at(0)) > ThermFktRange::kMaxPower)
                return Fail("exponent %g out of range", exponent->at(0));
        }

        // Top-level terms that are polynomials go to the power table, the rest
        // into the program, so "poly + GHSERAL#" costs one reference only.
        std::vector<std::pair<int, bool>> terms; // node, negative
        CollectTerms(root, false, terms);
        Poly sum;
        std::vector<std::pair<int, bool>> rest;
        for (const auto& [node, negative] : terms) {
            if (auto p = AsPoly(node)) {
                if (negative) p->scale(-1.0);
                for (int k = -ThermFktRange::kMaxPower; k <= ThermFktRange::kMaxPower; ++k)
                    sum.at(k) += p->at(k);
                sum.lnT += p->lnT;
                sum.tLnT += p->tLnT;
            } else {
                rest.emplace_back(node, negative);
            }
        }
        // Folding constants may overflow (10**400, EXP(1000)): such a term is
        // no number the model can use.
        for (int k = -ThermFktRange::kMaxPower; k <= ThermFktRange::kMaxPower; ++k)
            if (!std::isfinite(sum.at(k))) return Fail("number out of range in expression");
        if (!std::isfinite(sum.lnT) || !std::isfinite(sum.tLnT)) return Fail("number out of range in expression");
        range.poly.clear();
        for (int k = -ThermFktRange::kMaxPower; k <= ThermFktRange::kMaxPower; ++k)
            if (sum.at(k) != 0.0) range.poly.push_back({k, sum.at(k)});
        range.lnT = sum.lnT;
        range.tLnT = sum.tLnT;

        range.program.clear();
        for (size_t i = 0; i < rest.size(); ++i) {
            Emit(rest[i].first, range.program, i == 0 ? 0 : 1);
            if (i == 0) {
                if (rest[i].second) range.program.push_back({ThermFktOp::Neg});
            } else {
                range.program.push_back({rest[i].second ? ThermFktOp::Sub : ThermFktOp::Add});
            }
        }
        if (maxDepth_ > ThermFktRange::kMaxStack) return Fail("expression too complex");
        range.source = Collapsed();
        return true;
    }

private:
    // Records the first error only: it is the one that explains the others.
    template <class... Args>
    bool Fail(const char* format, Args... args)
    {
        if (error_ && error_->IsEmpty()) {
            if constexpr (sizeof...(Args) == 0) {
                *error_ = format;
            } else {
                error_->Format(format, args...);
            }
        }
        return false;
    }
    // The same for the parse functions, which answer a node index.
    template <class... Args>
    int FailNode(const char* format, Args... args)
    {
        Fail(format, args...);
        return -1;
    }

    int Add(Node n)
    {
        nodes_.push_back(n);
        return static_cast<int>(nodes_.size()) - 1;
    }

    void SkipBlanks()
    {
        while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
    }
    bool Peek(char c)
    {
        SkipBlanks();
        return pos_ < text_.size() && text_[pos_] == c;
    }
    bool PeekPower()
    {
        SkipBlanks();
        return pos_ + 1 < text_.size() && text_[pos_] == '*' && text_[pos_ + 1] == '*';
    }

    int ParseExpression(int nesting)
    {
        if (nesting > kMaxNesting) return FailNode("expression nested too deeply");
        int left = ParseTerm(nesting);
        while (left >= 0) {
            if (Peek('+')) {
                ++pos_;
                const int right = ParseTerm(nesting);
                if (right < 0) return -1;
                left = Add({Node::Add, 0.0, -1, left, right});
            } else if (Peek('-')) {
                ++pos_;
                const int right = ParseTerm(nesting);
                if (right < 0) return -1;
                left = Add({Node::Sub, 0.0, -1, left, right});
            } else {
                break;
            }
        }
        return left;
    }

    int ParseTerm(int nesting)
    {
        int left = ParseUnary(nesting);
        while (left >= 0) {
            if (PeekPower()) break;
            if (Peek('*')) {
                ++pos_;
                const int right = ParseUnary(nesting);
                if (right < 0) return -1;
                left = Add({Node::Mul, 0.0, -1, left, right});
            } else if (Peek('/')) {
                ++pos_;
                const int right = ParseUnary(nesting);
                if (right < 0) return -1;
                left = Add({Node::Div, 0.0, -1, left, right});
            } else {
                break;
            }
        }
        return left;
    }

    // Signs bind weaker than "**": -T**2 is -(T**2).
    int ParseUnary(int nesting)
    {
        if (nesting > kMaxNesting) return FailNode("expression nested too deeply");
        if (Peek('+')) {
            ++pos_;
            return ParseUnary(nesting + 1);
        }
        if (Peek('-')) {
            ++pos_;
            const int operand = ParseUnary(nesting + 1);
            return operand < 0 ? -1 : Add({Node::Neg, 0.0, -1, operand});
        }
        return ParsePower(nesting);
    }

    int ParsePower(int nesting)
    {
        const int base = ParsePrimary(nesting);
        if (base < 0 || !PeekPower()) return base;
        pos_ += 2;
        // The exponent may carry its own sign: T**-1.
        const int exponent = ParseUnary(nesting + 1);
        return exponent < 0 ? -1 : Add({Node::Pow, 0.0, -1, base, exponent});
    }

    int ParsePrimary(int nesting)
    {
        SkipBlanks();
        if (pos_ >= text_.size()) return FailNode("expression ends too early");
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            const int inner = ParseExpression(nesting + 1);
            if (inner < 0) return -1;
            if (!Peek(')')) return FailNode("missing ')' in expression");
            ++pos_;
            return inner;
        }
        if ((c >= '0' && c <= '9') || c == '.') return ParseNumber();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return ParseName(nesting);
        return FailNode("unexpected '%c' in expression", c);
    }

    int ParseNumber()
    {
        std::string digits;
        auto take = [&](auto accept) {
            while (pos_ < text_.size() && accept(text_[pos_])) digits += text_[pos_++];
        };
        const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
        take(isDigit);
        if (pos_ < text_.size() && text_[pos_] == '.') {
            digits += text_[pos_++];
            take(isDigit);
        }
        if (digits == ".") return FailNode("bad number '.'");
        // "E" or "D" exponent, as old files write it.
        if (pos_ < text_.size() && text_[pos_] != 0 && std::strchr("EeDd", text_[pos_])) {
            qsizetype p = pos_ + 1;
            if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
            if (p < text_.size() && isDigit(text_[p])) {
                digits += 'E';
                digits.append(text_.data() + pos_ + 1, static_cast<size_t>(p - pos_ - 1));
                pos_ = p;
                take(isDigit);
            } else {
                return FailNode("bad number '%s%c'", digits.c_str(), text_[pos_]);
            }
        }
        const double value = strtod_l(digits.c_str(), nullptr, common::ScopedCLocale::handle());
        if (!std::isfinite(value)) return FailNode("bad number '%s'", digits.c_str());
        return Add({Node::Number, value});
    }

    int ParseName(int nesting)
    {
        const qsizetype start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        QByteArray name = text_.sliced(start, pos_ - start).toByteArray().toUpper();
        const bool hash = pos_ < text_.size() && text_[pos_] == '#';
        if (hash) ++pos_;

        if (!hash && Peek('(')) {
            Node::Kind kind;
            if (name == "LN" || name == "LOG") {
                kind = Node::Ln;
            } else if (name == "EXP") {
                kind = Node::Exp;
            } else {
                return FailNode("unknown function '%s'", name.constData());
            }
            ++pos_;
            const int argument = ParseExpression(nesting + 1);
            if (argument < 0) return -1;
            if (!Peek(')')) return FailNode("missing ')' in expression");
            ++pos_;
            return Add({kind, 0.0, -1, argument});
        }
        if (!hash) {
            // Not names of functions but numbers no model can use.
            if (name == "INF" || name == "INFINITY" || name == "NAN") return FailNode("bad number '%s'", name.constData());
            if (name == "T") return Add({Node::VarT});
            if (name == "P") return Add({Node::VarP});
            if (name == "R") return Add({Node::Number, kThermFktGasConstant});
        }
        int index = 0;
        while (index < static_cast<int>(references_.size()) && references_[static_cast<size_t>(index)].name != name)
            ++index;
        if (index == static_cast<int>(references_.size())) references_.push_back({name, nullptr});
        return Add({Node::Ref, 0.0, index});
    }

    void CollectTerms(int node, bool negative, std::vector<std::pair<int, bool>>& terms) const
    {
        const Node& n = nodes_[static_cast<size_t>(node)];
        if (n.kind == Node::Add || n.kind == Node::Sub) {
            CollectTerms(n.a, negative, terms);
            CollectTerms(n.b, n.kind == Node::Sub ? !negative : negative, terms);
        } else if (n.kind == Node::Neg) {
            CollectTerms(n.a, !negative, terms);
        } else {
            terms.emplace_back(node, negative);
        }
    }

    std::optional<Poly> AsPoly(int node) const
    {
        const Node& n = nodes_[static_cast<size_t>(node)];
        switch (n.kind) {
        case Node::Number: return Poly::constant(n.value);
        case Node::VarT: {
            Poly p;
            p.at(1) = 1.0;
            return p;
        }
        case Node::VarP:
        case Node::Ref: return std::nullopt;
        case Node::Add:
        case Node::Sub: {
            auto a = AsPoly(n.a);
            auto b = a ? AsPoly(n.b) : std::nullopt;
            if (!b) return std::nullopt;
            if (n.kind == Node::Sub) b->scale(-1.0);
            for (size_t i = 0; i < a->c.size(); ++i) a->c[i] += b->c[i];
            a->lnT += b->lnT;
            a->tLnT += b->tLnT;
            return a;
        }
        case Node::Neg: {
            auto a = AsPoly(n.a);
            if (a) a->scale(-1.0);
            return a;
        }
        case Node::Mul: {
            auto a = AsPoly(n.a);
            auto b = a ? AsPoly(n.b) : std::nullopt;
            if (!b) return std::nullopt;
            return Multiply(*a, *b);
        }
        case Node::Div: {
            auto a = AsPoly(n.a);
            auto b = a ? AsPoly(n.b) : std::nullopt;
            int k = 0;
            double coefficient = 0.0;
            if (!b || !b->isMonomial(&k, &coefficient) || coefficient == 0.0) return std::nullopt;
            Poly inverse;
            inverse.at(-k) = 1.0 / coefficient;
            return Multiply(*a, inverse);
        }
        case Node::Pow: {
            auto base = AsPoly(n.a);
            auto exponent = base ? AsPoly(n.b) : std::nullopt;
            int k = 0;
            double coefficient = 0.0;
            if (!exponent || !exponent->isConstant() || !base->isMonomial(&k, &coefficient))
                return std::nullopt;
            const double e = exponent->at(0);
            if (k == 0) return Poly::constant(std::pow(coefficient, e));
            if (e != std::round(e) || std::abs(e * k) > ThermFktRange::kMaxPower) return std::nullopt;
            Poly p;
            p.at(static_cast<int>(e) * k) = std::pow(coefficient, e);
            return p;
        }
        case Node::Ln: {
            auto a = AsPoly(n.a);
            int k = 0;
            double coefficient = 0.0;
            if (!a || !a->isMonomial(&k, &coefficient)) return std::nullopt;
            if (k == 0) return Poly::constant(std::log(coefficient));
            if (k != 1 || coefficient != 1.0) return std::nullopt;
            Poly p;
            p.lnT = 1.0;
            return p;
        }
        case Node::Exp: {
            auto a = AsPoly(n.a);
            if (!a || !a->isConstant()) return std::nullopt;
            return Poly::constant(std::exp(a->at(0)));
        }
        }
        return std::nullopt;
    }

    static std::optional<Poly> Multiply(const Poly& a, const Poly& b)
    {
        if (a.isConstant()) {
            Poly p = b;
            p.scale(a.at(0));
            return p;
        }
        if (b.isConstant()) {
            Poly p = a;
            p.scale(b.at(0));
            return p;
        }
        int k = 0;
        double coefficient = 0.0;
        // c T * ln T: the T ln T term of the power table.
        const auto pureLn = [](const Poly& p) { return p.tLnT == 0.0 && p.powers() == 0 && p.lnT != 0.0; };
        if (pureLn(a) && b.isMonomial(&k, &coefficient) && k == 1) {
            Poly p;
            p.tLnT = a.lnT * coefficient;
            return p;
        }
        if (pureLn(b) && a.isMonomial(&k, &coefficient) && k == 1) {
            Poly p;
            p.tLnT = b.lnT * coefficient;
            return p;
        }
        if (a.hasLogs() || b.hasLogs()) return std::nullopt;
        Poly p;
        for (int i = -ThermFktRange::kMaxPower; i <= ThermFktRange::kMaxPower; ++i) {
            if (a.at(i) == 0.0) continue;
            for (int j = -ThermFktRange::kMaxPower; j <= ThermFktRange::kMaxPower; ++j) {
                if (b.at(j) == 0.0) continue;
                if (std::abs(i + j) > ThermFktRange::kMaxPower) return std::nullopt;
                p.at(i + j) += a.at(i) * b.at(j);
            }
        }
        return p;
    }

    // Emits postfix code for `node` on top of `below` stack entries.
    void Emit(int node, std::vector<ThermFktOp>& program, int below)
    {
        maxDepth_ = std::max(maxDepth_, below + 1);
        const Node& n = nodes_[static_cast<size_t>(node)];
        if (auto p = AsPoly(node); p && p->isConstant()) {
            program.push_back({ThermFktOp::PushConst, 0, p->at(0)});
            return;
        }
        switch (n.kind) {
        case Node::Number: program.push_back({ThermFktOp::PushConst, 0, n.value}); return;
        case Node::VarT: program.push_back({ThermFktOp::PushT}); return;
        case Node::VarP: program.push_back({ThermFktOp::PushP}); return;
        case Node::Ref: program.push_back({ThermFktOp::PushRef, n.ref}); return;
        case Node::Neg: Emit(n.a, program, below); program.push_back({ThermFktOp::Neg}); return;
        case Node::Ln: Emit(n.a, program, below); program.push_back({ThermFktOp::Ln}); return;
        case Node::Exp: Emit(n.a, program, below); program.push_back({ThermFktOp::Exp}); return;
        case Node::Pow:
            Emit(n.a, program, below);
            if (auto e = AsPoly(n.b); e && e->isConstant()) {
                program.push_back({ThermFktOp::PowConst, 0, e->at(0)});
            } else {
                Emit(n.b, program, below + 1);
                program.push_back({ThermFktOp::Pow});
            }
            return;
        case Node::Add:
        case Node::Sub:
        case Node::Mul:
        case Node::Div: {
            Emit(n.a, program, below);
            Emit(n.b, program, below + 1);
            static constexpr ThermFktOp::Code codes[] = {ThermFktOp::Add, ThermFktOp::Sub, ThermFktOp::Mul,
                                                          ThermFktOp::Div};
            program.push_back({codes[n.kind - Node::Add]});
            return;
        }
        }
    }

    QByteArray Collapsed() const
    {
        QByteArray out;
        bool blank = false;
        for (const char c : text_) {
            if (static_cast<unsigned char>(c) <= ' ') {
                blank = !out.isEmpty();
            } else {
                if (blank) out += ' ';
                blank = false;
                out += c;
            }
        }
        return out;
    }

    QByteArrayView text_;
    qsizetype pos_ = 0;
    std::vector<Node> nodes_;
    std::vector<ThermFktReference>& references_;
    CVXString* error_;
    int maxDepth_ = 0;
};

} // namespace

bool CompileThermFktExpression(QByteArrayView text, ThermFktRange& range,
                               std::vector<ThermFktReference>& references, CVXString* error)
{
    // New names stay out of the caller's table when the expression fails.
    std::vector<ThermFktReference> names = references;
    Compiler compiler(text, names, error);
    if (!compiler.Compile(range)) return false;
    references = std::move(names);
    return true;
}

#include "database/TThermFkt.h"

#include "database/TThermFktMgr.h"
#include "database/TemperaturePowerTable.h"
#include "database/ThermFktRange.h"
#include "io/calculation_warnings.h"
#include "io/category.h"
#include "io/print.h"

#include "ChunkedDataStream.h"
#include "scoped_c_locale.h"

#include <QDataStream>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

namespace {

// The deepest chain of function references evaluation follows; linking
// refuses a deeper one, so evaluation never meets it.
constexpr int kMaxReferenceDepth = TThermFkt::kMaxReferenceDepth;

// Stream form version of one function.
constexpr qint32 kStreamVersion = 1;
// The range count of a protected function written without its ranges.
constexpr qint32 kUnboundRanges = -1;

struct TypeEntry
{
    const char* name;
    int code;
};

// Canonical names first: TypeNameOf gives the first name of a code.
constexpr TypeEntry kTypes[] = {
    {"G", TThermFkt::TypeG},      {"L", TThermFkt::TypeL},       {"IS", TThermFkt::TypeIS},
    {"SE", TThermFkt::TypeSE},    {"TC", TThermFkt::TypeTC},     {"BMAGN", TThermFkt::TypeBMAGN},
    {"BMAG", TThermFkt::TypeBMAGN}, {"BM", TThermFkt::TypeBMAGN}, {"HMVA", TThermFkt::TypeHMVA},
    {"SMVA", TThermFkt::TypeSMVA}, {"MQ", TThermFkt::TypeMQ},    {"MF", TThermFkt::TypeMF},
    {"DQ", TThermFkt::TypeDQ},    {"DF", TThermFkt::TypeDF},     {"VS", TThermFkt::TypeVS},
    {"CR", TThermFkt::TypeCR},
};

int typeCodeOf(const QByteArray& upperName)
{
    for (const TypeEntry& entry : kTypes)
        if (upperName == entry.name) return entry.code;
    return -1;
}

// The types a diffusion database keeps; a thermodynamic one drops them.
bool isMobilityType(int code)
{
    return code == TThermFkt::TypeMQ || code == TThermFkt::TypeMF || code == TThermFkt::TypeDQ ||
           code == TThermFkt::TypeDF || code == TThermFkt::TypeCR;
}

bool isBlank(char c)
{
    return c != 0 && static_cast<unsigned char>(c) <= ' ';
}

void skipBlanks(const char*& c)
{
    while (isBlank(*c)) ++c;
}

QByteArray trimmedUpper(const char* begin, const char* end)
{
    return QByteArray(begin, end - begin).trimmed().toUpper();
}

// Text up to (not over) the first character of `stops` or the end.
const char* findAny(const char* c, const char* stops)
{
    while (*c && !std::strchr(stops, *c)) ++c;
    return c;
}

// "AL,NI:VA" into sublattices; a trailing ":" closes the last one.
bool parseConstituents(const QByteArray& text, TThermFkt::Sublattices& out, CVXString* error)
{
    out.clear();
    QList<QByteArray> sublattices = text.split(':');
    if (sublattices.size() > 1 && sublattices.last().trimmed().isEmpty()) sublattices.removeLast();
    for (const QByteArray& sublattice : sublattices) {
        QList<QByteArray> names;
        for (const QByteArray& name : sublattice.split(',')) {
            const QByteArray upper = name.trimmed().toUpper();
            if (upper.isEmpty() || upper.contains(' ')) {
                if (error) error->Format("bad constituents '%s'", text.constData());
                return false;
            }
            names.append(upper);
        }
        out.append(names);
    }
    return true;
}

QByteArray joinConstituents(const TThermFkt::Sublattices& sublattices)
{
    QByteArray out;
    for (qsizetype s = 0; s < sublattices.size(); ++s) {
        if (s > 0) out += ':';
        out += sublattices[s].join(',');
    }
    return out;
}

// A temperature limit: a number, or "," / ",," or nothing for the default.
// Nothing is recognised by the next blank-delimited word not being a number
// ("+GALLIQ; N" leaves out both limits).
bool readLimit(const char*& c, double fallback, double& value, CVXString* error)
{
    skipBlanks(c);
    if (*c == ',') {
        while (*c == ',') ++c;
        value = fallback;
        return true;
    }
    const char* end = c;
    while (*end && !isBlank(*end) && *end != ';') ++end;
    std::string token(c, static_cast<size_t>(end - c));
    const bool numeric = !token.empty() && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '.');
    if (!numeric) {
        // Y and N (with a reference glued on: "NREF") mark the end of a range.
        const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(token.empty() ? 0 : token[0])));
        const bool mark = first == 'Y' || first == 'N';
        if (token.empty() || mark || token[0] == '+' || token[0] == '-' || token[0] == '(' ||
            std::isalpha(static_cast<unsigned char>(token[0]))) {
            value = fallback;
            return true;
        }
    }
    for (char& ch : token)
        if (ch == 'D' || ch == 'd') ch = 'E';
    // The number may run into what follows ("6000N", "298.15-8856.94+...").
    char* stop = nullptr;
    value = strtod_l(token.c_str(), &stop, common::ScopedCLocale::handle());
    if (!numeric || stop == token.c_str() || !std::isfinite(value)) {
        if (error) error->Format("bad temperature limit '%s'", token.c_str());
        return false;
    }
    c += stop - token.c_str();
    return true;
}

ThermJet multiply(const ThermJet& a, const ThermJet& b)
{
    return {a.value * b.value, a.dT * b.value + a.value * b.dT,
            a.d2T * b.value + 2.0 * a.dT * b.dT + a.value * b.d2T};
}

ThermJet logarithm(const ThermJet& a)
{
    const double d = a.dT / a.value;
    return {std::log(a.value), d, a.d2T / a.value - d * d};
}

ThermJet exponential(const ThermJet& a)
{
    const double e = std::exp(a.value);
    return {e, e * a.dT, e * (a.d2T + a.dT * a.dT)};
}

ThermJet power(const ThermJet& a, double e)
{
    if (e == 0.0) return {1.0, 0.0, 0.0};
    if (e == 1.0) return a;
    const double f1 = e * std::pow(a.value, e - 1.0);
    const double f2 = e * (e - 1.0) * std::pow(a.value, e - 2.0);
    return {std::pow(a.value, e), f1 * a.dT, f2 * a.dT * a.dT + f1 * a.d2T};
}

} // namespace

struct TThermFkt::EvalContext
{
    const TemperaturePowerTable& powers;
    double p;
    bool ignoreLimits;
    int depth;
};

TThermFkt::TThermFkt() : myPh([] { return QStringLiteral("TThermFkt"); }) {}

TThermFkt::TThermFkt(const TThermFkt& other)
    : disabled(other.disabled),
      disordered(other.disordered),
      ternary(other.ternary),
      duplicate(other.duplicate),
      fromWildcard(other.fromWildcard),
      isProtected(other.isProtected),
      unbound(other.unbound),
      sourceLine(other.sourceLine),
      elementMark(other.elementMark),
      myPh(other.myPh),
      type_(other.type_),
      kind_(other.kind_),
      order_(other.order_),
      name_(other.name_),
      typeName_(other.typeName_),
      phase_(other.phase_),
      element_(other.element_),
      constituents_(other.constituents_),
      lower_(other.lower_),
      ranges_(other.ranges_),
      references_(other.references_),
      symbols_(other.symbols_),
      result_(other.result_),
      lastT_(other.lastT_),
      lastRange_(other.lastRange_),
      warned_(other.warned_.load())
{}

TThermFkt::~TThermFkt() = default;

// ---- reading ----

std::unique_ptr<TThermFkt> TThermFkt::ParseFunction(const char* text, const TemperatureDefaults& limits,
                                                    CVXString* error)
{
    const char* c = text ? text : "";
    skipBlanks(c);
    const char* start = c;
    while (*c && !isBlank(*c) && *c != '!') ++c;
    QByteArray name = trimmedUpper(start, c);
    if (name.endsWith('#')) name.chop(1);
    if (name.isEmpty()) {
        if (error) *error = "missing function name";
        return nullptr;
    }
    auto function = std::make_unique<TThermFkt>();
    function->name_ = name;
    if (!function->ParseRanges(c, limits, error)) return nullptr;
    return function;
}

TThermFkt::ParameterParse TThermFkt::ParseParameter(const char* text, const ParameterOptions& options)
{
    ParameterParse result;
    const char* c = text ? text : "";
    if (!ParseHeader(c, options, result)) {
        result.status = ParameterParse::Failed;
        return result;
    }
    TThermFkt& f = *result.function;
    if (!f.ParseRanges(c, options.limits, &result.error)) {
        result.status = ParameterParse::Failed;
        return result;
    }

    int code = typeCodeOf(f.typeName_);
    if (code < 0 && options.physicalTypes) {
        const qsizetype index = options.physicalTypes->indexOf(f.typeName_);
        if (index >= 0) code = TypePhysical + static_cast<int>(index);
    }
    if (code < 0) {
        result.status = ParameterParse::UnknownType;
        result.error = f.typeName_.constData();
        result.function.reset();
        return result;
    }
    const bool kept = options.kind == 2   ? isMobilityType(code)
                      : options.kind == 3 ? code >= TypePhysical
                                          : !isMobilityType(code) && code < TypePhysical;
    if (!kept) {
        result.status = ParameterParse::Skipped;
        result.function.reset();
        return result;
    }
    f.type_ = code == TypeL ? TypeG : code;
    if (const char* canonical = TypeNameOf(f.type_)) f.typeName_ = canonical;
    // A ternary interaction: three constituents on one sublattice.
    for (const auto& sublattice : f.constituents_)
        if (f.type_ == TypeG && sublattice.size() == 3) f.ternary = true;
    result.status = ParameterParse::Parsed;
    return result;
}

bool TThermFkt::ParseHeader(const char*& c, const ParameterOptions& options, ParameterParse& result)
{
    const auto fail = [&](const char* message) {
        result.error = message;
        return false;
    };
    const auto readWord = [&c] {
        skipBlanks(c);
        const char* start = c;
        while (std::isalnum(static_cast<unsigned char>(*c)) || *c == '_') ++c;
        return trimmedUpper(start, c);
    };

    QByteArray type = readWord();
    skipBlanks(c);
    if (*c != '(' && *c != '&' && !type.isEmpty() && QByteArray("PARAMETER").startsWith(type)) {
        type = readWord();
        skipBlanks(c);
    }
    if (type.isEmpty()) return fail("missing parameter type");

    QByteArray element;
    if (*c == '&') {
        const char* start = ++c;
        c = findAny(c, "(");
        element = trimmedUpper(start, c);
    }
    if (*c != '(') return fail("missing '(' after the parameter type");
    const char* start = ++c;
    c = findAny(c, ",&)");
    const QByteArray phase = trimmedUpper(start, c);
    if (phase.isEmpty()) return fail("missing phase name");
    if (*c == '&') {
        if (!element.isEmpty()) return fail("element given twice");
        start = ++c;
        c = findAny(c, ",)");
        element = trimmedUpper(start, c);
    }
    if (*c != ',') return fail("missing ',' after the phase name");
    start = ++c;
    c = findAny(c, ";)");
    const QByteArray constituentText(start, c - start);

    auto f = std::make_unique<TThermFkt>();
    f->typeName_ = type;
    f->phase_ = phase;
    f->element_ = element;
    f->kind_ = options.kind;
    if (*c == ';') {
        start = ++c;
        c = findAny(c, ")");
        if (*c != ')') return fail("missing ')' after the order");
        const QByteArray orderText = QByteArray(start, c - start).trimmed();
        bool ok = orderText.isEmpty();
        f->order_ = ok ? 0 : orderText.toInt(&ok);
        if (!ok) {
            result.error.Format("bad order '%s'", orderText.constData());
            return false;
        }
    }
    if (*c != ')') return fail("missing ')' after the constituents");
    ++c;
    if (!parseConstituents(constituentText, f->constituents_, &result.error)) return false;
    // Bounds of the model: the composition factor (y_i - y_j)^order and its
    // derivatives stay finite; a ternary factor picks one of its three
    // constituents by the order; a term holds at most kMaxConstituents.
    qsizetype constituents = 0, widest = 0;
    for (const QList<QByteArray>& sublattice : f->constituents_) {
        constituents += sublattice.size();
        widest = std::max(widest, sublattice.size());
    }
    if (constituents > PhaseLink::kMaxConstituents) {
        result.error.Format("%d constituents, at most %d are allowed", int(constituents), PhaseLink::kMaxConstituents);
        return false;
    }
    const int maxOrder = widest == 3 ? 2 : kMaxOrder;
    if (f->order_ < 0 || f->order_ > maxOrder) {
        result.error.Format("order %d outside 0 to %d", f->order_, maxOrder);
        return false;
    }
    if (const int code = typeCodeOf(type); code >= 0) f->type_ = code == TypeL ? TypeG : code;
    result.function = std::move(f);
    return true;
}

bool TThermFkt::ParseRanges(const char* text, const TemperatureDefaults& limits, CVXString* error)
{
    // Everything after "!" belongs to the next statement, if anything.
    const QByteArray buffer = QByteArray(text ? text : "").split('!').first();
    const char* c = buffer.constData();

    double lower = 0.0;
    if (!readLimit(c, limits.low, lower, error)) return false;
    std::vector<ThermFktRange> ranges;
    std::vector<ThermFktReference> references;
    double previous = lower;
    for (;;) {
        const char* semicolon = std::strchr(c, ';');
        if (!semicolon) {
            if (error) *error = "missing ';' after an expression";
            return false;
        }
        ThermFktRange range;
        if (!CompileThermFktExpression(QByteArrayView(c, semicolon - c), range, references, error))
            return false;
        c = semicolon + 1;
        if (!readLimit(c, limits.high, range.upper, error)) return false;
        if (range.upper < previous) {
            if (error) error->Format("temperature limit %g below the limit %g before it", range.upper, previous);
            return false;
        }
        previous = range.upper;
        ranges.push_back(std::move(range));
        // "Y" continues; "N", a reference or nothing ends the function (real
        // files leave the N out: "6000.00 99DUP6"). Text after the end is ignored.
        skipBlanks(c);
        if (std::toupper(static_cast<unsigned char>(*c)) != 'Y' || std::isalpha(static_cast<unsigned char>(c[1])))
            break;
        ++c;
    }

    std::swap(lower_, lower);
    std::swap(ranges_, ranges);
    std::swap(references_, references);
    if (symbols_) {
        ThermFktLinkReport report;
        ResolveReferences(*symbols_, &report.undefined);
        QHash<const TThermFkt*, int> state;
        QByteArray tooDeep;
        const QList<QByteArray> cycle = FindCycle(&state, &tooDeep);
        if (!cycle.isEmpty() || !tooDeep.isEmpty()) {
            std::swap(lower_, lower);
            std::swap(ranges_, ranges);
            std::swap(references_, references);
            if (!error) return false;
            if (!cycle.isEmpty()) error->Format("cyclic function references: %s", cycle.join(" -> ").constData());
            else error->Format("function references nested deeper than %d below %s", kMaxReferenceDepth,
                               tooDeep.constData());
            return false;
        }
        if (!report.undefined.isEmpty()) report.Print(DisplayName().constData());
    }
    warned_ = 0;
    return true;
}

int TThermFkt::ParseFunctionPolynomials(TThermFkt& function, const char* text)
{
    CVXString error;
    if (function.ParseRanges(text, TemperatureDefaults{}, &error)) return 1;
    vx::io::print(vx::io::Message, "error parsing polynom, operation cancelled.", vx::io::endl);
    return 0;
}

void TThermFkt::ReleaseRanges()
{
    ranges_.clear();
    references_.clear();
}

// ---- evaluation ----

void TThermFkt::Evaluate(double T, double p, int order, bool ignoreLimits)
{
    const TemperaturePowerTable powers(T);
    Evaluate(powers, p, order, ignoreLimits);
}

void TThermFkt::Evaluate(const TemperaturePowerTable& powers, double p, int order, bool ignoreLimits)
{
    lastT_ = powers.Temperature();
    if (disabled) {
        result_ = {};
        lastRange_ = -1;
        return;
    }
    ThermJet jet = Compute({powers, p, ignoreLimits, 0}, &lastRange_);
    if (order < 2) jet.d2T = 0.0;
    if (order < 1) jet.dT = 0.0;
    result_ = jet;
}

ThermJet TThermFkt::Compute(const EvalContext& context, int* rangeIndex) const
{
    if (rangeIndex) *rangeIndex = -1;
    if (ranges_.empty()) return {};
    const TemperaturePowerTable& powers = context.powers;
    const double T = powers.Temperature();
    size_t i = 0;
    if (T < lower_ || T > ranges_.back().upper) {
        const bool above = T > ranges_.back().upper;
        if (!context.ignoreLimits) {
            WarnOutside(above, T);
            return {};
        }
        i = above ? ranges_.size() - 1 : 0;
    } else {
        while (i + 1 < ranges_.size() && T >= ranges_[i].upper) ++i;
    }
    if (rangeIndex) *rangeIndex = static_cast<int>(i);
    const ThermFktRange& range = ranges_[i];

    ThermJet jet;
    for (const ThermFktPolyTerm& term : range.poly) {
        const int k = term.power;
        const double c = term.coefficient;
        jet.value += c * powers.Power(k);
        jet.dT += c * k * powers.Power(k - 1);
        jet.d2T += c * k * (k - 1) * powers.Power(k - 2);
    }
    if (range.lnT != 0.0) {
        jet.value += range.lnT * powers.LnT();
        jet.dT += range.lnT * powers.Power(-1);
        jet.d2T -= range.lnT * powers.Power(-2);
    }
    if (range.tLnT != 0.0) {
        jet.value += range.tLnT * powers.TLnT();
        jet.dT += range.tLnT * (powers.LnT() + 1.0);
        jet.d2T += range.tLnT * powers.Power(-1);
    }
    if (range.program.empty()) return jet;

    ThermJet stack[ThermFktRange::kMaxStack];
    int n = 0;
    for (const ThermFktOp& op : range.program) {
        switch (op.code) {
        case ThermFktOp::PushConst: stack[n++] = {op.value, 0.0, 0.0}; break;
        case ThermFktOp::PushT: stack[n++] = {T, 1.0, 0.0}; break;
        case ThermFktOp::PushP: stack[n++] = {context.p, 0.0, 0.0}; break;
        case ThermFktOp::PushRef: {
            const ThermFktReference& reference = references_[static_cast<size_t>(op.index)];
            const TThermFkt* target = reference.target;
            stack[n++] = target && context.depth < kMaxReferenceDepth
                             ? target->Compute({powers, context.p, context.ignoreLimits, context.depth + 1}, nullptr)
                             : ThermJet{target ? 0.0 : reference.unresolved, 0.0, 0.0};
            break;
        }
        case ThermFktOp::Add:
            --n;
            stack[n - 1] = {stack[n - 1].value + stack[n].value, stack[n - 1].dT + stack[n].dT,
                            stack[n - 1].d2T + stack[n].d2T};
            break;
        case ThermFktOp::Sub:
            --n;
            stack[n - 1] = {stack[n - 1].value - stack[n].value, stack[n - 1].dT - stack[n].dT,
                            stack[n - 1].d2T - stack[n].d2T};
            break;
        case ThermFktOp::Mul:
            --n;
            stack[n - 1] = multiply(stack[n - 1], stack[n]);
            break;
        case ThermFktOp::Div: {
            --n;
            const ThermJet& a = stack[n - 1];
            const ThermJet& b = stack[n];
            const double q = a.value / b.value;
            const double dq = (a.dT - q * b.dT) / b.value;
            const double d2q = (a.d2T - 2.0 * dq * b.dT - q * b.d2T) / b.value;
            stack[n - 1] = {q, dq, d2q};
            break;
        }
        case ThermFktOp::Neg: stack[n - 1] = {-stack[n - 1].value, -stack[n - 1].dT, -stack[n - 1].d2T}; break;
        case ThermFktOp::PowConst: stack[n - 1] = power(stack[n - 1], op.value); break;
        case ThermFktOp::Pow:
            // a^b = exp(b ln a) for an exponent that depends on T.
            --n;
            stack[n - 1] = exponential(multiply(stack[n], logarithm(stack[n - 1])));
            break;
        case ThermFktOp::Ln: stack[n - 1] = logarithm(stack[n - 1]); break;
        case ThermFktOp::Exp: stack[n - 1] = exponential(stack[n - 1]); break;
        }
    }
    jet.value += stack[0].value;
    jet.dT += stack[0].dT;
    jet.d2T += stack[0].d2T;
    return jet;
}

void TThermFkt::WarnOutside(bool above, double T) const
{
    // A zero placeholder has its value outside as inside. Inside a
    // calculation every evaluation counts and the calculation reports one
    // line per function and side; outside, each side warns once.
    if (IsZeroPlaceholder()) return;
    const unsigned char side = above ? 2 : 1;
    const bool gathered = vx::io::calculationWarningsGathered();
    if (!gathered && (warned_.fetch_or(side) & side)) return;
    CVXString text;
    text.Format("*** warning *** function %s evaluated at T = %g K, %s its range (%g K to %g K): value 0",
                DisplayName().constData(), T, above ? "above" : "below", lower_, ranges_.back().upper);
    char source[64];
    std::snprintf(source, sizeof source, "function %p %d", static_cast<const void*>(this), static_cast<int>(side));
    const double distance = above ? T - ranges_.back().upper : lower_ - T;
    vx::io::printFoldedWarning(vx::io::CalcWarning, source, text.GetString(), distance);
}

// ---- texts ----

void TThermFkt::List(CVXString& out, int flags) const
{
    CVXString part;
    if (flags & ListActive) {
        part.Format("%d ", disabled ? 0 : 1);
        out += part;
    }
    if (flags & ListName) out += NameForm();
    if (flags & ListRanges) {
        if (flags & ListName) out += " ";
        if (isProtected) {
            out += "*** protected ***";
        } else {
            for (size_t i = 0; i < ranges_.size(); ++i) {
                if (i == 0) {
                    part.Format("%.15g ", lower_);
                } else {
                    part.Format("; %.15g Y ", ranges_[i - 1].upper);
                }
                out += part;
                out += ranges_[i].source.constData();
            }
            if (!ranges_.empty()) {
                part.Format("; %.15g N", ranges_.back().upper);
                out += part;
            }
        }
    }
    if (flags & ListState) {
        if (flags & (ListName | ListRanges)) out += " ";
        out += IsLinked() ? "(reg) " : "(non-reg) ";
        if (disabled) out += "### disabled ### ";
        part.Format("AktVal_T: %g, AktVal_F: %g, PolyIndex: %d", lastT_, result_.value, lastRange_);
        out += part;
    }
}

CVXString TThermFkt::NameForm() const
{
    if (IsSymbol()) return CVXString(name_.constData());
    QByteArray text = typeName_ + '(' + phase_;
    if (!element_.isEmpty()) text += '&' + element_;
    text += ',' + joinConstituents(constituents_) + ';' + QByteArray::number(order_) + ')';
    return CVXString(text.constData());
}

QByteArray TThermFkt::DisplayName() const
{
    return QByteArray(NameForm().GetString());
}

bool TThermFkt::Matches(const char* typeName, const char* constituents, int order, int element) const
{
    if (IsSymbol() || !typeName || order != order_ || (element >= 0 && element != elementMark)) return false;
    const QByteArray type = QByteArray(typeName).trimmed().toUpper();
    const int code = typeCodeOf(type);
    if (code >= 0 ? (code == TypeL ? TypeG : code) != type_ : type != typeName_) return false;
    Sublattices wanted;
    return parseConstituents(QByteArray(constituents ? constituents : ""), wanted, nullptr) &&
           wanted == constituents_;
}

bool TThermFkt::HasWildcard() const
{
    for (const auto& sublattice : constituents_)
        if (sublattice.contains("*")) return true;
    return false;
}

const char* TThermFkt::TypeNameOf(int code)
{
    for (const TypeEntry& entry : kTypes)
        if (entry.code == code) return entry.name;
    return nullptr;
}

int TThermFkt::NumRanges() const
{
    return static_cast<int>(ranges_.size());
}

double TThermFkt::LowerLimit() const
{
    return lower_;
}

double TThermFkt::UpperLimit() const
{
    return ranges_.empty() ? lower_ : ranges_.back().upper;
}

bool TThermFkt::IsZeroPlaceholder() const
{
    if (ranges_.empty()) return true;
    const double upper = ranges_.back().upper;
    for (const double T : {lower_, 0.5 * (lower_ + upper), upper}) {
        const TemperaturePowerTable powers(T);
        const ThermJet jet = Compute({powers, 101325.0, true, 0}, nullptr);
        if (jet.value != 0.0 || jet.dT != 0.0 || jet.d2T != 0.0) return false;
    }
    return true;
}

void TThermFkt::NarrowToDefinedRange(double& lower, double& upper) const
{
    if (disabled || ranges_.empty() || IsZeroPlaceholder()) return;
    lower = std::max(lower, lower_);
    upper = std::min(upper, ranges_.back().upper);
    for (const ThermFktReference& reference : references_)
        if (reference.target) reference.target->NarrowToDefinedRange(lower, upper);
}

// ---- linking ----

void TThermFkt::ResolveReferences(const TThermFktMgr& symbols, QList<QByteArray>* undefined)
{
    symbols_ = &symbols;
    for (ThermFktReference& reference : references_) {
        reference.target = symbols.FindFunction(reference.name.constData());
        const bool gasConstant = !reference.target && reference.name == "R";
        reference.unresolved = gasConstant ? kThermFktGasConstant : 0.0;
        if (!reference.target && !gasConstant && undefined && !undefined->contains(reference.name))
            undefined->append(reference.name);
    }
}

QList<QByteArray> TThermFkt::FindCycle(QHash<const TThermFkt*, int>* state, QByteArray* tooDeep) const
{
    // Depth first with an explicit path, so a long chain of definitions
    // costs heap, not stack. A finished function stores Done plus the length
    // of the longest chain starting at it, which evaluation must be able to
    // follow.
    enum { OnPath = 1, Done = 2 };
    struct Frame
    {
        const TThermFkt* function;
        size_t next;
    };
    const auto heightOf = [state](const TThermFkt* f) { return state->value(f, 0) - Done; };
    if (state->value(this, 0) >= Done) return {};
    std::vector<Frame> path{{this, 0}};
    state->insert(this, OnPath);
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next < top.function->references_.size()) {
            const TThermFkt* target = top.function->references_[top.next++].target;
            if (!target) continue;
            const int s = state->value(target, 0);
            if (s == OnPath) {
                QList<QByteArray> cycle;
                size_t i = path.size();
                while (path[i - 1].function != target) --i;
                for (--i; i < path.size(); ++i) cycle.append(path[i].function->DisplayName());
                cycle.append(target->DisplayName());
                return cycle;
            }
            if (s == 0) {
                state->insert(target, OnPath);
                path.push_back({target, 0});
            }
            continue;
        }
        int height = 1;
        for (const ThermFktReference& reference : top.function->references_)
            if (reference.target) height = std::max(height, heightOf(reference.target) + 1);
        state->insert(top.function, Done + height);
        if (height > kMaxReferenceDepth + 1 && tooDeep && tooDeep->isEmpty()) *tooDeep = top.function->DisplayName();
        path.pop_back();
    }
    return {};
}

// ---- stream form ----

bool TThermFkt::Write(ChunkedDataStream& stream) const
{
    QDataStream& out = *stream.stream;
    const qint32 flags = (disabled ? 1 : 0) | (disordered ? 2 : 0) | (ternary ? 4 : 0) | (duplicate ? 8 : 0) |
                         (isProtected ? 16 : 0) | (fromWildcard ? 32 : 0);
    // A protected function leaves its ranges out: the count kUnboundRanges
    // marks it, and the reader takes the ranges from the open database.
    const bool hidden = isProtected || unbound;
    out << kStreamVersion << qint32(type_) << qint32(kind_) << qint32(order_) << name_ << typeName_ << phase_
        << element_ << joinConstituents(constituents_) << flags << qint32(elementMark) << (hidden ? 0.0 : lower_)
        << (hidden ? kUnboundRanges : qint32(ranges_.size()));
    if (hidden) return out.status() == QDataStream::Ok;
    for (const ThermFktRange& range : ranges_) out << range.upper << range.source;
    return out.status() == QDataStream::Ok;
}

bool TThermFkt::Read(ChunkedDataStream& stream)
{
    QDataStream& in = *stream.stream;
    qint32 version = 0, type = 0, kind = 0, order = 0, flags = 0, mark = 0, count = 0;
    QByteArray name, typeName, phase, element, constituents;
    double lower = 0.0;
    in >> version >> type >> kind >> order >> name >> typeName >> phase >> element >> constituents >> flags >>
        mark >> lower >> count;
    const auto corrupt = [&in] {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    };
    // Only a protected function may come without its ranges.
    const bool hidden = count == kUnboundRanges && (flags & 16);
    if (in.status() != QDataStream::Ok || version != kStreamVersion || (count < 0 && !hidden)) return corrupt();
    if (hidden) count = 0;

    Sublattices sublattices;
    if (!constituents.isEmpty() && !parseConstituents(constituents, sublattices, nullptr)) return corrupt();
    std::vector<ThermFktRange> ranges;
    std::vector<ThermFktReference> references;
    for (qint32 i = 0; i < count; ++i) {
        double upper = 0.0;
        QByteArray source;
        in >> upper >> source;
        ThermFktRange range;
        if (in.status() != QDataStream::Ok || !CompileThermFktExpression(source, range, references, nullptr))
            return corrupt();
        range.upper = upper;
        ranges.push_back(std::move(range));
    }
    type_ = type;
    kind_ = kind;
    order_ = order;
    name_ = name;
    typeName_ = typeName;
    phase_ = phase;
    element_ = element;
    constituents_ = sublattices;
    disabled = flags & 1;
    disordered = flags & 2;
    ternary = flags & 4;
    duplicate = flags & 8;
    isProtected = flags & 16;
    fromWildcard = flags & 32;
    unbound = hidden;
    elementMark = mark;
    lower_ = lower;
    ranges_ = std::move(ranges);
    references_ = std::move(references);
    symbols_ = nullptr;
    warned_ = 0;
    return true;
}

QList<QByteArray> TThermFkt::UndefinedReferences() const
{
    QList<QByteArray> names;
    for (const ThermFktReference& reference : references_)
        if (!reference.target && reference.unresolved != kThermFktGasConstant && !names.contains(reference.name))
            names << reference.name;
    return names;
}

bool TThermFkt::SameIdentity(const TThermFkt& other) const
{
    return type_ == other.type_ && kind_ == other.kind_ && order_ == other.order_ && name_ == other.name_ &&
           typeName_ == other.typeName_ && phase_ == other.phase_ && element_ == other.element_ &&
           constituents_ == other.constituents_ && disordered == other.disordered;
}

bool TThermFkt::RebindFrom(const TThermFkt& source)
{
    if (!unbound || source.unbound || !SameIdentity(source)) return false;
    lower_ = source.lower_;
    ranges_ = source.ranges_;
    references_ = source.references_;
    for (ThermFktReference& reference : references_) reference.target = nullptr;
    symbols_ = nullptr;
    unbound = false;
    return true;
}

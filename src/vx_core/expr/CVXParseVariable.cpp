#include "expr/CVXParseVariable.h"

#include "expr/hooks.h"
#include "io/category.h"
#include "io/print.h"

#include "scoped_c_locale.h"

#include <QByteArray>
#include <QByteArrayList>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

using core::expr::EvalIndices;
using core::expr::EvaluationContext;

namespace {

using Catalogue = CVXCalcVariableCatalogue;

common::null::Tracker<CVXPhase>::NameFunction trackerName()
{
    return [] { return QStringLiteral("variable parser: "); };
}

// Literal text, "%%" and exactly one floating-point conversion: the listings
// print the value with this format, so anything that would read another
// argument (%s, %n, %*d) or overflow a buffer (%123f) is refused.
bool isValueFormat(const char* format)
{
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        for (int digits = 0; digits < 2 && std::isdigit(static_cast<unsigned char>(*p)); ++digits) ++p;
        if (*p == '.') {
            ++p;
            int digits = 0;
            for (; digits < 2 && std::isdigit(static_cast<unsigned char>(*p)); ++digits) ++p;
            if (digits == 0) return false;
        }
        if (!*p || !std::strchr("eEfgG", *p)) return false;
        ++conversions;
    }
    return conversions == 1;
}

// A non-negative decimal integer, digits only.
bool parseCount(const char* text, int& value)
{
    if (!*text) return false;
    long long v = 0;
    for (const char* p = text; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
        v = v * 10 + (*p - '0');
        if (v > INT_MAX) return false;
    }
    value = static_cast<int>(v);
    return true;
}

// A finite number in the C locale, the whole text.
bool parseNumber(const char* text, double& value)
{
    if (!*text || std::isspace(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    const double v = strtod_l(text, &end, common::ScopedCLocale::handle());
    if (end == text || *end || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Stores an index in the first free (-1) slot; false when all are taken.
bool store(std::initializer_list<int*> targets, int value)
{
    for (int* slot : targets) {
        if (*slot == -1) {
            *slot = value;
            return true;
        }
    }
    return false;
}

core::expr::VariableModule moduleOf(char letter)
{
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'C': return core::expr::VariableModule::Cell;
    case 'M': return core::expr::VariableModule::MonteCarlo;
    default: return core::expr::VariableModule::Region;
    }
}

// The compiled form of a descriptor inside an expression: the parsed record,
// valued on the expression's system at each evaluation.
class ParsedDescriptor final : public core::expr::CompiledDescriptor
{
public:
    explicit ParsedDescriptor(EvaluationContext* context) : variable(context) {}

    bool Value(EvaluationContext& context, const EvalIndices& indices, bool quiet,
               double& value) const override
    {
        return variable.GetValueOn(&context, indices, quiet, value);
    }

    CVXParseVariable variable;
};

} // namespace

CVXParseVariable::CVXParseVariable() : CVXParseVariable(nullptr) {}

CVXParseVariable::CVXParseVariable(EvaluationContext* gibbs)
    : Gibbs(gibbs), Phase(trackerName()), Phase1(trackerName())
{
    Reset();
}

CVXParseVariable::CVXParseVariable(const CVXParseVariable& other) = default;

CVXParseVariable& CVXParseVariable::operator=(const CVXParseVariable& other)
{
    if (this == &other) return *this;
    static_cast<CVXParseVariableFields&>(*this) = other;
    Gibbs = other.Gibbs;
    Phase = other.Phase;
    Phase1 = other.Phase1;
    Text = other.Text;
    Name = other.Name;
    Format = other.Format;
    // The expression follows the other's system; it compiles again there.
    Function.Substitution = other.Function.Substitution;
    Function.SetContext(other.Function.GetContext());
    Function = other.Function;
    return *this;
}

CVXParseVariable::~CVXParseVariable() = default;

void CVXParseVariable::Reset()
{
    static_cast<CVXParseVariableFields&>(*this) = CVXParseVariableFields{};
    Phase1.clear();
    Phase = Phase1;
    Name.Empty();
    Format.Empty();
    Function.SetContext(Gibbs);
}

bool CVXParseVariable::IsValueFormat(const char* format) { return format && isValueFormat(format); }

bool CVXParseVariable::Parse(EvaluationContext* gibbs, const char* text, CVXParseVariable& variable,
                             bool quiet)
{
    variable.Gibbs = gibbs;
    return variable.ParseDescriptor(text, quiet);
}

bool CVXParseVariable::ParseDescriptor(const char* text, bool quiet, bool allowExpression)
{
    return ParseText(text, quiet, allowExpression, true);
}

bool CVXParseVariable::Fail(bool quiet, const QString& reason) const
{
    if (!quiet)
        vx::io::print(vx::io::CalcWarning,
                      QStringLiteral("*** warning *** cannot parse calculation variable '") +
                          QString::fromUtf8(Text.GetString()) + QStringLiteral("': ") + reason,
                      vx::io::endl);
    return false;
}

bool CVXParseVariable::ParseText(const char* text, bool quiet, bool allowExpression,
                                 bool reportUnknown)
{
    Reset();
    if (!text) return false;
    Text = text;
    if (!Gibbs) return false;

    const char* p = text;
    if (p[0] == '*' && p[1] && std::strchr("xXyY", p[1]) && p[2] == '*') {
        Axis = std::toupper(static_cast<unsigned char>(p[1])) == 'X' ? AxisX : AxisY;
        p += 3;
    }
    if (p[0] == '_' && p[1] && std::strchr("CcMmRr", p[1]) && p[2]) return ParseModule(p, quiet);

    QByteArray body(p);
    if (const int tail = body.indexOf("$%"); tail >= 0) {
        Format = body.constData() + tail + 1;
        OwnFormat = true;
        body.truncate(tail);
        if (!isValueFormat(Format.GetString()))
            return Fail(quiet, QStringLiteral("output format '%1' is not one number conversion")
                                   .arg(QString::fromUtf8(Format.GetString())));
    }

    // With expressions allowed the compiler reports what the text lacks.
    const bool descriptorQuiet = quiet || allowExpression;
    const char* name = body.constData();
    if (name[0] == ':' && name[1] == ':') {
        Default = true;
        name += 2;
    }
    EvaluationContext* context = Default ? core::expr::defaultContext() : Gibbs;
    bool parsed = false;
    if (!context)
        parsed = Fail(descriptorQuiet, QStringLiteral("there is no default system"));
    else if (TakeClassIndex(name, descriptorQuiet))
        parsed = ParseName(*context, name, descriptorQuiet, reportUnknown);
    if (parsed || !allowExpression) return parsed;

    // No descriptor: keep the axis and format, and hold the text as an expression.
    const int axis = Axis;
    const CVXString format = Format;
    const bool ownFormat = OwnFormat;
    Reset();
    Axis = axis;
    Format = format;
    OwnFormat = ownFormat;
    if (!Function.SetFuncDesc(body.constData(), Gibbs, quiet, false)) return false;
    Kind = KindExpression;
    ExpressionCode = kExpressionMarker;
    return true;
}

bool CVXParseVariable::TakeClassIndex(const char*& name, bool quiet)
{
    if (*name != '%') return true;
    const char* close = std::strchr(name + 1, '%');
    const QByteArray digits(name + 1, close ? static_cast<int>(close - name - 1) : 0);
    if (!close || !parseCount(digits.constData(), ClassIndex))
        return Fail(quiet, QStringLiteral("a size class is written %n% with a number n"));
    name = close + 1;
    return true;
}

bool CVXParseVariable::ParseName(EvaluationContext& context, const char* name, bool quiet,
                                 bool reportUnknown)
{
    const QByteArrayList parts = QByteArray(name).split('$');
    const QByteArray& key = parts.front();
    if (parts.size() == 1) {
        double scratch = 0.0;
        EvaluationContext* builtIns = core::expr::defaultContext();
        // Built-in names hide user variables and functions, as in expressions.
        if (!(builtIns ? builtIns : &context)->BuiltInVariable(name, scratch)) {
            if (context.UserVariable(name, scratch))
                Kind = KindUserVariable;
            else if (context.UserFunction(name))
                Kind = KindUserFunction;
            if (Kind != KindNone) {
                Name = name;
                return true;
            }
        }
    }

    const CVXCalcVariableCatalogue::Record* row = Catalogue::instance().FindByName(key.constData());
    if (!row) {
        if (!reportUnknown || key.isEmpty()) return false;
        return Fail(quiet, QStringLiteral("no calculation variable is named '%1'").arg(QString::fromUtf8(key)));
    }
    Row = row;
    std::vector<const char*> rest;
    for (qsizetype i = 1; i < parts.size(); ++i) rest.push_back(parts[i].constData());
    const int given = static_cast<int>(rest.size());
    const int needed = row->IndexCount();
    if (given < needed || given > needed + 1)
        return Fail(quiet, QStringLiteral("'%1' takes %2 indices and then at most the flags")
                               .arg(QString::fromUtf8(row->key), QString::number(needed)));
    if (!ParseIndices(context, rest.data(), needed, quiet)) return false;
    if (given > needed && !ParseFlags(rest.back(), quiet)) return false;
    Kind = KindCatalogue;
    Code = row->code;
    return true;
}

bool CVXParseVariable::ParseModule(const char* text, bool quiet)
{
    const core::expr::VariableModule module = moduleOf(text[1]);
    const core::expr::VariableHandOver handOver = core::expr::variableHandOver(module);
    // Without the module its names stay unresolved, silently.
    if (!handOver.installed()) return false;
    // The module may advance the cursor and cut the text in place.
    QByteArray scratch(text);
    const char* cursor = scratch.data();
    if (!handOver.parse(&cursor, this, quiet ? 1 : 0)) return false;
    Kind = KindModule;
    CellModule = module == core::expr::VariableModule::Cell;
    MonteModule = module == core::expr::VariableModule::MonteCarlo;
    RegionModule = module == core::expr::VariableModule::Region;
    return true;
}

bool CVXParseVariable::ParseIndices(EvaluationContext& context, const char* const* parts, int count,
                                    bool quiet)
{
    int position = 0;
    int numbers = 0;
    for (int kind : Row->indexKinds) {
        if (kind == Catalogue::NoIndex) continue;
        if (position == count) break;
        const char* text = parts[position++];
        const auto refuse = [&](const QString& what) {
            return Fail(quiet, QStringLiteral("index %1 '%2': %3")
                                   .arg(QString::number(position), QString::fromUtf8(text), what));
        };
        if (!*text) return refuse(QStringLiteral("empty"));
        int value = -1;
        bool stored = false;
        switch (kind) {
        case Catalogue::AnyPhase:
        case Catalogue::PrecipitatePhase:
        case Catalogue::MatrixPhase: {
            CVXPhase* phase = context.ResolvePhase(text);
            if (!phase) return refuse(QStringLiteral("no such phase"));
            stored = !(Phase && Phase1);
            (Phase ? Phase1 : Phase) = phase;
            break;
        }
        case Catalogue::Number: {
            double number = 0.0;
            if (!parseNumber(text, number)) return refuse(QStringLiteral("not a number"));
            (numbers++ == 0 ? Number : Number1) = number;
            const double whole = std::trunc(number);
            stored = store({&Index, &Index1}, std::fabs(whole) <= INT_MAX ? static_cast<int>(whole) : -1);
            break;
        }
        case Catalogue::IndexUpTo4:
        case Catalogue::ElementNumber:
        case Catalogue::Digit:
        case Catalogue::SecondDigit:
            if (!parseCount(text, value)) return refuse(QStringLiteral("not a non-negative integer"));
            stored = store({&Index, &Index1}, value);
            break;
        default:
            value = context.ResolveIndex(kind, text);
            if (value < 0) return refuse(QStringLiteral("unknown here"));
            if (kind >= 20 && kind <= 25)
                stored = store({&Element, &Element1}, value);
            else if (kind == Catalogue::PrecipitationDomain || kind == 17)
                stored = store({&Domain, &Index, &Index1}, value);
            else if (kind == 100)
                stored = store({&Buffer, &Index, &Index1}, value);
            else if (kind == 101)
                stored = store({&Table, &Index, &Index1}, value);
            else if (kind == 102)
                stored = store({&Array, &Index, &Index1}, value);
            else
                stored = store({&Index, &Index1}, value);
            break;
        }
        if (!stored) return refuse(QStringLiteral("more indices of this kind than the descriptor holds"));
    }
    return true;
}

bool CVXParseVariable::ParseFlags(const char* flags, bool quiet)
{
    if (!*flags) return Fail(quiet, QStringLiteral("empty flags"));
    for (const char* p = flags; *p; ++p) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        bool* flag = nullptr;
        switch (letter) {
        case 'C': flag = &FlagC; break;
        case 'F': flag = &FlagF; break;
        case 'W': flag = &FlagW; break;
        case 'P': flag = &FlagP; break;
        case 'V': flag = &FlagV; break;
        case 'K': flag = &FlagK; break;
        default: break;
        }
        const QString shown = QChar::fromLatin1(*p);
        if (!flag || !std::strchr(Row->flags, letter))
            return Fail(quiet, QStringLiteral("flag '%1' is not allowed (allowed: '%2')")
                                   .arg(shown, QString::fromUtf8(Row->flags)));
        if (*flag) return Fail(quiet, QStringLiteral("flag '%1' is given twice").arg(shown));
        *flag = true;
    }
    if (FlagV && FlagK) return Fail(quiet, QStringLiteral("flags V and K exclude each other"));
    if (FlagC && FlagF) return Fail(quiet, QStringLiteral("flags C and F exclude each other"));
    return true;
}

bool CVXParseVariable::GetValue(double& value, bool quiet, const EvalIndices& indices) const
{
    return GetValueOn(Gibbs, indices, quiet, value);
}

bool CVXParseVariable::GetValueOn(EvaluationContext* context, const EvalIndices& indices, bool quiet,
                                  double& value) const
{
    if (Default) context = core::expr::defaultContext();
    if (!context) return false;
    double v = 0.0;
    switch (Kind) {
    case KindCatalogue: {
        const Catalogue::Getter* getter = Catalogue::instance().GetGetter(*Row);
        if (!getter) {
            if (!quiet)
                vx::io::print(vx::io::CalcWarning, "*** warning *** calculation variable '", Row->key,
                              "' has no value in this build", vx::io::endl);
            return false;
        }
        if (!(*getter)(*context, *this, indices, v)) return false;
        if (Row->unit == Catalogue::UnitTemperature) {
            if (FlagC) v -= 273.15;
            if (FlagF) v = v * 9.0 / 5.0 - 459.67;
        }
        if (Row->unit == Catalogue::UnitFraction && FlagP) v *= 100.0;
        break;
    }
    case KindUserVariable:
        if (!context->UserVariable(Name.GetString(), v)) return false;
        break;
    case KindUserFunction: {
        CVXFunction* function = context->UserFunction(Name.GetString());
        if (!function || !function->Evaluate(v, quiet, indices.index1, indices.index2)) return false;
        break;
    }
    case KindModule: {
        const core::expr::VariableModule module =
            CellModule ? core::expr::VariableModule::Cell
                       : MonteModule ? core::expr::VariableModule::MonteCarlo : core::expr::VariableModule::Region;
        const core::expr::VariableHandOver handOver = core::expr::variableHandOver(module);
        // The module reads the descriptor it filled; the interface predates const.
        if (!handOver.installed() ||
            !handOver.value(const_cast<CVXParseVariable*>(this), CellModule ? Cell : Index, &v))
            return false;
        break;
    }
    case KindExpression:
        if (!Function.Evaluate(v, quiet, indices.index1, indices.index2)) return false;
        break;
    default: return false;
    }
    value = v;
    return true;
}

std::vector<CVXParseVariable> CVXParseVariable::MakeArray(int count, EvaluationContext* gibbs)
{
    if (count <= 0) return {};
    return std::vector<CVXParseVariable>(static_cast<size_t>(count), CVXParseVariable(gibbs));
}

std::shared_ptr<const core::expr::CompiledDescriptor> core::expr::CompileDescriptor(
    EvaluationContext& context, const char* name, bool quiet)
{
    auto compiled = std::make_shared<ParsedDescriptor>(&context);
    if (!compiled->variable.ParseText(name, quiet, false, false)) return nullptr;
    return compiled;
}

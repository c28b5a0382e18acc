#include "database/CVXNeuralNetworkAliases.h"

#include "kernel_helpers.h"
#include "scoped_c_locale.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// Names end up in fixed records of 32 bytes.
constexpr int kMaxNameLength = 31;

constexpr const char* kSetNames[kNetworkSetKinds] = {"GM", "ACC", "DS", "DC"};

std::vector<std::string_view> SplitBlanks(std::string_view text)
{
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        const size_t start = i;
        while (i < text.size() && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

bool Is(std::string_view token, const char* word)
{
    return CompareNoCase(std::string(token).c_str(), word) == 0;
}

// A finite real in the C locale; "D" also marks the exponent.
std::optional<double> ToNumber(std::string_view token)
{
    std::string text(token);
    for (char& c : text)
        if (c == 'D' || c == 'd')
            c = 'E';
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, common::ScopedCLocale::handle());
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QByteArray UpperName(std::string_view token) { return QByteArray(token.data(), qsizetype(token.size())).toUpper(); }

// Walks the tokens of one statement and remembers the first fault.
class StatementParser
{
public:
    explicit StatementParser(std::string_view body) : tokens_(SplitBlanks(body)) {}

    bool AtEnd() const { return pos_ >= tokens_.size(); }
    std::string_view Peek() const { return AtEnd() ? std::string_view() : tokens_[pos_]; }
    bool PeekIsSection() const { return Is(Peek(), "LAYER") || Is(Peek(), "OUTPUT"); }
    bool PeekIsNumber() const { return !AtEnd() && ToNumber(Peek()).has_value(); }

    bool Name(const char* what, QByteArray& name)
    {
        if (AtEnd())
            return Fail(std::string("missing ") + what);
        const std::string_view token = tokens_[pos_++];
        if (token.size() > size_t(kMaxNameLength))
            return Fail(std::string(what) + " '" + std::string(token) + "' is longer than 31 characters");
        name = UpperName(token);
        return true;
    }

    bool Keyword(const char* word)
    {
        if (AtEnd() || !Is(Peek(), word))
            return Fail(std::string("'") + word + "' expected" + Found());
        ++pos_;
        return true;
    }

    bool Number(const char* what, double& value)
    {
        if (AtEnd())
            return Fail(std::string("missing ") + what);
        const std::optional<double> v = ToNumber(Peek());
        if (!v)
            return Fail(std::string("bad number '") + std::string(Peek()) + "' for " + what);
        ++pos_;
        value = *v;
        return true;
    }

    // The numbers up to the next section word or the end; exactly `count` of
    // them, counted before anything is stored.
    bool Numbers(const std::string& what, size_t count, std::vector<double>& values)
    {
        size_t available = 0;
        while (pos_ + available < tokens_.size() && !Is(tokens_[pos_ + available], "LAYER") &&
               !Is(tokens_[pos_ + available], "OUTPUT"))
            ++available;
        if (available != count)
            return Fail(what + " needs " + std::to_string(count) + " numbers, found " + std::to_string(available));
        values.resize(count);
        for (double& v : values)
            if (!Number(what.c_str(), v))
                return false;
        return true;
    }

    bool Fail(std::string message)
    {
        if (error_.empty())
            error_ = std::move(message);
        return false;
    }

    std::string Found() const { return AtEnd() ? ", found the end" : ", found '" + std::string(Peek()) + "'"; }
    std::string_view Next() { return tokens_[pos_++]; }
    const std::string& Error() const { return error_; }

private:
    std::vector<std::string_view> tokens_;
    size_t pos_ = 0;
    std::string error_;
};

struct ParsedNetwork
{
    QByteArray alias;
    QByteArray phase;
    CVXNetworkSetKind kind = CVXNetworkSetKind::GM;
    QByteArray variable;
    std::vector<CVXNeuralNetworkSet::Input> inputs;
    QList<QByteArray> variables;
    CVXNeuralNetwork network;
};

bool ParseKind(StatementParser& p, CVXNetworkSetKind& kind)
{
    QByteArray name;
    if (!p.Name("network set", name))
        return false;
    for (int k = 0; k < kNetworkSetKinds; ++k) {
        if (name == kSetNames[k]) {
            kind = static_cast<CVXNetworkSetKind>(k);
            return true;
        }
    }
    return p.Fail("unknown network set '" + name.toStdString() + "' (GM, ACC, DS or DC)");
}

bool ParseInputs(StatementParser& p, ParsedNetwork& n)
{
    if (!p.Keyword("INPUTS"))
        return false;
    while (!p.AtEnd() && !p.PeekIsSection()) {
        CVXNeuralNetworkSet::Input input;
        if (!p.Name("input name", input.name))
            return false;
        const bool first = n.inputs.empty();
        if (first && input.name != "T")
            return p.Fail("the first input must be T, found '" + input.name.toStdString() + "'");
        if (!first && input.name == "T")
            return p.Fail("T can only be the first input");
        if (input.name == "VA")
            return p.Fail("the vacancy cannot be a network variable");
        if (!first && n.variables.contains(input.name))
            return p.Fail("variable '" + input.name.toStdString() + "' given twice");
        if (!first && !p.PeekIsNumber()) {
            // A name without range: the reference element, the last variable.
            if (!p.AtEnd() && !p.PeekIsSection())
                return p.Fail("input '" + input.name.toStdString() + "' needs a range");
            n.variables.append(input.name);
            return true;
        }
        const std::string what = "the range of " + input.name.toStdString();
        if (!p.Number(what.c_str(), input.low) || !p.Number(what.c_str(), input.high))
            return false;
        if (!(input.low < input.high))
            return p.Fail("empty range of input '" + input.name.toStdString() + "'");
        if (!first)
            n.variables.append(input.name);
        n.inputs.push_back(std::move(input));
    }
    return p.Fail(n.inputs.empty() ? "missing inputs" : "missing reference element after the inputs");
}

bool ParseLayers(StatementParser& p, ParsedNetwork& n)
{
    n.network = CVXNeuralNetwork(static_cast<int>(n.inputs.size()));
    int number = 1;
    while (Is(p.Peek(), "LAYER")) {
        p.Next();
        const std::string what = "layer " + std::to_string(number++);
        if (p.AtEnd())
            return p.Fail("missing activation of " + what);
        CVXNeuralNetwork::Activation activation;
        const std::string_view name = p.Next();
        if (!CVXNeuralNetwork::ParseActivation(name, activation))
            return p.Fail("unknown activation '" + std::string(name) + "' (TANH, SIGMOID, RELU or LINEAR)");
        int outputs = 0;
        const std::string_view count = p.AtEnd() ? std::string_view() : p.Next();
        const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), outputs);
        if (count.empty() || ec != std::errc() || end != count.data() + count.size() || outputs < 1)
            return p.Fail("bad neuron count '" + std::string(count) + "' of " + what);
        std::vector<double> coefficients;
        const size_t width = size_t(n.network.Width()) + 1;
        if (!p.Numbers(what, size_t(outputs) * width, coefficients))
            return false;
        n.network.AddLayer(activation, outputs, std::move(coefficients));
    }
    if (!p.Keyword("OUTPUT"))
        return false;
    std::vector<double> coefficients;
    if (!p.Numbers("the output", size_t(n.network.Width()) + 1, coefficients))
        return false;
    n.network.AddLayer(CVXNeuralNetwork::Activation::Linear, 1, std::move(coefficients));
    if (!p.AtEnd())
        return p.Fail("text after the output" + p.Found());
    return true;
}

bool Parse(std::string_view body, ParsedNetwork& n, std::string& error)
{
    StatementParser p(body);
    bool ok = p.Name("alias", n.alias) && p.Name("phase", n.phase) && ParseKind(p, n.kind);
    if (ok && n.kind == CVXNetworkSetKind::GM) {
        n.variable = "GM";
        if (!Is(p.Peek(), "INPUTS"))
            ok = p.Fail("the GM network takes no element" + p.Found());
    } else if (ok) {
        ok = p.Name("element", n.variable);
    }
    ok = ok && ParseInputs(p, n) && ParseLayers(p, n);
    if (ok && n.kind != CVXNetworkSetKind::GM && !n.variables.contains(n.variable))
        ok = p.Fail("element '" + n.variable.toStdString() + "' is no network variable");
    if (!ok)
        error = p.Error();
    return ok;
}

} // namespace

bool CVXNeuralNetworkAliases::AddStatement(std::string_view body, std::string& error)
{
    ParsedNetwork n;
    if (!Parse(body, n, error))
        return false;

    const int index = Find(n.alias.constData());
    if (index >= 0) {
        const CVXNeuralNetworkAlias& alias = aliases_[size_t(index)];
        if (alias.phase != n.phase) {
            error = "alias '" + n.alias.toStdString() + "' is linked to phase '" + alias.phase.toStdString() + "'";
            return false;
        }
        if (alias.variables != n.variables) {
            error = "alias '" + n.alias.toStdString() + "' has other network variables";
            return false;
        }
        const CVXNeuralNetworkSet& set = alias.Set(n.kind);
        if (set.Find(n.variable.constData()) >= 0) {
            error = std::string(kSetNames[int(n.kind)]) + " network of '" + n.variable.toStdString() +
                    "' defined twice for alias '" + n.alias.toStdString() + "'";
            return false;
        }
        if (!set.Accepts(n.inputs)) {
            error = "inputs differ from those of the other " + std::string(kSetNames[int(n.kind)]) +
                    " networks of alias '" + n.alias.toStdString() + "'";
            return false;
        }
    }

    CVXNeuralNetworkAlias* alias = nullptr;
    if (index >= 0) {
        alias = &aliases_[size_t(index)];
    } else {
        alias = &aliases_.emplace_back();
        alias->name = n.alias;
        alias->phase = n.phase;
        alias->variables = n.variables;
    }
    alias->sets[int(n.kind)].Add(n.inputs, n.variable, std::move(n.network));
    return true;
}

int CVXNeuralNetworkAliases::Find(const char* alias) const
{
    for (size_t i = 0; i < aliases_.size(); ++i)
        if (CompareNoCase(aliases_[i].name.constData(), alias) == 0)
            return int(i);
    return -1;
}

int CVXNeuralNetworkAliases::FindByPhase(const char* phase) const
{
    for (size_t i = 0; i < aliases_.size(); ++i)
        if (CompareNoCase(aliases_[i].phase.constData(), phase) == 0)
            return int(i);
    return -1;
}

bool CVXNeuralNetworkAliases::EvaluateNetwork(CVXNetworkSetKind kind, int alias, int element, double T,
                                              std::span<const QByteArray> elements,
                                              std::span<const double> fractions, double& value) const
{
    if (alias < 0 || alias >= Count())
        return false;
    const CVXNeuralNetworkSet& set = aliases_[size_t(alias)].Set(kind);
    const char* variable = "GM";
    if (kind != CVXNetworkSetKind::GM) {
        if (element < 0 || size_t(element) >= elements.size())
            return false;
        variable = elements[size_t(element)].constData();
    }
    const int network = set.Find(variable);
    if (network < 0)
        return false;
    value = set.Evaluate(network, T, elements, fractions);
    return true;
}

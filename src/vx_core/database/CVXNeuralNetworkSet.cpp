#include "database/CVXNeuralNetworkSet.h"

#include "kernel_helpers.h"

namespace {

double Scaled(const CVXNeuralNetworkSet::Input& input, double value)
{
    return 2.0 * (value - input.low) / (input.high - input.low) - 1.0;
}

double FractionOf(const QByteArray& element, std::span<const QByteArray> elements, std::span<const double> fractions)
{
    for (size_t i = 0; i < elements.size() && i < fractions.size(); ++i)
        if (CompareNoCase(elements[i].constData(), element.constData()) == 0)
            return fractions[i];
    return 0.0;
}

} // namespace

bool CVXNeuralNetworkSet::Accepts(const std::vector<Input>& inputs) const
{
    if (networks_.empty())
        return true;
    if (inputs.size() != inputs_.size())
        return false;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (CompareNoCase(inputs[i].name.constData(), inputs_[i].name.constData()) != 0 ||
            inputs[i].low != inputs_[i].low || inputs[i].high != inputs_[i].high)
            return false;
    }
    return true;
}

void CVXNeuralNetworkSet::Add(const std::vector<Input>& inputs, QByteArray variable, CVXNeuralNetwork network)
{
    if (networks_.empty())
        inputs_ = inputs;
    networks_.push_back(Entry{std::move(variable), std::move(network)});
}

int CVXNeuralNetworkSet::Find(const char* variable) const
{
    for (size_t i = 0; i < networks_.size(); ++i)
        if (CompareNoCase(networks_[i].variable.constData(), variable) == 0)
            return static_cast<int>(i);
    return -1;
}

double CVXNeuralNetworkSet::Evaluate(int index, double T, std::span<const QByteArray> elements,
                                     std::span<const double> fractions) const
{
    std::vector<double> scaled;
    scaled.reserve(inputs_.size());
    for (size_t i = 0; i < inputs_.size(); ++i) {
        // The temperature always comes first.
        const double value = i == 0 ? T : FractionOf(inputs_[i].name, elements, fractions);
        scaled.push_back(Scaled(inputs_[i], value));
    }
    return networks_[static_cast<size_t>(index)].network.Evaluate(scaled);
}

void CVXNeuralNetworkSet::List(CVXString& out, bool gibbsEnergy) const
{
    if (networks_.empty()) {
        out += "*** no functions defined ***\n";
        return;
    }
    CVXString line;
    for (const Input& input : inputs_) {
        line.Format("range(%s):\t%6.6e\t%6.6e\n", input.name.constData(), input.low, input.high);
        out += line;
    }
    out += "\n";
    for (const Entry& entry : networks_) {
        if (gibbsEnergy) {
            out += "#####\nGibbs energy of phase:\n#####\n";
        } else {
            line.Format("#####\n%s:\n#####\n", entry.variable.constData());
            out += line;
        }
        entry.network.List(out);
    }
}

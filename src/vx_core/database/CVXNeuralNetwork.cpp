#include "database/CVXNeuralNetwork.h"

#include <QByteArray>

#include <cmath>
#include <limits>

namespace {

struct ActivationEntry
{
    CVXNeuralNetwork::Activation activation;
    const char* name;
};

constexpr ActivationEntry kActivations[] = {
    {CVXNeuralNetwork::Activation::Tanh, "tanh"},
    {CVXNeuralNetwork::Activation::Sigmoid, "sigmoid"},
    {CVXNeuralNetwork::Activation::Relu, "relu"},
    {CVXNeuralNetwork::Activation::Linear, "linear"},
};

double Apply(CVXNeuralNetwork::Activation activation, double v)
{
    switch (activation) {
    case CVXNeuralNetwork::Activation::Tanh:
        return std::tanh(v);
    case CVXNeuralNetwork::Activation::Sigmoid:
        return 1.0 / (1.0 + std::exp(-v));
    case CVXNeuralNetwork::Activation::Relu:
        return v > 0.0 ? v : 0.0;
    case CVXNeuralNetwork::Activation::Linear:
        break;
    }
    return v;
}

} // namespace

bool CVXNeuralNetwork::ParseActivation(std::string_view name, Activation& activation)
{
    const QByteArray lower = QByteArray(name.data(), static_cast<qsizetype>(name.size())).toLower();
    for (const ActivationEntry& e : kActivations) {
        if (lower == e.name) {
            activation = e.activation;
            return true;
        }
    }
    return false;
}

const char* CVXNeuralNetwork::ActivationName(Activation activation)
{
    for (const ActivationEntry& e : kActivations)
        if (e.activation == activation)
            return e.name;
    return "?";
}

void CVXNeuralNetwork::AddLayer(Activation activation, int outputs, std::vector<double> coefficients)
{
    layers_.push_back(Layer{activation, Width(), outputs, std::move(coefficients)});
}

double CVXNeuralNetwork::Evaluate(std::span<const double> inputs) const
{
    if (inputs.size() != size_t(inputs_))
        return std::numeric_limits<double>::quiet_NaN();
    std::vector<double> current(inputs.begin(), inputs.end());
    std::vector<double> next;
    for (const Layer& layer : layers_) {
        next.assign(static_cast<size_t>(layer.outputs), 0.0);
        const double* c = layer.coefficients.data();
        for (int o = 0; o < layer.outputs; ++o, c += layer.inputs + 1) {
            double sum = c[layer.inputs];
            for (int i = 0; i < layer.inputs; ++i)
                sum += c[i] * current[static_cast<size_t>(i)];
            next[static_cast<size_t>(o)] = Apply(layer.activation, sum);
        }
        current.swap(next);
    }
    return current.empty() ? 0.0 : current.front();
}

void CVXNeuralNetwork::List(CVXString& out) const
{
    CVXString line;
    int number = 1;
    for (const Layer& layer : layers_) {
        line.Format("layer %d: %s, %d -> %d\n", number++, ActivationName(layer.activation), layer.inputs,
                    layer.outputs);
        out += line;
        const double* c = layer.coefficients.data();
        for (int o = 0; o < layer.outputs; ++o, c += layer.inputs + 1) {
            for (int i = 0; i < layer.inputs; ++i) {
                line.Format("\t%+.6e", c[i]);
                out += line;
            }
            line.Format("\tbias %+.6e\n", c[layer.inputs]);
            out += line;
        }
    }
}

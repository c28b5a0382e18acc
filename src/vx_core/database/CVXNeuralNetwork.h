#pragma once

#include "CVXString.h"

#include <span>
#include <string_view>
#include <vector>

// A small dense feed-forward network: hidden layers with one activation each,
// then one linear output neuron. Inputs arrive already scaled (the network
// set maps every input from its range to [-1, 1]).
class CVXNeuralNetwork
{
public:
    enum class Activation { Tanh, Sigmoid, Relu, Linear };

    struct Layer
    {
        Activation activation = Activation::Linear;
        int inputs = 0;
        int outputs = 0;
        // Per neuron its `inputs` weights, then its bias: outputs x (inputs + 1).
        std::vector<double> coefficients;
    };

    // The activation of a name ("TANH", "sigmoid", ...; case ignored), or false.
    static bool ParseActivation(std::string_view name, Activation& activation);
    static const char* ActivationName(Activation activation);

    explicit CVXNeuralNetwork(int inputs = 0) : inputs_(inputs) {}

    // Appends a layer fed by the previous one (or the inputs). The caller
    // checks the size of coefficients: outputs x (current width + 1).
    void AddLayer(Activation activation, int outputs, std::vector<double> coefficients);

    int InputCount() const { return inputs_; }
    // Width of the last layer (the input count before any layer).
    int Width() const { return layers_.empty() ? inputs_ : layers_.back().outputs; }
    const std::vector<Layer>& Layers() const { return layers_; }

    // The output for scaled inputs; NaN unless there are InputCount() of them.
    double Evaluate(std::span<const double> inputs) const;

    // One line per layer ("layer %d: %s, %d -> %d"), then one line per neuron
    // with its weights and its bias.
    void List(CVXString& out) const;

private:
    int inputs_ = 0;
    std::vector<Layer> layers_;
};

#pragma once

#include "database/CVXNeuralNetwork.h"

#include "CVXString.h"

#include <QByteArray>

#include <span>
#include <vector>

// The networks of one quantity (modified Gibbs energy, activity coefficients,
// diffusion coefficients) of one network alias. All networks of a set share
// their inputs: the temperature, then mole fractions, each with the range it
// is scaled from to [-1, 1]. The reference element is no input (its fraction
// follows from the others).
class CVXNeuralNetworkSet
{
public:
    struct Input
    {
        QByteArray name; // "T" or an element
        double low = 0.0;
        double high = 0.0;
    };

    struct Entry
    {
        QByteArray variable; // the element, or "GM" for the Gibbs energy network
        CVXNeuralNetwork network;
    };

    bool IsEmpty() const { return networks_.empty(); }
    const std::vector<Input>& Inputs() const { return inputs_; }
    const std::vector<Entry>& Networks() const { return networks_; }

    // The first network fixes the inputs; a later one must use the same
    // (Accepts answers whether it does).
    bool Accepts(const std::vector<Input>& inputs) const;
    void Add(const std::vector<Input>& inputs, QByteArray variable, CVXNeuralNetwork network);

    // Index of the network of a variable (case ignored), or -1.
    int Find(const char* variable) const;

    // Network `index` at temperature T with the mole fractions of a system's
    // elements (names and values side by side). An input element the system
    // does not have counts with fraction 0. Inputs outside their ranges are
    // not clipped: the networks extrapolate.
    double Evaluate(int index, double T, std::span<const QByteArray> elements,
                    std::span<const double> fractions) const;

    // "*** no functions defined ***\n" for an empty set; otherwise one
    // "range(%s):\t%6.6e\t%6.6e\n" line per input, "\n", and every network
    // under a heading: "#####\nGibbs energy of phase:\n#####\n" with the
    // Gibbs-energy option, else "#####\n<variable>:\n#####\n".
    void List(CVXString& out, bool gibbsEnergy) const;

private:
    std::vector<Input> inputs_;
    std::vector<Entry> networks_;
};

#pragma once

#include "database/CVXNeuralNetworkSet.h"

#include <QByteArray>
#include <QList>

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The quantities a network alias can describe, in listing order.
enum class CVXNetworkSetKind : int {
    GM = 0,  // modified Gibbs energy of the phase
    ACC = 1, // modified activity coefficient, per element
    DS = 2,  // self/impurity diffusion coefficient, per element
    DC = 3,  // chemical diffusion coefficient, per element
};

inline constexpr int kNetworkSetKinds = 4;

// One alias: the phase its networks belong to, the network variables and one
// network set per quantity.
struct CVXNeuralNetworkAlias
{
    QByteArray name;
    QByteArray phase;
    // The mole-fraction variables in input order; the last one is the
    // reference element (no input: its fraction follows from the others).
    QList<QByteArray> variables;
    CVXNeuralNetworkSet sets[kNetworkSetKinds];

    const CVXNeuralNetworkSet& Set(CVXNetworkSetKind kind) const { return sets[static_cast<int>(kind)]; }
};

// The neural-network data read from a database: the aliases in the order of
// their first statement. Each NEURAL_NETWORK statement adds one network:
//
//   NEURAL_NETWORK <alias> <phase> <GM|ACC|DS|DC> [<element>]
//       INPUTS T <low> <high> {<element> <low> <high>} <reference element>
//       {LAYER <TANH|SIGMOID|RELU|LINEAR> <n> {<w_1> ... <w_m> <bias>}x n}
//       OUTPUT <w_1> ... <w_m> <bias> !
//
// GM takes no element, the other sets one of the alias variables. Each input
// is scaled from [low, high] to [-1, 1]; m is the width of the layer before
// (the input count for the first). Names are stored upper-case.
class CVXNeuralNetworkAliases
{
public:
    // Parses the statement text after the keyword (comments removed, without
    // the closing "!") and adds its network. On a fault nothing changes, the
    // answer is false and error says what is wrong.
    bool AddStatement(std::string_view body, std::string& error);

    void Clear() { aliases_.clear(); }
    int Count() const { return static_cast<int>(aliases_.size()); }
    const CVXNeuralNetworkAlias& Alias(int index) const { return aliases_[static_cast<size_t>(index)]; }

    // Index of the alias of that name, or of the first alias linked to that
    // phase (case ignored); -1 for none.
    int Find(const char* alias) const;
    int FindByPhase(const char* phase) const;

    // Evaluates one network of an alias at temperature T. The system's elements
    // and their mole fractions come side by side; element indexes them and
    // names the ACC, DS or DC network (GM ignores it, -1 by convention).
    // False, with value untouched, for an unknown alias, an element out of
    // range, or a set without a network for that element.
    bool EvaluateNetwork(CVXNetworkSetKind kind, int alias, int element, double T,
                         std::span<const QByteArray> elements, std::span<const double> fractions,
                         double& value) const;

private:
    std::vector<CVXNeuralNetworkAlias> aliases_;
};

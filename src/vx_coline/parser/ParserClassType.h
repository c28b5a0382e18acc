#pragma once

namespace coline2 {

// Type questions of a grammar node. The base answers false throughout; each
// node family overrides the one predicate that describes it.
class ParserClassType
{
public:
    virtual ~ParserClassType() = default;

    // Variables and references (a reference stands for a variable).
    virtual bool isVariable() const { return false; }
    virtual bool isReference() const { return false; }
    virtual bool isCommand() const { return false; }
    // Kept for a node kind that no class represents; counted by kindCount.
    virtual bool isReservedKind() const { return false; }
    virtual bool isModule() const { return false; }

    // How many of the kind predicates answer true (isModule is not counted):
    // 1 for a variable or a command, 2 for a reference, 0 for containers.
    // Node orderings compare this before they compare names.
    int kindCount() const
    {
        return int(isVariable()) + int(isReference()) + int(isCommand()) + int(isReservedKind());
    }
};

} // namespace coline2

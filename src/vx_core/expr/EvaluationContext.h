#pragma once

#include <QString>

class CVXFunction;
class CVXPhase;

namespace core::expr {

// The two index slots an evaluation hands to the value getters: the cell,
// point or phase index, and the size class. -1 stands for none.
struct EvalIndices
{
    int index1 = -1;
    int index2 = -1;
};

// What an expression or a calculation-variable descriptor asks of the system
// it is evaluated on. The Gibbs system derives from it, so callers pass their
// system unchanged; tests pass fakes. Every answer defaults to "unknown", so a
// context knows only what it overrides.
//
// Names arrive as written in the expression (any letter case); comparing them
// without regard to case is the context's business. A leading "::" never
// reaches a context: the look-up sends such names to the default context with
// the colons removed.
class EvaluationContext
{
public:
    EvaluationContext() = default;
    EvaluationContext(const EvaluationContext&) = default;
    EvaluationContext& operator=(const EvaluationContext&) = default;
    virtual ~EvaluationContext();

    // A built-in variable ("current_year", "test_result", ...): true with the
    // value, false with the value untouched.
    virtual bool BuiltInVariable(const char* name, double& value);

    // A user variable that has a valid value: true with the value, false with
    // the value untouched.
    virtual bool UserVariable(const char* name, double& value);

    // The user function of that name, or null. The context owns it.
    virtual CVXFunction* UserFunction(const char* name);

    // The phase a descriptor names (index kinds 10 to 12), or null.
    virtual CVXPhase* ResolvePhase(const char* name);

    // The index that `text` names for a descriptor index of the given kind
    // (element, precipitation domain, buffer, ...), or -1.
    virtual int ResolveIndex(int kind, const char* text);

    // The node's group and name for messages; "<<default>>" for the default system.
    virtual QString Label() const;
};

} // namespace core::expr

#pragma once

#include "expr/CVXCalcVariableCatalogue.h"
#include "expr/CVXFunction.h"
#include "expr/CompiledDescriptor.h"
#include "expr/EvaluationContext.h"

#include "CVXString.h"
#include "null_tracker.h"

#include <vector>

class CVXRegion;

// The plain fields of a parsed descriptor, apart so that Reset and copying
// treat them as one. Index fields hold -1 while unset.
struct CVXParseVariableFields
{
    // What the descriptor names.
    enum Kind : int {
        KindNone = 0,
        KindCatalogue = 1,    // a catalogue row, valued by its getter
        KindUserVariable = 2, // read again at each evaluation
        KindUserFunction = 3,
        KindModule = 4,       // "_C", "_M", "_R": valued by the simulation module
        KindExpression = 5,   // the embedded expression (ExpressionCode 9999)
    };
    // The axis mark of "*x*" and "*y*" descriptors.
    enum Axis : int { AxisPlain = 0, AxisX = 1, AxisY = 2 };

    static constexpr int kExpressionMarker = 9999;

    int Kind = KindNone;
    int Axis = AxisPlain;
    // The catalogue code, or the module's own code for a module descriptor.
    int Code = 0;
    // kExpressionMarker when the descriptor holds an expression instead.
    int ExpressionCode = 0;
    // The catalogue row of a KindCatalogue descriptor.
    const CVXCalcVariableCatalogue::Record* Row = nullptr;

    // Indices taken from the descriptor text, in the order the row's index
    // kinds ask for them: elements (kinds 20-25), the precipitation domain
    // (15, 17), buffer (100), table (101), array (102), numeric indices (any
    // other kind; kind 1 also keeps its number in Number and Number1).
    int Element = -1;
    int Element1 = -1;
    int Domain = -1;
    int Buffer = -1;
    int Table = -1;
    int Array = -1;
    int Index = -1;
    int Index1 = -1;
    // The size class of a "%n%" prefix.
    int ClassIndex = -1;
    double Number = 0.0;
    double Number1 = 0.0;

    // Fields of the cell simulation: the cell, the grid index kind, the
    // interface, an interface override (-1 none) and side (0 left, 1 right).
    int Cell = -1;
    int IndexKind = -1;
    int Interface = -1;
    int InterfaceOverride = -1;
    int InterfaceSide = -1;

    // The module that parsed a KindModule descriptor.
    bool CellModule = false;
    bool MonteModule = false;
    bool RegionModule = false;
    // Fields of the region simulation: the region and the evaluation role (0, 1, 2).
    CVXRegion* Region = nullptr;
    int Role = 0;
    // A record of a simulation module that the descriptor refers to.
    void* Object = nullptr;

    // Unit flags, each given at most once: C and F convert temperatures, P
    // fractions to percent; W (weight), V (volume) and K go to the getter.
    bool FlagC = false;
    bool FlagF = false;
    bool FlagW = false;
    bool FlagP = false;
    bool FlagV = false;
    bool FlagK = false;

    // A "::" prefix: the descriptor is read on the default system.
    bool Default = false;
    // A "$%" tail gave the descriptor its own output format (Format).
    bool OwnFormat = false;
};

// A calculation-variable descriptor, parsed once and valued many times:
//
//   [*x*|*y*][::][%n%]KEY{$INDEX}[$FLAGS][$%FORMAT]
//
// KEY is a catalogue key; one INDEX follows for each index kind of its row,
// resolved against the system (phases, elements, domains, ...). A plain name
// may also be a user variable or user function of the system. Texts that
// begin with "_C", "_M" or "_R" belong to the cell, Monte Carlo and region
// modules and are handed to their hooks.
//
// The format tail is printed with one double by the listings, so only literal
// text, "%%" and exactly one floating-point conversion
// (%[-+ #0]*[0-9]{0,2}(.[0-9]{1,2})?[eEfgG]) are accepted.
class CVXParseVariable : public CVXParseVariableFields
{
public:
    // Without a system: it must be set (Gibbs) before parsing.
    CVXParseVariable();
    explicit CVXParseVariable(core::expr::EvaluationContext* gibbs);
    // Copies every field, the phase references, texts and the expression.
    CVXParseVariable(const CVXParseVariable& other);
    CVXParseVariable& operator=(const CVXParseVariable& other);
    ~CVXParseVariable();

    // A descriptor that names nothing: kind and code 0, indices -1, flags,
    // numbers and pointers cleared, no phases, no own format, the expression
    // bound to Gibbs. The text stays.
    void Reset();

    // Whether a "$%" tail (from its "%" on) is accepted as an output format.
    static bool IsValueFormat(const char* format);
    // Parses `text` against `gibbs` into `variable`.
    static bool Parse(core::expr::EvaluationContext* gibbs, const char* text,
                      CVXParseVariable& variable, bool quiet = false);

    // Parses `text` against Gibbs (the default system for "::"). False when it
    // is no descriptor, with a message unless quiet. With allowExpression a
    // text that is no descriptor is compiled into Function instead (kind
    // KindExpression, ExpressionCode 9999); the compiler then reports.
    bool ParseDescriptor(const char* text, bool quiet = false, bool allowExpression = false);

    // The descriptor's value: true with the value, false with `value`
    // untouched. A catalogue row without a getter warns (unless quiet).
    bool GetValue(double& value, bool quiet = false, const core::expr::EvalIndices& indices = {}) const;

    // As GetValue, on a given system (the default system for "::" descriptors).
    bool GetValueOn(core::expr::EvaluationContext* context, const core::expr::EvalIndices& indices,
                    bool quiet, double& value) const;

    // `count` descriptors bound to `gibbs` (none for a negative count).
    static std::vector<CVXParseVariable> MakeArray(int count, core::expr::EvaluationContext* gibbs);

    // The system the descriptor is parsed against and valued on.
    core::expr::EvaluationContext* Gibbs = nullptr;
    // The phases named by phase indices, in order.
    common::null::Tracker<CVXPhase> Phase;
    common::null::Tracker<CVXPhase> Phase1;
    // The text as given to ParseDescriptor.
    CVXString Text;
    // The user variable or function name of those kinds.
    CVXString Name;
    // The output format of a "$%" tail, from its "%" on.
    CVXString Format;
    // The expression of a KindExpression descriptor. Mutable: valuing
    // compiles it on first use.
    mutable CVXFunction Function;

private:
    // The expression compiler reports unknown names itself.
    friend std::shared_ptr<const core::expr::CompiledDescriptor> core::expr::CompileDescriptor(
        core::expr::EvaluationContext& context, const char* name, bool quiet);

    bool ParseText(const char* text, bool quiet, bool allowExpression, bool reportUnknown);
    bool ParseModule(const char* text, bool quiet);
    // Reads a "%n%" prefix into ClassIndex and steps over it.
    bool TakeClassIndex(const char*& name, bool quiet);
    bool ParseName(core::expr::EvaluationContext& context, const char* name, bool quiet,
                   bool reportUnknown);
    bool ParseIndices(core::expr::EvaluationContext& context, const char* const* parts, int count,
                      bool quiet);
    bool ParseFlags(const char* flags, bool quiet);
    bool Fail(bool quiet, const QString& reason) const;
};

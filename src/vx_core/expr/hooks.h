#pragma once

// Process-wide hooks of the expression engine. Each is filled by the part of
// the program that owns the answer (the application, the windowed program, a
// simulation module) and is absent until then: an absent hook leaves its
// names unresolved and nothing crashes. Hooks are plain function pointers,
// stored atomically, so installing one while other threads evaluate is safe
// and reading one allocates nothing.

#include <vector>

class CVXParseVariable;

namespace core::expr {

class EvaluationContext;

// The application's default system: built-in variables are asked of it, and
// names with a leading "::" are looked up in it. Null until installed.
void setDefaultContext(EvaluationContext* context);
EvaluationContext* defaultContext();

// A variable only the windowed program knows ("active_frame_id", ...): true
// with the value, false when the name is none of its variables.
using GuiVariableHook = bool (*)(const char* name, double& value);
void setGuiVariable(GuiVariableHook hook);
GuiVariableHook guiVariable();

// A simulation module that values descriptors of its own: texts beginning
// with "_C" (cell simulation), "_M" (Monte Carlo) or "_R" (regions).
enum class VariableModule { Cell, MonteCarlo, Region };

struct VariableHandOver
{
    // Parses the text at *text into the descriptor (the module may advance the
    // pointer and may cut the text in place, so callers pass a scratch copy).
    // Non-zero when the module accepted it; quiet suppresses its messages.
    int (*parse)(const char** text, CVXParseVariable* descriptor, int quiet) = nullptr;
    // Values an accepted descriptor for one index (the descriptor's own cell
    // or first index). Non-zero with the value on success.
    int (*value)(CVXParseVariable* descriptor, int index, double* value) = nullptr;

    bool installed() const { return parse && value; }
};
void setVariableHandOver(VariableModule module, const VariableHandOver& handOver);
VariableHandOver variableHandOver(VariableModule module);

// The segments of the current heat treatment, in order.
struct HeatTreatmentSegment
{
    double start = 0.0;
    double duration = 0.0;
};
// False when there is no current heat treatment (the list is then untouched).
using SegmentProvider = bool (*)(std::vector<HeatTreatmentSegment>& segments);
void setSegmentProvider(SegmentProvider provider);
SegmentProvider segmentProvider();

// Values a text as a calculation variable or an expression, as the exported
// VXC_GetCalcVariable(text, value, 0, 1) does: true with the value, false with
// the value untouched. Value ranges evaluate their parts through it.
using TextEvaluator = bool (*)(const char* text, double& value);
void setTextEvaluator(TextEvaluator evaluator);
// The installed evaluator; without one, core::expr::EvaluateText on the
// default context (names and expressions, quiet). Never null.
TextEvaluator textEvaluator();

} // namespace core::expr

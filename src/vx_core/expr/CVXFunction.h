#pragma once

#include "expr/EvaluationContext.h"

#include "CVXString.h"

#include <atomic>
#include <memory>

struct ChunkedDataStream;

// An expression of the formula language, bound to the system whose names it
// uses: held as text, compiled once into a postfix program, evaluated many
// times. Compiling resolves every name; the values of variables, functions and
// descriptors are read again at each evaluation.
//
// Several threads may evaluate one expression at the same time, also one that
// still has to be compiled: compiling runs under a process-wide recursive
// lock, and evaluation works on a stack of its own and allocates nothing.
// Changing the text or the system while other threads evaluate is the
// caller's business.
class CVXFunction
{
public:
    // Empty, unparsed, bound to no system.
    CVXFunction();
    // Holds the text, unparsed, bound to no system. Accepts any text (null: empty).
    explicit CVXFunction(const char* text);
    // Deep copy: text, substitution, system, parsed state and program.
    CVXFunction(const CVXFunction& other);
    // Takes the other's text and sets it again on this expression's own system
    // in deferred mode (a text that does not parse yet is kept with a warning).
    // Without a system of its own the text is kept unparsed.
    CVXFunction& operator=(const CVXFunction& other);
    ~CVXFunction();

    // Binds the expression to `context` and sets its text. When Substitution is
    // not empty, every "@" of the text is replaced by it first. Not deferred:
    // compiles at once and answers whether it compiled (quiet suppresses the
    // compiler's messages). Deferred: a non-empty text that does not compile yet
    // is kept with the warning "*** Warning ***: expression could not yet be
    // evaluated, will retry upon use: " and the answer is true. A null text or
    // context answers false and changes nothing.
    bool SetFuncDesc(const char* text, core::expr::EvaluationContext* context, bool quiet = false,
        bool deferred = false);

    // The text; "" when there is none, never null.
    const char* GetFuncDesc() const { return text_.GetString(); }

    // Takes the other's text and compiles it at once on this expression's
    // system (the other's when this one has none). Answers whether it compiled.
    bool Assign(const CVXFunction& other);

    // Binds the expression to another system; it compiles again on next use.
    void SetContext(core::expr::EvaluationContext* context);
    core::expr::EvaluationContext* GetContext() const { return context_; }

    // Whether the expression is compiled; with retry set an uncompiled one is
    // compiled (quietly) first.
    bool IsParsed(bool retry = false);

    // The value on the bound system for the given index slots (cell, point or
    // phase index; size class). An expression that does not compile, or whose
    // evaluation fails, gives 0.0 with warnings unless quiet.
    double GetCurrentValue(bool quiet = false, int index1 = -1, int index2 = -1);

    // As GetCurrentValue, but tells failure apart: true with the value, false
    // with the value untouched.
    bool Evaluate(double& value, bool quiet = false, int index1 = -1, int index2 = -1);

    // The text as a QString (the 8-bit text read as UTF-8). Answers true; stream
    // errors stay in the stream's status.
    bool Write(ChunkedDataStream& stream) const;
    // Steps over unknown chunks, reads the text and sets it again on the own
    // system in deferred mode (kept unparsed without a system). Answers true.
    bool Read(ChunkedDataStream& stream);

    // Replaces every "@" of a text given to SetFuncDesc (a domain or phase
    // name); empty means no replacement. Set by plain assignment.
    CVXString Substitution;

    // The compiled form: postfix code and the resolved names it reads.
    // Defined with the compiler.
    struct Program;
    struct Term;

private:
    enum class Outcome { Value, Failed, Unresolved };

    // The evaluation behind Evaluate; callName is the name under which a user
    // function is called (null for the outermost expression), for naming cycles.
    bool EvaluateAs(
        const char* callName, const core::expr::EvalIndices& indices, bool quiet, double& value);
    // Compiles the text under the process-wide lock unless another thread
    // already did. True when a program is in place afterwards.
    bool Compile(bool quiet);
    Outcome Run(const Program& program, const core::expr::EvalIndices& indices, bool quiet,
        double& value) const;
    Outcome ValueOf(
        const Term& term, const core::expr::EvalIndices& indices, bool quiet, double& value) const;
    // Resolves one name of the text: built-ins of the default system, the
    // system's user variables and functions ("::" names: the default system's),
    // the windowed program's variables or the reserved names, then catalogue
    // descriptors. False when no step knows it.
    static bool LookupVariable(core::expr::EvaluationContext& context, Term& term);
    // Stores a text without compiling it.
    void SetTextUnparsed(const CVXString& text);

    CVXString text_;
    core::expr::EvaluationContext* context_ = nullptr;
    // Null while unparsed. Replaced as a whole, so an evaluation that holds
    // the old program finishes with it undisturbed.
    std::atomic<std::shared_ptr<const Program>> program_;
    // The "does not parse" warning is given once per text.
    std::atomic<bool> parseWarned_{false};
};

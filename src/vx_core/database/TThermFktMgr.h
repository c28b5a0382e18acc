#pragma once

#include "database/TThermFkt.h"

#include "CVXString.h"
#include "null_checker.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class CVXGibbs;
struct ChunkedDataStream;

// What linking found wrong. Several managers may link into one report, so
// that an open prints one warning for all undefined names.
struct ThermFktLinkReport
{
    QList<QByteArray> undefined; // referenced names no symbol defines, each once, in order found
    QList<QByteArray> cycle;     // the first reference cycle found: A, B, ..., A
    QByteArray tooDeep;          // a function whose references nest too deep, when no cycle was found

    // Prints one CalcWarning naming the undefined functions (they count as 0)
    // and, for a cycle or too deep a nesting, one CalcError naming the
    // functions. `context` names what was linked (a file or manager). False
    // when there is a cycle or too deep a nesting.
    bool Print(const char* context) const;
};

// A named list of thermodynamic functions: the symbols or the parameters of
// one database kind, or the parameters of one phase. Owns its functions.
class TThermFktMgr
{
public:
    // The constituents of a phase per sublattice, or null for an unknown phase.
    using ConstituentLookup = std::function<const TThermFkt::Sublattices*(const QByteArray& phase)>;

    explicit TThermFktMgr(const char* name = "");
    // A deep copy of `other` under a new name (links and flags kept).
    TThermFktMgr(const TThermFktMgr& other, const char* name);
    TThermFktMgr(const TThermFktMgr&) = delete;
    TThermFktMgr& operator=(const TThermFktMgr&) = delete;
    virtual ~TThermFktMgr();

    const char* GetName() const { return name_.GetString(); }
    void SetName(const char* name) { name_ = name; }

    int GetSize() const { return static_cast<int>(functions_.size()); }
    TThermFkt* At(int index) const { return functions_[static_cast<size_t>(index)].get(); }
    int IndexOf(const TThermFkt* function) const; // -1 when not held

    TThermFkt* Add(std::unique_ptr<TThermFkt> function);
    // Takes the function out of the list (later entries move down); null when not held.
    std::unique_ptr<TThermFkt> Take(const TThermFkt* function);
    // Destroys the function; false when not held.
    bool Remove(const TThermFkt* function);
    // Deletes every function.
    void Clear();

    // The symbol of that name (ignoring case and a trailing "#"); of two
    // definitions the later one. Null when none.
    const TThermFkt* FindFunction(const char* name) const;

    // Evaluates every function at (T, p) up to `order`; false when a value is
    // not finite.
    bool UpdateValues(double T, double p, int order, bool ignoreLimits = false);

    // Resolves the references of every function through `symbols` (which may
    // be this manager; link the symbol manager before the parameter managers).
    // Undefined names evaluate to 0. Returns the number of functions, or -1
    // when a reference cycle exists. With a report the findings are added to
    // it and nothing is printed; without one they are printed (Print).
    int Link(const TThermFktMgr& symbols, ThermFktLinkReport* report = nullptr);

    // Clears the ternary flag of every pair of ternary parameters of the same
    // type, phase and constituents (differing in order).
    void PairTernaryParameters();

    // Attaches the parameters to a phase: a parameter whose phase reference
    // is empty is pointed at `phase`, every parameter is linked to the
    // constituents of its phase (TThermFkt::PhaseLink, element names through
    // the Gibbs system), duplicates are switched off and ternary parameters
    // paired. Returns the number of functions, or -1 when there is no valid
    // phase or system.
    int LinkPhaseParameters(common::null::Checker<CVXPhase> phase, CVXGibbs* gibbs);

    // Functions defined twice (symbols: same name; parameters: same type,
    // kind, phase, element, order, constituents and disordered flag): the
    // later definition wins, each earlier one is disabled and marked
    // duplicate. Returns how many earlier ones there are; with `out` writes
    // the fixed warning header and the listing of each.
    int ReportDuplicates(CVXString* out);

    // Makes one parameter per constituent for every "*" and for missing
    // trailing sublattices, using the phase's constituents; the copies take
    // the place of the original. Returns the number of copies made, or -1
    // after printing
    // "*** ERROR *** error expanding wildcards '%s', illegal expression" for a
    // parameter that cannot be expanded (unknown phase, too many sublattices,
    // "*" beside other names); that parameter is left as it was.
    int ExpandWildcards(const ConstituentLookup& constituentsOf);

    // Appends "\nFunktionMgr: /%s/ Fkt#: %d\n\n", then each function's listing
    // with `options` and "\n".
    void List(CVXString& out, int options) const;

    // Our stream form: name, count, then each function (definition texts, no
    // compiled code). References are unresolved after Read: link again.
    bool Write(ChunkedDataStream& stream) const;
    bool Read(ChunkedDataStream& stream);

private:
    // Name -> index of the symbols, built by Link for the look-ups while
    // linking; any change of the list drops it (FindFunction then scans).
    void BuildSymbolIndex() const;

    CVXString name_;
    std::vector<std::unique_ptr<TThermFkt>> functions_;
    mutable QHash<QByteArray, int> symbolIndex_;
};

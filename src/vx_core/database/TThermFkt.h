#pragma once

#include "database/ThermJet.h"

#include "CVXString.h"
#include "null_tracker.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TemperaturePowerTable;
class TThermFktMgr;
struct ChunkedDataStream;
struct ThermFktRange;
struct ThermFktReference;

// Limits a function statement leaves out (",,"): the values of the database's
// TEMPERATURE_LIMITS statement, else these.
struct TemperatureDefaults
{
    double low = 298.15;
    double high = 6000.0;
};

// One thermodynamic function of temperature and pressure: either a named
// symbol of a FUNCTION statement, or a parameter of a phase (thermodynamic,
// mobility or physical) read from a PARAMETER statement.
//
// The function is a list of temperature ranges: range i covers
// [limit(i-1), limit(i)), the top limit belongs to the last range. Each range
// is compiled once into a polynomial part (evaluated through a
// TemperaturePowerTable) and, for what is not a polynomial in T (LN, EXP, P,
// references to other functions, real exponents), a small program on ThermJet
// values. Evaluation allocates nothing.
//
// References to other functions are resolved by TThermFktMgr::Link; the
// referenced functions are evaluated at the same (T, p) over their own ranges
// and are never written to, so phases in several threads may share symbols.
class TThermFkt
{
public:
    // The longest chain of function references below a function that
    // evaluation follows; linking refuses a deeper one.
    static constexpr int kMaxReferenceDepth = 256;
    // The highest Redlich-Kister order of a parameter, far above any
    // assessed description (a ternary term takes 0 to 2).
    static constexpr int kMaxOrder = 99;

    // Type codes of parameters. L is read as TypeL and stored as TypeG.
    enum TypeCode : int {
        TypeSymbol = -1, // a FUNCTION, no parameter
        TypeG = 0,
        TypeL = 1,
        TypeIS = 3,
        TypeSE = 5,
        TypeTC = 10,
        TypeBMAGN = 20,
        TypeHMVA = 30,
        TypeSMVA = 31,
        TypeMQ = 50,
        TypeMF = 51,
        TypeDQ = 52,
        TypeDF = 53,
        TypeVS = 54,
        TypeCR = 60,
        TypePhysical = 1000, // + index of the declared physical parameter
    };

    // Bits of List().
    enum ListFlags : int {
        ListName = 1,   // name form: "GHSERAL", "G(FCC_A1,AL,NI:VA;1)", "MQ(FCC_A1&AL,NI:VA;0)"
        ListRanges = 2, // ranges in statement form, read back by ParseFunctionPolynomials
        ListActive = 4, // "%d " 1 active, 0 disabled
        ListState = 8,  // "(reg) " linked / "(non-reg) ", "### disabled ### ", "AktVal_T: ..." (last T, value, range)
    };

    // Constituent names per sublattice, upper-case; "*" is a wildcard.
    using Sublattices = QList<QList<QByteArray>>;

    // What reading a PARAMETER statement needs to know of the database.
    struct ParameterOptions
    {
        int kind = 1;                                      // 1 thermodynamic, 2 diffusion, 3 physical
        const QList<QByteArray>* physicalTypes = nullptr;  // declared physical parameters: code 1000 + index
        TemperatureDefaults limits;
    };

    // Outcome of reading a PARAMETER statement.
    struct ParameterParse
    {
        enum Status {
            Parsed,      // `function` holds the new parameter
            Skipped,     // a type the database kind does not keep (MQ in a thermodynamic file, ...)
            UnknownType, // a type no kind knows (V0, GD, THETA, ...): inert; `error` names it
            Failed,      // malformed; `error` says what, `function` holds what was built, if anything
        };
        Status status = Failed;
        std::unique_ptr<TThermFkt> function;
        CVXString error;
    };

    TThermFkt();
    TThermFkt(const TThermFkt& other);
    TThermFkt& operator=(const TThermFkt&) = delete;
    ~TThermFkt();

    // ---- reading ----

    // Reads "NAME low expr; high Y expr; ... high N [reference]" (the text of a
    // FUNCTION statement after its keyword; a trailing "!" is allowed). The
    // name loses a trailing "#" and is stored upper-case. Omitted limits
    // ("," / ",," / nothing) take the defaults; "N" itself may be missing.
    // Null with `error` set on a malformed text.
    static std::unique_ptr<TThermFkt> ParseFunction(const char* text, const TemperatureDefaults& limits,
                                                    CVXString* error);

    // Reads "TYPE(PHASE,CONST:CONST;ORDER) low expr; ... high N [reference]",
    // with or without a leading PARAMETER keyword and trailing "!". The forms
    // TYPE(PHASE&EL,...) and TYPE&EL(PHASE,...) are the same parameter; a
    // missing order is 0.
    static ParameterParse ParseParameter(const char* text, const ParameterOptions& options);

    // Replaces the ranges by "low expr; high Y expr; ... high N [reference]".
    // On failure the function keeps its old ranges and `error` says why.
    // References of the new ranges are linked to the symbols of the last Link
    // (a new cycle is a failure).
    bool ParseRanges(const char* text, const TemperatureDefaults& limits, CVXString* error);

    // The data-manager operation behind editing a function: ParseRanges with
    // the default limits; non-zero on success. A failure prints
    // "error parsing polynom, operation cancelled." (Message) and changes nothing.
    static int ParseFunctionPolynomials(TThermFkt& function, const char* text);

    // Empties the range list; the function then evaluates to 0 (no warning).
    void ReleaseRanges();

    // ---- evaluation ----

    // Stores value and derivatives by T up to `order` (0, 1, 2) at (T, p).
    // All 0 when disabled, or when T is outside the ranges and limits are not
    // ignored (one CalcWarning per function and side); with ignoreLimits the
    // nearest range is extrapolated.
    void Evaluate(double T, double p, int order, bool ignoreLimits = false);
    void Evaluate(const TemperaturePowerTable& powers, double p, int order, bool ignoreLimits = false);

    double Value() const { return result_.value; }
    const ThermJet& Result() const { return result_; }
    double LastTemperature() const { return lastT_; }
    int LastRangeIndex() const { return lastRange_; } // -1: outside or no ranges

    // ---- texts ----

    // Appends the listing selected by ListFlags bits, in the order active
    // state, name, ranges, evaluation state. Protected functions show
    // "*** protected ***" instead of their ranges.
    void List(CVXString& out, int flags) const;

    // True when this is the parameter `typeName` (G, L, TC, MQ, a physical
    // name, ... ignoring case) of these constituents ("AL,NI:VA", sublattices
    // in order) and order; `element` >= 0 must equal the element mark, -1
    // matches any.
    bool Matches(const char* typeName, const char* constituents, int order, int element) const;

    // The name form of List bit 1.
    CVXString NameForm() const;

    // ---- identity ----

    bool IsSymbol() const { return type_ == TypeSymbol; }
    const QByteArray& Name() const { return name_; } // symbols only
    int Type() const { return type_; }
    const QByteArray& TypeName() const { return typeName_; }
    const QByteArray& Phase() const { return phase_; }
    const QByteArray& MobilityElement() const { return element_; } // "&EL", else empty
    const Sublattices& Constituents() const { return constituents_; }
    int Order() const { return order_; }
    int Kind() const { return kind_; }
    bool HasWildcard() const;

    // Canonical name of a type code ("G", "TC", "BMAGN", "MQ", ...); null for
    // physical and unknown codes.
    static const char* TypeNameOf(int code);

    // ---- flags set by the owners ----

    bool disabled = false;          // evaluates to 0
    bool disordered = false;        // parameter of the disordered part of an ordered phase
    bool ternary = false;           // three constituents on one sublattice, not paired (PairTernaryParameters)
    bool duplicate = false;         // disabled because a later statement defines it again
    // A copy made from a statement with "*": it adds to an explicit statement
    // of the same constituents (ordered phases are written that way) and is
    // never taken for a second definition of it.
    bool fromWildcard = false;
    bool isProtected = false;       // read from a protected file: ranges are never listed nor streamed
    // Read from a stream without its ranges (a protected function): it
    // evaluates to 0 until RebindFrom gives it the database's ranges.
    bool unbound = false;
    int sourceLine = 0;             // line of its statement in the database file, 0 unknown
    int elementMark = -1;           // element index filled by the phase set-up, -1 none
    common::null::Tracker<CVXPhase> myPh;

    // ---- the parameter as a term of its phase ----

    // Where the constituents of a phase parameter sit in the phase: rows and
    // columns of its site fractions (of the disordered fractions Ydis for a
    // parameter of the disordered description). Filled by
    // TThermFktMgr::LinkPhaseParameters; a copy of the parameter starts
    // unlinked. A parameter naming a constituent the phase does not hold
    // (an element not selected) contributes nothing.
    struct PhaseLink
    {
        static constexpr int kMaxConstituents = 24;
        bool applies = false;
        int count = 0;
        std::int16_t sublattice[kMaxConstituents] = {};
        std::int16_t position[kMaxConstituents] = {};
        // The constituents [factorFirst, factorFirst + factorSize) share the
        // first sublattice that lists more than one: two carry the
        // Redlich-Kister factor (y_i - y_j)^order, three the ternary factor.
        int factorFirst = 0;
        int factorSize = 0;
    };
    PhaseLink phaseLink;

    // Evaluates the parameter at the current site fractions of its phase
    // (myPh): value = product of its constituents' fractions x composition
    // factor x its temperature function (as last evaluated). Stores sign x
    // value (TermValue) and returns it; 0 when the parameter is disabled or
    // not linked to a phase. With order >= 1 (and >= 2) adds sign x the first
    // (and second) derivatives by the phase's unknowns and temperature, and
    // with order 2 the derivatives d3/dy dy dT, into the phase's arrays by
    // type: G/L into dgm, d2gm, d3gT (a parameter of the disordered
    // description into dgm_dis, d2gm_dis, its d3 mapped onto the unknowns of
    // the ordered sublattices), TC into dtc, d2tc, BMAGN into dbmagn, d2bmagn
    // (or their _dis arrays). An SE parameter is per mole of atoms: it adds
    // N x value per formula unit, with the derivatives of N x value. All
    // entries are per formula unit and written symmetrically.
    double CalcSiteFractionTerm(int order, int sign);
    double TermValue() const { return termValue_; }

    int NumRanges() const;
    double LowerLimit() const;
    double UpperLimit() const;
    // Narrows [lower, upper] to the temperatures at which this function and
    // every function it references are defined (a disabled function or one
    // without ranges narrows nothing).
    void NarrowToDefinedRange(double& lower, double& upper) const;
    // True for a function that is zero with its derivatives at both ends and
    // the middle of its range (a placeholder such as an unassessed
    // parameter): outside its range it has the value it has inside, so it
    // neither warns nor narrows a range.
    bool IsZeroPlaceholder() const;
    bool IsLinked() const { return symbols_ != nullptr; }

    // ---- stream form ----

    // Names of the references no symbol defined at the last link, each once
    // ("R" is the gas constant, not undefined).
    QList<QByteArray> UndefinedReferences() const;
    // Same type, kind, order, name, phase, element, constituents and part
    // (ordered or disordered): the same statement of a database.
    bool SameIdentity(const TThermFkt& other) const;
    // Gives an unbound function the ranges of the same function of the open
    // database (references linked anew). False, changing nothing, when this
    // function is not unbound or `source` is not the same function.
    bool RebindFrom(const TThermFkt& source);

    bool Write(ChunkedDataStream& stream) const;
    bool Read(ChunkedDataStream& stream);

private:
    friend class TThermFktMgr;
    struct EvalContext;

    ThermJet Compute(const EvalContext& context, int* rangeIndex) const;
    void WarnOutside(bool above, double T) const;
    // The name part up to ")"; fills result.function on success.
    static bool ParseHeader(const char*& cursor, const ParameterOptions& options, ParameterParse& result);
    // Resolves every reference through `symbols`; undefined names go to `undefined`.
    void ResolveReferences(const TThermFktMgr& symbols, QList<QByteArray>* undefined);
    // The first reference cycle reachable from this function (A, B, ..., A),
    // empty when none; `state` remembers visited functions across calls.
    // Without a cycle, `tooDeep` (when given and still empty) gets the name
    // of a function whose references nest deeper than kMaxReferenceDepth.
    QList<QByteArray> FindCycle(QHash<const TThermFkt*, int>* state, QByteArray* tooDeep = nullptr) const;
    // The name in messages: the symbol name or the parameter's name form.
    QByteArray DisplayName() const;

    int type_ = TypeSymbol;
    int kind_ = 1;
    int order_ = 0;
    QByteArray name_;
    QByteArray typeName_;
    QByteArray phase_;
    QByteArray element_;
    Sublattices constituents_;
    double lower_ = 0.0;
    std::vector<ThermFktRange> ranges_;
    std::vector<ThermFktReference> references_;
    const TThermFktMgr* symbols_ = nullptr; // of the last Link

    ThermJet result_;
    double termValue_ = 0.0;
    double lastT_ = 0.0;
    int lastRange_ = -1;
    // Sides already warned about (1 below, 2 above): at most one warning each.
    mutable std::atomic<unsigned char> warned_{0};
};

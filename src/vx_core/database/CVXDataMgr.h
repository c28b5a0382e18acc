#pragma once

#include "database/CVXDBElement.h"
#include "database/CVXDBPhase.h"
#include "database/CVXNeuralNetworkAliases.h"
#include "database/TThermFktMgr.h"

#include "CVXString.h"
#include "null_checker.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

struct ChunkedDataStream;

namespace vx::database {
class DatabaseReader;
}

// An additional composition set the database asks for: the phase and the
// major constituents of the new set (":NI:AL:VA:" form; empty for none).
struct CVXCompositionSetDef
{
    char Phase[CVXDBPhase::kNameSize] = {};
    QByteArray MajorText;
};

// A parameter a physical database declares: its name, its code text and the
// parameter type code its PARAMETER statements get (1000 + index).
struct CVXPhysicalParameter
{
    char Name[CVXDBPhase::kNameSize] = {};
    CVXString Code;
    int TypeCode = 0;
};

// The mobility magnetic correction of a phase (DIFFUSION MAGNETIC statement).
struct CVXMagneticMobility
{
    QByteArray Phase;
    double Alpha = 0.0;
    double Alpha2 = 0.0;                       // for elements without a value of their own
    QList<QPair<QByteArray, double>> Alpha2Of; // per element
};

// A species of the database: name, formula and charge (CU+2: "CU1", +2).
struct CVXDBSpecies
{
    QByteArray Name;
    QByteArray Formula;
    double Charge = 0.0;
};

// The database manager: reads thermodynamic (kind 1), diffusion (2) and
// physical (3) database files and keeps what they define until the kind is
// reset. Kind 1 defines the elements and phases; kinds 2 and 3 add
// parameters to those phases. Every kind has its own symbols (FUNCTION
// statements) and its parameters per phase.
class CVXDataMgr
{
public:
    enum Kind : int { Thermodynamic = 1, Diffusion = 2, Physical = 3 };

    // Bits of the kernel flag word this manager reads and writes.
    enum StatusFlag : std::uint32_t {
        ThermodynamicOpen = 0x2,
        ThermodynamicRead = 0x4,
        DiffusionOpen = 0x8,
        DiffusionRead = 0x10,
        PhysicalOpen = 0x20,
        PhysicalRead = 0x40,
        SystemLinked = 0x10000,
    };

    // The steps the Gibbs side takes around database work; unset hooks do
    // nothing.
    struct GibbsHooks
    {
        std::function<void()> removeAllNodeGroups;     // before a file is read
        std::function<void()> saveDefaultComposition;  // before a thermodynamic file is read
        std::function<void()> applyDefaultComposition; // after the element selection
        std::function<void(int kind)> resetGibbsData;  // the Gibbs half of Reset(kind)
        // Reads the selected data of a kind into the Gibbs systems (kind 1:
        // creates the phases and links); an empty text on success, else the
        // step that failed.
        std::function<QByteArray(int kind, int option)> readSelection;
    };

    CVXDataMgr();
    ~CVXDataMgr();
    CVXDataMgr(const CVXDataMgr&) = delete;
    CVXDataMgr& operator=(const CVXDataMgr&) = delete;

    // ---- kernel flags ----

    // The owner's flag word; null makes the manager use its own word again.
    void SetFlagWord(std::uint32_t* word);
    // True when any bit of the mask is set.
    bool IsStatusFlagSet(std::uint32_t mask) const;
    void SetStatusFlag(std::uint32_t mask, bool on);

    void SetGibbsHooks(GibbsHooks hooks) { hooks_ = std::move(hooks); }

    // ---- files ----

    // Opens a database file of a kind and reads its statements. In test mode
    // only the file search runs and nothing changes. Otherwise the data of the
    // kind are discarded first (kind 1 discards all kinds). On success the
    // open flag of the kind is set and the name is remembered as typed; on
    // failure (file not found, a malformed statement, a reference cycle)
    // nothing of the kind is kept. `option` is not used by the reader.
    bool OpenDatabaseFile(const QString& name, int kind, bool testMode = false, int option = 0);

    // Reads the selected elements and phases of the open database of a kind
    // into the Gibbs systems: "reading database '<name>' ..."; kind 1 first
    // discards the diffusion and physical data; then the read flag of the
    // kind (4, 16 or 64) is set and the Gibbs side reads. On failure
    // " ### error ###", "line: <step>" and the error report "Error reading
    // database"; false.
    bool DoOpenReadFile(int kind, int option);

    // Discards the data, flags and file name of a kind; kind 1 first resets
    // kinds 3 and 2 and also clears the linked flag. Always true.
    bool Reset(int kind);

    // The name of the open file of a kind as typed; empty when none.
    const QString& GetFileName(int kind) const;
    // Whether the open file of the kind was protected (enciphered).
    bool IsProtected(int kind) const;

    // ---- section of state and workspace files ----

    // The manager's part of the core section: per kind the name and the bytes
    // of the file in use exactly as read (a protected file stays enciphered),
    // the element and phase selections, the constituent texts added after the
    // analysis, the reference element and the manager's record. True.
    bool WriteSection(ChunkedDataStream& stream) const;
    // Restores that part without opening a file: the stored bytes are
    // analysed again, the selections applied and the flags of what was
    // restored set (0x2, 0x4 and 0x10000 for thermodynamic data, 0x8 and 0x10
    // for diffusion, 0x20 and 0x40 for physical data). False for a corrupt
    // section or data that no longer analyse; every kind is reset then.
    bool ReadSection(ChunkedDataStream& stream);
    // The manager's record: the composition block of the default Gibbs
    // system. Reading first lets that system take the selected elements over.
    bool Write(ChunkedDataStream& stream) const;
    bool Read(ChunkedDataStream& stream);

    // The kind the reader or the parameter editor works on.
    int GetCurrentKind() const { return currentKind_; }
    void SetCurrentKind(int kind) { currentKind_ = kind; }

    // 1, 2 or 3 while thermodynamic, mobility or physical managers link their
    // functions; the phase restores the previous value.
    int GetLinkMode() const { return linkMode_; }
    void SetLinkMode(int mode) { linkMode_ = mode; }

    // ---- elements ----

    int GetNumElements(bool selectedOnly = false) const;
    CVXDBElement* GetElement(int index);
    const CVXDBElement* GetElement(int index) const;
    // Exact name, case ignored; -1 when none.
    int GetElementIndex(const char* name) const;
    // False for an index out of range.
    bool SelectElement(int index, bool selected);

    const std::vector<CVXDBSpecies>& GetSpecies() const { return species_; }

    // ---- phases ----

    int GetNumPhases(bool selectedOnly = false) const;
    CVXDBPhase* GetPhase(int index);
    const CVXDBPhase* GetPhase(int index) const;

    // Case ignored; an exact name wins over a unique prefix; -1 for none or an
    // ambiguous prefix. With selectedOnly only selected phases count.
    int FindDBPhase(const char* name, bool selectedOnly) const;

    // Sets or clears the selected flag of the phase of that exact name (case
    // ignored); false when there is none.
    bool SetPhaseSelected(const char* name, bool selected);

    // Whether the phase can be formed from the selected elements: every
    // sublattice of the constituent text (null: the phase's own, and the
    // answer is stored in the record's Possible field) holds a selected
    // element or the vacancy, and no constituent is a species. A phase of the ionic
    // two-sublattice liquid model is never possible. `reason` receives why
    // not.
    bool IsPhasePossible(const char* name, const char* constituentText = nullptr, CVXString* reason = nullptr);

    // Whether some selected phase lists the element among its constituents:
    // an element no selected phase can hold (the electron "/-" of most
    // databases) is no component of a Gibbs system.
    bool IsElementInSelectedPhase(const char* element) const;

    // 1 when `element` is listed on sublattice s (from 0) of the constituent
    // text (null: the phase's own); mode 1 counts only names marked "%".
    int IsMajorConstituent(int phase, int sublattice, const char* element, const char* text, int mode) const;

    // The anti-ferromagnetic factor the database's MAGNETIC type definition
    // gives the phase; 0 when it gives none.
    double GetAntiFerromagneticFactor(const char* phase) const;

    // The constituent texts (":AL%,NI:VA:" form); a phase record holds the
    // index of its own. New composition sets append theirs.
    const QList<QByteArray>& GetConstituentTexts() const { return constituentTexts_; }
    int AppendConstituentText(const QByteArray& text);

    const std::vector<CVXCompositionSetDef>& GetCompositionSetDefs() const { return compositionSets_; }

    // True when a selected flag differs from its value at the last read.
    bool CheckDBReload() const;
    // Records the selection as read (after a successful read).
    void RememberSelectionAtRead();

    // ---- reference element ----

    // The reference element the user chose (kept over database resets of
    // other kinds) and its index in the default Gibbs system.
    void SetDefaultReferenceElement(const char* name, int index = -1);
    const CVXString& GetReferenceElementName() const { return referenceName_; }
    int GetReferenceElementIndex() const { return referenceIndex_; }
    void SetReferenceElementIndex(int index) { referenceIndex_ = index; }
    // The database element that serves as reference: the chosen one when it
    // is a database element, else the first selected element heavier than
    // 18 g/mol that is not the vacancy; -1 for none.
    int GetDefaultReferenceElement() const;

    // ---- functions and parameters ----

    // The symbols (FUNCTION statements) of a kind.
    TThermFktMgr& GetFunctionManager(int kind);
    const TThermFktMgr& GetFunctionManager(int kind) const;
    // The parameters a kind defines for a phase (name, case ignored); null
    // when it defines none.
    TThermFktMgr* GetParameterManager(int kind, const char* phase) const;
    // Gives every unbound function of `functions` (a protected function read
    // from a stream without its ranges) the ranges of the same function of
    // the open databases. False, with a CalcError naming each, when one is
    // not there.
    bool RebindProtected(TThermFktMgr& functions) const;
    // Every phase with parameters of a kind, in the order of their first one.
    QList<QByteArray> GetParameterPhases(int kind) const;

    // Parses one PARAMETER statement (keyword and "!" optional) of the
    // current kind and adds it to its phase's parameters. True on FAILURE:
    // then the function built so far, if any, stays recorded as the pending
    // function for the caller to remove. `flag` belongs to the Gibbs side.
    bool AppendParameter(const char* text, int flag);
    TThermFkt* GetPendingFunction() const { return pending_.get(); }
    void RemovePendingFunction() { pending_.reset(); }

    // Replaces the function's ranges by the text; non-zero on success, else
    // "error parsing polynom, operation cancelled." is printed.
    static int ParseFunctionPolynomials(TThermFkt& function, const char* text);

    // ---- physical parameters ----

    int GetNumPhysicalParameters() const { return static_cast<int>(physical_.size()); }
    const CVXPhysicalParameter& GetPhysicalParameter(int index) const { return physical_[static_cast<size_t>(index)]; }
    // Case ignored; -1 when none.
    int GetPhysicalParameterIndex(const char* name) const;

    // ---- mobility magnetic correction ----

    // The alpha of the phase's DIFFUSION MAGNETIC statement; false when none.
    bool GetMagneticAlpha(const char* phase, double& alpha) const;
    // The element's alpha2 (its own value, else the phase's general one, else 0).
    double GetMagneticAlpha2(const char* phase, const char* element) const;

    // ---- managers of a phase ----

    // A new manager with the thermodynamic parameters of a phase, for the
    // phase to own. Without a parent: the parameters of the database phase
    // of the phase's full name, and for an ordered phase also those of its
    // disordered part, flagged as the disordered description. With a parent:
    // a copy of the manager of the parent's root phase (followed up the
    // Parent chain), unlinked, under the new phase's name. Null when there
    // are none.
    std::unique_ptr<TThermFktMgr> GetPhaseFunctionManager(common::null::Checker<CVXPhase> phase,
                                                          common::null::Checker<CVXPhase> parent) const;
    // A new manager with the mobility parameters of element `element` (an
    // element index of the phase's Gibbs system), or with the physical
    // parameter `index` of the physical database, of the root phase: the
    // parent when given, else the phase, followed up the Parent chain. Named
    // after the root phase; empty when it has no such parameters.
    std::unique_ptr<TThermFktMgr> CreateMobilityManager(CVXPhase* phase, CVXPhase* parent, int element) const;
    std::unique_ptr<TThermFktMgr> CreatePhysicalManager(CVXPhase* phase, CVXPhase* parent, int index) const;

    // ---- texts and networks ----

    // Texts of the informational statements (DATABASE_INFORMATION,
    // ASSESSED_SYSTEMS, ...), keyword as spelled in the format.
    struct InfoText
    {
        QByteArray keyword;
        QByteArray text;
    };
    const std::vector<InfoText>& GetInfoTexts() const { return infoTexts_; }

    const CVXNeuralNetworkAliases& GetNeuralNetworks() const { return networks_; }
    // One network of an alias at temperature T, the system's elements and
    // mole fractions side by side.
    bool EvaluateNetwork(CVXNetworkSetKind kind, int alias, int element, double T,
                         std::span<const QByteArray> elements, std::span<const double> fractions,
                         double& value) const;

private:
    friend class vx::database::DatabaseReader;

    struct PhaseParameters
    {
        QByteArray phase;
        std::unique_ptr<TThermFktMgr> functions;
    };

    // What one kind holds besides the records.
    struct KindData
    {
        std::unique_ptr<TThermFktMgr> functions;
        std::vector<PhaseParameters> parameters;
        QString fileName;
        bool isProtected = false;
        QByteArray fileBytes; // the file as read, still enciphered when protected
    };

    // Deciphers the bytes of a database file when they are enciphered and
    // analyses them as the file `name` of a kind; `announce` prints "opening
    // database '<name>' ..." before the analysis. On success the kind keeps
    // the name, the bytes and whether they were protected; on failure
    // nothing of the kind is kept.
    bool LoadFileBytes(int kind, const QString& name, const QByteArray& fileBytes, bool announce);

    static bool ValidKind(int kind) { return kind >= Thermodynamic && kind <= Physical; }
    KindData& Data(int kind) { return kinds_[kind - 1]; }
    const KindData& Data(int kind) const { return kinds_[kind - 1]; }
    TThermFktMgr& ParametersFor(int kind, const QByteArray& phase);
    void ClearKind(int kind);

    std::uint32_t ownFlags_ = 0;
    std::uint32_t* flags_ = &ownFlags_;
    GibbsHooks hooks_;

    int currentKind_ = Thermodynamic;
    int linkMode_ = 0;

    std::vector<CVXDBElement> elements_;
    std::vector<CVXDBSpecies> species_;
    std::vector<CVXDBPhase> phases_;
    std::vector<double> antiFerromagnetic_; // per phase, 0 none
    std::vector<bool> ionic_;               // per phase: ionic two-sublattice liquid
    QList<QByteArray> constituentTexts_;
    std::vector<CVXCompositionSetDef> compositionSets_;
    std::vector<InfoText> infoTexts_;
    CVXNeuralNetworkAliases networks_;

    CVXString referenceName_;
    int referenceIndex_ = -1;

    KindData kinds_[3];
    std::vector<CVXPhysicalParameter> physical_;
    std::vector<CVXMagneticMobility> magneticMobility_;

    std::unique_ptr<TThermFkt> pending_;
};

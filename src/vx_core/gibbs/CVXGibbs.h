#pragma once

#include "gibbs/CVXCompositionTable.h"
#include "gibbs/CVXGibbsVariable.h"
#include "precipitation/CVXTTPBuffer.h"
#include "states/CVXGibbsResultLines.h"
#include "states/CVXVerificationRecords.h"

#include "database/CVXDBElement.h"
#include "expr/CVXFunction.h"
#include "expr/EvaluationContext.h"
#include "phase/PhaseConditions.h"

#include "CVXString.h"
#include "myCArray.h"
#include "null_checker.h"
#include "null_tracker.h"

#include <QDataStream>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CVX_coreApp;
class CVXDataMgr;
class CVXGlobalArray;
class CVXGlobalTable;
class CVXHeatTreatment;
class CVXKineticAccelerator;
class CVXNode;
class CVXParseVariable;
class CVXPhase;
class CVXPrecipitationDomain;
class CVXSolidTransformation;
class TThermFkt;
class TThermFktMgr;
struct CVXSolverWorkArea;
struct ChunkedDataStream;

namespace core {
class SimpleMse;
}

using CVXPhaseHandle = common::null::Checker<CVXPhase>;
using CVXPhaseTracker = common::null::Tracker<CVXPhase>;

// The Gibbs energy system of one calculation: the selected elements, the
// phases, the conditions, the stored states and result buffers, the user
// variables and functions and the settings of every calculation kind. The core
// application holds one as its default system; every calculation node holds
// its own. The system owns its phases (a singly linked list through each
// phase's Next), its precipitation domains, heat treatments, transformations,
// global tables and arrays, composition controls and user functions.
//
// Members are declared in a fixed order, which the stream form follows; the
// unnamed working values of the calculation drivers have their place here too.
class CVXGibbs : public QObject, public core::expr::EvaluationContext
{
    Q_OBJECT

public:
    CVXGibbs();
    ~CVXGibbs() override;
    CVXGibbs(const CVXGibbs&) = delete;
    CVXGibbs& operator=(const CVXGibbs&) = delete;

    // ---- composition units (CompositionUnit) ----
    enum CompositionUnitCode : std::int32_t {
        MoleFraction = 1,
        WeightFraction = 2,
        WeightPercent = 3,
        UFraction = 4,
        MolePercent = 5,
        UPercent = 6,
    };

    // ---- registry of live systems ----

    using RegistryHook = std::function<void(CVXGibbs&)>;
    // Every system constructed and not yet destroyed, in construction order.
    static QList<CVXGibbs*> LiveSystems();
    // Whether the pointer is a live system (compares addresses only).
    static bool IsLiveSystem(const CVXGibbs* gibbs);
    // Hooks called for every system constructed or destroyed afterwards, in key
    // order; a key registered again replaces its hooks.
    static void AddRegistryHooks(int key, RegistryHook created, RegistryHook destroyed);
    static void RemoveRegistryHooks(int key);

    // ---- object (whole-system operations) ----

    // Every member back to its default; deletes what the system owns. Keeps
    // the user and string variables, user functions, CompositionUnit, the
    // links (App, DataMgr, Node, OwnsSolverWorkArea), nextTimeStepCallback and
    // the current manual time step. Always 1.
    int Reset();
    // Deletes every phase and empties the lines of states and buffers. Always 1.
    int RemoveAllPhases();
    // Deletes every phase (successor first) and empties the list; the
    // counters and stored lines stay as they are.
    void DeletePhaseList();
    int RemoveDiffusionData();
    int RemovePhysicalData();
    int SetupDiffusionData();
    int SetupPhysicalData();
    // The system's values into line 0 of CurrentLine, each phase's into its own.
    void StoreCurrentValues();
    // Whether the text is a valid calculation variable or expression of this
    // system; the outcome (1/0) is kept in TestResult.
    bool TestValidExpression(const char* text);
    std::int32_t GetKernelFlags() const;
    void SetKernelFlags(std::int32_t mask);
    void ClearKernelFlags(std::int32_t mask);

    // The first phase of the list (empty without phases).
    CVXPhaseHandle GetFirstPhase() const { return PhaseList; }
    int GetNumElements() const { return Elements.GetSize(); }
    bool IsValidElementIndex(int index) const { return index >= 0 && index < Elements.GetSize(); }

    // ---- global parameters of the exported set/get functions ----
    // False for a code that names no member of this kind ("No such Variable"
    // is reported by the exported layer).
    bool SetGlobalParameter(int code, int value);
    bool GetGlobalParameter(int code, int& value) const;
    bool SetGlobalDoubleParameter(int code, double value);
    bool GetGlobalDoubleParameter(int code, double& value) const;
    bool SetGlobalHandleParameter(int code, void* value);
    bool GetGlobalHandleParameter(int code, void*& value) const;
    bool SetGlobalIndexParameter(int code, std::intptr_t value);
    bool GetGlobalIndexParameter(int code, std::intptr_t& value) const;
    bool SetGlobalFunctionParameter(int code, const char* text);
    bool GetGlobalFunctionParameter(int code, CVXString& text) const;
    // Code 1016: 0 and up picks this system's heat treatment, -1 and down the
    // default system's (-1 its first); anything else clears the selection.
    // The treatment's name is kept with the pointer.
    void SelectHeatTreatment(int index);
    // The selection as code 1016 reads it: its index here, -(j+1) for the
    // default system's treatment j, 100000 for none or one of neither list.
    int HeatTreatmentIndex() const;

    // ---- linking and look-ups ----

    // Links the system to the database manager. Full link (relinkOnly false):
    // takes the selected elements over and creates the phases; a relink only
    // binds the existing phases again. NumLinkedFunctionsTotal on success, 0
    // when the equation system cannot be counted, -1 when the phases could not
    // be created.
    int LinkSystem(int compositionSets, bool relinkOnly);
    // The phase of that name; a unique abbreviation is accepted unless
    // exactOnly. Empty for none or an ambiguous abbreviation.
    CVXPhaseHandle GetPhaseHandleByName(const char* name, bool exactOnly);
    // The element of that name (case ignored); "SV" names the vacancy; -1 none.
    int GetElementIndex(const char* name) const;
    // Molar mass above 18 g/mol.
    bool IsSubstitutionalElement(int element) const;
    // Reads the defaults of the reference element ("global\<element>"); false
    // when no reference element is set.
    bool ReadReferenceElementDefaults();
    // Sizes the solver work area (creating it for the default system, taking
    // the node group's otherwise). Always 0.
    int SetupSolverWorkArea(unsigned int dimension);
    CVXSolverWorkArea* GetSolverWorkArea() const { return SolverWorkArea; }

    // ---- result buffers (what linking needs) ----

    // A new buffer of that name becomes the active one; -1 when the name exists.
    int CreateNewBuffer(const char* name);
    // Buffer of that name (a unique prefix unless exact); -1 none.
    int GetBufferHandle(const char* name, bool exact) const;
    // 1 buffer header to system, 2 system to buffer header; 0 without an active buffer.
    int UpdateActiveBufferHeader(int kind);
    // Every buffer operation below range-checks its buffer and line indices
    // and gives its failure value (0, or -1 for look-ups), changing nothing.
    // 1; an invalid index is stored too but reports "*Error* Invalid Buffer-Handle" and gives 0.
    int SelectBuffer(int index);
    int RemoveBuffer(int index);
    // The system as a line of the buffer with the step value `stepValue`;
    // sorted storing replaces a line of equal step value (relative 1e-8).
    int StoreStateInBufferLine(int buffer, const char* comment, bool sorted, bool append);
    int ClearBufferContent(int buffer);
    // The numbers of removed lines. A negative upper step value stands for the
    // buffer's largest, a negative last line index for its last line.
    int ClearBufferRecords(int buffer, double from, double to);
    int ClearBufferRecordsIndex(int buffer, int from, int to);
    int ReduceBufferRecords(int buffer, double from, double to);
    int RemoveBufferRecord(int buffer, int line);
    double GetLastBufferLineStepValue() const;
    // The values of every descriptor on every line of the buffer, one output
    // array per descriptor; the system is as before afterwards.
    bool GetBufferVariables(const char* const* descriptors, double* const* values, int count, int buffer);

    // ---- calculation states ----

    // State of that name (a unique prefix unless exact); -1 none.
    int GetStateHandle(const char* name, bool exact) const;
    // False after reporting "Invalid handle for state-buffer: %1".
    bool IsValidStateHandle(int index) const;
    // The new state's index (the current system stored in it); -1 when the name exists.
    int CreateNewState(const char* name, bool keepCurrent);
    bool StoreState(int index);
    bool LoadState(int index);
    bool RemoveState(int index);
    bool SetCurrentState(int index);
    // 1 when the line was loaded; a buffer index beyond the buffers only sets
    // up the equation system again and gives 1.
    int LoadStateFromBufferLine(int buffer, int line);

    // ---- information topics ----

    // Builds the text of an information topic and outputs it (printed, or
    // handed to the receiver of a windowed host). `text` is the phase name of
    // the one-phase topics, `option` the topic's option, `index` the buffer
    // of topic 21. Topics that report a failure answer 0; the others 1.
    int SendInfoOn(void* receiver, int topic, const char* text, void* unused, int option, int index);
    // The names of the solver's unknowns, in the order of the solver vector,
    // appended to `names`.
    void GetSolverVariableNames(myCArray<CVXString>& names);
    // The number of solver unknowns of the current equation system.
    int GetNumSolverVariables() const;

    // ---- settings reports ----
    // Each refills one process-wide text and returns it; valid until the next report.

    const char* WriteOutKineticInfoForSimulation();
    const char* WriteOutKineticInfoForTTPSimulation();
    const char* WriteOutTTPBufferContents();
    const char* WriteOutStepInfo();

    // ---- export file ----

    // Opens (closing any open one) for writing text; `mode` adds Append or Truncate.
    bool OpenExportFile(const QString& name, QIODevice::OpenMode mode);
    // Empty while no export file is open.
    const QString& GetExportFileName();
    const QString& GetExportFilePath();
    bool CloseExportFile();
    // Empties the open file (deleted and opened again); whether the delete succeeded.
    bool ClearExportFile();
    // One line of the format's values: 1 written, 0 not written (no file or a
    // name that does not evaluate), 8 fewer names than the format's arguments.
    int FileExportVariables(const char* format, const char* const* names);
    // One line per line of the active buffer; module 0 core, 3 region.
    bool FileExportBufferVariables(const char* format, const char* const* names, int module);

    // Each descriptor (its "%0%" placeholder the class index) valued over the
    // size classes in use of its precipitate, or over the grain-size classes
    // of its precipitation domain; one output array per descriptor, long
    // enough for those classes. False for a descriptor that cannot be read.
    bool GetParticleArrayVariables(const char* const* descriptors, double* const* values, int count);
    bool GetGrainArrayVariables(const char* const* descriptors, double* const* values, int count);

    // ---- precipitate size distributions ----
    // Column 0 radius, 1 number, then one composition value per site-fraction
    // variable. A null handle raises the handle's error.

    // 0.0 for a class beyond those in use; false outside the array.
    bool GetPrecipitateArrayValue(CVXPhaseHandle phase, int sizeClass, int column, double& value) const;
    // False outside the array; a class at or past those in use raises their number.
    bool SetPrecipitateArrayValue(CVXPhaseHandle phase, int sizeClass, int column, double value);
    // The site fractions from the number-weighted mean composition of the
    // classes in use; false without precipitates.
    bool SetCompositionFromPrecArray(CVXPhaseHandle phase);
    // Text files ("%.12e", tabs, "\r\n"); false, silently, for a phase that
    // is no kinetic precipitate. A failed import leaves the array unchanged.
    bool ExportPrecipitateDistribution(CVXPhaseHandle phase, const char* fileName);
    bool ImportPrecipitateDistribution(CVXPhaseHandle phase, const char* fileName);

private:
    bool ListPhasesWithCompositions(void* receiver, int compositionFlags);
    bool ListPhaseStatusSummary(void* receiver);
    bool ListFunctions(void* receiver, int option);

public:

    // ---- composition ----

    bool SetReferenceElement(int element);
    // The amount setters refuse a value outside [0, 1] (weight percent:
    // [0, 100]), a content of the reference element where the balance would
    // override it (adjust modes 1 and 5, weight percent, u-fraction) and a
    // value that would leave an element negative (the entered contents
    // summing to more than 1): false, the composition unchanged and the
    // reason in the core application's last error. The solver's own trial
    // values (content unknowns, steps, searches) pass `checked` false: they
    // may leave the range on the way and are not input.
    bool SetTotalAmountOfElement(int element, double value, bool inWeightPercent, int adjustMode, bool updateTable,
                                 bool checked = true);
    bool SetTotalAmountOfElementByName(const char* name, double value, bool inWeightPercent, int adjustMode);
    // 1 from the weight percents, 2 from the mole fractions, other: molar mass only.
    void UpdateComposition(int kind);
    bool GetTotalAmountOfElement(int element, double& value, bool asWeightPercent) const;
    bool GetTotalAmountOfElementByName(const char* name, double& value, bool asWeightPercent) const;
    bool SetTotalUFractionOfElement(int element, double uFraction, bool updateTable);
    // Sets several contents as one entry, all or nothing: type 1 mole
    // fractions, 3 weight percents, 4 u-fractions (the input types of global
    // parameter 100), mole fractions in adjust mode `adjustMode`. A content
    // that only fits once a later one has gone down is set after it. -1 when
    // all are set; else the index of the refused content, the composition
    // unchanged and the reason in the core application's last error.
    int SetElementContents(const int* elements, const double* values, int count, int type, int adjustMode);
    bool GetTotalUFractionOfElement(int element, double& value) const;
    double GetSubstitutionalElementFraction(bool fromSystemComposition) const;
    bool SetNonDormantAmountOfElement(int element, double moleFraction);
    bool GetNonDormantAmountOfElement(int element, double& value, bool asWeightFraction) const;
    bool SetNonDormantUFractionOfElement(int element, double uFraction);
    bool GetNonDormantUFractionOfElement(int element, double& value) const;
    bool SetCompositionFromArray(const double* values);
    bool GetCompositionIntoArray(double* values) const;
    int TakeSelectedElements();
    bool SetDefaultComposition();
    bool SaveDefaultComposition();
    int GetElementCompositionControl(int element, const char*& text) const;
    int SetElementCompositionControl(int element, const char* text);
    int ApplyCompositionControls();
    bool WriteCompositionBlock(ChunkedDataStream& stream) const;
    bool ReadCompositionBlock(ChunkedDataStream& stream);

    // ---- composition tables and composition files ----
    // Table indices and columns are range-checked: the failure value and no
    // change for any index outside the tables or elements.

    // A new table of the system composition in CompositionUnit becomes the
    // active one. Always 1.
    int CreateNewCompositionTable(const char* name);
    int GetNumberOfCompositionTables() const { return CompositionTables.GetSize(); }
    // 1, 0 out of range. The active table stays active (its index follows it);
    // removing the active table activates the one before it.
    int RemoveCompositionTable(int index);
    // -1 clears the active table. With apply, the table's values become the
    // system composition (the reference element and the vacancy excepted).
    bool SetActiveCompositionTable(int index, bool apply);
    int GetActiveCompositionTableIndex() const { return ActiveCompositionTable; }
    // First table of that name ignoring case; -1 none.
    int GetCompositionTableIndex(const char* name) const;
    // Kinds: 1 name (text), 2 unit (converts to unit `column`), 3 value of
    // element `column`, 4 reference element := `column`.
    bool SetCompositionTableProperty(int table, int kind, int column, double value, const char* text);
    // Kinds as above: 1 text := the name (not copied), 2 intValue := unit,
    // 3 doubleValue := value of element *intValue, 4 intValue := reference
    // element. 1, or 0.
    int GetCompositionTableProperty(int table, int kind, int* intValue, double* doubleValue, const char** text) const;
    // Recomputes the values in another unit (1-6; any other code only
    // changes the unit). False when the table's values do not match the
    // elements, or for u-fractions without a substitutional element.
    bool ConvertCompositionTable(int table, int unit);
    // The system composition as a composition file (little-endian): the
    // reference element's symbol, "1" for a weight-based CompositionUnit
    // else "0", the element count, the symbols, the mole fractions and the
    // weight percents.
    bool SaveComposition(const char* fileName) const;
    // Applies a composition file: elements matched by symbol, the reference
    // element and the unit kind restored. False, nothing changed, for a file
    // that cannot be read, is malformed or names an unknown element.
    bool ReadComposition(const char* fileName);
    // Prints the contents of a composition file (Message). False for a null
    // name or a file that cannot be read.
    bool ViewCompositionFile(const char* fileName) const;

    // ---- registered user variables of the active buffer ----

    // The lines of the active buffer (ascending) under whose index some
    // registered user variable has no value stored.
    QList<int> LinesMissingVariableValues() const;

    // ---- stream form of the whole system ----

    // Writes the system's record (conditions, states, buffers, phases,
    // domains, tables, functions, variables and every setting). True.
    bool Write(ChunkedDataStream& stream);
    // Reads a record into this system, which holds no phases yet; relinks the
    // phases against the database manager mid-read. False for a corrupt or
    // truncated record (the system is then in a consistent but partial state).
    bool Read(ChunkedDataStream& stream);

    // ---- equation-system layout, solver vector, state rows ----

    // Structural count; 0 when the system has elements but no vacancy.
    int SetupEquationSystem();
    // Layout for one calculation. Always 1.
    int SetupEquilibriumVariables();
    int GetSystemVector(double* vector);
    int SetSystemVector(double* vector);
    int GetPotentialVector(double* vector) const;
    int SetPotentialVector(const double* vector);
    void ResetSystemVector();
    void SaveSystemVector();
    void RestoreSystemVector();
    int StoreStateRow(int row);
    int LoadStateRow(int row);

    // ---- step value control of the stepped calculations ----

    // initialise: orders the range, places the first value, chooses the
    // direction of the first pass and prepares the system for the step type;
    // otherwise turns at the end of the first pass, or computes, rounds,
    // clamps and applies the next value. 1 on success; 0 when the set-up
    // failed or the value no longer advances (both reported).
    int SetStepValue(bool initialise);
    // The system u-fraction of the element when a phase that is not suspended
    // para-constrains it (constraint kind 3); false otherwise.
    bool GetParaEquilibriumConstraint(int element, double& value) const;
    // The value as the element's constraint in every phase that
    // para-constrains it, suspended ones included. 1.
    int SetParaEquilibriumConstraint(int element, double value);

    // ---- temperature, pressure and system energies ----

    // The temperature every parameter, mobility, physical value and RT is
    // evaluated at (K): `Temperature` plus `TemperatureOffset`, counted once.
    double EffectiveTemperature() const { return Temperature + TemperatureOffset; }
    // The conditions the phases evaluate at, as the system stands now.
    vx::phase::PhaseConditions CurrentPhaseConditions() const;
    // Hands the element indices and the smallest site fraction to every
    // phase; called wherever they may have changed (linking, the reference
    // element, the equation-system count, every function evaluation).
    void HandPhaseConditions();

    // A temperature (K) or pressure (Pa) that is not above 0 (or not finite)
    // is refused: the state is left unchanged and the reason is recorded as
    // the core application's last error. Both return SystemGibbsEnergy.
    double SetTemperature(double T, bool update);
    double SetPressure(double p, bool update);
    bool HasTemperatureOrPressureChanged(double T, double p) const;
    void SetTemperatureAndPressure(double T, double p, int order);
    int CalcGibbsEnergies();
    int CalcSystemChemicalPotentials();
    int UpdatePhaseChemicalPotentials();
    double GetDrivingForce(CVXPhaseHandle phase, CVXPhaseHandle other, bool chemicalOnly);
    double GetMechanicalDrivingForce(CVXPhaseHandle phase);
    double GetMultiPhaseIndicator() const;

    // ---- equilibrium equations ----

    // The Newton callback of the equilibrium equations. It works on the system
    // given as the solver's user data (the current system of the core
    // application when none is given).
    static int EquilibriumCallback(struct VXS_Result* result);
    // The full residual vector and Jacobian at the current unknowns (phases
    // evaluated): the balance terms of the system and the share of every
    // phase. The first n entries (rows) are set.
    void AssembleResiduals(double* r, int n);
    void AssembleJacobian(double** J, int n);
    // Whether the Newton runs must take the numerical Jacobian: when it is
    // chosen, or while a phase has separate trap unknowns, whose rows have no
    // analytic derivatives.
    bool NeedsNumericalJacobian() const;

    // ---- phase-set control of the Newton run ----

    // Request 1002: limits and reshapes the proposed step dx at x, keeps site
    // fractions in their bounds and changes the set of active phases. 0 takes
    // the (possibly changed) step with n and m set to the current count; 1
    // asks the solver to redo the step at the same x after the equation
    // system or x was changed.
    int CheckNewtonStep(double* x, double* dx, int& n, int& m, int iteration);
    // Request 1004: true when converged; may write the solver's solution and
    // step vectors of the record.
    bool IsCalcFinished(struct VXS_Result* result);
    // Drops every active phase except the reference phase, which takes the
    // remaining amount. Always 1.
    int DeactivateOtherPhases();
    // One pass of the global-minimum check at the converged state: 1 when it
    // changed the phase set (a phase joined, a composition set was created
    // or a stable phase took another constitution) and the system must be
    // solved again, else 0. After a failed run a single phase that a joining
    // phase finds inside its spinodal also moves to its far-side minimum.
    int CheckGlobalMinimum(bool afterFailedRun = false);

    // ---- equilibrium driver ----

    // Equilibrium at the current conditions. flags: 0x100 forbids raising the
    // iteration limit; 0xF0000 the output flags (0x10000 quiet, 0x20000
    // status only, 0x40000 normal report, 0x80000 short report). The solver
    // status (0 or -1 converged, > 0 failed; 1 when the system is not linked
    // or its potentials fail). A non-zero low byte of `synchronous` runs on
    // the calling thread; 0 hands the run to the installed worker, if any.
    int CalcEquilibrium(int synchronous, int flags);
    int RunEquilibrium(int flags);
    int SolveEquilibrium();
    // Gives every inactive, not dormant, not suspended phase the site
    // fractions that minimise its energy at the system's potentials. 1.
    int SetSiteFractionsByChemPot();

    // ---- stepped equilibrium, solubility searches and T0 ----
    // Results: the solver status (below 1 converged, 5 user break) unless
    // said otherwise.

    // A stepped calculation of the given type with these settings (types 1-6:
    // 1 on success, 0 on failure; type 100: the Scheil result). The optional
    // arrays hold one active flag per solid transformation and one
    // back-diffusion flag per element. Always on the calling thread.
    int CalcEquilibriumStep(int type, int element, CVXPhaseHandle stepPhase, CVXPhaseHandle t0Dependent,
                            CVXPhaseHandle t0Parent, double t0Offset, double minimumLiquid, double start, double stop,
                            double width, const std::int32_t* transformationActive,
                            const std::int32_t* backDiffusionFlags, std::int32_t flags, int inCallingThread = 1);
    // The loop of types 1-6; true when the last status is converged. The
    // system is as before afterwards, apart from the buffer lines.
    bool RunEquilibriumStep();
    // Compares the presence of every phase with the snapshot: 2 no change,
    // 6 one phase came (and at most one went), 5 one went, 1 anything else.
    int DetectPhaseJunction(const std::int32_t* snapshot, std::int32_t* current, CVXPhaseTracker& changed);
    // The T0 search after checking both handles (flags 1 forces the parent
    // composition).
    int CalcT0Temperature(CVXPhase* parent, CVXPhase* dependent, double offset, std::int32_t flags);
    // The temperature at which the phase is just stable at zero amount; 1 for
    // a suspended phase.
    int FindSolubilityTemperature(CVXPhaseHandle phase);
    // 1 when the handle names no phase of this system, else 0 after the search.
    int CalcSolubilityTemperature(CVXPhase* phase, int unused);
    // The element content at which the target is just stable at zero amount
    // (with a second phase also the temperature where both are).
    int CalcSolubilityElementContent(CVXPhaseHandle target, CVXPhaseHandle second, int element, int flags);
    int SolubilitySearch(CVXPhaseHandle target, CVXPhaseHandle second, int element, int flags);
    // Secant search over ordinary equilibria: 0 converged, 1 gave up, or the
    // status of a failed equilibrium.
    int ExtrapolateSolubility(CVXPhaseHandle target, int element);
    // Bisection on a bracket of the element's content over ordinary
    // equilibria, the fall-back of the direct content search: 0 found
    // (the system holds the equilibrium there), 1 no bracket or a failed
    // equilibrium.
    int BisectSolubilityContent(CVXPhaseHandle target, int element);
    // The temperature at which Gm(parent) - offset = Gm(dependent); 1 for an
    // empty handle.
    int SearchT0Temperature(CVXPhaseHandle parent, CVXPhaseHandle dependent, double offset, int flags);
    // The trap partitions of every precipitation domain. 1.
    int CalcPartitionRatios();

    // ---- solid transformations ----

    // A new record with the defaults appended to the list; null for a null
    // or empty name or one that a record has (case ignored).
    CVXSolidTransformation* CreateTransformation(const char* name);
    CVXSolidTransformation* FindTransformation(const char* name) const;
    // 1 when the record was in the list (it is destroyed), else 0.
    int DeleteTransformation(CVXSolidTransformation* record);
    // Type and active are always stored; a null phase name leaves its phase,
    // an unknown one empties it; numbers are stored unchecked. 1.
    int SetTransformationParameters(CVXSolidTransformation* record, int type, int active, const char* fromPhase,
                                    const char* toPhase, const char* equiPhase, bool setOnlyPhaseFraction,
                                    double upperTemperature, double lowerTemperature, int inCelsius, double avramiK,
                                    double avramiN, double koistinenMarburger, double maxPhaseFraction,
                                    int tableIndex);
    // The phase names are full names, empty for no phase. 1.
    int GetTransformationParameters(const CVXSolidTransformation* record, int& type, int& active,
                                    CVXString& fromPhase, CVXString& toPhase, CVXString& equiPhase,
                                    bool& setOnlyPhaseFraction, double& upperTemperature, double& lowerTemperature,
                                    int& inCelsius, double& avramiK, double& avramiN, double& koistinenMarburger,
                                    double& maxPhaseFraction, int& tableIndex) const;

    // ---- Scheil solidification ----

    // Creates the missing "_S" companions of the solid candidates and sets
    // the companions' status. False after a refusal or an error.
    bool CreateScheilSolidPhases(int withBackDiffusion);
    // Every unsuspended phase of a kind other than 0 dormant (without back
    // diffusion), or held at its amount and at the contents of the elements
    // that do not diffuse back. 1.
    int SetScheilSolidPhaseStatus(int withBackDiffusion);
    // The Scheil run of step type 100 on the Scheil settings. 1 when it ended
    // converged (stop temperature or minimum liquid fraction), else 0.
    int RunScheilCalculation();

    // Requests of the equilibrium solver: residuals and Jacobian at x (1),
    // the Jacobian into the copy matrix (n), one doubling of the iteration
    // limit (0 go on, 1 stop) and the trivial equilibrium without Newton (0).
    int CalcSystemResiduals(double* x, double* f);
    int CalcSystemJacobian(double* x, double** J);
    int SaveJacobianCopy();
    int ExtendIterationLimit(int& limit, int& n, int& m);
    int CalcTrivialEquilibrium();

    // ---- chemical-potential and diffusion queries of the system ----
    // Means over the present phases weighted by their amounts, matrix phases
    // first; an element index outside the system gives 0.

    // Matrix phases only.
    double GetTracerDiffusionCoefficient(int i);
    double GetChemicalDiffusionCoefficient(int i, int j);
    double GetIntrinsicDiffusionCoefficient(int i, int j);
    double GetL1kjCoefficient(int k, int j);
    double GetReducedDeriveChemPot(int i, int j);
    double GetDeriveChemPot(int i, int j);
    double GetDeriveChemPot_2(int i, int j);
    double GetExtrapolatedX(int i, double mu);
    double GetExtrapolatedChemPot(int i, double x);
    double GetExtrapolatedReducedChemPot(int i, double x);
    double GetExtrapolatedXReduced(int i, double mu);
    double GetGlobalChemicalPotential(int i) const;
    double GetGlobalReducedChemicalPotential(int i) const;

    // ---- reference phase, amounts and start values ----

    CVXPhaseHandle SelectReferencePhase();
    // `avoided`, when given, is not chosen as the start phase unless no other
    // phase can start.
    int SetAllStartValues(std::int32_t flags, const CVXPhase* avoided = nullptr);
    CVXPhase* AdjustAmountOfRefPhase();
    void NormalizePhaseAmounts(CVXPhaseHandle phase, double, double);

    // ---- phase handles, variables and calculation variables ----

    // The engine's one check of a raw phase handle: null gives an empty handle
    // silently; a handle that is no live phase of any registered system, or
    // whose identity mark is broken, reports "VIRiveva exception: Invalid
    // phase handle" and gives an empty handle, without being dereferenced.
    static CVXPhaseHandle GetCheckedPhase(CVXPhase* phase);
    int GetVariableIndex(const char* name) const;
    int GetVariableValue(const char* name, double& value);
    int SetVariableValue(const char* name, double value, bool registered);
    // A calculation variable or (unless namesOnly) an expression valued on this
    // system; 1 with the value, 0 with the value untouched. Node -2 is the
    // selected node, which is the system asked.
    int GetCalcVariable(const char* text, double& value, bool namesOnly, bool quiet, int node = -2, int phase = -1);
    int GetParsedCalcVariable(CVXParseVariable& descriptor, double& value, bool namesOnly, bool quiet);

    // ---- user and string variables ----
    // Names compare ignoring case. Operations that take "::" names work on
    // the default system with the name behind the colons; from any other
    // system four colons address the default system's plain name, while on
    // the default system "::::s" names the variable "::s".

    // The system a name addresses; `name` is moved past the colons.
    CVXGibbs& SystemForName(const char*& name);
    // Null outside 0..count-1.
    const char* GetVariableName(int index) const;
    // 1; 0 after printing "Could not identify variable '<old>'".
    int RenameVariable(const char* oldName, const char* newName);
    // "::". 1, or 0 when there is no such variable.
    int RemoveVariable(const char* name);
    // Stores the host's value of every registered variable under the active state.
    void UpdateUserVariables();
    int GetStringVariableIndex(const char* name) const;
    const char* GetStringVariableName(int index) const;
    // 1; 0 after printing "Could not identify string variable '<old>'".
    int RenameStringVariable(const char* oldName, const char* newName);
    // "::". 1 with the text of the string variable, else of the built-in
    // io_application_directory, io_working_directory or io_last_file_path
    // (one Latin-1 text that the next built-in answer overwrites); 0 with
    // `text` untouched.
    int GetVariableString(const char* name, const char*& text);
    // "::". An existing string variable takes the value; a new non-empty name
    // that is no user variable or function becomes one. 1, or 0.
    int SetVariableString(const char* name, const char* value);
    // "::". 1, or 0 when not found.
    int RemoveStringVariable(const char* name);
    // Whether the whole text matches StringVariableRegExp (case-sensitive).
    bool IsValidStringVariableName(const char* text) const;
    // The number of "%" not directly preceded by "\". Always 1.
    static int GetNumVarArgs(const char* format, int& count);
    // Formats `format` into the string variable `target` ("::" allowed), one
    // argument text per placeholder %[-+ #0]*[width][.precision]<s|d|e|g|f>
    // (width and precision at most 100): "s" takes the text, "d" the value of
    // the text as a calculation variable or expression cut to an integer,
    // "e", "g" and "f" that value. "\%" gives "%", other text is copied. 0,
    // the target unchanged, for any other placeholder ("s" with a flag but
    // "-", "d" with "#" included), fewer than the placeholders' count of
    // arguments or an argument that does not evaluate;
    // else the result of SetVariableString.
    int FormatVariableString(const char* format, const char* const* args, int argCount, const char* target);

    // ---- built-in variables ----
    // 1 with the value when the name (any case) is a built-in variable
    // ("test_result", the database states, the local date and time,
    // "last_tmt_segment_index", "last_bc_index"); 0 with `value` untouched.
    int GetBuiltInVariable(const char* name, double& value) const;
    bool BuiltInVariable(const char* name, double& value) override;

    // ---- thermodynamic-function managers ----
    // A manager handle is accepted only when it is one of the database
    // manager's or of a phase of a live system, and a function index only
    // inside its manager; anything else gives the failure value unchanged.

    // 1, 2, 3: the database manager's thermodynamic, diffusion, physical
    // functions; 10: the phase's parameters; 11, 12: the phase's diffusion or
    // physical manager `index`. Null otherwise.
    TThermFktMgr* GetThermFktMgrHandle(int type, CVXPhase* phase, int index);
    static bool IsKnownThermFktMgr(const TThermFktMgr* manager);
    // -1 for an unknown manager.
    int GetTFM_NumFunctions(const TThermFktMgr* manager) const;
    // The listing in one process-wide text, valid until the next call; null
    // on failure. `phase` (optional) receives the function's phase.
    const char* GetTFM_FunctionData(const TThermFktMgr* manager, int index, int listFlags, CVXPhase** phase);
    // Kind 2: new temperature-range polynomials; kind 4: "0" disables the
    // function, any other integer enables it. The function is evaluated again
    // at the system's T and p. False on failure and for other kinds.
    bool SetTFM_FunctionData(const TThermFktMgr* manager, int index, const char* text, int kind);
    // The first function that matches, or -1.
    int LookupTFM_Function(const TThermFktMgr* manager, const char* name, const char* constituents, int order,
                           int element) const;
    // Parses and adds one parameter statement (types 10-12 switch the
    // database kind to 1-3 first). 1, or 0 after "error appending function
    // '<text>'". `out` (optional) is set to null.
    int AppendTFM_Parameter(const char* text, int type, TThermFkt** out);

    // ---- user functions ----
    // GetFunctionData, SetFunctionData and RemoveFunction take "::" names.

    int GetNumberOfFunctions() const { return FunctionNames.GetSize(); }
    int GetFunctionIndex(const char* name) const;
    int GetFunctionDataIndex(int index, const char*& name, const char*& expression) const;
    int GetFunctionData(const char* name, const char*& expression);
    int GetFunctionValue(int index, double& value);
    int RenameFunction(const char* oldName, const char* newName);
    // The new index, or -1 (name taken, or no expression).
    int CreateNewFunction(const char* name, const char* expression);
    // Known name: 1 (-1 without expression). Unknown name: CreateNewFunction,
    // or -1 when a user or string variable bears it.
    int SetFunctionData(const char* name, const char* expression);
    int RemoveFunction(const char* name);

    // ---- global tables and arrays ----
    // Look-ups of a "::" name give -2 on any system but the default one;
    // creations move to the default system.

    int GetTableIndex(const char* name) const;
    int GetTableCount() const { return GlobalTables.GetSize(); }
    int CreateNewTable(const char* name);
    // 1, or 0 when the table is not one of this system.
    int RemoveTable(const CVXGlobalTable* table);
    int GetGlobalArrayIndex(const char* name) const;
    int GetGlobalArrayCount() const { return GlobalArrays.GetSize(); }
    int CreateNewGlobalArray(const char* name);
    int RemoveGlobalArray(const CVXGlobalArray* array);

    // ---- evaluation context of expressions and descriptors ----

    bool UserVariable(const char* name, double& value) override;
    CVXFunction* UserFunction(const char* name) override;
    // Phases by their exact full name.
    CVXPhase* ResolvePhase(const char* name) override;
    // Elements (kinds 20-25), precipitation domains (15, 17), buffers (100),
    // global tables (101) and arrays (102) by name.
    int ResolveIndex(int kind, const char* text) override;
    QString Label() const override;

    // ---- precipitation domains ----

    CVXPrecipitationDomain* GetPrecipitationDomain(int index) const;
    int GetPrecipitationDomainIndex(const char* name) const;

    // ---- copies from another system (this system is the target) ----
    // Calculation nodes are built from the default system with these; each
    // copies one group of members and keeps every other member.

    // The default system's phases as this system's, then the equation counts,
    // the work area and the buffer "_default_". The default system itself is
    // left alone. 1; 0 when a phase cannot be copied.
    int CreatePhasesFromDefault();
    // The state of every phase, phase by phase, and the element amounts. The
    // full names must agree position by position; otherwise nothing is copied
    // and the answer is false.
    bool CopyPhaseProperties(CVXGibbs& source);
    // The precipitation domains, rebuilt on this system's phases. 1.
    int CopyPrecipitationDomains(CVXGibbs& source);
    // Without a source these print "error: source gibbs non existant" and
    // give 0; else 1. Functions, tables and arrays become copies owned by
    // (and, for functions, bound to) this system.
    int CopyVariables(const CVXGibbs* source);
    int CopyFunctions(const CVXGibbs* source);
    int CopyTables(const CVXGibbs* source);
    int CopyGlobalArrays(const CVXGibbs* source);
    // The precipitation-kinetics run settings. The heat treatment is taken
    // over by name (a treatment of the default system as "::name"), never as
    // a pointer into the source's list. 1.
    int CopyKineticSettings(CVXGibbs& source);
    // HeatTreatment looked up again by HeatTreatmentName (left as it is when
    // the name is empty), so that a treatment deleted meanwhile is never
    // used. The result.
    CVXHeatTreatment* ResolveHeatTreatment();

    // ---- derived phases: composition sets, variants, precipitates ----
    // Handles given by callers are checked first (GetCheckedPhase); every
    // operation gives an empty handle (or 0) on failure and leaves nothing
    // half-built behind.

    // A new phase derived from `parent`: kind 0 composition set, 1 "_S",
    // 2 "_T", 3 "_TS", 10 precipitate, 100 copy of a phase of another system.
    // `description` (major constituents, ":FE%:C:" form) and `name` are
    // optional; `copyParent` becomes the Parent of a copy.
    CVXPhaseHandle CreateNewCompositionSet(CVXPhaseHandle parent, int kind, const char* description, const char* name,
                                           CVXPhaseHandle copyParent);
    CVXPhaseHandle CreateNewPhaseFrom(CVXPhase* phase, int kind, int precipitateNumber);
    CVXPhaseHandle CreateNewCompositionSetFrom(CVXPhase* phase, const char* description, const char* name);
    // error: 0, 1051 when the numbers _P0.._P99 are all taken, 1050 when the
    // creation failed.
    CVXPhaseHandle CreateNewPrecipitateFrom(CVXPhase* phase, int& error, const char* alias);
    // 1 when the phase was removed; force skips the check for references.
    int RemovePhase(CVXPhase* phase, int force);
    int DeletePhase(CVXPhaseHandle phase, int force);
    // Clears 0x20000 on the parent unless another of its children still has it.
    void UpdatePrecipitateParentFlag(CVXPhaseHandle parent);
    CVXPhaseHandle CopyPhaseFrom(CVXPhaseHandle source);
    int GetNumKineticPrecipitates() const;
    // Stored names "<X>_K<digit>" are read as "<X>_P<digit>". Always 1.
    static int ConvertStoredPrecipitateName(CVXString& name);
    // The database's network alias linked to the phase's base name; -1 none.
    int FindNeuralNetworkAlias(const CVXPhase& phase) const;

    // ---- phase accessors ----
    // Each takes a raw handle, checks it with GetCheckedPhase and answers the
    // failure value for no phase. An element index at or past the element
    // count reports "Invalid element"; other indices outside the phase's
    // sizes give the failure value silently.

    int GetNumPhases() const;
    CVXPhase* GetPhaseHandleByIndex(int index) const;
    CVXPhase* GetPrecPhaseHandleByIndex(int index) const;
    CVXPhase* GetNextPhaseHandle(CVXPhase* phase) const;
    CVXPhase* GetParentPhaseHandle(CVXPhase* phase) const;
    QString GetPhaseName(CVXPhase* phase) const;
    QString GetPhaseNameFromIndex(int index) const;
    std::uint32_t GetPhaseFlags(CVXPhase* phase) const;
    // Only the low byte of `on` counts.
    int SetPhaseFlags(CVXPhase* phase, std::uint32_t mask, int on);
    // Constituent texts live in one shared buffer: valid until the next call
    // of either.
    const char* GetPhaseConstituents(CVXPhase* phase) const;
    const char* GetPhaseMajorConstituents(CVXPhase* phase, int options) const;
    int SetPhaseMajorConstituents(CVXPhase* phase, const char* text);
    int SetPhaseStartValues(CVXPhase* phase);
    bool SetPhaseAmount(CVXPhase* phase, double value);
    bool SetUPhaseAmount(CVXPhase* phase, double value);
    bool SetFixedUPhaseAmount(CVXPhase* phase, double value);
    double GetPhaseAmount(CVXPhase* phase) const;
    double GetUPhaseAmount(CVXPhase* phase) const;
    double GetFixedUPhaseAmount(CVXPhase* phase) const;
    double GetAmountOfElementInPhase(CVXPhase* phase, int element, bool inWeightPercent) const;
    double GetUFractionOfElementInPhase(CVXPhase* phase, int element) const;
    double GetStructuralDefectFraction(CVXPhase* phase, const char** text) const;
    int SetStructuralDefectFraction(CVXPhase* phase, const char* text);
    bool SetPhaseAsReferencePhase(CVXPhase* phase);
    int GetElementStatusInPhase(CVXPhase* phase, int element, int* type, double* value) const;
    int SetElementStatusInPhase(CVXPhase* phase, int element, int type, double value);
    int SetOrthoEquilibriumConstraints(CVXPhase* phase);
    int SetParaEquilibriumConstraints(CVXPhase* phase, CVXPhase* reference);
    int GetElementSublatticeTypeInPhase(CVXPhase* phase, int element, int* type) const;
    bool ExistsElementInPhase(CVXPhase* phase, const char* element) const;
    int ExistsElementOnSublattice(CVXPhase* phase, const char* element, int sublattice) const;
    int GetNumOfSublattices(CVXPhase* phase) const;
    int GetNumOfSiteFractionVars(CVXPhase* phase) const;
    int GetNumOfElementsOnSublattice(CVXPhase* phase, int sublattice) const;
    int GetElementIndexOnSiteFractionPos(CVXPhase* phase, int sublattice, int position) const;
    int GetElementIndexOfSiteFractionVar(CVXPhase* phase, int variable) const;
    int GetSublatticeAndPosFromSFVar(CVXPhase* phase, int variable, int* sublattice, int* position) const;

    // Kinetic properties of a phase by code (2: the precipitate alias, as
    // text; 1901-1906 and 1907-1912: coefficient and exponent texts of the
    // composition dependencies 0-5 for the element given as the integer).
    // 1 when the code was served, 0 for no phase, an unknown code or an
    // element outside the phase's lists.
    int GetKineticPropertyFromHandle(CVXPhase* phase, int code, int* intValue, double* doubleValue, char** text) const;
    int SetKineticPropertyFromHandle(CVXPhase* phase, int code, int intValue, double doubleValue, const char* text);

    // ---- deformation control, size distributions, precipitation domains ----

    // The deformation mode (1 strain rate with plastic flow, 2 strain rate
    // with elastic loading, 3 stress load, 4 current stress), the strain rate
    // and the stress load from EpsDot and StressLoad, or from the heat
    // treatment's current segment when both are 0. 1, or 0 when no segment
    // covers the time or both values are set.
    int GetDeformationControl(unsigned int& mode, double& strainRate, double& stressLoad);
    // Splits a strain increment into its elastic and plastic parts by the
    // deformation mode at the active domain's yield strength. 0 without an
    // ActivePrecipitationDomain, else 1.
    int SplitStrainIncrement(double increment, double strainRate, double& elastic, double& plastic, double& stress);
    // The deformation axis, mode and strain-rate tensor of the current
    // segment (axis 0, mode 1 and zeros outside a heat treatment). 1, or 0
    // after reporting why the tensor cannot be had.
    int GetStrainRateTensor(int& defAxis, int& defMode, double tensor[9]);
    // n radii and their number densities (a new[] array of 2n doubles that
    // the caller owns) following distribution `kind` (0 normal, 1 log-normal,
    // 2 Lifshitz-Slyozov-Wagner, 3 Wagner, 4 Rayleigh), scaled to the volume
    // fraction x. The number of radii; -1 with nothing allocated for x <= 0,
    // n < 1, an unknown kind or densities that cannot be scaled.
    int CreateSizeDistribution(int kind, int n, double x, double rmin, double s, double rmax, double w, CVXPhase* phase,
                               double** out);
    // A new precipitation domain of that name with the matrix phase; its index.
    int CreatePrecipitationDomain(const char* name, CVXPhase* matrix);

signals:
    void bufferDataChanged();
    void bufferNamesChanged();
    void phaseNamesChanged();
    void tableNamesChanged();
    void arraysChanged();
    void precipitationDomainsChanged();
    void elementsChanged();
    void functionNamesChanged();
    void variablesChanged();
    void calculationDone();

public:
    // ======== members, in declaration order ========

    // ---- links, conditions and owned helpers ----
    QMutex Mutex;
    double Temperature = 1273.15;
    double TemperatureOffset = 0.0;
    double (*nextTimeStepCallback)(double asked, double chosen, double dT, double T) = nullptr;
    std::int32_t OwnsSolverWorkArea = 0;
    CVX_coreApp* App = nullptr;
    CVXDataMgr* DataMgr = nullptr;
    CVXNode* Node = nullptr;
    std::unique_ptr<CVXKineticAccelerator> KineticAccelerator;
    std::unique_ptr<core::SimpleMse> SimpleMse;
    CVXVerificationRecords VerificationRecords{this};
    CVXPhaseHandle PhaseList;
    double LastEvalTemperature = -1.0;
    double SimulationTime = 0.0;
    double Pressure = 101325.0;
    double LastEvalPressure = -1.0;
    std::int32_t CalcStatus = 0;
    // system totals
    double SystemGibbsEnergy = 0.0;
    double SystemEntropy = 0.0;
    double SystemConfigEntropy = 0.0;
    double MolarMass = 0.0; // kg/mol
    double SolverStepNorm = 0.0;
    double SolverResidualNorm = 0.0;
    std::int32_t SolverIterations = 0;
    bool ExtraIteration = false;
    // The iteration since which the changed phase set has held the addition
    // scan back; -1 when it does not.
    std::int32_t ScanHeldSince = -1;
    // The 0xF0000 part of the caller's flags during an equilibrium run, -1 outside.
    std::int32_t OutputFlags = -1;
    // Bit 0x100 of the caller's flags, or set by the one raise of the iteration limit.
    bool NoLimitExtension = false;
    bool CalculationRunning = false;
    std::int32_t ActiveBuffer = -1;
    std::int32_t ActiveState = -1;
    myCArray<CVXString> StateNames;
    myCArray<CVXString> BufferNames;
    CVXGibbsResultLines CurrentLine;
    CVXGibbsResultLines StateLines;
    QList<CVXGibbsResultLines> Buffers;

    // ---- elements and composition ----
    myCArray<CVXDBElement> Elements;
    myCArray<double> ElementContentChange;
    myCArray<CVXFunction*> CompositionControl;
    myCArray<CVXCompositionTable> CompositionTables;
    std::int32_t ActiveCompositionTable = 0;
    std::int32_t StepElementMode = 1;
    myCArray<double> SystemChemicalPotentials;

    // ---- export file ----
    QFile ExportFile;
    QString ExportFileName;
    QString ExportFileText;
    QDataStream ExportStream;

    // ---- equation system ----
    std::int32_t CalcMode = 0;
    std::int32_t NumActivePhases = 0;
    std::int32_t NumPhases = 0;
    std::int32_t NumSelectedElements = 0;
    std::uint32_t NumLinkedFunctionsTotal = 0;
    std::uint32_t SolverSize = 0;
    std::int32_t NumPrimaryUnknowns = 0;
    std::int32_t NumMultipliers = 0;
    std::int32_t SetupPhaseTotal = 0;
    std::int32_t WorkAreaCount = 0;
    std::int32_t NumSignUnknowns = 0;
    std::int32_t TotalSiteFractionUnknowns = 0;
    std::int32_t TotalTrapRows = 0;
    std::int32_t TotalSublatticeRows = 0;
    std::int32_t TotalTrapUnknowns = 0;
    std::int32_t TotalFixedElementRows = 0;
    std::int32_t NumPotentialUnknowns = 0;
    std::int32_t SinglePhaseSolve = 0; // set by the single-phase solve
    bool TemperatureUnknown = false;
    // While a search solves for the temperature, the Newton steps keep it in
    // [FreeTemperatureLower, FreeTemperatureUpper]; no bounds when not lower < upper.
    double FreeTemperatureLower = 0.0;
    double FreeTemperatureUpper = 0.0;
    bool ElementAmountUnknown = false;
    std::int32_t StepElement = 1;
    myCArray<std::uint8_t> ComponentFlags;
    std::int32_t VacancyIndex = -1;
    std::int32_t ReferenceElement = -1;
    std::int32_t DensityParameterIndex = -1;

    // ---- named phase references and settings ----
    CVXPhaseTracker RefPhase{[] { return QStringLiteral("Gibbs ref phase"); }};
    CVXPhaseTracker PrecPhase{[] { return QStringLiteral("Gibbs prec phase"); }};
    CVXPhaseTracker PrecPhase1{[] { return QStringLiteral("Gibbs prec phase 1"); }};
    CVXPhaseTracker LastSwitchedPhase{[] { return QStringLiteral("Gibbs last switched phase"); }};
    CVXPhaseTracker LastActivatedPhase{[] { return QStringLiteral("Gibbs last activated phase"); }};
    CVXPhaseTracker DefectPhase{[] { return QStringLiteral("Gibbs defect phase"); }};
    // The matrix that kinetic quantities of a precipitate refer to when its
    // own data name none; empty when no kinetic matrix is set.
    CVXPhaseTracker current_kinetic_matrix{[] { return QStringLiteral("Gibbs current_kinetic_matrix"); }};
    std::int32_t SwitchCount = 0; // successive status changes of LastSwitchedPhase
    std::int32_t TestResult = 0;
    std::int32_t LastSegmentIndex = -1;
    double DefaultMolarVolume = 7e-6; // m^3/mol

    // step settings of the stepped equilibrium
    bool stepContinue = true;
    std::int32_t stepFlags = 0;
    std::uint32_t stepType = 0xFFFFFFFFu; // none
    std::int32_t stepElement = -1;
    CVXPhaseTracker StepSolPhaseHandle{[] { return QStringLiteral("Gibbs step sol"); }};
    CVXPhaseTracker StepParentT0PhaseHandle{[] { return QStringLiteral("Gibbs parent t0"); }};
    CVXPhaseTracker StepDepT0PhaseHandle{[] { return QStringLiteral("Gibbs dep t0"); }};
    bool t0ForceParentComposition = false;
    double t0DfmOffsetValue = 0.0;
    CVXFunction t0DfmOffset; // the step function, evaluated at every step
    std::int32_t stepInWeightPercent = 0;
    std::int32_t stepInCelsius = 0;
    double stepValue = 0.0;
    double rangeStart = 0.0;
    double firstPassValue = 0.0;
    double rangeStop = 0.0;
    double stepWidth = 0.0; // width, or the factor of a logarithmic range
    double initialStepContent = 0.0;
    double initialReferenceContent = 0.0;
    double stepTemperature = 0.0;
    std::int32_t varyGlobalComposition = 0;
    std::int32_t reverseSortOrder = 0;
    std::int32_t varyParaConstraints = 0;
    bool initialEquilibriumFound = false;
    double maxTemperatureStep = 20.0;
    double stepFactor = 0.0;
    std::int32_t temperatureIndependent = 0;
    double temperatureStep = 0.0;
    double boundaryContent = 0.0;
    double boundaryTemperature = 0.0;
    double previousBoundaryContent = 0.0;
    double previousBoundaryTemperature = 0.0;
    // search settings
    std::int32_t searchIterations = 10;
    std::int32_t searchElement = -1;
    std::int32_t searchOption = 1;
    std::int32_t t0SearchOption = 1;
    CVXPhaseTracker SearchTargetPhaseHandle{[] { return QStringLiteral("Gibbs search target"); }};
    CVXPhaseTracker SearchParentPhaseHandle{[] { return QStringLiteral("Gibbs search parent"); }};
    double searchTemperatureLimit = 1000.0;
    double t0SearchOffset = 0.0;
    CVXPhaseTracker ScheilDepPhaseHandle{[] { return QStringLiteral("Gibbs scheil dep"); }};
    double scheilStartTemperature = 1550.0;
    double scheilStopTemperature = 1000.0;
    double scheilStepWidth = 1.0;
    double minimumLiquidFraction = 0.01;
    std::int32_t scheilFlags = 0;
    myCArray<std::int32_t> backDiffusion; // per element
    bool anyBackDiffusion = false;
    bool DormantAsFixed = false;

    // ---- precipitation-kinetics run settings ----
    double TimeStep = 0.0;
    double DfmCompensationRate = 0.03;
    std::int32_t KineticRunFlag = 0;
    std::int32_t UseKineticAccelerator = 0;
    std::int32_t UseWeightedDiffusion = 1;
    std::int32_t UseOscillationDamping = 1;
    std::int32_t IgnoreDatabaseTemperatureLimits = 0;
    double MassBalanceTolerance = 0.0;
    double StopNucleationFraction = 1e-8;
    double SimulationEndTime = 1e24;
    double SimulationEndTemperature = 273.15;
    double ManualTimeStep = 1.0;
    double CurrentManualTimeStep = 1.0; // not touched by Reset
    double TimeStepIncreaseFactor = 0.0;
    std::int32_t AutomaticTimeStep = 1;
    double InitialTimeStep = 1e-12;
    double MaximumTimeStep = 1e24;
    std::int32_t HistoryDepth = 10;
    std::int32_t HistoryFilled = 0;
    std::int32_t HistoryPosition = 0;
    double AccumulatedComputationTime = 0.0;
    CVXFunction EpsDot;
    CVXFunction StressLoad;
    double Displacement = 0.0;
    double AccumulatedPlasticStrain = 0.0;
    double AccumulatedEquivalentStrain = 0.0;
    double ElasticStrain = 0.0;
    double ElasticStrainRate = 0.0;
    double PlasticStrainRate = 0.0;
    double DynamicStressLoad = 0.0;
    std::int32_t TemperatureControl = 0;
    double IsothermalTemperature = 600.0;
    double TemperatureGradient = -100.0;
    CVXHeatTreatment* HeatTreatment = nullptr;
    std::int32_t KineticTemperaturesInCelsius = 1;
    CVXString HeatTreatmentName;
    double MaxTemperatureChangePerStep = 10.0;
    double KineticWorkValue = 0.0;
    bool SegmentEndReached = false;
    std::int64_t KineticWorkWord = 0;
    std::int32_t StartStateIndex = -1;
    std::int32_t UpdateEvery = 100;
    std::int32_t StoreEveryMode = 10;
    std::int32_t StoreEveryCount = 1;
    double StoreEveryLinear = 1.0;
    double StoreEveryLog = 1.02;
    double LastStoreTime = 0.0;
    double LastUpdateTime = 0.0;
    std::int32_t StepCounter = 0;
    std::int32_t StartFlags = 4;
    std::int32_t CompositionUnit = MoleFraction; // set by the constructor only
    double NucleationScaleFactor = 1.2;
    CVXPrecipitationDomain* ActivePrecipitationDomain = nullptr;
    // The size class that the growth-rate listing (information topic 110)
    // evaluates; each request of that topic sets it.
    std::int32_t GrowthDebugSizeClass = 0;
    myCArray<CVXPrecipitationDomain*> PrecipitationDomains;
    myCArray<CVXHeatTreatment*> HeatTreatments;
    double SegmentStartTime = 0.0;
    double SegmentEndTime = 0.0;
    CVXTTPBuffer TTPBuffer{this};

    // ---- time-temperature-precipitation settings ----
    double TTPEndTime = 1e16;
    double TTPStartTemperature = 1173.15;
    double TTPStopTemperature = 473.15;
    double TTPDeltaT = 25.0;
    std::int32_t TTPContinuousCooling = 0;
    double TTPMinTDot = 0.001;
    double TTPMaxTDot = 1000.0;
    double TTPDeltaTDotFactor = 5.0;
    double TTPStopFraction = 0.1;
    std::int64_t TTPWorkWord1 = 0;
    std::int64_t TTPWorkWord2 = 0;
    myCArray<double> TTPWorkTemperatures;
    myCArray<double> TTPWorkRates;
    std::int32_t DistributionListingMode = 0;
    std::int32_t DistributionListingClasses = 0;
    double DistributionListingMin = 0.0;
    double DistributionListingMax = 0.0;

    // ---- numerical limits of the kinetic time-step control ----
    double MaxEcdfChangeReduction = 0.01;
    double MaxInitialNucleationDensity = 1e15;
    double MinParticlesToNucleate = 1.0;
    double MaxNucleationDensityIncreaseRate = 1e6;
    double MaxDfmChangeDueToIsFactor = 200.0;
    double MaxElementContentChangeByNucleation = 0.05;
    double MaxRadiusChangeGrowth = 0.2;
    double MaxRadiusChangeShrink = 0.75;
    double MaxVolumeChangeGrowth = 0.2;
    double MaxVolumeChangeShrink = 0.5;
    double MaxElementContentChangeInPrecipitate = 0.1;
    double MaxElementContentChangeInMatrix = 0.2;
    double MaxElementContentChangeByCompositionControl = 0.1;
    double MaxDfmChange = 0.2;
    double UnnamedLimit1 = 0.0;
    double UnnamedLimit2 = 5e-10;
    double MaxAccumulatedStrainChange = 0.05;
    double MaxVacancySiteFractionChange = 0.25;
    double MaxDislocationDensityChange = 0.25;
    double MaxDislocationDensityChange2 = 1.0;
    double MaxSubgrainDiameterChange = 0.25;
    double MaxTwinFractionChange = 0.02;
    double MaxGrainDiameterChange = 0.25;
    double MaxGrainDiameterChangeGrowth = 0.05;
    double MaxGrainDiameterChangeShrink = 0.75;
    double MaxRecrystallisedFractionChange = 0.05;
    double MaxStressLoadFractionChangeRelaxation = 0.01;
    double MaxStressLoadFractionChangeDisplacement = 0.25;
    double MaxRecrystallisedFractionChangeNucleation = 0.1;
    double MaxRecrystallisationInitialNucleationDensity = 1000.0;
    double MaxRecrystallisationDensityIncreaseFactor = 2.0;
    double MaxPartitioningRatioChange = 0.25;
    double MaxStandardDeviationChange = 1e8;
    double MaxInterstitialVacancyChange = 0.01;
    double MinDfmForGrowthCorrection = 100.0;
    double MaxVolumeFractionOnDissolve = 0.05;
    std::int32_t GrainSizeClasses = 101;
    bool KineticWorkFlag1 = false;
    double NegativeDfmDiffusionReduction = 1.0;
    double KeptSetting = 1e-6; // stream form only
    std::int32_t KeptSwitch = 1; // stream form only
    bool KineticWorkFlag2 = false;
    std::int32_t KineticCounter1 = 0;
    std::int32_t KineticCounter2 = 0;
    std::int64_t KineticWorkWord2 = 0;
    double KineticWorkValue2 = 0.0;
    myCArray<CVXSolidTransformation*> Transformations;

    // ---- equation-system switches and solver settings ----
    std::int32_t RefPhaseAmountFromBalance = 0;
    std::int32_t SiteEquationsWithoutAmount = 1;
    std::int32_t SystemRouteSiteFractions = 0;
    // The fourth switch: kept and streamed; it has no effect on any calculation.
    std::int32_t FourthEquationSwitch = 1;
    // Global parameter 27: after a converged equilibrium, check that it is
    // the global minimum over the selected phases (phases outside the set
    // with a positive driving force join, a stable phase with a second
    // composition above the tangent plane gets a composition set) and solve
    // again. 0 turns the check off.
    std::int32_t GlobalMinimumCheck = 1;
    myCArray<CVXGlobalTable*> GlobalTables;
    myCArray<CVXGlobalArray*> GlobalArrays;
    CVXSolverWorkArea* SolverWorkArea = nullptr;
    myCArray<std::int32_t> UnknownFlags;
    double MinSiteFraction = 1e-64;
    double EquationScale = 1e-5;
    double TemperatureStepLimit = 1.0; // K; the Newton step of T is limited to 200 times this
    std::int32_t NewtonMode = 2;
    bool AnalyticJacobian = true;
    std::int32_t AccuracyExponent = 7;
    std::int32_t IterationLimit = 150;
    bool TrapsFollowSiteFractions = true;
    QList<CVXGibbsVariable> Variables;
    myCArray<CVXString> StringVariableNames;
    myCArray<CVXString> StringVariableValues;
    const char* StringVariableRegExp = "(:{2})?\\w+";
    myCArray<CVXString> FunctionNames;
    myCArray<CVXString> FunctionComments; // stream form and copies only
    myCArray<CVXFunction*> Functions;
    bool Verbose = false;
    std::int32_t RunningOptionBits = -1;

private:
    // Deletes what the work area pointer owns (only when OwnsSolverWorkArea).
    void ReleaseSolverWorkArea();
    // Sizes the per-element arrays to the element count.
    void ResizeElementArrays();
    // The system kinetic accelerator set up for this system (1000 records,
    // second size 500); restart as well when asked.
    void SetupKineticAccelerator(bool restart);
    // Expands the "*" parameters of the phase's ThermFunctions over its
    // constituents.
    void ExpandPhaseWildcards(CVXPhase& phase);
};

// Rounds the value in place to n significant digits, halves away from zero; a
// magnitude of 1 or more keeps one digit more. The fraction that decided the
// rounding; 0 for a value of 0.
double RoundToSignificantDigits(double& value, std::int32_t digits);

// Creates the phases of the selected database phases, in database order.
// 0 on success, -1 on failure.
int CreateAllPhases(CVXGibbs& gibbs, int compositionSets);

// Copies the parent phase's site fractions into the precipitate's nucleus
// data; 0 when a handle is invalid.
int SetCompositionFromParent(CVXGibbs& gibbs, CVXPhase* parent, CVXPhase* precipitate, int option);

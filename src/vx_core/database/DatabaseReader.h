#pragma once

#include "database/CVXDataMgr.h"
#include "database/constituent_text.h"
#include "database/database_text.h"
#include "database/TThermFkt.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <vector>

namespace vx::database {

// Reads the statements of one database file into the manager's data of one
// kind. Statements are handled in file order; what depends on the whole file
// (type definitions, default selections, wildcards, links, checks) follows
// in a final pass. The first malformed statement ends the read with the
// fixed error report; the caller then discards the kind.
//
// A thermodynamic file (kind 1) defines the elements, species and phases. A
// diffusion or physical file checks its own ELEMENT, SPECIES, PHASE,
// CONSTITUENT and TYPE_DEFINITION statements but leaves the records of the
// thermodynamic database alone; its parameters must name a phase declared
// there or in the file itself.
class DatabaseReader
{
public:
    // `file` is the name as the user typed it, for the messages.
    DatabaseReader(CVXDataMgr& manager, int kind, QByteArray file, bool isProtected);

    // The decoded text of the whole file; false after a reported fault.
    bool Read(const QByteArray& text);

private:
    struct DeclaredPhase
    {
        QByteArray name;
        int line = 0;
        QByteArray options;
        QByteArray typeChars;
        int sublattices = 0;
        double sites[CVXDBPhase::kMaxSublattices] = {};
        QByteArray comment;
        int number = 0;
        bool hasConstituents = false;
        ConstituentLists constituents;
        TThermFkt::Sublattices names; // the constituents as parameters see them
    };

    struct TypeDefinition
    {
        enum Action { Magnetic, DisorderedPart, CompositionSets, MajorConstituents };
        char code = 0;
        Action action = Magnetic;
        QByteArray phase;
        double afm = 0.0;
        double structureFactor = 0.0;
        QByteArray disordered;
        int model = CVXDBPhase::OrderDisorder;
        int count = 2;
        QByteArray majors;
    };

    struct DefaultCommand
    {
        enum Action { DefineSystemElement, RejectPhase, RestorePhase };
        Action action;
        std::vector<QByteArray> names;
    };

    // Handlers: `body` is the statement's text after its keyword.
    void HandleStatement(const Statement& statement);
    void Element(const QByteArray& body);
    void Species(const QByteArray& body);
    void Phase(const QByteArray& body);
    void Constituent(const QByteArray& body, bool add);
    void Function(const QByteArray& body);
    void Parameter(const QByteArray& body);
    void TypeDefinitionStatement(const QByteArray& body);
    void TemperatureLimits(const QByteArray& body);
    void DefaultCommandStatement(const QByteArray& body);
    void Diffusion(const QByteArray& body);
    void PhysicalParameter(const QByteArray& body);
    void NeuralNetwork(const QByteArray& body);

    // The final pass; false after a reported fault.
    bool Finish();
    void CommitRecords();
    void ApplyDefaultCommands();
    void ApplyTypeDefinitions();
    void CheckPhases();
    bool LinkFunctions();

    DeclaredPhase* FindDeclaredPhase(const QByteArray& name);
    bool IsPhaseKnown(const QByteArray& name);
    // The manager's record of that exact name (case ignored), or -1.
    int RecordIndex(const QByteArray& name) const;
    bool IsElementOrSpecies(const QByteArray& name) const;
    // Warns (file and line) of a parameter naming a constituent the file
    // does not define, or holding more sublattices than its declared phase;
    // false for the latter, which the phase cannot use.
    bool FitsItsPhase(const TThermFkt& parameter) const;
    const TThermFkt::Sublattices* ConstituentsOf(const QByteArray& phase);

    // Records one oddity under its kind; each kind becomes one info line.
    void Note(const QByteArray& kind, const QByteArray& item);
    void PrintNotes() const;
    // Reports a fault of the current statement (in the fixed form) and
    // leaves the read.
    [[noreturn]] void Fail(const QByteArray& fault) const;
    void PrintFault(const QByteArray& fault, const Statement& statement) const;
    QByteArray StatementText(const Statement& statement) const;
    QByteArray BoundedName(const QByteArray& name, const char* what) const;

    CVXDataMgr& manager_;
    const int kind_;
    const QByteArray file_;
    const bool isProtected_;
    const Statement* current_ = nullptr;

    TemperatureDefaults limits_;
    std::vector<CVXDBElement> elements_;
    std::vector<CVXDBSpecies> species_;
    std::vector<DeclaredPhase> phases_;
    std::vector<TypeDefinition> typeDefinitions_;
    std::vector<DefaultCommand> defaultCommands_;
    QList<QByteArray> physicalNames_;
    std::vector<std::pair<QByteArray, QList<QByteArray>>> notes_;
    std::map<QByteArray, TThermFkt::Sublattices> recordConstituents_;
};

} // namespace vx::database

#include "database/DatabaseReader.h"

#include "database/CVXDataMgr.h"
#include "database/KeywordMatcher.h"

#include "io/category.h"
#include "io/print.h"

#include "common/exceptions.h"
#include "common/kernel_helpers.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vx::database {

namespace {

using vx::io::endl;
using vx::io::print;

// Leaves the read at the first malformed statement; the fault is printed
// before it is thrown.
VX_DECLARE_EXCEPTION(StatementFault);

// Statements longer than this are cut in error reports.
constexpr int kShownStatementLength = 128;

enum KeywordId {
    kElement,
    kSpecies,
    kPhase,
    kConstituent,
    kAddConstituent,
    kFunction,
    kParameter,
    kTypeDefinition,
    kTemperatureLimits,
    kDefaultCommand,
    kDefineSystemDefault,
    kDatabaseInformation,
    kVersionDate,
    kAssessedSystems,
    kReferenceFile,
    kListOfReferences,
    kAddReferences,
    kZeroVolumeSpecies,
    kOptions,
    kFtpFile,
    kCompoundPhase,
    kAllotropicPhase,
    kTable,
    kCase,
    kEndCase,
    kDiffusion,
    kPhysicalParameter,
    kNeuralNetwork,
};

const KeywordMatcher& statementKeywords()
{
    static const KeywordMatcher matcher({
        {"ELEMENT", kElement},
        {"SPECIES", kSpecies},
        {"PHASE", kPhase},
        {"CONSTITUENT", kConstituent},
        {"ADD_CONSTITUENT", kAddConstituent},
        {"FUNCTION", kFunction},
        {"PARAMETER", kParameter},
        {"TYPE_DEFINITION", kTypeDefinition},
        {"TEMPERATURE_LIMITS", kTemperatureLimits},
        {"DEFAULT_COMMAND", kDefaultCommand},
        {"DEFINE_SYSTEM_DEFAULT", kDefineSystemDefault},
        {"DATABASE_INFORMATION", kDatabaseInformation},
        {"VERSION_DATE", kVersionDate},
        {"VERSION_DATA", kVersionDate},
        {"ASSESSED_SYSTEMS", kAssessedSystems},
        {"REFERENCE_FILE", kReferenceFile},
        {"LIST_OF_REFERENCES", kListOfReferences},
        {"ADD_REFERENCES", kAddReferences},
        {"ZERO_VOLUME_SPECIES", kZeroVolumeSpecies},
        {"ZEROVOLUME_SPECIES", kZeroVolumeSpecies},
        {"OPTIONS", kOptions},
        {"FTP_FILE", kFtpFile},
        {"COMPOUND_PHASE", kCompoundPhase},
        {"ALLOTROPIC_PHASE", kAllotropicPhase},
        {"TABLE", kTable},
        {"CASE", kCase},
        {"ENDCASE", kEndCase},
        {"DIFFUSION", kDiffusion},
        {"PHYSICAL_PARAMETER", kPhysicalParameter},
        {"NEURAL_NETWORK", kNeuralNetwork},
    });
    return matcher;
}

// The keyword as the format spells it, for kept texts and notes.
const char* keywordName(int id)
{
    static const char* const names[] = {
        "ELEMENT", "SPECIES", "PHASE", "CONSTITUENT", "ADD_CONSTITUENT", "FUNCTION", "PARAMETER",
        "TYPE_DEFINITION", "TEMPERATURE_LIMITS", "DEFAULT_COMMAND", "DEFINE_SYSTEM_DEFAULT",
        "DATABASE_INFORMATION", "VERSION_DATE", "ASSESSED_SYSTEMS", "REFERENCE_FILE", "LIST_OF_REFERENCES",
        "ADD_REFERENCES", "ZERO_VOLUME_SPECIES", "OPTIONS", "FTP_FILE", "COMPOUND_PHASE", "ALLOTROPIC_PHASE",
        "TABLE", "CASE", "ENDCASE", "DIFFUSION", "PHYSICAL_PARAMETER", "NEURAL_NETWORK",
    };
    return names[id];
}

enum DefaultCommandId { kDefineSystemElement, kRejectPhase, kRestorePhase, kRejectElement };

const KeywordMatcher& defaultCommands()
{
    // REJECT_ELEMENT is listed so that "REJ" is ambiguous rather than taken
    // for a phase rejection.
    static const KeywordMatcher matcher({{"DEFINE_SYSTEM_ELEMENT", kDefineSystemElement},
                                         {"REJECT_PHASE", kRejectPhase},
                                         {"RESTORE_PHASE", kRestorePhase},
                                         {"REJECT_ELEMENT", kRejectElement}});
    return matcher;
}

enum TypeActionId { kGes, kSeq, kAmendPhaseDescription, kMagnetic, kDisorderedPart, kCompositionSets,
                    kMajorConstituent, kNoDisorderEntropy, kParentPhase };

const KeywordMatcher& typeActions()
{
    static const KeywordMatcher matcher({{"GES", kGes}, {"SEQ", kSeq}});
    return matcher;
}

const KeywordMatcher& gesActions()
{
    static const KeywordMatcher matcher({{"AMEND_PHASE_DESCRIPTION", kAmendPhaseDescription}});
    return matcher;
}

const KeywordMatcher& phaseAmendments()
{
    static const KeywordMatcher matcher({{"MAGNETIC", kMagnetic},
                                         {"DISORDERED_PART", kDisorderedPart},
                                         {"COMPOSITION_SETS", kCompositionSets},
                                         {"MAJOR_CONSTITUENT", kMajorConstituent}});
    return matcher;
}

const KeywordMatcher& disorderedPartModels()
{
    static const KeywordMatcher matcher({{"NO_DISORDER_ENTROPY", kNoDisorderEntropy}, {"PARENT_PHASE", kParentPhase}});
    return matcher;
}

bool isMatch(const KeywordMatcher& matcher, const QByteArray& word, int id)
{
    const KeywordMatcher::Match m = matcher.match(word);
    return m.outcome == KeywordMatcher::Outcome::Found && m.id == id;
}

// The first word and the text after it.
std::pair<QByteArray, QByteArray> splitFirstWord(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(' ');
    if (blank < 0) return {trimmed, QByteArray()};
    return {trimmed.left(blank), trimmed.mid(blank + 1).trimmed()};
}

// Words separated by blanks or commas (type definitions write ",,," as filler).
std::vector<QByteArray> splitFields(const QByteArray& text)
{
    QByteArray spaced = text;
    spaced.replace(',', ' ');
    return splitWords(spaced);
}

// "NAME:OPTIONS" into the name and the option letters.
std::pair<QByteArray, QByteArray> splitOptions(const QByteArray& word)
{
    const qsizetype colon = word.indexOf(':');
    if (colon < 0) return {upperName(word), QByteArray()};
    return {upperName(word.left(colon)), upperName(word.mid(colon + 1))};
}

bool sameName(const QByteArray& a, const QByteArray& b) { return CompareNoCase(a.constData(), b.constData()) == 0; }

void copyText(char* buffer, int size, const QByteArray& text)
{
    const QByteArray clipped = clippedText(text, size - 1);
    std::memcpy(buffer, clipped.constData(), static_cast<size_t>(clipped.size()));
    buffer[clipped.size()] = '\0';
}

} // namespace

DatabaseReader::DatabaseReader(CVXDataMgr& manager, int kind, QByteArray file, bool isProtected)
    : manager_(manager)
    , kind_(kind)
    , file_(std::move(file))
    , isProtected_(isProtected)
{
}

bool DatabaseReader::Read(const QByteArray& text)
{
    const StatementList list = splitStatements(text);
    try {
        for (const Statement& statement : list.statements) {
            current_ = &statement;
            HandleStatement(statement);
        }
        // Files in circulation end with a reference list and no "!": the
        // last statement counts as closed by the end of the file.
        if (!list.unterminated.text.isEmpty()) {
            current_ = &list.unterminated;
            Note("statement at the end of the file not closed by '!'",
                 "line " + QByteArray::number(list.unterminated.line));
            HandleStatement(list.unterminated);
        }
        current_ = nullptr;
    } catch (const StatementFault&) {
        return false;
    }
    return Finish();
}

void DatabaseReader::HandleStatement(const Statement& statement)
{
    const auto [keyword, body] = splitFirstWord(statement.text);
    const KeywordMatcher::Match match = statementKeywords().match(keyword);
    if (match.outcome == KeywordMatcher::Outcome::Ambiguous) Fail("ambiguous keyword '" + keyword + "'");
    if (match.outcome == KeywordMatcher::Outcome::Unknown) {
        // Protected data show the position only.
        if (isProtected_)
            print(vx::io::CalcError, "\n*** error *** unknown keyword on position:", endl);
        else
            print(vx::io::CalcError, "\n*** error *** unknown keyword on position:\n",
                  clippedText(statement.text, kShownStatementLength).constData(), endl);
        print(vx::io::CalcError, "file '", file_.constData(), "', line ", statement.line, endl);
        print(vx::io::CalcError, " ### error ###", endl);
        print(vx::io::CalcError, "line: ", statement.line, endl);
        throw StatementFault(common::exc::kNotAvailable, common::exc::kNotAvailable, "unknown keyword");
    }
    switch (match.id) {
    case kElement: Element(body); break;
    case kSpecies: Species(body); break;
    case kPhase: Phase(body); break;
    case kConstituent: Constituent(body, false); break;
    case kAddConstituent: Constituent(body, true); break;
    case kFunction: Function(body); break;
    case kParameter: Parameter(body); break;
    case kTypeDefinition: TypeDefinitionStatement(body); break;
    case kTemperatureLimits: TemperatureLimits(body); break;
    case kDefaultCommand: DefaultCommandStatement(body); break;
    case kDefineSystemDefault:
    case kDatabaseInformation:
    case kVersionDate:
    case kAssessedSystems:
    case kReferenceFile:
    case kListOfReferences:
    case kAddReferences:
    case kZeroVolumeSpecies:
        if (kind_ == CVXDataMgr::Thermodynamic) manager_.infoTexts_.push_back({keywordName(match.id), body});
        break;
    case kOptions:
    case kFtpFile:
    case kCompoundPhase:
    case kAllotropicPhase:
    case kTable:
        Note("statements not used", QByteArray(keywordName(match.id)) + " (line " + QByteArray::number(statement.line) + ")");
        break;
    case kCase:
    case kEndCase: Fail("CASE statements are not supported");
    case kDiffusion: Diffusion(body); break;
    case kPhysicalParameter: PhysicalParameter(body); break;
    case kNeuralNetwork: NeuralNetwork(body); break;
    }
}

// ---- records ----

void DatabaseReader::Element(const QByteArray& body)
{
    const std::vector<QByteArray> words = splitWords(body);
    if (words.size() < 5) Fail("ELEMENT needs a name, a reference phase, the mass, H298-H0 and S298");
    CVXDBElement element;
    copyText(element.Name, CVXDBElement::kNameSize, BoundedName(upperName(words[0]), "element"));
    copyText(element.ReferencePhase, CVXDBElement::kNameSize, BoundedName(upperName(words[1]), "reference phase"));
    double* values[] = {&element.Mass, &element.H298, &element.S298};
    for (int i = 0; i < 3; ++i)
        if (!parseNumber(words[static_cast<size_t>(2 + i)], *values[i])) Fail("bad number '" + words[static_cast<size_t>(2 + i)] + "'");
    for (const CVXDBElement& e : elements_)
        if (sameName(e.Name, element.Name)) Fail(QByteArray("element '") + element.Name + "' defined twice");
    elements_.push_back(element);
}

void DatabaseReader::Species(const QByteArray& body)
{
    const std::vector<QByteArray> words = splitWords(body);
    if (words.size() < 2) Fail("SPECIES needs a name and a formula");
    CVXDBSpecies species;
    species.Name = BoundedName(upperName(words[0]), "species");
    species.Formula = upperName(words[1]);
    QByteArray charge;
    if (const qsizetype slash = species.Formula.indexOf('/'); slash >= 0) {
        charge = species.Formula.mid(slash + 1);
        species.Formula.truncate(slash);
    } else if (words.size() > 2) {
        charge = words[2];
    }
    if (!charge.isEmpty() && !parseNumber(charge, species.Charge)) Fail("bad charge '" + charge + "'");
    if (IsElementOrSpecies(species.Name)) Fail("species '" + species.Name + "' defined twice");
    species_.push_back(species);
}

void DatabaseReader::Phase(const QByteArray& body)
{
    DeclaredPhase phase;
    phase.line = current_ ? current_->line : 0;
    QByteArray head = body;
    // "> comment >> number": both parts optional.
    if (const qsizetype gt = body.indexOf('>'); gt >= 0) {
        head = body.left(gt);
        const QByteArray tail = body.mid(gt);
        const qsizetype numberMark = tail.indexOf(">>");
        if (numberMark < 0) {
            phase.comment = tail.mid(1).trimmed();
        } else {
            phase.comment = numberMark == 0 ? QByteArray() : tail.mid(1, numberMark - 1).trimmed();
            const QByteArray number = tail.mid(numberMark + 2).trimmed();
            if (!number.isEmpty() && !parseInteger(number, phase.number)) Fail("bad number '" + number + "'");
        }
    }
    const std::vector<QByteArray> words = splitWords(head);
    if (words.size() < 3) Fail("PHASE needs a name, type characters and the number of sublattices");
    std::tie(phase.name, phase.options) = splitOptions(words[0]);
    phase.name = BoundedName(phase.name, "phase");
    phase.options = BoundedName(phase.options, "phase option");
    phase.typeChars = words[1];
    if (!parseInteger(words[2], phase.sublattices) || phase.sublattices < 1)
        Fail("bad number of sublattices '" + words[2] + "' of phase '" + phase.name + "'");
    if (phase.sublattices > CVXDBPhase::kMaxSublattices)
        Fail("phase '" + phase.name + "' has " + words[2] + " sublattices, at most 8 are allowed");
    if (static_cast<int>(words.size()) != 3 + phase.sublattices)
        Fail("phase '" + phase.name + "' needs " + QByteArray::number(phase.sublattices) + " site numbers");
    for (int s = 0; s < phase.sublattices; ++s)
    {
        if (!parseNumber(words[static_cast<size_t>(3 + s)], phase.sites[s])) Fail("bad number '" + words[static_cast<size_t>(3 + s)] + "'");
        // A negative number marks the split-site sublattice; none may be empty.
        if (phase.sites[s] == 0.0)
            Fail("site number 0 of sublattice " + QByteArray::number(s + 1) + " of phase '" + phase.name + "'");
    }
    if (FindDeclaredPhase(phase.name)) Fail("phase '" + phase.name + "' defined twice");
    phases_.push_back(std::move(phase));
}

void DatabaseReader::Constituent(const QByteArray& body, bool add)
{
    const auto [word, text] = splitFirstWord(body);
    const QByteArray name = splitOptions(word).first;
    ConstituentLists lists;
    QByteArray error;
    if (!parseConstituentText(text, lists, &error)) Fail(error + " in the constituents of phase '" + name + "'");
    DeclaredPhase* phase = FindDeclaredPhase(name);
    if (!phase) {
        Note("constituents of undeclared phases skipped", name);
        return;
    }
    if (lists.size() != phase->sublattices)
        Fail("phase '" + phase->name + "' has " + QByteArray::number(phase->sublattices) + " sublattices, "
             + "its constituents " + QByteArray::number(lists.size()));
    for (const auto& sublattice : lists)
        for (const vx::database::Constituent& c : sublattice)
            if (!IsElementOrSpecies(c.name)) Fail("constituent '" + c.name + "' of phase '" + phase->name + "' is no element or species");
    if (!add && phase->hasConstituents) Fail("constituents of phase '" + phase->name + "' given twice");
    if (!phase->hasConstituents) {
        phase->constituents = lists;
    } else {
        for (qsizetype s = 0; s < lists.size(); ++s)
            for (const vx::database::Constituent& c : lists[s])
                if (std::none_of(phase->constituents[s].begin(), phase->constituents[s].end(),
                                 [&](const vx::database::Constituent& d) { return d.name == c.name; }))
                    phase->constituents[s] << c;
    }
    phase->hasConstituents = true;
    if (constituentDescription(phase->constituents).size() >= CVXDBPhase::kTextSize)
        Fail("the constituents of phase '" + phase->name + "' are longer than 399 characters");
    phase->names.clear();
    for (const auto& sublattice : phase->constituents) {
        QList<QByteArray> names;
        for (const vx::database::Constituent& c : sublattice) names << c.name;
        phase->names << names;
    }
}

// ---- functions and parameters ----

void DatabaseReader::Function(const QByteArray& body)
{
    CVXString error;
    std::unique_ptr<TThermFkt> function = TThermFkt::ParseFunction(body.constData(), limits_, &error);
    if (!function) Fail(error.GetString());
    function->isProtected = isProtected_;
    function->sourceLine = current_ ? current_->line : 0;
    manager_.GetFunctionManager(kind_).Add(std::move(function));
}

void DatabaseReader::Parameter(const QByteArray& body)
{
    TThermFkt::ParameterOptions options;
    options.kind = kind_;
    options.physicalTypes = &physicalNames_;
    options.limits = limits_;
    TThermFkt::ParameterParse parsed = TThermFkt::ParseParameter(body.constData(), options);
    switch (parsed.status) {
    case TThermFkt::ParameterParse::Skipped: return;
    case TThermFkt::ParameterParse::UnknownType: Note("parameters of unknown types ignored", parsed.error.GetString()); return;
    case TThermFkt::ParameterParse::Failed: Fail(parsed.error.GetString());
    case TThermFkt::ParameterParse::Parsed: break;
    }
    const QByteArray phase = upperName(parsed.function->Phase());
    if (!IsPhaseKnown(phase)) {
        Note("parameters of undeclared phases skipped", phase);
        return;
    }
    parsed.function->isProtected = isProtected_;
    parsed.function->sourceLine = current_ ? current_->line : 0;
    if (!FitsItsPhase(*parsed.function)) return;
    manager_.ParametersFor(kind_, phase).Add(std::move(parsed.function));
}

bool DatabaseReader::FitsItsPhase(const TThermFkt& parameter) const
{
    // Protected data shows the place only.
    const QByteArray what = isProtected_ ? QByteArray("a parameter") : "parameter " + QByteArray(parameter.NameForm().GetString());
    const auto warn = [&](const QByteArray& fault) {
        print(vx::io::CalcWarning, "*** warning *** ", what.constData(), " (file '", file_.constData(), "', line ",
              parameter.sourceLine, ") ", fault.constData(), endl);
    };
    for (const QList<QByteArray>& sublattice : parameter.Constituents())
        for (const QByteArray& name : sublattice)
            if (name != "*" && !IsElementOrSpecies(name))
                warn(isProtected_ ? QByteArray("names an unknown constituent; it contributes nothing")
                                  : "names the unknown constituent '" + name + "'; it contributes nothing");
    const DeclaredPhase* phase = nullptr;
    for (const DeclaredPhase& p : phases_)
        if (sameName(p.name, upperName(parameter.Phase()))) phase = &p;
    // Fewer sublattices are the files' short form, filled with "*" later.
    if (!phase || parameter.Constituents().size() <= phase->sublattices) return true;
    warn("has " + QByteArray::number(parameter.Constituents().size()) + " sublattices, its phase "
         + QByteArray::number(phase->sublattices) + "; parameter ignored");
    return false;
}

// ---- settings of the file ----

void DatabaseReader::TypeDefinitionStatement(const QByteArray& body)
{
    const std::vector<QByteArray> f = splitFields(body);
    if (f.size() < 2 || f[0].size() != 1) Fail("TYPE_DEFINITION needs a one-character code and an action");
    auto ignore = [&](const QByteArray& what) { Note("type definitions without effect", "'" + f[0] + "' (" + what + ")"); };
    const KeywordMatcher::Match action = typeActions().match(f[1]);
    if (action.outcome != KeywordMatcher::Outcome::Found || action.id != kGes) return ignore(f[1]);
    if (f.size() < 5 || !isMatch(gesActions(), f[2], kAmendPhaseDescription)) return ignore("GES " + (f.size() > 2 ? f[2] : QByteArray()));

    TypeDefinition definition;
    definition.code = f[0][0];
    definition.phase = upperName(f[3]);
    const KeywordMatcher::Match amendment = phaseAmendments().match(f[4]);
    if (amendment.outcome != KeywordMatcher::Outcome::Found) return ignore(f[4]);
    auto number = [&](size_t i) {
        double v = 0.0;
        if (i >= f.size()) Fail("TYPE_DEFINITION '" + f[0] + "' lacks a value");
        if (!parseNumber(f[i], v)) Fail("bad number '" + f[i] + "'");
        return v;
    };
    switch (amendment.id) {
    case kMagnetic:
        definition.action = TypeDefinition::Magnetic;
        definition.afm = number(5);
        definition.structureFactor = number(6);
        break;
    case kDisorderedPart:
        definition.action = TypeDefinition::DisorderedPart;
        if (f.size() < 6) Fail("DIS_PART needs the disordered phase");
        definition.disordered = upperName(f[5]);
        if (f.size() > 6) {
            if (isMatch(disorderedPartModels(), f[6], kNoDisorderEntropy))
                definition.model = CVXDBPhase::NoDisorderEntropy;
            else if (isMatch(disorderedPartModels(), f[6], kParentPhase))
                definition.model = CVXDBPhase::ParentPhase;
            else
                Note("type definitions without effect", "'" + f[0] + "' (" + f[6] + ")");
        }
        break;
    case kCompositionSets:
    case kMajorConstituent: {
        definition.action = amendment.id == kCompositionSets ? TypeDefinition::CompositionSets
                                                             : TypeDefinition::MajorConstituents;
        size_t next = 5;
        if (next < f.size() && parseInteger(f[next], definition.count)) ++next;
        else if (definition.action == TypeDefinition::MajorConstituents) Fail("MAJOR_CONSTITUENT needs a set number");
        if (next < f.size()) {
            ConstituentLists lists;
            QByteArray text = f[next];
            if (!text.startsWith(':')) text.prepend(':');
            if (!text.endsWith(':')) text.append(':');
            QByteArray error;
            if (!parseConstituentText(text, lists, &error)) Fail(error + " in the major constituents");
            definition.majors = constituentText(lists);
        }
        break;
    }
    }
    typeDefinitions_.push_back(definition);
}

void DatabaseReader::TemperatureLimits(const QByteArray& body)
{
    const std::vector<QByteArray> words = splitWords(body);
    if (words.size() < 2) Fail("TEMPERATURE_LIMITS needs two temperatures");
    TemperatureDefaults limits;
    if (!parseNumber(words[0], limits.low)) Fail("bad number '" + words[0] + "'");
    if (!parseNumber(words[1], limits.high)) Fail("bad number '" + words[1] + "'");
    if (!(limits.low < limits.high)) Fail("the lower temperature limit must lie below the upper one");
    limits_ = limits;
}

void DatabaseReader::DefaultCommandStatement(const QByteArray& body)
{
    const std::vector<QByteArray> words = splitWords(body);
    if (words.empty()) Fail("DEFAULT_COMMAND needs a command");
    const KeywordMatcher::Match command = defaultCommands().match(words[0]);
    if (command.outcome != KeywordMatcher::Outcome::Found || command.id == kRejectElement) {
        Note("default commands not used", words[0]);
        return;
    }
    DefaultCommand entry{static_cast<DefaultCommand::Action>(command.id), {}};
    for (size_t i = 1; i < words.size(); ++i) entry.names.push_back(upperName(words[i]));
    defaultCommands_.push_back(std::move(entry));
}

void DatabaseReader::Diffusion(const QByteArray& body)
{
    const auto [form, rest] = splitFirstWord(body);
    if (kind_ != CVXDataMgr::Diffusion) {
        Note("DIFFUSION statements outside a diffusion database ignored", form);
        return;
    }
    if (!KeywordMatcher::abbreviates(form, "MAGNETIC")) {
        Note("DIFFUSION statements not used", form);
        return;
    }
    auto [phaseWord, values] = splitFirstWord(rest);
    CVXMagneticMobility mobility;
    mobility.Phase = upperName(phaseWord);
    if (mobility.Phase.isEmpty()) Fail("DIFFUSION MAGNETIC needs a phase");
    values.replace(" =", "=").replace("= ", "=");
    for (const QByteArray& entry : splitWords(values)) {
        const qsizetype eq = entry.indexOf('=');
        if (eq <= 0) Fail("'" + entry + "' is no KEY=VALUE pair");
        const QByteArray key = upperName(entry.left(eq));
        double value = 0.0;
        if (!parseNumber(entry.mid(eq + 1), value)) Fail("bad number '" + entry.mid(eq + 1) + "'");
        if (key == "ALPHA") {
            mobility.Alpha = value;
        } else if (key == "ALPHA2") {
            mobility.Alpha2 = value;
        } else if (key.startsWith("ALPHA2(") && key.endsWith(')') && key.size() > 8) {
            mobility.Alpha2Of.append({key.mid(7, key.size() - 8), value});
        } else {
            Fail("unknown value '" + key + "' of DIFFUSION MAGNETIC");
        }
    }
    if (!IsPhaseKnown(mobility.Phase)) {
        Note("parameters of undeclared phases skipped", mobility.Phase);
        return;
    }
    manager_.magneticMobility_.push_back(std::move(mobility));
}

void DatabaseReader::PhysicalParameter(const QByteArray& body)
{
    const auto [nameWord, rest] = splitFirstWord(body);
    if (kind_ != CVXDataMgr::Physical) {
        Note("PHYSICAL_PARAMETER statements outside a physical database ignored", nameWord);
        return;
    }
    const qsizetype open = rest.indexOf('\'');
    const qsizetype close = rest.lastIndexOf('\'');
    if (nameWord.isEmpty() || open != 0 || close <= open) Fail("PHYSICAL_PARAMETER needs a name and a quoted code text");
    const QByteArray name = BoundedName(upperName(nameWord), "physical parameter");
    if (physicalNames_.contains(name)) Fail("physical parameter '" + name + "' defined twice");
    CVXPhysicalParameter parameter;
    copyText(parameter.Name, CVXDBPhase::kNameSize, name);
    parameter.Code = rest.mid(open + 1, close - open - 1).constData();
    parameter.TypeCode = TThermFkt::TypePhysical + static_cast<int>(physicalNames_.size());
    physicalNames_ << name;
    print(vx::io::Message, "parameter defined: ", parameter.Name, " (", parameter.Code.GetString(), ")", endl);
    manager_.physical_.push_back(std::move(parameter));
}

void DatabaseReader::NeuralNetwork(const QByteArray& body)
{
    if (kind_ != CVXDataMgr::Thermodynamic) {
        Note("NEURAL_NETWORK statements outside a thermodynamic database ignored", splitFirstWord(body).first);
        return;
    }
    std::string error;
    if (!manager_.networks_.AddStatement(std::string_view(body.constData(), body.size()), error))
        Fail(QByteArray::fromStdString(error));
}

// ---- final pass ----

bool DatabaseReader::Finish()
{
    if (kind_ == CVXDataMgr::Thermodynamic) {
        CommitRecords();
        ApplyDefaultCommands();
        ApplyTypeDefinitions();
        CheckPhases();
        if (manager_.hooks_.applyDefaultComposition) manager_.hooks_.applyDefaultComposition();
    }
    // Duplicates are judged on the statements as written: a parameter
    // expanded from "*" adds to an explicit one of the same constituents
    // (ordered phases are written that way), it does not replace it.
    CVXString duplicates;
    manager_.GetFunctionManager(kind_).ReportDuplicates(&duplicates);
    for (CVXDataMgr::PhaseParameters& p : manager_.Data(kind_).parameters) p.functions->ReportDuplicates(&duplicates);
    if (!duplicates.IsEmpty()) print(vx::io::CalcWarning, duplicates.GetString(), endl);

    auto lookup = [this](const QByteArray& phase) { return ConstituentsOf(phase); };
    for (CVXDataMgr::PhaseParameters& p : manager_.Data(kind_).parameters)
        if (p.functions->ExpandWildcards(lookup) < 0) Note("parameters with wildcards left unexpanded", p.phase);
    if (!LinkFunctions()) return false;
    PrintNotes();
    return true;
}

void DatabaseReader::CommitRecords()
{
    // Phases may refer to the vacancy without the file declaring it.
    if (std::none_of(elements_.begin(), elements_.end(), [](const CVXDBElement& e) { return sameName(e.Name, "VA"); })) {
        CVXDBElement vacancy;
        copyText(vacancy.Name, CVXDBElement::kNameSize, "VA");
        copyText(vacancy.ReferencePhase, CVXDBElement::kNameSize, "VACUUM");
        elements_.push_back(vacancy);
    }
    manager_.elements_ = elements_;
    manager_.species_ = species_;
    for (const DeclaredPhase& declared : phases_) {
        CVXDBPhase record;
        copyText(record.Name, CVXDBPhase::kNameSize, declared.name);
        copyText(record.Options, CVXDBPhase::kNameSize, declared.options);
        copyText(record.Comment, CVXDBPhase::kTextSize, declared.comment);
        record.Number = declared.number;
        record.NumSublattices = declared.sublattices;
        std::copy(std::begin(declared.sites), std::end(declared.sites), std::begin(record.Sites));
        ConstituentLists lists = declared.constituents;
        if (!declared.hasConstituents) {
            Note("phases without constituents (never possible)", declared.name);
            lists = ConstituentLists(declared.sublattices);
        }
        copyText(record.Description, CVXDBPhase::kTextSize, constituentDescription(lists));
        record.TextIndex = manager_.AppendConstituentText(constituentText(lists));
        // Nothing is selected at open: the user chooses the phases to read.
        record.Selected = 0;
        manager_.phases_.push_back(record);
        manager_.antiFerromagnetic_.push_back(0.0);
        manager_.ionic_.push_back(false);
    }
}

void DatabaseReader::ApplyDefaultCommands()
{
    // The database's default selection is not applied: an open selects no
    // element and no phase, so what is read is exactly what the user chose.
    // The names are still checked so that a misspelt one is reported.
    for (const DefaultCommand& command : defaultCommands_) {
        for (const QByteArray& name : command.names) {
            if (command.action == DefaultCommand::DefineSystemElement) {
                if (manager_.GetElementIndex(name.constData()) < 0)
                    Note("default commands naming unknown elements", name);
            } else if (name != "*" && manager_.FindDBPhase(name.constData(), false) < 0) {
                Note("default commands naming unknown phases", name);
            }
        }
    }
}

void DatabaseReader::ApplyTypeDefinitions()
{
    for (const TypeDefinition& definition : typeDefinitions_) {
        const QByteArray code(1, definition.code);
        switch (definition.action) {
        case TypeDefinition::Magnetic: {
            // Acts on every phase that lists the code, whichever phase the
            // definition names: that is how files share one definition.
            bool used = false;
            for (size_t i = 0; i < phases_.size(); ++i) {
                if (!phases_[i].typeChars.contains(definition.code)) continue;
                manager_.phases_[i].StructureFactor = definition.structureFactor;
                manager_.antiFerromagnetic_[i] = definition.afm;
                used = true;
            }
            if (!used) Note("type definitions without effect", "'" + code + "' (no phase lists it)");
            break;
        }
        case TypeDefinition::DisorderedPart: {
            const int ordered = RecordIndex(definition.phase);
            const int disordered = RecordIndex(definition.disordered);
            if (ordered < 0 || disordered < 0) {
                Note("type definitions without effect", "'" + code + "' (undeclared phase)");
                break;
            }
            CVXDBPhase& record = manager_.phases_[static_cast<size_t>(ordered)];
            record.DisorderedIndex = disordered;
            record.Model = definition.model;
            break;
        }
        case TypeDefinition::CompositionSets:
        case TypeDefinition::MajorConstituents: {
            if (RecordIndex(definition.phase) < 0) {
                Note("type definitions without effect", "'" + code + "' (undeclared phase)");
                break;
            }
            // The first set is the phase itself; definitions stand for the
            // additional sets 2, 3, ...
            auto& sets = manager_.compositionSets_;
            auto setsOf = [&] {
                return std::count_if(sets.begin(), sets.end(),
                                     [&](const CVXCompositionSetDef& d) { return sameName(d.Phase, definition.phase); });
            };
            const int wanted = definition.action == TypeDefinition::CompositionSets ? definition.count
                                                                                    : std::max(definition.count, 1);
            while (setsOf() < wanted - 1) {
                CVXCompositionSetDef set;
                copyText(set.Phase, CVXDBPhase::kNameSize, definition.phase);
                set.MajorText = definition.action == TypeDefinition::CompositionSets ? definition.majors : QByteArray();
                sets.push_back(set);
            }
            if (definition.action == TypeDefinition::MajorConstituents) {
                if (definition.count < 2) {
                    Note("type definitions without effect", "'" + code + "' (majors of the first set)");
                    break;
                }
                int n = 0;
                for (CVXCompositionSetDef& d : sets)
                    if (sameName(d.Phase, definition.phase) && ++n == definition.count - 1) d.MajorText = definition.majors;
            }
            break;
        }
        }
    }
}

void DatabaseReader::CheckPhases()
{
    for (size_t i = 0; i < phases_.size(); ++i) {
        const DeclaredPhase& phase = phases_[i];
        QList<QByteArray> species;
        bool charged = false;
        for (const auto& sublattice : phase.constituents) {
            for (const vx::database::Constituent& c : sublattice) {
                if (manager_.GetElementIndex(c.name.constData()) >= 0) continue;
                species << c.name;
                for (const CVXDBSpecies& s : species_) charged = charged || (s.Name == c.name && s.Charge != 0.0);
            }
        }
        if (phase.options.contains('Y') || charged) {
            manager_.ionic_[i] = true;
            print(vx::io::CalcWarning, "*** warning *** phase '", phase.name.constData(), "' (file '", file_.constData(),
                  "', line ", phase.line, ") uses the ionic two-sublattice liquid model, which is not supported; phase ignored",
                  endl);
        } else if (!species.isEmpty()) {
            Note("phases with species constituents (never possible)", phase.name + " (" + species.join(",") + ")");
        }
    }
    for (const CVXDBPhase& record : manager_.phases_) manager_.IsPhasePossible(record.Name);
}

bool DatabaseReader::LinkFunctions()
{
    TThermFktMgr& symbols = manager_.GetFunctionManager(kind_);
    ThermFktLinkReport report;
    bool ok = symbols.Link(symbols, &report) >= 0;
    for (CVXDataMgr::PhaseParameters& p : manager_.Data(kind_).parameters) ok = p.functions->Link(symbols, &report) >= 0 && ok;
    // One warning per undefined name, at the first statement that uses it.
    QList<QByteArray> told;
    const auto tell = [&](const TThermFktMgr& functions) {
        for (int i = 0; i < functions.GetSize(); ++i)
            for (const QByteArray& name : functions.At(i)->UndefinedReferences()) {
                if (told.contains(name)) continue;
                told << name;
                print(vx::io::CalcWarning, "*** warning *** function '", name.constData(), "' used in '", file_.constData(),
                      "', line ", functions.At(i)->sourceLine, " is not defined; taken as 0", endl);
            }
    };
    tell(symbols);
    for (CVXDataMgr::PhaseParameters& p : manager_.Data(kind_).parameters) tell(*p.functions);
    report.undefined.clear();
    if (report.Print(file_.constData()) && ok) return true;
    print(vx::io::CalcError, " ### error ###", endl);
    return false;
}

// ---- look-ups ----

DatabaseReader::DeclaredPhase* DatabaseReader::FindDeclaredPhase(const QByteArray& name)
{
    for (DeclaredPhase& p : phases_)
        if (sameName(p.name, name)) return &p;
    return nullptr;
}

bool DatabaseReader::IsPhaseKnown(const QByteArray& name)
{
    return FindDeclaredPhase(name) || (kind_ != CVXDataMgr::Thermodynamic && RecordIndex(name) >= 0);
}

int DatabaseReader::RecordIndex(const QByteArray& name) const
{
    for (size_t i = 0; i < manager_.phases_.size(); ++i)
        if (sameName(manager_.phases_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

bool DatabaseReader::IsElementOrSpecies(const QByteArray& name) const
{
    for (const CVXDBElement& e : elements_)
        if (sameName(e.Name, name)) return true;
    for (const CVXDBSpecies& s : species_)
        if (sameName(s.Name, name)) return true;
    // Files of kinds 2 and 3 may use the elements of the thermodynamic database.
    return kind_ != CVXDataMgr::Thermodynamic && manager_.GetElementIndex(name.constData()) >= 0;
}

const TThermFkt::Sublattices* DatabaseReader::ConstituentsOf(const QByteArray& phase)
{
    if (DeclaredPhase* declared = FindDeclaredPhase(phase)) return declared->hasConstituents ? &declared->names : nullptr;
    // A diffusion or physical file may give parameters to the phases of the
    // thermodynamic database.
    const int record = RecordIndex(phase);
    if (record < 0) return nullptr;
    const QByteArray key = upperName(phase);
    if (auto known = recordConstituents_.find(key); known != recordConstituents_.end()) return &known->second;
    ConstituentLists lists;
    const int text = manager_.phases_[static_cast<size_t>(record)].TextIndex;
    if (text < 0 || !parseConstituentText(manager_.constituentTexts_.value(text), lists)) return nullptr;
    TThermFkt::Sublattices& names = recordConstituents_[key];
    for (const auto& sublattice : lists) {
        QList<QByteArray> onSublattice;
        for (const vx::database::Constituent& c : sublattice) onSublattice << c.name;
        names << onSublattice;
    }
    return &names;
}

// ---- messages ----

void DatabaseReader::Note(const QByteArray& kind, const QByteArray& item)
{
    for (auto& [k, items] : notes_) {
        if (k == kind) {
            if (!items.contains(item)) items << item;
            return;
        }
    }
    notes_.push_back({kind, {item}});
}

void DatabaseReader::PrintNotes() const
{
    for (const auto& [kind, items] : notes_)
        print(vx::io::Message, "*** info *** ", kind.constData(), ": ", items.join(", ").constData(), endl);
}

QByteArray DatabaseReader::StatementText(const Statement& statement) const
{
    return isProtected_ ? QByteArray("<protected>") : clippedText(statement.text, kShownStatementLength);
}

void DatabaseReader::PrintFault(const QByteArray& fault, const Statement& statement) const
{
    // A fault names pieces of the statement (numbers, names, expressions),
    // which protected data must not show: only the place is given.
    const QByteArray shown = isProtected_ ? QByteArray("error in protected data") : fault;
    print(vx::io::CalcError, "\n*** error *** ", shown.constData(), " in '", file_.constData(), "', line ", statement.line,
          ":\n", StatementText(statement).constData(), endl);
    print(vx::io::CalcError, " ### error ###", endl);
    print(vx::io::CalcError, "line: ", statement.line, endl);
}

void DatabaseReader::Fail(const QByteArray& fault) const
{
    static const Statement none;
    PrintFault(fault, current_ ? *current_ : none);
    throw StatementFault(common::exc::kNotAvailable, common::exc::kNotAvailable, fault.toStdString());
}

QByteArray DatabaseReader::BoundedName(const QByteArray& name, const char* what) const
{
    if (name.size() >= CVXDBPhase::kNameSize)
        Fail(QByteArray(what) + " name '" + name + "' is longer than " + QByteArray::number(CVXDBPhase::kNameSize - 1)
             + " characters");
    return name;
}

} // namespace vx::database

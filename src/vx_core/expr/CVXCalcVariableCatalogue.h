#pragma once

#include "expr/EvaluationContext.h"

#include "common/exceptions.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class CVXParseVariable;

// A registration the catalogue refuses (a clash of codes or owners, a late
// registration); a programming fault of the registering module.
VX_DECLARE_EXCEPTION(CatalogueRegistrationError);

// The catalogue of calculation variables: every named quantity a descriptor
// ("T$C", "X$FCC_A1$NI$wp") can read, with its index kinds, allowed flags and
// unit. Rows come from their owning subsystems, each registering its own list
// once when the catalogue is built; the catalogue order is the registration
// order. Values come from getters that the owners attach by code, so a row
// may exist (and parse) long before the part of the program that values it.
//
// Reading is safe from any thread. Registration and getters may be added at
// any time; a getter is set once and never replaced, which lets evaluation
// read it without a lock.
class CVXCalcVariableCatalogue
{
public:
    static constexpr int kIndexPositions = 5;

    // Index kinds a row position may take (0: the position takes no index).
    // Kinds not named here are resolved by the system (ResolveIndex).
    enum IndexKind : int {
        NoIndex = 0,
        Number = 1,            // a number; the row's default numbers are its examples
        AnyPhase = 10,         // phase kinds 10 to 12 name a phase of the system
        PrecipitatePhase = 11,
        MatrixPhase = 12,
        PrecipitationDomain = 15,
        Element = 20,
        // Plain integers: "0" to "4", a trap or similar slot, two digit kinds.
        IndexUpTo4 = 30,
        ElementNumber = 31,
        Digit = 40,
        SecondDigit = 41,
    };

    // What the unit flags may convert: C and F apply to temperatures, P to fractions.
    enum Unit : int { UnitNone = 0, UnitTemperature = 1, UnitFraction = 2 };

    struct Record
    {
        const char* key;
        int code;
        int category;
        std::array<int, kIndexPositions> indexKinds;
        const char* description;
        // Upper-case letters of "CFWPVK" a descriptor may add; "" for none.
        const char* flags;
        int unit;
        // Example values of the first and second numeric index.
        double default1;
        double default2;

        int IndexCount() const;
    };

    struct Category
    {
        const char* title;
        int code;
    };

    // Values one row on a system. The descriptor carries the parsed indices,
    // phases and flags; the getter alone applies W, V and K.
    using Getter = std::function<bool(core::expr::EvaluationContext&, const CVXParseVariable&,
                                      const core::expr::EvalIndices&, double&)>;

    // Fills the rows of one owner.
    using Registration = void (*)(CVXCalcVariableCatalogue&);

    // Built on first use from the registration list, thread-safe.
    static CVXCalcVariableCatalogue& instance();

    // The variable categories, in listing order. Codes 105 and 107 stand for
    // the user variables and user functions, which no row belongs to.
    static std::span<const Category> Categories();

    // Appends the rows of `owner` (texts are copied). A key (without regard
    // to case) or code already present, or repeated among the rows, throws
    // CatalogueRegistrationError naming both owners; nothing is added then.
    void RegisterRows(const char* owner, std::span<const Record> rows);

    // Attaches the getter of a row. An unknown code, an empty getter, or a
    // second getter for the same code throws CatalogueRegistrationError (naming both owners).
    void SetGetter(int code, Getter getter, const char* owner);

    // The row whose whole key equals `key` without regard to case, or null.
    const Record* FindByName(const char* key) const;
    const Record* FindByCode(int code) const;

    int GetCount() const;
    // Rows in catalogue order, 0 <= index < GetCount(). The reference stays valid.
    const Record& GetRecord(int index) const;
    // The getter of a row found in this catalogue, or null while it has none.
    const Getter* GetGetter(const Record& record) const;

    CVXCalcVariableCatalogue(const CVXCalcVariableCatalogue&) = delete;
    CVXCalcVariableCatalogue& operator=(const CVXCalcVariableCatalogue&) = delete;

private:
    struct Entry;

    CVXCalcVariableCatalogue();
    ~CVXCalcVariableCatalogue();

    const Entry* FindByNameLocked(const std::string& upperKey) const;

    mutable std::shared_mutex mutex_;
    // Entries never move, so records handed out stay valid.
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<std::string, Entry*> byKey_;
    std::unordered_map<int, Entry*> byCode_;
};

namespace core::expr {

// The registrations of every owner of rows, in subsystem order.
std::span<const CVXCalcVariableCatalogue::Registration> calcVariableRegistrations();

} // namespace core::expr

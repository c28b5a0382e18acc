#include "expr/CVXCalcVariableCatalogue.h"

#include <QByteArray>

#include <cctype>
#include <mutex>

namespace {

std::string upperKey(const char* key)
{
    std::string upper(key ? key : "");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string text(const char* s) { return s ? s : ""; }

[[noreturn]] void refuse(const QByteArray& message)
{
    throw CatalogueRegistrationError("CVXCalcVariableCatalogue", common::exc::kNotAvailable, message.toStdString());
}

} // namespace

int CVXCalcVariableCatalogue::Record::IndexCount() const
{
    int count = 0;
    for (int kind : indexKinds)
        if (kind != NoIndex) ++count;
    return count;
}

// A row as the catalogue keeps it: the record points into the entry's own
// copies of its texts, and the getter is published once through an atomic.
struct CVXCalcVariableCatalogue::Entry : Record
{
    Entry(const Record& row, const char* ownerName)
        : Record(row),
          keyText(text(row.key)),
          descriptionText(text(row.description)),
          flagsText(upperKey(row.flags)),
          owner(text(ownerName))
    {
        key = keyText.c_str();
        description = descriptionText.c_str();
        flags = flagsText.c_str();
    }

    std::string keyText;
    std::string descriptionText;
    std::string flagsText;
    std::string owner;
    std::string getterOwner;
    std::unique_ptr<const Getter> getterStore;
    std::atomic<const Getter*> getter{nullptr};
};

CVXCalcVariableCatalogue::CVXCalcVariableCatalogue() = default;
CVXCalcVariableCatalogue::~CVXCalcVariableCatalogue() = default;

CVXCalcVariableCatalogue& CVXCalcVariableCatalogue::instance()
{
    // Never destroyed: getters may still be asked during the teardown of
    // other statics.
    static CVXCalcVariableCatalogue* const catalogue = [] {
        auto* c = new CVXCalcVariableCatalogue;
        for (Registration registration : core::expr::calcVariableRegistrations()) registration(*c);
        return c;
    }();
    return *catalogue;
}

std::span<const CVXCalcVariableCatalogue::Category> CVXCalcVariableCatalogue::Categories()
{
    static constexpr Category kCategories[] = {
        {"variables", 105},
        {"functions", 107},
        {"scripting", 300},
        {"general", 1},
        {"phase fractions", 10},
        {"composition", 11},
        {"site fractions", 12},
        {"state variables", 35},
        {"state variables GBB", 36},
        {"driving forces", 55},
        {"chemical potentials", 40},
        {"activities", 41},
        {"diffusion", 50},
        {"ms-evolution general", 60},
        {"prec_domain struct sc", 64},
        {"prec_domain struct mc", 65},
        {"prec_domain ms evolution", 69},
        {"prec_domain grain distr.", 66},
        {"prec_domain strength", 67},
        {"prec_domain special", 68},
        {"precipitates general", 75},
        {"precipitates strength", 85},
        {"precipitates nucleation", 80},
        {"precipitates distribution", 150},
        {"post processing", 400},
        {"mass/volume/density", 20},
        {"physical params", 30},
        {"constants", 100},
        {"obsolete variables", 200},
        {"simple-mse", 910},
    };
    return kCategories;
}

void CVXCalcVariableCatalogue::RegisterRows(const char* owner, std::span<const Record> rows)
{
    const std::unique_lock lock(mutex_);
    const std::string ownerName = text(owner);

    // Check every row before adding any, so a refused list leaves no trace.
    std::unordered_map<std::string, const Record*> newKeys;
    std::unordered_map<int, const Record*> newCodes;
    for (const Record& row : rows) {
        const std::string upper = upperKey(row.key);
        if (upper.empty())
            refuse(QByteArray("calculation variable without a key (code ") +
                   QByteArray::number(row.code) + ") from '" + ownerName.c_str() + "'");
        auto describe = [&](const char* what, const char* key, int code, const std::string& first) {
            return QByteArray("calculation variable '") + row.key + "' (code " +
                   QByteArray::number(row.code) + ") from '" + ownerName.c_str() + "' repeats the " +
                   what + " of '" + key + "' (code " + QByteArray::number(code) + ") from '" +
                   first.c_str() + "'";
        };
        if (const auto it = byKey_.find(upper); it != byKey_.end()) {
            const Entry* e = it->second;
            refuse(describe("key", e->key, e->code, e->owner));
        }
        if (const auto it = byCode_.find(row.code); it != byCode_.end()) {
            const Entry* e = it->second;
            refuse(describe("code", e->key, e->code, e->owner));
        }
        if (const auto it = newKeys.find(upper); it != newKeys.end())
            refuse(describe("key", it->second->key, it->second->code, ownerName));
        if (const auto it = newCodes.find(row.code); it != newCodes.end())
            refuse(describe("code", it->second->key, it->second->code, ownerName));
        newKeys.emplace(upper, &row);
        newCodes.emplace(row.code, &row);
    }

    entries_.reserve(entries_.size() + rows.size());
    for (const Record& row : rows) {
        auto entry = std::make_unique<Entry>(row, owner);
        byKey_.emplace(upperKey(row.key), entry.get());
        byCode_.emplace(row.code, entry.get());
        entries_.push_back(std::move(entry));
    }
}

void CVXCalcVariableCatalogue::SetGetter(int code, Getter getter, const char* owner)
{
    const std::unique_lock lock(mutex_);
    const auto it = byCode_.find(code);
    if (it == byCode_.end())
        refuse(QByteArray("getter from '") + text(owner).c_str() +
               "' for calculation variable code " + QByteArray::number(code) +
               ", which no row has");
    Entry* entry = it->second;
    if (!getter)
        refuse(QByteArray("empty getter from '") + text(owner).c_str() +
               "' for calculation variable '" + entry->key + "'");
    if (entry->getterStore)
        refuse(QByteArray("second getter for calculation variable '") + entry->key + "' (code " +
               QByteArray::number(code) + ") from '" + text(owner).c_str() + "'; '" +
               entry->getterOwner.c_str() + "' gave the first");
    entry->getterOwner = text(owner);
    entry->getterStore = std::make_unique<const Getter>(std::move(getter));
    entry->getter.store(entry->getterStore.get(), std::memory_order_release);
}

const CVXCalcVariableCatalogue::Entry* CVXCalcVariableCatalogue::FindByNameLocked(
    const std::string& upper) const
{
    const auto it = byKey_.find(upper);
    return it == byKey_.end() ? nullptr : it->second;
}

const CVXCalcVariableCatalogue::Record* CVXCalcVariableCatalogue::FindByName(const char* key) const
{
    if (!key || !*key) return nullptr;
    const std::string upper = upperKey(key);
    const std::shared_lock lock(mutex_);
    return FindByNameLocked(upper);
}

const CVXCalcVariableCatalogue::Record* CVXCalcVariableCatalogue::FindByCode(int code) const
{
    const std::shared_lock lock(mutex_);
    const auto it = byCode_.find(code);
    return it == byCode_.end() ? nullptr : it->second;
}

int CVXCalcVariableCatalogue::GetCount() const
{
    const std::shared_lock lock(mutex_);
    return static_cast<int>(entries_.size());
}

const CVXCalcVariableCatalogue::Record& CVXCalcVariableCatalogue::GetRecord(int index) const
{
    const std::shared_lock lock(mutex_);
    return *entries_.at(static_cast<size_t>(index));
}

const CVXCalcVariableCatalogue::Getter* CVXCalcVariableCatalogue::GetGetter(const Record& record) const
{
    return static_cast<const Entry&>(record).getter.load(std::memory_order_acquire);
}

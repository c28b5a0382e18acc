#include "io/category.h"

#include "io/sink_manager.h"

#include <QMutex>
#include <QMutexLocker>

namespace vx::io {

namespace {

// Bits below this are the built-in categories'.
constexpr std::uint64_t kFirstRunTimeCategory = 0x4000;

struct CategoryTable
{
    QMutex mutex;
    std::map<std::uint64_t, QString> names;
};

// Leaked: messages may be categorised during static initialisation and teardown.
CategoryTable& categoryNames()
{
    static auto* const table = new CategoryTable{
        {},
        {
            {Message, QStringLiteral("Message")},
            {Warning, QStringLiteral("Warning")},
            {CalcWarning, QStringLiteral("CalcWarning")},
            {Error, QStringLiteral("Error")},
            {CalcError, QStringLiteral("CalcError")},
            {Debug, QStringLiteral("Debug")},
            {Status, QStringLiteral("Status")},
            {LogMessage, QStringLiteral("LogMessage")},
            {LogWarning, QStringLiteral("LogWarning")},
            {LogCalcWarning, QStringLiteral("LogCalcWarning")},
            {LogError, QStringLiteral("LogError")},
            {LogCalcError, QStringLiteral("LogCalcError")},
        }};
    return *table;
}

} // namespace

std::uint64_t registerCategory(const QString& name)
{
    auto& table = categoryNames();
    QMutexLocker lock(&table.mutex);
    // Run-time values are powers of two, so an ascending walk that doubles on
    // every hit ends on the smallest free one (0 once bit 63 is passed).
    std::uint64_t candidate = kFirstRunTimeCategory;
    for (const auto& [value, entryName] : table.names) {
        if (entryName == name)
            return value;
        if (value == candidate)
            candidate <<= 1;
    }
    if (candidate != 0)
        table.names.emplace(candidate, name);
    return candidate;
}

bool unregisterCategory(std::uint64_t value)
{
    value &= ~(kFirstRunTimeCategory - 1);
    // The registry before the table: that is the order of every caller that
    // lists categories while holding the registry.
    auto registry = SinkManager::instance();
    registry.get();
    auto& table = categoryNames();
    {
        QMutexLocker lock(&table.mutex);
        if (value == 0 || table.names.count(value) == 0)
            return false;
    }
    // Not under the table's lock: receivers of the announcement may list categories.
    registry->removeCategoryFromAll(value);
    QMutexLocker lock(&table.mutex);
    table.names.erase(value);
    return true;
}

std::map<std::uint64_t, QString> categoriesIn(std::uint64_t mask)
{
    auto& table = categoryNames();
    QMutexLocker lock(&table.mutex);
    std::map<std::uint64_t, QString> result;
    for (const auto& entry : table.names)
        if ((entry.first & mask) != 0)
            result.insert(entry);
    return result;
}

std::uint64_t categoryByName(const QString& name)
{
    for (const auto& [value, entryName] : categoriesIn(AllCategories))
        if (entryName == name)
            return value;
    return 0;
}

} // namespace vx::io

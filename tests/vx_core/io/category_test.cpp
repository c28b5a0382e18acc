#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/sink_manager.h"

#include "registry_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vx::io::test {
namespace {

struct NamedCategory
{
    const char* name;
    std::uint64_t value;
};

// The built-in categories in ascending order. The log kinds are their
// counterparts moved up by seven bits.
const std::vector<NamedCategory> kBuiltIn = {
    {"Message", 1},         {"Warning", 2},        {"CalcWarning", 4},   {"Error", 8},
    {"CalcError", 16},      {"Debug", 32},         {"Status", 64},       {"LogMessage", 128},
    {"LogWarning", 256},    {"LogCalcWarning", 512}, {"LogError", 1024}, {"LogCalcError", 2048},
};

std::vector<QString> namesIn(std::uint64_t mask)
{
    std::vector<QString> names;
    for (const auto& entry : categoriesIn(mask))
        names.push_back(entry.second);
    return names;
}

// Drops every category a test added, so the table is built-in only again.
class CategoryTest : public RegistryTest
{
protected:
    void TearDown() override
    {
        for (const auto& entry : categoriesIn(AllCategories))
            unregisterCategory(entry.first);
        RegistryTest::TearDown();
    }
};

TEST_F(CategoryTest, BuiltInTable)
{
    const auto table = categoriesIn(AllCategories);
    ASSERT_EQ(table.size(), kBuiltIn.size());
    auto it = table.begin();
    for (const auto& builtIn : kBuiltIn) {
        SCOPED_TRACE(builtIn.name);
        EXPECT_EQ(it->first, builtIn.value);
        EXPECT_EQ(it->second, QString::fromLatin1(builtIn.name));
        EXPECT_EQ(categoryByName(QString::fromLatin1(builtIn.name)), builtIn.value);
        ++it;
    }
    EXPECT_EQ(categoryByName(QStringLiteral("error")), 0u);
    EXPECT_EQ(categoryByName(QStringLiteral("Erro")), 0u);
    EXPECT_EQ(categoryByName(QString()), 0u);
}

TEST_F(CategoryTest, SelectionByMask)
{
    EXPECT_TRUE(categoriesIn(0).empty());
    EXPECT_TRUE(categoriesIn(0x1000 | 0x2000).empty());
    EXPECT_EQ(namesIn(512), std::vector<QString>{QStringLiteral("LogCalcWarning")});
    EXPECT_EQ(namesIn(6), (std::vector<QString>{QStringLiteral("Warning"), QStringLiteral("CalcWarning")}));
}

TEST_F(CategoryTest, RunTimeCategoriesTakeTheSmallestFreeBit)
{
    EXPECT_EQ(registerCategory(QStringLiteral("first")), 16384u);
    EXPECT_EQ(registerCategory(QStringLiteral("first")), 16384u);
    EXPECT_EQ(categoriesIn(AllCategories).size(), kBuiltIn.size() + 1);
    EXPECT_EQ(registerCategory(QStringLiteral("second")), 32768u);
    EXPECT_EQ(registerCategory(QStringLiteral("Error")), 8u);
    EXPECT_EQ(categoriesIn(AllCategories).size(), kBuiltIn.size() + 2);

    ASSERT_TRUE(unregisterCategory(16384));
    EXPECT_EQ(categoryByName(QStringLiteral("first")), 0u);
    EXPECT_EQ(registerCategory(QStringLiteral("third")), 16384u);
    EXPECT_EQ(registerCategory(QString()), 65536u); // names are not validated
}

TEST_F(CategoryTest, NoFreeBitGivesZero)
{
    for (int bit = 14; bit < 64; ++bit)
        ASSERT_EQ(registerCategory(QStringLiteral("bit %1").arg(bit)), std::uint64_t{1} << bit);
    EXPECT_EQ(registerCategory(QStringLiteral("one too many")), 0u);
    EXPECT_EQ(categoryByName(QStringLiteral("one too many")), 0u);
    EXPECT_EQ(registerCategory(QStringLiteral("bit 63")), std::uint64_t{1} << 63);
}

TEST_F(CategoryTest, BuiltInCategoriesCannotBeRemoved)
{
    EXPECT_FALSE(unregisterCategory(Error));
    EXPECT_FALSE(unregisterCategory(0x3FFF));
    EXPECT_FALSE(unregisterCategory(16384)); // not handed out
    EXPECT_EQ(categoryByName(QStringLiteral("Error")), 8u);
    EXPECT_EQ(categoriesIn(AllCategories).size(), kBuiltIn.size());
}

TEST_F(CategoryTest, UnregisterClearsRoutingOfEverySink)
{
    const std::uint64_t custom = registerCategory(QStringLiteral("custom"));
    ASSERT_EQ(custom, 0x4000u);
    auto* routed = add(new BufferSink("routed"));
    auto* other = add(new BufferSink("other"));
    auto registry = SinkManager::instance();
    registry->addCategory(routed, Message | custom);
    registry->addCategory(other, Warning);
    SignalLog log;

    // The built-in bit of the value is ignored; the run-time one goes.
    ASSERT_TRUE(unregisterCategory(0x4008));
    EXPECT_EQ(categoryByName(QStringLiteral("custom")), 0u);
    EXPECT_EQ(categoryByName(QStringLiteral("Error")), 8u);
    EXPECT_EQ(registry->categoryOf(routed), Message);
    EXPECT_EQ(routed->category(), Message | custom); // the own mask stays
    EXPECT_TRUE(registry->sinksForCategory(custom, false).empty());
    EXPECT_EQ(registry->categoryOf(other), Warning);
    EXPECT_EQ(log.categoryChanged.size(), 2u);
    EXPECT_EQ(std::count(log.categoryChanged.begin(), log.categoryChanged.end(), routed), 1);
    EXPECT_EQ(std::count(log.categoryChanged.begin(), log.categoryChanged.end(), other), 1);
}

} // namespace
} // namespace vx::io::test

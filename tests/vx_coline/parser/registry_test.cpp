#include "parser/register_commands.h"

#include "parser/Coline.h"
#include "parser/Command.h"
#include "parser/container/ModuleContainer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <array>
#include <climits>
#include <map>
#include <utility>
#include <vector>

namespace coline2 {
namespace {

// The windowed program's own commands, in its filing order, with their modules.
constexpr std::pair<const char*, const char*> kWindowedCommands[] = {
        {"gui", "set-workspace-property"},
        {"gui", "set-workspace-information|set-workspace-info"},
        {"gui", "set-plot-option"},
        {"gui", "set-log-file"},
        {"gui", "set-line-thickness"},
        {"gui", "set-gui-window-property"},
        {"gui", "set-auto-save-filename"},
        {"gui", "save-workspace"},
        {"gui", "remove-gui-window"},
        {"gui", "read-workspace:open an existing workspace"},
        {"gui", "open-console"},
        {"gui", "new-workspace"},
        {"gui", "new-gui-window"},
        {"gui", "move-gui-window"},
        {"gui", "list-workspace-information|list-workspace-info"},
        {"gui", "list-gui-window-properties"},
        {"gui", "close-workspace"},
        {"gui", "allow-window-update"},
        {"core", "list-all-plots"},
        {"core", "create-new-plot"},
        {"core", "list-all-gui-windows"},
        {"gui", "update-gui-window"},
        {"gui", "duplicate-plot-window"},
};

template <std::size_t I>
std::shared_ptr<Command> windowedDummy()
{
    return std::make_shared<Command>(QString::fromLatin1(kWindowedCommands[I].second));
}

template <std::size_t... I>
std::array<CommandFiling, sizeof...(I)> windowedFilings(std::index_sequence<I...>)
{
    return {CommandFiling{kWindowedCommands[I].first, kWindowedCommands[I].second, &windowedDummy<I>}...};
}

QString primaryName(const CommandFiling& filing)
{
    return QString::fromLatin1(filing.nameText).section(QLatin1Char('|'), 0, 0).section(QLatin1Char(':'), 0, 0);
}

std::map<QString, QStringList> namesByModule()
{
    std::map<QString, QStringList> names;
    for (const CommandFiling& filing : commandFilings()) names[QString::fromLatin1(filing.module)] << primaryName(filing);
    return names;
}

QStringList moduleOrder()
{
    QStringList order;
    for (const CommandFiling& filing : commandFilings()) {
        const QString module = QString::fromLatin1(filing.module);
        if (!order.contains(module)) order << module;
    }
    return order;
}

TEST(FilingTableTest, TemperatureLoopFilesIntoTheSwitchableModules)
{
    const QStringList temperatures{"set-temperature-kelvin", "set-temperature-celsius", "set-temperature-fahrenheit"};
    QStringList loopModules;
    qsizetype first = -1, last = -1, transformation = -1, tableEntry = -1;
    const auto filings = commandFilings();
    for (qsizetype i = 0; i < static_cast<qsizetype>(filings.size()); ++i) {
        const QString name = primaryName(filings[i]);
        if (temperatures.contains(name)) {
            EXPECT_EQ(name, temperatures[(i - (first < 0 ? i : first)) % 3]);
            if (first < 0) first = i;
            last = i;
            if (name == temperatures.front()) loopModules << QString::fromLatin1(filings[i].module);
        }
        if (name == "set-transformation-option") transformation = i;
        if (name == "set-table-entry") tableEntry = i;
    }
    // One uninterrupted run of twelve filings.
    EXPECT_EQ(last - first, 11);
    EXPECT_EQ(loopModules, QStringList({"core", "monte", "sim", "region"}));
    EXPECT_LT(transformation, first);
    EXPECT_GT(tableEntry, last);

    // Where that puts them in each module's own list.
    auto names = namesByModule();
    EXPECT_EQ(names["core"].indexOf("set-temperature-kelvin"), names["core"].indexOf("set-transformation-option") + 1);
    EXPECT_EQ(names["sim"].mid(0, 2), QStringList({"store-simulation-state", "set-temperature-kelvin"}));
    EXPECT_EQ(names["monte"].indexOf("set-temperature-kelvin"), 7);
    EXPECT_EQ(names["region"].mid(0, 3), temperatures);
}

TEST(FilingTableTest, WindowedFilingsFollowQuery)
{
    const auto windowed = windowedFilings(std::make_index_sequence<std::size(kWindowedCommands)>());
    setWindowedFilings(windowed);
    const auto names = namesByModule();
    EXPECT_EQ(commandFilings().size(), 386u);
    EXPECT_EQ(moduleOrder(),
              QStringList({"core", "gui", "workspace", "sim", "monte", "symbolic", "internal", "region"}));
    EXPECT_EQ(names.at("gui").size(), 20);
    EXPECT_EQ(names.at("core").size(), 152);
    EXPECT_EQ(names.at("core").mid(0, 5), QStringList({"query", "list-all-plots", "create-new-plot",
                                                       "list-all-gui-windows", "write-binary-file"}));
    for (const CommandFiling& filing : commandFilings()) {
        if (QString::fromLatin1(filing.module) != "gui") continue;
        ASSERT_NE(filing.factory, nullptr);
        EXPECT_EQ(filing.factory()->name, primaryName(filing));
    }

    setWindowedFilings({});
    EXPECT_EQ(commandFilings().size(), 363u);
    EXPECT_EQ(moduleOrder(), QStringList({"core", "workspace", "sim", "monte", "symbolic", "internal", "region"}));
}

int& factoryCalls()
{
    static int calls = 0;
    return calls;
}

template <int N>
std::shared_ptr<Command> countedFactory()
{
    ++factoryCalls();
    return std::make_shared<Command>(QStringLiteral("filing-probe-%1").arg(N));
}

TEST(FilingTableTest, FilingSkipsRowsWithoutFactoryAndKeepsTheOrder)
{
    const CommandFiling filings[] = {
            {"filing-test", "filing-probe-2", &countedFactory<2>},
            {"filing-test", "filing-probe-9", nullptr},
            {"filing-test", "filing-probe-1", &countedFactory<1>},
            {"filing-test", "filing-probe-3", &countedFactory<3>},
    };
    factoryCalls() = 0;
    fileCommands(filings);
    EXPECT_EQ(factoryCalls(), 3);
    const ModuleContainer* module = nullptr;
    for (const ModuleContainer* candidate : std::as_const(*Coline::instance()).modules(INT_MAX))
        if (candidate->name == "filing-test") module = candidate;
    ASSERT_NE(module, nullptr);
    QStringList filed;
    for (const Node* child : module->children()) filed << child->name;
    EXPECT_EQ(filed, QStringList({"filing-probe-2", "filing-probe-1", "filing-probe-3"}));
}

} // namespace
} // namespace coline2

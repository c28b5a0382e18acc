#include "parser/grammar_json.h"

#include "engine_commands.h"

#include "parser/Coline.h"
#include "parser/Command.h"
#include "parser/Variable.h"
#include "parser/container/ModuleContainer.h"
#include "parser/container/SequentialContainer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <utility>

namespace coline2 {
namespace {

TEST(GrammarJsonTest, NodeWithoutChildrenGivesAnEmptyArray)
{
    EXPECT_EQ(describeGrammar(SequentialContainer()), QJsonArray());
    EXPECT_EQ(QJsonDocument(describeGrammar(Variable(QStringLiteral("x")))).toJson(QJsonDocument::Compact), "[]");
}

TEST(GrammarJsonTest, KindsAndChildrenOfACommandTree)
{
    SequentialContainer sequence;
    sequence << Variable(QStringLiteral("first")) << Variable(QStringLiteral("second"));
    Command command(QStringLiteral("do-it|do"));
    command << sequence;
    ModuleContainer module(QStringLiteral("mod"));
    module << command;
    SequentialContainer top;
    top << module;

    const QJsonArray expected = QJsonDocument::fromJson(R"([{"name":"mod","type":"module","children":[
        {"name":"do-it","type":"command","children":[
            {"name":"SEQUENTIAL-CONTAINER","children":[{"name":"first","type":"variable"},{"name":"second","type":"variable"}]}]}]}])")
                                        .array();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(describeGrammar(top), expected)
            << QJsonDocument(describeGrammar(top)).toJson(QJsonDocument::Compact).toStdString();
}

TEST(GrammarJsonTest, EngineDocumentListsTheModulesInCreationOrder)
{
    test::fileTestCommands();
    const QJsonDocument document = std::as_const(*Coline::instance()).toJsonDocument();
    ASSERT_TRUE(document.isArray());
    const QJsonArray modules = document.array();
    const QList<const ModuleContainer*> expected = std::as_const(*Coline::instance()).modules(INT_MAX);
    ASSERT_EQ(modules.size(), expected.size());
    for (qsizetype i = 0; i < modules.size(); ++i) {
        const QJsonObject module = modules[i].toObject();
        EXPECT_EQ(module.value("name").toString(), expected[i]->name);
        EXPECT_EQ(module.value("type").toString(), QStringLiteral("module"));
        const QJsonArray commands = module.value("children").toArray();
        ASSERT_EQ(commands.size(), expected[i]->children().size());
        for (const QJsonValue& command : commands)
            EXPECT_EQ(command.toObject().value("type").toString(), QStringLiteral("command"));
    }
    EXPECT_EQ(modules.first().toObject().value("name").toString(), QStringLiteral("core"));
}

} // namespace
} // namespace coline2

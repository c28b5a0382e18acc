#pragma once

#include "parser/Context.h"
#include "parser/Node.h"
#include "parser/ParseResult.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace coline2::test {

// A grammar node with just enough behaviour to build trees: a value that
// copies carry along, a settable finished state and a fixed command string.
class TestNode final : public Node
{
public:
    explicit TestNode(const QString& text, QString command = QString())
        : Node(text), command(std::move(command))
    {}
    TestNode(const TestNode& other, bool deferChildren)
        : Node(other, deferChildren), value(other.value), finished(other.finished), command(other.command)
    {}

    int findAccepting(const QStringList&, Node**) override { return 0; }
    bool isFinished() const override { return finished; }
    bool isUnfinished() const override { return !finished; }
    void setColine(Coline* engine, bool recursive) override
    {
        storeColine(engine);
        if (recursive)
            for (Node* child : children()) child->setColine(engine, true);
    }
    Node* clone() const override { return new TestNode(*this, true); }
    QString commandString() const override { return command; }
    ParseResult parse(QStringList&, Context& context, bool, bool) override
    {
        return ParseResult(context.outputSink());
    }

    QString value;
    bool finished = false;
    QString command;
};

} // namespace coline2::test

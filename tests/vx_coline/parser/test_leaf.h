#pragma once

#include "parser/Context.h"
#include "parser/Node.h"
#include "parser/ParseResult.h"

#include <QString>
#include <QStringList>

namespace coline2::test {

// A leaf of the grammar standing in for a variable, a command or a reference:
// it accepts its name (node base test) until it has taken a token, and its
// parse takes the first token as its value.
class Leaf final : public Node
{
public:
    enum Kind { Variable, Command, Reference };

    explicit Leaf(const QString& text, Kind kind = Variable) : Node(text), kind(kind) {}
    Leaf(const Leaf& other, bool deferChildren)
        : Node(other, deferChildren), kind(other.kind), value(other.value), taken(other.taken),
          finishedFromStart(other.finishedFromStart)
    {}

    bool isVariable() const override { return kind == Variable || kind == Reference; }
    bool isReference() const override { return kind == Reference; }
    bool isCommand() const override { return kind == Command; }

    int findAccepting(const QStringList&, Node**) override { return 0; }
    bool isFinished() const override { return taken || finishedFromStart; }
    bool isUnfinished() const override { return !isFinished(); }
    void setColine(Coline* engine, bool recursive) override
    {
        storeColine(engine);
        if (recursive)
            for (Node* child : children()) child->setColine(engine, true);
    }
    Leaf* clone() const override { return new Leaf(*this, true); }
    QString commandString() const override { return value; }
    bool accepts(QStringList tokens, Node** acceptedBy) override
    {
        return !taken && Node::accepts(tokens, acceptedBy);
    }
    ParseResult parse(QStringList& tokens, Context& context, bool, bool) override
    {
        if (tokens.isEmpty()) return ParseResult(this, ParseResult::NoMatch, QString(), context.outputSink());
        value = tokens.takeFirst();
        taken = true;
        setParsed(true);
        return ParseResult(this, ParseResult::ParsingFinished, QString(), context.outputSink());
    }

    // Commands and variables offer themselves as candidates.
    using Node::suggestions;
    QList<const Node*> suggestions(int, const QString&, const QStringList&) const override { return {this}; }

    Kind kind;
    QString value;
    bool taken = false;
    // Finished (and so fulfilled) before any token, yet still accepting its name.
    bool finishedFromStart = false;
};

} // namespace coline2::test

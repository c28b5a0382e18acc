#pragma once

#include "parser/CanProvideTextSuggestions.h"
#include "parser/container/SingleContainer.h"

#include "exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace coline2 {

class Variable;

// The root of one command's grammar: its name comes from the node text, its
// one child is the grammar of its arguments, and its body does the work. The
// body runs once the engine has parsed the whole line (execute) or, for
// commands complete without arguments, as soon as parsing reaches the command
// (execute-on-parse).
class Command : public SingleContainer, public CanProvideTextSuggestions
{
public:
    // Called with the engine, the command, the tokens not yet parsed and the
    // context of the line.
    using Body = std::function<void(Coline* engine, Command* command, QStringList& tokens, Context& context)>;

    explicit Command(const QString& text);
    // Copies the body and the flags.
    Command(const Command& other, bool deferChildren);
    ~Command() override;

    // ---- Node

    bool isCommand() const override { return true; }
    // 1 with the command in `found` when its name takes the first token.
    int findAccepting(const QStringList& tokens, Node** found) override;
    // The name is consumed and the grammar (if any) is finished.
    bool isFinished() const override;
    bool isUnfinished() const override { return !isFinished(); }
    // Finished with a fulfilled grammar; a command without arguments never is.
    bool isFulfilled() const override;
    void setColine(Coline* engine, bool recursive) override;
    Command* clone() const override;
    // The command's part of the echoed line.
    QString commandString() const override;
    // Whether the first token names the command.
    bool accepts(QStringList tokens, Node** acceptedBy) override;
    // Consumes the name and hands the rest to the grammar. `dryRun` is kept
    // for execute; a true `flag` keeps an execute-on-parse body from running.
    ParseResult parse(QStringList& tokens, Context& context, bool dryRun, bool flag) override;
    // The grammar becomes a copy of `node`, attached to the command and its engine.
    Command& add(const Node& node) override;
    Command& addChild(const Node& node) override;

    virtual bool isNameParsed() const { return nameParsed_; }

    // ---- Building

    Command& setExecuteFunction(Body body);
    // The body may run while the grammar is unfinished; an execute-on-parse
    // body then also runs in a dry run.
    Command& setExecuteIncomplete(bool executeIncomplete);
    Command& setExecuteOnParse(bool executeOnParse);
    Command& setPrintName(bool printName);

    // ---- Running

    // Runs the body at the end of a line unless the last parse was a dry run
    // or the grammar is unfinished (unless execute-incomplete). A finished
    // command echoes the line first. A body that already ran on parse in this
    // line and would see the same arguments again does not run a second time.
    void execute(QStringList tokens, Context& context);

    // Every variable of the grammar (references left out); the variables of a
    // nested command stand where that command is met.
    QList<const Variable*> variables() const;

    // ---- Searches and completion

    using Node::find;
    using Node::findAll;
    const Node* find(const QString& name, QList<const Node*>& visited) const override;
    QList<const Node*> findAll(const QString& name, QList<const Node*>& visited) const override;

    // The command itself until its name is given (or with flag bit 2), then
    // the grammar's candidates.
    using Node::suggestions;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;
    QStringList textSuggestions(int flags, const QString& input, const QStringList& tokens) override;

private:
    // Nested in another command: walking up, a command comes before a module.
    bool isNested() const;
    // The last command met walking up from this one to the module.
    const Command* outermostCommand() const;
    // The text of a nested command with one immediate set variable as
    // "name=value"; empty when that form does not apply.
    QString compactForm() const;
    // A bodiless nested command whose arguments all belong to the outermost
    // command as well is written as if they had been given to that command.
    bool mayBeLeftOut() const;
    bool passesLeaveOutTest(const Node& node, const Command& outermost) const;
    // The state of the command's own arguments (set flag and value of each
    // variable of its grammar; nested commands keep theirs to themselves).
    QStringList argumentState() const;

    Body body_;
    bool executeIncomplete_ = false;
    bool executeOnParse_ = false;
    bool nameParsed_ = false;
    bool printName_ = true;
    // Set when the body ran on parse, with the argument state it saw; the
    // execute that follows consumes it.
    bool ranOnParse_ = false;
    QStringList argumentsOnParse_;
};

} // namespace coline2

namespace common::exc {

// For command bodies that are filed but not built in this program.
VX_DECLARE_EXCEPTION(CommandNotImplementedException);

} // namespace common::exc

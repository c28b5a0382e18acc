#pragma once

#include "parser/CanProvideTextSuggestions.h"
#include "parser/ParsingException.h"
#include "parser/VariableValue.h"
#include "parser/container/SingleContainer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace coline2 {

class TypeVerifier;
class ValueSuggester;

// One named argument of a command. It takes its value either as
// "name = value" or, when immediate, as the bare value; checks it with its
// type verifier; records it in the engine's value history; runs its trigger;
// and writes itself back into the command text the engine echoes.
//
// Parse failures come back as statuses of the ParseResult; the variable
// itself raises nothing (its trigger may).
class Variable : public SingleContainer, public CanProvideTextSuggestions
{
public:
    // Called with the remaining tokens and the variable once a value is taken.
    using Trigger = std::function<void(QStringList& tokens, Variable& variable)>;

    // Starts with a DefaultSuggester and a QStringTypeVerifier.
    explicit Variable(const QString& text, Coline* engine = nullptr);
    // Copies value and flags; the suggester (bound to the copy) and the
    // verifier are cloned.
    Variable(const Variable& other, bool deferChildren);
    ~Variable() override;

    // ---- Node

    bool isVariable() const override { return true; }
    // 1 with the variable in `found` when it accepts the tokens.
    int findAccepting(const QStringList& tokens, Node** found) override;
    bool isFinished() const override { return set_; }
    bool isUnfinished() const override { return !set_; }
    void setColine(Coline* engine, bool recursive) override;
    Variable* clone() const override;
    QString commandString() const override;
    // Whether the variable would take the tokens; a candidate value is
    // checked on a clone, so the variable itself does not change.
    bool accepts(QStringList tokens, Node** acceptedBy) override;
    // Takes the name, the "=" and the value from the front of `tokens`.
    ParseResult parse(QStringList& tokens, Context& context, bool dryRun, bool flag) override;

    // Searches look at the variable's own name (exactly), then outward.
    using Node::find;
    using Node::findAll;
    const Node* find(const QString& name, QList<const Node*>& visited) const override;
    QList<const Node*> findAll(const QString& name, QList<const Node*>& visited) const override;

    // A list holding the variable itself.
    using Node::suggestions;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;
    QStringList textSuggestions(int flags, const QString& input, const QStringList& tokens) override;

    // ---- Own operations

    virtual bool isSet() const { return set_; }
    virtual bool isRestOfLine() const { return restOfLine_; }
    virtual bool isQuoted() const { return quoted_; }
    virtual bool isBraced() const { return braced_; }
    virtual Variable& setSet(bool set);
    // Stores the value and marks the variable set.
    virtual Variable& setValue(const QString& value);
    // Stores a clone bound to this variable.
    virtual Variable& setSuggester(const ValueSuggester& suggester);
    virtual Variable& setNameOptional(bool nameOptional);
    virtual Variable& setDefaultSuggester();
    // Stores a clone.
    virtual Variable& setVerifier(const TypeVerifier& verifier);
    virtual VariableValue value() const;
    // The engine's return value "DEFAULT-<name>" when it holds one, else the
    // verifier's default (also without an engine).
    virtual QString defaultValue() const;
    // The suggester's values and those of its chained suggesters.
    virtual QStringList suggestValues(const QString& input, const QStringList& previous) const;
    // One debugging line on standard output, indented by `indent` blanks.
    virtual void dump(int indent) const;
    virtual QString debugString() const;
    virtual Variable& setImmediate(bool immediate);
    virtual Variable& setRestOfLine(bool restOfLine);
    virtual Variable& setBraced(bool braced);
    virtual Variable& setQuoted(bool quoted);

    Variable& setPrintName(bool printName);
    Variable& setTriggerOnDryRun(bool triggerOnDryRun);
    // Keeps the variable out of the command text and out of parsing unless a
    // reference has resolved to it; the node stays hidden from candidate lists.
    Variable& setHidden(bool hidden);
    Variable& setTrigger(Trigger trigger);
    // Set by a reference that resolved to this variable.
    Variable& setReferenced(bool referenced);

    // The variable's own hidden flag (the node's flag is set by setHidden).
    bool isHidden() const { return hidden_; }
    bool isImmediate() const { return immediate_; }
    bool isNameParsed() const { return nameParsed_; }
    bool isAssignmentParsed() const { return assignmentParsed_; }
    // The type of the callable held by the trigger; commands compare it to
    // tell whether two variables act alike.
    const std::type_info& triggerTargetType() const { return trigger_.target_type(); }

    // The first word of the value text; for a blank value the value text
    // evaluated as a calculation variable (6 significant digits), or an
    // empty text when that fails.
    static QString valueString(const Variable& variable);
    // The leading integer of the value text ("3.7" gives 3, "1e3" gives 1);
    // when there is none, the value evaluated as a calculation variable or
    // expression, truncated toward zero; 0 when both fail.
    static int valueInt(const Variable& variable);
    // A leading 0 or 1 of the value text; else the evaluated value, true when
    // not zero; false when both fail (so words such as "yes" are false).
    static bool valueBool(const Variable& variable);

private:
    friend class VariableValue;

    const QString& rawValue() const { return value_; }
    const std::string& valueBytes() const { return valueBytes_; }
    // Every change of the value goes through here, so the UTF-8 text handed
    // out as a C string always matches it.
    void storeValue(const QString& value);
    // Whether the token would be a valid value (checked on a clone).
    bool checksAsValue(const QString& token);
    // The variable's acceptance test once the name has been parsed or matched:
    // an optional "=", then a value for the check.
    bool acceptsAssignment(QStringList tokens);
    // Step of parse that gathers the value from the front of the tokens.
    QString takeValue(QStringList& tokens) const;

    QString value_;
    std::string valueBytes_;
    bool set_ = false;
    bool nameParsed_ = false;
    bool assignmentParsed_ = false;
    bool immediate_ = false;
    bool printName_ = true;
    bool hidden_ = false;
    bool restOfLine_ = false;
    bool braced_ = false;
    bool quoted_ = false;
    bool referenced_ = false;
    bool nameOptional_ = true;
    bool triggerOnDryRun_ = false;
    std::unique_ptr<ValueSuggester> suggester_;
    std::unique_ptr<TypeVerifier> verifier_;
    Trigger trigger_;
};

// True when the variable's name equals the text exactly (case included).
bool operator==(const Variable& variable, const QString& text);
bool operator==(const QString& text, const Variable& variable);
bool operator==(const Variable& variable, const std::string& text);
bool operator==(const std::string& text, const Variable& variable);

} // namespace coline2

namespace common::exc {

// Errors of variable parsing kept for grammars that report them themselves.
VX_DECLARE_EXCEPTION_FROM(VariableUninitialisedException, ParsingException);
VX_DECLARE_EXCEPTION_FROM(NoTokensParsingException, ParsingException);
VX_DECLARE_EXCEPTION_FROM(WrongNameParsingException, ParsingException);

} // namespace common::exc

#pragma once

#include "parser/ParsingException.h"
#include "parser/Variable.h"

#include <QString>
#include <QStringList>

namespace common::exc {

// A reference found no variable of the name it stands for.
VX_DECLARE_EXCEPTION_FROM(ReferentNotFoundException, ParsingException);

} // namespace common::exc

namespace coline2 {

// Stands in a grammar for a variable defined elsewhere in the same tree, so
// that several branches share one value. Everything that concerns the value
// is forwarded to that variable (the referent), which is looked up by name
// from the reference outward the first time it is needed.
//
// Made from "name" or "local=name": with the second form a first token equal
// to the local name is renamed to the referent's name when parsing moves on
// to the referent, so the parameter may be typed under a second name.
//
// The node is named "REF_" + the constructor text, never like its referent;
// attaching it where a variable of that name is already in reach replaces it
// by a copy of that variable (Node::setReferent), which then stands on its own.
class Reference : public Variable
{
public:
    explicit Reference(const QString& text);
    // Copies both names but not the referent: a copy resolves in its own tree.
    Reference(const Reference& other, bool deferChildren);
    ~Reference() override;

    // The variable this reference stands for. Raises ReferentNotFoundException
    // when no variable of the referent name is reachable; the next call then
    // searches again.
    Variable* referent() const;

    const QString& localName() const { return localName_; }
    const QString& referentName() const { return referentName_; }

    // ---- Forwarded to the referent (resolving first)

    bool isReference() const override { return true; }
    bool isFinished() const override;
    bool isUnfinished() const override;
    Reference* clone() const override;
    // Nothing: the referent writes the value into the command text.
    QString commandString() const override;
    bool accepts(QStringList tokens, Node** found) override;
    // Continues at the referent; consumes nothing.
    ParseResult parse(QStringList& tokens, Context& context, bool dryRun, bool flag) override;
    bool isSet() const override;
    VariableValue value() const override;
    QString defaultValue() const override;
    // `fill` is a character: 32 of them, then the referent's own line. Does
    // not resolve, so it never raises.
    void dump(int fill) const override;
    QString debugString() const override;
    // Kept here and handed to the referent at every resolution.
    Reference& setImmediate(bool immediate) override;
    // The reference itself, as a variable would answer.
    using Variable::suggestions;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;
    QStringList textSuggestions(int flags, const QString& input, const QStringList& tokens) override;
    // The referent's name.
    QString information() const override;

private:
    mutable Variable* referent_ = nullptr;
    QString referentName_;
    QString localName_;
};

} // namespace coline2

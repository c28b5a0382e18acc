#include "parser/Reference.h"

#include "parser/Context.h"
#include "parser/ParseResult.h"

#include <iostream>
#include <string>

namespace coline2 {

Reference::Reference(const QString& text) : Variable(QString()), referentName_(text), localName_(text)
{
    // Set directly: the node text syntax would read "|" or ":" in the text.
    name = QStringLiteral("REF_") + text;
    if (text.contains(QLatin1Char('='))) {
        const QStringList parts = text.split(QLatin1Char('='), Qt::KeepEmptyParts);
        localName_ = parts.at(0);
        referentName_ = parts.at(1);
    }
}

Reference::Reference(const Reference& other, bool deferChildren)
    : Variable(other, deferChildren), referentName_(other.referentName_), localName_(other.localName_)
{}

Reference::~Reference() = default;

Variable* Reference::referent() const
{
    if (!referent_) {
        for (const Node* node : findAll(referentName_)) {
            if (!node->isVariable()) continue;
            // The search hands out const nodes; the tree itself is ours to change.
            referent_ = static_cast<Variable*>(const_cast<Node*>(node));
            break;
        }
        if (!referent_)
            throw common::exc::ReferentNotFoundException(
                common::exc::kNotAvailable, common::exc::kNotAvailable,
                QStringLiteral("Located referent is not of type Variable! (is: nullptr/nullptr) expected: Variable '") +
                    referentName_ + QLatin1Char('\''));
        // A hidden variable takes input only through a reference.
        referent_->setReferenced(true);
    }
    // Every resolution hands the flag on, so the referent follows the
    // reference asked last.
    referent_->setImmediate(isImmediate());
    return referent_;
}

bool Reference::isFinished() const
{
    return referent()->isFinished();
}

bool Reference::isUnfinished() const
{
    return referent()->isUnfinished();
}

Reference* Reference::clone() const
{
    return new Reference(*this, true);
}

QString Reference::commandString() const
{
    return {};
}

bool Reference::accepts(QStringList tokens, Node** found)
{
    return acceptsWithPreparse(referent(), tokens, found);
}

ParseResult Reference::parse(QStringList& tokens, Context& context, bool, bool)
{
    Variable* target = referent();
    if (!tokens.isEmpty() && tokens.first() == localName_) tokens.first() = referentName_;
    return ParseResult(target, ParseResult::ParsingContinues, QString(), context.outputSink());
}

bool Reference::isSet() const
{
    return referent()->isSet();
}

VariableValue Reference::value() const
{
    return referent()->value();
}

QString Reference::defaultValue() const
{
    return referent()->defaultValue();
}

void Reference::dump(int fill) const
{
    std::cout << std::string(32, static_cast<char>(fill)) << " &V@" << static_cast<const void*>(this) << ": ";
    if (referent_)
        referent_->dump(0);
    else
        std::cout << "REFERENCE NOT SET " << std::endl;
}

QString Reference::debugString() const
{
    return QStringLiteral("Ref: ") + name;
}

Reference& Reference::setImmediate(bool immediate)
{
    Variable::setImmediate(immediate);
    return *this;
}

QList<const Node*> Reference::suggestions(int, const QString&, const QStringList&) const
{
    referent();
    return {this};
}

QStringList Reference::textSuggestions(int flags, const QString& input, const QStringList& tokens)
{
    return referent()->textSuggestions(flags, input, tokens);
}

QString Reference::information() const
{
    return referent()->name;
}

} // namespace coline2

#include "parser/container/SwitchContainer.h"

#include "parser/ParseResult.h"
#include "parser/container/SwitchCase.h"
#include "parser/container/conditional_choice.h"

#include <iostream>

namespace coline2 {

SwitchContainer::SwitchContainer(const QString& variableName) : variable_(variableName)
{
    name = QStringLiteral("SWITCH");
    setReferent(&variable_, this);
}

SwitchContainer::SwitchContainer(const SwitchContainer& other, bool deferChildren)
    : OneOfContainer(other, deferChildren), variable_(other.variable_, false)
{
    setReferent(&variable_, this);
}

SwitchContainer::~SwitchContainer() = default;

SwitchContainer* SwitchContainer::clone() const
{
    return new SwitchContainer(*this, true);
}

void SwitchContainer::updateCases() const
{
    const Variable* variable = variable_.referent();
    for (Node* child : children()) static_cast<SwitchCase*>(child)->setVariable(variable);
}

bool SwitchContainer::accepts(QStringList tokens, Node** acceptedBy)
{
    updateCases();
    return OneOfContainer::accepts(std::move(tokens), acceptedBy);
}

ParseResult SwitchContainer::parse(QStringList& tokens, Context& context, bool, bool)
{
    updateCases();
    ParseResult result(this, ParseResult::Ok, QString(), context.outputSink());
    Node* next = nullptr;
    result.status = chooseAcceptingChild(*this, tokens, &next);
    if (result.status == ParseResult::ParsingContinues) {
        result.node = next;
        setChosen(true);
    }
    if (isFulfilled()) {
        result.status = ParseResult::LocalParsingFinished;
        result.node = this;
    }
    return result;
}

SwitchContainer& SwitchContainer::add(const Node& node)
{
    return addChild(node);
}

SwitchContainer& SwitchContainer::addChild(const Node& node)
{
    // Everything else relies on every child being a case.
    if (!dynamic_cast<const SwitchCase*>(&node)) {
        std::cerr << "src/vx_coline/parser/container/SwitchContainer:" << __LINE__ << " ASSERT" << std::endl;
        return *this;
    }
    OneOfContainer::addChild(node);
    return *this;
}

QList<const Node*> SwitchContainer::suggestions(int flags, const QString& input, const QStringList& tokens) const
{
    updateCases();
    return OneOfContainer::suggestions(flags, input, tokens);
}

} // namespace coline2

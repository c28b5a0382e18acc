#include "parser/container/IfContainer.h"

#include "parser/GrammarExceptions.h"
#include "parser/ParseResult.h"
#include "parser/container/conditional_choice.h"

#include <iostream>

namespace coline2 {

IfContainer::IfContainer(Predicate predicate, const YesCase& first, const YesCase& second)
    : predicate_(std::move(predicate))
{
    name = QStringLiteral("IF");
    if (first.isNoBranch() == second.isNoBranch()) return;
    add(first);
    add(second);
}

IfContainer::IfContainer(const IfContainer& other, bool /*deferChildren*/)
    : OneOfContainer(other, false), predicate_(other.predicate_)
{
    for (Node* child : children()) static_cast<YesCase*>(child)->setOwner(this);
}

IfContainer::~IfContainer() = default;

bool IfContainer::isFinished() const
{
    for (const Node* child : children()) {
        const auto* branch = dynamic_cast<const YesCase*>(child);
        if (!branch || branch->parent() != this || !branch->isActive()) continue;
        const Node* content = branch->child();
        if (!content) return true;
        if (content->isUnfinished()) return false;
    }
    return true;
}

bool IfContainer::isUnfinished() const
{
    return !isFinished();
}

bool IfContainer::isFulfilled() const
{
    return isFinished();
}

IfContainer* IfContainer::clone() const
{
    return new IfContainer(*this, false);
}

ParseResult IfContainer::parse(QStringList& tokens, Context& context, bool, bool)
{
    ParseResult result(this, ParseResult::Ok, QString(), context.outputSink());
    Node* next = nullptr;
    result.status = chooseAcceptingChild(*this, tokens, &next);
    if (result.status == ParseResult::ParsingContinues) {
        result.node = next;
        setChosen(true);
    }
    if (isFulfilled()) {
        result.status = children().isEmpty() ? ParseResult::LocalParsingFinished : ParseResult::NoMatch;
        result.node = this;
    }
    return result;
}

Node& IfContainer::operator<<(const Node&)
{
    throw common::exc::NoShiftOperatorException(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                                "No shift operator allowed for IfContainer!(1) shift operator!");
}

IfContainer& IfContainer::add(const Node& node)
{
    return addChild(node);
}

IfContainer& IfContainer::addChild(const Node& node)
{
    // Everything else relies on every child being a branch.
    if (!dynamic_cast<const YesCase*>(&node)) {
        std::cerr << "src/vx_coline/parser/container/IfContainer:" << __LINE__ << " ASSERT" << std::endl;
        return *this;
    }
    OneOfContainer::addChild(node);
    static_cast<YesCase*>(children().last())->setOwner(this);
    return *this;
}

} // namespace coline2

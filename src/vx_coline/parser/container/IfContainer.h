#pragma once

#include "parser/container/OneOfContainer.h"
#include "parser/container/YesCase.h"

#include <functional>

namespace coline2 {

// Parameters that exist only under a condition. The predicate is evaluated
// anew whenever a branch is asked, so the active branch follows the state it
// reads (an engine setting, another parameter) at the moment of parsing.
// Only the active branch accepts input or offers candidates.
//
// The branches are fixed by the constructor; operator<< raises
// NoShiftOperatorException.
class IfContainer : public OneOfContainer
{
public:
    using Predicate = std::function<bool(const IfContainer&)>;

    // One branch must be the YES-CASE and the other the NO-CASE; two of the
    // same kind leave the container without branches.
    IfContainer(Predicate predicate, const YesCase& first, const YesCase& second);
    // Copies the branches at once and becomes their owner.
    IfContainer(const IfContainer& other, bool deferChildren);
    ~IfContainer() override;

    // The predicate's answer now; an empty predicate raises std::bad_function_call.
    bool condition() const { return predicate_(*this); }

    // True unless the active branch holds content that is not finished.
    bool isFinished() const override;
    bool isUnfinished() const override;
    bool isFulfilled() const override;
    IfContainer* clone() const override;
    // The branch for the next tokens. Once the active branch is complete the
    // container answers "NO MATCH" (the tokens belong to the enclosing node),
    // or "LOCAL PARSING FINISHED" when it has no branches.
    ParseResult parse(QStringList& tokens, Context& context, bool dryRun, bool flag) override;
    Node& operator<<(const Node& node) override;
    IfContainer& add(const Node& node) override;
    // Takes only YesCase nodes; any other node is reported on standard error
    // and dropped.
    IfContainer& addChild(const Node& node) override;

private:
    Predicate predicate_;
};

} // namespace coline2

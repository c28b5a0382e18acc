#pragma once

#include "parser/container/OneOfContainer.h"

namespace coline2 {

// A one-of container whose first child parses the tokens that no child
// accepts, so that a bare value goes to the first alternative.
class OneOfOrFirstContainer : public OneOfContainer
{
public:
    OneOfOrFirstContainer();
    OneOfOrFirstContainer(const OneOfOrFirstContainer& other, bool deferChildren);
    ~OneOfOrFirstContainer() override;

    OneOfOrFirstContainer* clone() const override;
    // The one-of parse; on "NO MATCH" the first child's own parse, which
    // chooses it unless it too finds no match.
    ParseResult parse(QStringList& tokens, Context& context, bool dryRun, bool flag) override;
};

} // namespace coline2

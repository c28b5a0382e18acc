#include "parser/container/conditional_choice.h"

#include "parser/Node.h"
#include "parser/ParseResult.h"

namespace coline2 {

int chooseAcceptingChild(Node& container, const QStringList& tokens, Node** next)
{
    Node* found = nullptr;
    const int count = container.findAccepting(tokens, &found);
    if (count == 0 || tokens.isEmpty()) return ParseResult::NoMatch;
    if (count == 1 || tokens.first() == found->name) {
        *next = found;
        return ParseResult::ParsingContinues;
    }
    return ParseResult::MultipleMatches;
}

} // namespace coline2

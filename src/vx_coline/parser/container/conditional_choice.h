#pragma once

#include <QStringList>

namespace coline2 {

class Node;

// The choice step that the IF and SWITCH containers share: which child takes
// the tokens. One accepting child, or several of which the first token names
// the one found exactly, gives "PARSING CONTINUES" with that child in `next`;
// no accepting child (or no tokens) "NO MATCH"; otherwise "MULTIPLE MATCHES".
// The container is asked with its own findAccepting.
int chooseAcceptingChild(Node& container, const QStringList& tokens, Node** next);

} // namespace coline2

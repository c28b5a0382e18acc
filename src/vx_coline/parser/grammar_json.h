#pragma once

#include <QJsonArray>

namespace coline2 {

class Node;

// The children of `node` as a JSON array, in child order: each an object with
// the child's "name", its "type" ("command", "module", "reference" or
// "variable"; containers have none) and, when it has children, their array
// under "children".
QJsonArray describeGrammar(const Node& node);

} // namespace coline2

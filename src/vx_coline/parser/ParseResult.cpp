#include "parser/ParseResult.h"

#include "parser/Node.h"

#include <array>
#include <iostream>
#include <utility>

namespace coline2 {

namespace {

constexpr std::array<const char*, ParseResult::NoFurtherInput + 1> kStatusTexts = {
    "OK",
    "LOCAL PARSING FINISHED",
    "PARSING FINISHED",
    "PARSING CONTINUES",
    "NO MATCH",
    "MULTIPLE MATCHES",
    "SECONDARY PARSE IN SINGLE PARSE CONTAINER",
    "CONTAINER EMPTY",
    "VARIABLE VALUE VERIFICATION FAILED",
    "VARIABLE VALUE MISSING",
    "VARIABLE GENERAL ERROR",
    "VARIABLE NAME WRONG",
    "VARIABLE ASSIGNMENT MISSING",
    "COMMAND NAME WRONG",
    "NO FURTHER INPUT",
};

} // namespace

ParseResult::ParseResult(vx::io::Sink* sink)
    : context(nullptr, sink, QStringLiteral("context"), false, false)
{}

ParseResult::ParseResult(Node* node, int status, QString message, vx::io::Sink* sink)
    : node(node),
      status(status),
      message(std::move(message)),
      context(nullptr, sink, QStringLiteral("context"), false, false)
{}

QString ParseResult::toString() const
{
    QString text;
    if (status >= 0 && status < static_cast<int>(kStatusTexts.size())) {
        text = QString::fromLatin1(kStatusTexts[static_cast<std::size_t>(status)]);
    } else {
        // A code outside the table is a programming error; say where it was seen.
        std::cerr << __FILE__ << ":" << __LINE__ << " ASSERT" << std::endl;
        text = QStringLiteral("UNKNOWN ERROR(%1)").arg(status);
    }
    const void* address = node;
    return text + QStringLiteral(" loc(") + (node ? node->name : QStringLiteral("null")) + QStringLiteral(") @") +
           QString::asprintf("%8p", address) + QStringLiteral(" } with msg=") + message;
}

} // namespace coline2

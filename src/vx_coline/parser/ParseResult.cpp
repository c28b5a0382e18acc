#include "parser/ParseResult.h"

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

ParseResult::ParseResult(int status, QString message) : status(status), message(std::move(message)) {}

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
    // Results here carry no grammar node, so the location is always the null one.
    const void* node = nullptr;
    return text + QStringLiteral(" loc(null) @") + QString::asprintf("%8p", node) +
           QStringLiteral(" } with msg=") + message;
}

} // namespace coline2

#pragma once

#include "parser/Context.h"

#include <QString>
#include <QStringList>

namespace vx::io {
class Sink;
}

namespace coline2 {

class Node;

// The outcome of a parse step, of running a line, or of a line handed over
// from another thread: the node at which parsing stopped or goes on, a status
// code, a message and the parsing context. Codes 0 to 3 are successes, 4 to 14
// failures; 1 and 2 mean that parsing has finished (for the node that reports
// it, or for the whole line).
class ParseResult
{
public:
    enum Status : int {
        Ok = 0,
        LocalParsingFinished = 1,
        ParsingFinished = 2,
        ParsingContinues = 3,
        NoMatch = 4,
        MultipleMatches = 5,
        SecondaryParseInSingleParseContainer = 6,
        ContainerEmpty = 7,
        VariableValueVerificationFailed = 8,
        VariableValueMissing = 9,
        VariableGeneralError = 10,
        VariableNameWrong = 11,
        VariableAssignmentMissing = 12,
        CommandNameWrong = 13,
        NoFurtherInput = 14,
    };

    // No node, status OK, no message; the context has no tree, the text
    // "context", both run options off and the given sink.
    explicit ParseResult(vx::io::Sink* sink = nullptr);
    ParseResult(Node* node, int status, QString message, vx::io::Sink* sink);

    bool isSuccess() const { return status < NoMatch; }
    bool isFailure() const { return !isSuccess(); }
    bool isFinished() const { return status == LocalParsingFinished || status == ParsingFinished; }
    bool isParsingFinished() const { return status == ParsingFinished; }

    // "<status text> loc(<node name>) @<address> } with msg=<message>". A code
    // outside the table gives "UNKNOWN ERROR(<code>)" and an assertion line
    // on standard error.
    QString toString() const;

    Node* node = nullptr;
    int status = Ok;
    QString message;
    Context context;
    // The tokens of the line not taken when parsing stopped; the first is
    // the one that failed.
    QStringList unparsed;
};

inline bool isFailure(const ParseResult& result)
{
    return result.isFailure();
}

} // namespace coline2

#pragma once

#include <QString>

namespace coline2 {

// The outcome of running a command line: a status code and an explanation.
// Codes 0 to 3 are successes, 4 to 14 failures; 1 and 2 mean that parsing has
// finished (for the node that reports it, or for the whole line).
class ParseResult
{
public:
    enum Status : int {
        Ok = 0,
        LocalParsingFinished = 1,
        ParsingFinished = 2,
        ParsingContinues = 3,
        NoMatch = 4,
        NoFurtherInput = 14,
    };

    ParseResult() = default;
    ParseResult(int status, QString message);

    bool isSuccess() const { return status < NoMatch; }
    bool isFailure() const { return !isSuccess(); }
    bool isFinished() const { return status == LocalParsingFinished || status == ParsingFinished; }
    bool isParsingFinished() const { return status == ParsingFinished; }

    // One line: the status text, where parsing stopped and the message.
    QString toString() const;

    int status = Ok;
    QString message;
};

} // namespace coline2

#pragma once

#include <QString>
#include <QStringList>

namespace coline2 {

// States of the tokenizer's machine.
enum class TokenizerState {
    Start,       // before the first character
    InToken,     // inside or between ordinary tokens
    Escape,      // after a backslash
    Dollar,      // after a dollar sign
    Comment,     // inside an inline comment "$( ... )$"
    CommentEnd,  // after ")" inside an inline comment
    Quoted,      // inside double quotes
    Parenthesis, // inside parentheses
    Error,       // ends tokenizing with an exception
};

// Elementary steps of a table row.
enum class TokenizerAction {
    SetState,  // go to the step's target state
    Append,    // append the current character to the last token
    PopAppend, // move the top of the character stack to the last token
    Pop,       // drop the top of the character stack, if any
    Push,      // push the current character
    EndToken,  // start a new token unless the list already ends with an empty one
    NewToken,  // start a new token
    Fail,      // set the step's message and go to Error
};

struct TokenizerTransition
{
    TokenizerAction action;
    TokenizerState target = TokenizerState::Start; // SetState and Fail
    QString message;                                // Fail
};

// Splits a command line (`split` true) or resolves a text as a whole
// (`split` false: escapes resolved, inline comments dropped, nothing split).
//
// Splitting: blanks separate tokens, "=" is a token of its own, a backslash
// takes the next character literally, double quotes make one token of their
// contents, "(...)" stays in its token, "$(...)$" is dropped, and "$" between
// blanks comments out the rest of the line. Blank tokens are removed.
//
// Raises common::exc::GeneralException "'$$' not allowed here" for two dollar
// signs in a row outside quotes, parentheses and comments. Thread-safe.
QStringList tokenize(const QString& text, bool split);

// The whole-text form of the text, or an empty text when nothing is left.
QString firstToken(const QString& text);

} // namespace coline2

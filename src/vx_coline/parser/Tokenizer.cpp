#include "parser/Tokenizer.h"

#include "exceptions.h"

#include <array>
#include <initializer_list>
#include <map>
#include <vector>

namespace coline2 {

namespace {

using State = TokenizerState;
using Action = TokenizerAction;
using Row = std::vector<TokenizerTransition>;

constexpr char16_t kDefaultCharacter = 0; // the row of every character without one of its own
constexpr std::size_t kStateCount = static_cast<std::size_t>(State::Error) + 1;

// For each state, the rows by character code.
using Table = std::array<std::map<char16_t, Row>, kStateCount>;

TokenizerTransition step(Action action)
{
    return {action, State::Start, QString()};
}

TokenizerTransition to(State target)
{
    return {Action::SetState, target, QString()};
}

TokenizerTransition fail(const char* message)
{
    return {Action::Fail, State::Error, QString::fromLatin1(message)};
}

void setRow(Table& table, State state, char16_t character, std::initializer_list<TokenizerTransition> steps)
{
    table[static_cast<std::size_t>(state)][character] = Row(steps);
}

Table makeSplittingTable()
{
    Table t;
    setRow(t, State::Start, u'\\', {step(Action::NewToken), to(State::Escape)});
    setRow(t, State::Start, u'$', {step(Action::NewToken), step(Action::Push), to(State::Dollar)});
    setRow(t, State::Start, u'"', {step(Action::NewToken), to(State::Quoted)});
    setRow(t, State::Start, u'(', {step(Action::NewToken), step(Action::Append), to(State::Parenthesis)});
    setRow(t, State::Start, u'=',
           {step(Action::NewToken), step(Action::Append), step(Action::EndToken), to(State::InToken)});
    // A leading blank takes this row too, so a single one stays in the first token.
    setRow(t, State::Start, kDefaultCharacter, {step(Action::NewToken), step(Action::Append), to(State::InToken)});

    setRow(t, State::InToken, u'\\', {to(State::Escape)});
    setRow(t, State::InToken, u'$', {step(Action::Push), to(State::Dollar)});
    setRow(t, State::InToken, u' ', {step(Action::EndToken)});
    setRow(t, State::InToken, u'"', {step(Action::EndToken), to(State::Quoted)});
    setRow(t, State::InToken, u'(', {step(Action::Append), to(State::Parenthesis)});
    setRow(t, State::InToken, u'=', {step(Action::EndToken), step(Action::Append), step(Action::EndToken)});
    setRow(t, State::InToken, kDefaultCharacter, {step(Action::Append)});

    setRow(t, State::Escape, kDefaultCharacter, {step(Action::Append), to(State::InToken)});

    setRow(t, State::Dollar, u'(', {step(Action::Pop), to(State::Comment)});
    setRow(t, State::Dollar, u' ', {step(Action::PopAppend), step(Action::EndToken), to(State::InToken)});
    setRow(t, State::Dollar, u'$', {fail("'$$' not allowed here")});
    setRow(t, State::Dollar, kDefaultCharacter, {step(Action::PopAppend), step(Action::Append), to(State::InToken)});

    // Only ")$" ends a comment; a ")" right after a ")" does not start a new candidate end.
    setRow(t, State::CommentEnd, u'$', {to(State::InToken)});
    setRow(t, State::CommentEnd, kDefaultCharacter, {to(State::Comment)});
    setRow(t, State::Comment, u')', {to(State::CommentEnd)});
    setRow(t, State::Comment, kDefaultCharacter, {to(State::Comment)});

    setRow(t, State::Quoted, u'"', {step(Action::EndToken), to(State::InToken)});
    setRow(t, State::Quoted, kDefaultCharacter, {step(Action::Append)});

    setRow(t, State::Parenthesis, u')', {step(Action::Append), to(State::InToken)});
    setRow(t, State::Parenthesis, kDefaultCharacter, {step(Action::Append)});

    setRow(t, State::Error, kDefaultCharacter, {});
    return t;
}

// The splitting table without any row that ends a token: quotes, blanks and
// "=" stay in the one token.
Table makeWholeTextTable()
{
    Table t = makeSplittingTable();
    setRow(t, State::Start, u'"', {step(Action::NewToken), step(Action::Append), to(State::Quoted)});
    setRow(t, State::Start, u'=', {step(Action::NewToken), step(Action::Append), to(State::InToken)});
    t[static_cast<std::size_t>(State::InToken)].erase(u' ');
    setRow(t, State::InToken, u'"', {step(Action::Append), to(State::Quoted)});
    setRow(t, State::InToken, u'=', {step(Action::Append)});
    setRow(t, State::Dollar, u' ', {step(Action::PopAppend), step(Action::Append), to(State::InToken)});
    setRow(t, State::Quoted, u'"', {step(Action::Append), to(State::InToken)});
    return t;
}

// Built on first use (thread-safe static initialisation), read-only afterwards.
const Table& tableFor(bool split)
{
    if (split) {
        static const Table splitting = makeSplittingTable();
        return splitting;
    }
    static const Table wholeText = makeWholeTextTable();
    return wholeText;
}

const Row& rowFor(const Table& table, State state, QChar character)
{
    const auto& rows = table[static_cast<std::size_t>(state)];
    const auto found = rows.find(character.unicode());
    return found != rows.end() ? found->second : rows.at(kDefaultCharacter);
}

// One run of the machine over a text.
class Machine
{
public:
    void feed(QChar character, const Row& row)
    {
        for (const TokenizerTransition& t : row) {
            apply(t, character);
            if (state == State::Error) return;
        }
    }

    State state = State::Start;
    QString error;
    QStringList tokens;

private:
    void apply(const TokenizerTransition& t, QChar character)
    {
        switch (t.action) {
        case Action::SetState:
            state = t.target;
            break;
        case Action::Append:
            tokens.last().append(character);
            break;
        case Action::PopAppend:
            if (stack.empty()) {
                error = QStringLiteral("Character stack empty when trying to pop!");
                state = State::Error;
                break;
            }
            tokens.last().append(stack.back());
            stack.pop_back();
            break;
        case Action::Pop:
            if (!stack.empty()) stack.pop_back();
            break;
        case Action::Push:
            stack.push_back(character);
            break;
        case Action::EndToken:
            // Runs of separators make no empty tokens.
            if (tokens.isEmpty() || !tokens.last().isEmpty()) tokens.append(QString());
            break;
        case Action::NewToken:
            tokens.append(QString());
            break;
        case Action::Fail:
            error = t.message;
            state = t.target;
            break;
        }
    }

    std::vector<QChar> stack;
};

} // namespace

QStringList tokenize(const QString& text, bool split)
{
    const Table& table = tableFor(split);
    Machine machine;
    for (const QChar character : text) {
        machine.feed(character, rowFor(table, machine.state, character));
        if (machine.state == State::Error) {
            throw common::exc::GeneralException(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                                machine.error);
        }
    }

    // An open quote, parenthesis, escape or comment simply ends with the text.
    QStringList& tokens = machine.tokens;
    const qsizetype comment = tokens.indexOf(QStringLiteral("$"));
    if (comment >= 0) tokens.erase(tokens.begin() + comment, tokens.end());
    tokens.removeIf([](const QString& token) { return token.trimmed().isEmpty(); });
    return tokens;
}

QString firstToken(const QString& text)
{
    const QStringList tokens = tokenize(text, false);
    return tokens.isEmpty() ? QString() : tokens.first();
}

} // namespace coline2

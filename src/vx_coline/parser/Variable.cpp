#include "parser/Variable.h"

#include "parser/Coline.h"
#include "parser/Context.h"
#include "parser/DefaultSuggester.h"
#include "parser/ParseResult.h"
#include "parser/Tokenizer.h"
#include "parser/TypeVerifiers.h"
#include "parser/abbreviation.h"

#include "expr/hooks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <sstream>

namespace coline2 {

namespace {

constexpr QLatin1String kAssign("=");
constexpr QLatin1String kAnyName("%");
constexpr QLatin1String kSeparators("-_");

// The trigger of a variable that has none: one shared callable type, so that
// two variables without triggers count as acting alike.
void ignoreValue(QStringList& /*tokens*/, Variable& /*variable*/) {}

// The value of a calculation variable or expression, if the text has one.
bool evaluate(const QString& text, double& value)
{
    const QByteArray bytes = text.toUtf8();
    return core::expr::textEvaluator()(bytes.constData(), value);
}

QString digits(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

Variable::Variable(const QString& text, Coline* engine)
    : SingleContainer(text),
      suggester_(std::make_unique<DefaultSuggester>(this)),
      verifier_(std::make_unique<QStringTypeVerifier>()),
      trigger_(&ignoreValue)
{
    storeColine(engine);
}

Variable::Variable(const Variable& other, bool deferChildren)
    : SingleContainer(other, deferChildren),
      CanProvideTextSuggestions(other),
      value_(other.value_),
      valueBytes_(other.valueBytes_),
      set_(other.set_),
      nameParsed_(other.nameParsed_),
      assignmentParsed_(other.assignmentParsed_),
      immediate_(other.immediate_),
      printName_(other.printName_),
      hidden_(other.hidden_),
      restOfLine_(other.restOfLine_),
      braced_(other.braced_),
      quoted_(other.quoted_),
      referenced_(other.referenced_),
      nameOptional_(other.nameOptional_),
      triggerOnDryRun_(other.triggerOnDryRun_),
      suggester_(other.suggester_->clone()),
      verifier_(other.verifier_->clone()),
      trigger_(other.trigger_)
{
    suggester_->setVariable(this);
}

Variable::~Variable() = default;

int Variable::findAccepting(const QStringList& tokens, Node** found)
{
    if (!acceptsCopy(this, tokens, nullptr)) return 0;
    if (found) *found = this;
    return 1;
}

void Variable::setColine(Coline* engine, bool /*recursive*/)
{
    storeColine(engine);
}

Variable* Variable::clone() const
{
    return new Variable(*this, true);
}

QString Variable::commandString() const
{
    if (hidden_ && name != QLatin1String("series-index") && name != QLatin1String("series-name")) return {};
    if (!set_) return {};
    QString text = value_;
    if ((text.contains(QLatin1Char('=')) || text.contains(QLatin1Char(' '))) && !text.startsWith(QLatin1Char('"')))
        text = QLatin1Char('"') + text + QLatin1Char('"');
    if (printName_ && !value_.contains(name, Qt::CaseSensitive))
        return QLatin1Char(' ') + name + kAssign + text;
    return QLatin1Char(' ') + text;
}

bool Variable::checksAsValue(const QString& token)
{
    std::unique_ptr<Variable> probe(clone());
    probe->setValue(token);
    return probe->verifier_->verify(*probe).valid;
}

bool Variable::acceptsAssignment(QStringList tokens)
{
    // `tokens` starts at the "=" or at the value.
    if (!tokens.isEmpty() && tokens.first() == kAssign) tokens.removeFirst();
    return tokens.isEmpty() || checksAsValue(tokens.first());
}

bool Variable::accepts(QStringList tokens, Node** acceptedBy)
{
    if (set_ || tokens.isEmpty() || (hidden_ && !referenced_)) return false;

    if (nameParsed_) {
        if (tokens.first() == kAssign) return acceptsAssignment(tokens);
        return immediate_ ? checksAsValue(tokens.first()) : true;
    }

    if (matches(tokens.first(), true, acceptedBy) || name == kAnyName) {
        if (tokens.size() == 1) return true;
        if (tokens.at(1) == kAssign) return acceptsAssignment(tokens.mid(1));
        return immediate_ && checksAsValue(tokens.first());
    }

    return immediate_ && acceptsAssignment(tokens);
}

QString Variable::takeValue(QStringList& tokens) const
{
    // Tokens after the first are joined with single blanks, each reduced to
    // its whole-text form.
    const auto joinNext = [&tokens](QString& value) { value += QLatin1Char(' ') + firstToken(tokens.takeFirst()); };
    const QString quote = QStringLiteral("\"");

    if (restOfLine_) {
        QString value = tokens.takeFirst();
        while (!tokens.isEmpty()) joinNext(value);
        return value;
    }
    if (braced_) {
        QString value = tokens.takeFirst();
        while (!tokens.isEmpty()) {
            if (tokens.first() == QLatin1String("}")) {
                tokens.removeFirst();
                break;
            }
            joinNext(value);
        }
        return value;
    }
    if (tokens.first() == quote + quote) {
        tokens.removeFirst();
        return {};
    }
    if (quoted_) {
        if (tokens.first() == quote) tokens.removeFirst();
        QString value = tokens.isEmpty() ? QString() : tokens.takeFirst();
        while (!tokens.isEmpty()) {
            if (tokens.first() == quote) {
                tokens.removeFirst();
                break;
            }
            joinNext(value);
        }
        return value;
    }
    if (tokens.first().startsWith(quote)) {
        // A value split at blanks inside double quotes (escaped quotes reach
        // us as characters): join up to the token that closes the quote and
        // keep what stands between the quotes.
        QString value;
        bool closed = false;
        while (!tokens.isEmpty() && !closed) {
            closed = tokens.first().endsWith(quote);
            joinNext(value);
        }
        value.remove(0, 1);
        if (value.startsWith(quote)) value.remove(0, 1);
        if (value.endsWith(quote)) value.chop(1);
        return value;
    }
    return tokens.takeFirst();
}

ParseResult Variable::parse(QStringList& tokens, Context& context, bool dryRun, bool /*flag*/)
{
    ParseResult result(this, ParseResult::Ok, QString(), context.outputSink());
    const auto fail = [&result](int status, const QString& message = QString()) {
        result.status = status;
        result.message = message;
        return result;
    };

    // 1. A variable whose name must be given may take a calculation
    //    variable's value for a token that is part of its name.
    if (!tokens.isEmpty() && !nameOptional_ && name.toLower().contains(tokens.first().toLower()) &&
        !name.contains(QLatin1String("name"))) {
        double number = 0.0;
        if (evaluate(tokens.first(), number)) tokens.first() = QString::number(number, 'g', 6);
    }

    // 2. Refused tokens: tell which part is missing or wrong.
    if (!acceptsCopy(this, tokens, nullptr)) {
        int status = ParseResult::NoMatch;
        if (!nameParsed_)
            status = ParseResult::VariableNameWrong;
        else if (set_)
            status = ParseResult::NoMatch;
        else if (assignmentParsed_)
            status = tokens.isEmpty() ? ParseResult::VariableValueMissing : ParseResult::VariableValueVerificationFailed;
        else if (tokens.isEmpty())
            status = ParseResult::VariableAssignmentMissing;
        else if (tokens.first() == kAssign)
            status = ParseResult::VariableValueMissing;
        if (set_ && nameParsed_ && referenced_) return fail(ParseResult::NoMatch);
        return fail(status, QStringLiteral("Can not parse '") + tokens.join(QLatin1Char(',')) +
                                QStringLiteral("' with '") + name + QLatin1Char('\''));
    }

    // 3. The name (an immediate variable may go without it).
    const bool valueFirst =
        immediate_ && (tokens.isEmpty() || !abbreviates(tokens.first().toLower(), name.toLower(), kSeparators));
    if (!nameParsed_ && !valueFirst) {
        if (tokens.isEmpty()) return fail(ParseResult::VariableNameWrong);
        if (name == kAnyName) name = tokens.first();
        if (tokens.first().toLower() == name.toLower()) {
            tokens.removeFirst();
            setParsed(true);
            if (!tokens.isEmpty()) {
                if (tokens.first() != kAssign) return fail(ParseResult::VariableAssignmentMissing, QStringLiteral("'=' expected"));
                tokens.removeFirst();
                assignmentParsed_ = true;
            }
        } else if (!immediate_) {
            return fail(ParseResult::VariableNameWrong,
                        QStringLiteral(" names of Variable ('") + name + QStringLiteral("') and input ('") +
                            tokens.join(QLatin1Char(',')) + QStringLiteral("') don't match."));
        }
        nameParsed_ = true;
    }

    // 4. The value.
    if (immediate_) nameParsed_ = true;
    if (tokens.isEmpty()) return fail(ParseResult::VariableValueMissing);
    if (tokens.first() == kAssign) {
        assignmentParsed_ = true;
        tokens.removeFirst();
        setParsed(true);
    }
    if (tokens.isEmpty())
        return fail(ParseResult::VariableValueMissing,
                    QStringLiteral("no value for Variable '") + name + QStringLiteral("' entered!"));
    storeValue(takeValue(tokens));
    set_ = true;
    setParsed(true);

    // 5. The check; a refused value stays stored.
    const VerificationResult verification = verifier_->verify(*this);
    if (!verification.valid) return fail(ParseResult::VariableValueVerificationFailed, verification.message);
    if (Coline* engine = coline()) {
        const QString key = description(false);
        engine->recordValue(key, value_);
        engine->recordValue(QStringLiteral("-LAST-VALUE-") + key, value_);
    }
    if (!dryRun || triggerOnDryRun_) trigger_(tokens, *this);
    return fail(ParseResult::ParsingFinished);
}

const Node* Variable::find(const QString& wanted, QList<const Node*>& visited) const
{
    if (visited.contains(this)) return nullptr;
    visited.append(this);
    if (name == wanted) return this;
    const Node* scope = parent();
    return scope ? scope->find(wanted, visited) : nullptr;
}

QList<const Node*> Variable::findAll(const QString& wanted, QList<const Node*>& visited) const
{
    QList<const Node*> found;
    if (visited.contains(this)) return found;
    visited.append(this);
    if (name == wanted) found.append(this);
    if (const Node* scope = parent()) {
        for (const Node* node : scope->findAll(wanted, visited))
            if (!found.contains(node)) found.append(node);
    }
    return found;
}

QList<const Node*> Variable::suggestions(int /*flags*/, const QString& /*input*/, const QStringList& /*tokens*/) const
{
    return {this};
}

QStringList Variable::textSuggestions(int flags, const QString& input, const QStringList& tokens)
{
    if ((flags & 2) || nameParsed_) {
        QStringList values = suggestValues(input, tokens);
        if (!assignmentParsed_)
            for (QString& value : values) value.prepend(kAssign);
        return values;
    }
    if (isCompactFormDisabled()) return {};
    if (immediate_) return suggestValues(input, tokens);
    if (name == kAnyName) return {QStringLiteral("<<name?>>")};
    return {};
}

Variable& Variable::setSet(bool set)
{
    set_ = set;
    return *this;
}

Variable& Variable::setValue(const QString& value)
{
    storeValue(value);
    set_ = true;
    return *this;
}

Variable& Variable::setSuggester(const ValueSuggester& suggester)
{
    suggester_.reset(suggester.clone());
    suggester_->setVariable(this);
    return *this;
}

Variable& Variable::setNameOptional(bool nameOptional)
{
    nameOptional_ = nameOptional;
    return *this;
}

Variable& Variable::setDefaultSuggester()
{
    return setSuggester(DefaultSuggester());
}

Variable& Variable::setVerifier(const TypeVerifier& verifier)
{
    verifier_.reset(verifier.clone());
    return *this;
}

VariableValue Variable::value() const
{
    return VariableValue(this);
}

QString Variable::defaultValue() const
{
    if (const Coline* engine = coline()) {
        bool found = false;
        const QString stored = engine->returnValue(QStringLiteral("DEFAULT-") + name, &found);
        if (found) return stored;
    }
    return verifier_->defaultValue();
}

QStringList Variable::suggestValues(const QString& input, const QStringList& previous) const
{
    return suggester_->allSuggestions(input, previous);
}

void Variable::dump(int indent) const
{
    std::cout << std::string(static_cast<std::size_t>(std::max(indent, 0)), ' ') << "V@"
              << static_cast<const void*>(this) << ": " << name.toStdString() << " = " << valueBytes_
              << "  (set/finished/imm/parsed)=(" << set_ << "/" << isFinished() << "/" << immediate_
              << "/ name_parsed:" << nameParsed_ << ", assignment_parsed: " << assignmentParsed_ << ")" << std::endl;
}

QString Variable::debugString() const
{
    return QStringLiteral("Var: ") + name + QStringLiteral(" (imm/set/fin/ful) value = (") + digits(immediate_) +
           QLatin1Char('/') + digits(set_) + QLatin1Char('/') + digits(isFinished()) + QLatin1Char('/') +
           digits(isFulfilled()) + QStringLiteral(") ") + value_;
}

Variable& Variable::setImmediate(bool immediate)
{
    immediate_ = immediate;
    return *this;
}

Variable& Variable::setRestOfLine(bool restOfLine)
{
    restOfLine_ = restOfLine;
    return *this;
}

Variable& Variable::setBraced(bool braced)
{
    braced_ = braced;
    return *this;
}

Variable& Variable::setQuoted(bool quoted)
{
    quoted_ = quoted;
    return *this;
}

Variable& Variable::setPrintName(bool printName)
{
    printName_ = printName;
    return *this;
}

Variable& Variable::setTriggerOnDryRun(bool triggerOnDryRun)
{
    triggerOnDryRun_ = triggerOnDryRun;
    return *this;
}

Variable& Variable::setHidden(bool hidden)
{
    hidden_ = hidden;
    setHiddenFlag(true);
    return *this;
}

Variable& Variable::setTrigger(Trigger trigger)
{
    trigger_ = std::move(trigger);
    return *this;
}

Variable& Variable::setReferenced(bool referenced)
{
    referenced_ = referenced;
    return *this;
}

QString Variable::valueString(const Variable& variable)
{
    std::istringstream stream(variable.valueBytes_);
    std::string word;
    if (stream >> word) return QString::fromStdString(word);
    double number = 0.0;
    if (evaluate(variable.value_, number)) return QString::number(number, 'g', 6);
    return {};
}

int Variable::valueInt(const Variable& variable)
{
    std::istringstream stream(variable.valueBytes_);
    int number = 0;
    if (stream >> number) return number;
    double evaluated = 0.0;
    // Out-of-range values are clamped: the conversion itself would be undefined.
    if (evaluate(variable.value_, evaluated) && !std::isnan(evaluated))
        return static_cast<int>(std::clamp(evaluated, double(INT_MIN), double(INT_MAX)));
    return 0;
}

bool Variable::valueBool(const Variable& variable)
{
    std::istringstream stream(variable.valueBytes_);
    bool truth = false;
    if (stream >> truth) return truth;
    double evaluated = 0.0;
    if (evaluate(variable.value_, evaluated)) return evaluated != 0.0;
    return false;
}

void Variable::storeValue(const QString& value)
{
    value_ = value;
    valueBytes_ = value.toStdString();
}

bool operator==(const Variable& variable, const QString& text)
{
    return variable.name == text;
}

bool operator==(const QString& text, const Variable& variable)
{
    return variable == text;
}

bool operator==(const Variable& variable, const std::string& text)
{
    return variable.name == QString::fromStdString(text);
}

bool operator==(const std::string& text, const Variable& variable)
{
    return variable == text;
}

} // namespace coline2

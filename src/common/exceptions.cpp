#include "exceptions.h"

#include <sstream>
#include <utility>

namespace common::exc {

Exception::Exception(std::string source, std::string position, std::string message)
    : message_(std::move(message)), source_(std::move(source)), position_(std::move(position))
{
}

Exception::Exception(std::string source, std::string position, const QString& message)
    : Exception(std::move(source), std::move(position), message.toStdString())
{
}

Exception::Exception(std::string source, std::string position, const char* message)
    : Exception(std::move(source), std::move(position), std::string(message ? message : ""))
{
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept { return message_.c_str(); }

std::string Exception::toStdString() const
{
    if (position_.empty()) return message_;
    return source_ + "[" + position_ + "]: " + message_;
}

QString Exception::toQString() const { return QString::fromStdString(toStdString()); }

std::string Exception::message() const { return message_; }

ExceptionCollection::ExceptionCollection(const QString& message)
    : ExceptionPattern<ExceptionCollection>(std::string(), std::string(), message)
{
}

ExceptionCollection::ExceptionCollection(const ExceptionCollection& other)
    : ExceptionPattern<ExceptionCollection>(other)
{
    entries_.reserve(other.entries_.size());
    for (const Exception* e : other.entries_) entries_.push_back(e->clone());
}

ExceptionCollection::~ExceptionCollection()
{
    for (Exception* e : entries_) delete e;
}

void ExceptionCollection::add(const Exception& e) { entries_.push_back(e.clone()); }

std::string ExceptionCollection::message() const
{
    std::ostringstream out;
    out << message_;
    for (const Exception* e : entries_) out << '\t' << e->message() << '\n';
    return out.str();
}

} // namespace common::exc

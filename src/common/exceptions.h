#pragma once

#include <QException>
#include <QString>

#include <string>
#include <vector>

namespace common::exc {

// Base of every error class. Raised by value, caught by reference; a QException,
// so an error raised inside a concurrent task reaches the waiting thread as its
// most-derived class (through clone and raise).
class Exception : public QException
{
public:
    Exception(const Exception&) = default;
    Exception(std::string source, std::string position, std::string message);
    Exception(std::string source, std::string position, const QString& message);
    Exception(std::string source, std::string position, const char* message);
    ~Exception() override;

    const char* what() const noexcept override;
    void raise() const override = 0;
    Exception* clone() const override = 0;

    // "<source>[<position>]: <message>", or the bare message when the position is empty.
    virtual std::string toStdString() const;
    virtual QString toQString() const;
    virtual std::string message() const;

    const std::string& source() const { return source_; }
    const std::string& position() const { return position_; }

protected:
    std::string message_;
    std::string source_;
    std::string position_;
};

// Every error class follows one pattern: no fields, the base's constructors,
// and raise/clone as its own class.
template <class Derived, class Base = Exception>
class ExceptionPattern : public Base
{
public:
    using Base::Base;
    ExceptionPattern(const ExceptionPattern&) = default;
    ~ExceptionPattern() override = default;

    void raise() const override { throw static_cast<const Derived&>(*this); }
    Exception* clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

// Declares an error class `Name` derived from `Base` (itself an error class).
#define VX_DECLARE_EXCEPTION_FROM(Name, Base)                                                  \
    class Name : public ::common::exc::ExceptionPattern<Name, Base>                            \
    {                                                                                          \
    public:                                                                                    \
        using ::common::exc::ExceptionPattern<Name, Base>::ExceptionPattern;                   \
    }

#define VX_DECLARE_EXCEPTION(Name) VX_DECLARE_EXCEPTION_FROM(Name, ::common::exc::Exception)

// A list of errors under one message of its own. Owns deep copies of its entries.
class ExceptionCollection : public ExceptionPattern<ExceptionCollection>
{
public:
    explicit ExceptionCollection(const QString& message);
    ExceptionCollection(const ExceptionCollection& other);
    ExceptionCollection& operator=(const ExceptionCollection&) = delete;
    ~ExceptionCollection() override;

    void add(const Exception& e);
    const std::vector<Exception*>& entries() const { return entries_; }

    // Own message, then TAB, entry message, LF for every entry (nested collections expand).
    std::string message() const override;

private:
    std::vector<Exception*> entries_;
};

VX_DECLARE_EXCEPTION(OptionalNotSetException);
VX_DECLARE_EXCEPTION(OutOfBoundsException);
VX_DECLARE_EXCEPTION(BadEitherAccessException);
VX_DECLARE_EXCEPTION(GeneralException);
// An argument a function cannot use (a null pointer, a negative count).
VX_DECLARE_EXCEPTION(InvalidArgumentException);
// A handle or tracker asked for its object after the object was gone.
VX_DECLARE_EXCEPTION(InvalidObjectException);
// A text that breaks its format (a defaults file, for one); the message names
// the place ("<file>:<line>: <fault>").
VX_DECLARE_EXCEPTION(SyntaxException);

// The location texts almost every raiser passes.
inline constexpr const char* kNotAvailable = "N/A";

} // namespace common::exc

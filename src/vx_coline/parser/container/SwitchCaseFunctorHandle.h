#pragma once

#include "Functor.h"

#include <QString>

namespace coline2 {

class Variable;

// The test by which a switch case decides whether it applies to the switch
// variable's present value. Cases own their own copy, made with clone.
class SwitchCaseFunctorHandle : public common::function::Functor<bool, const Variable&>
{
public:
    ~SwitchCaseFunctorHandle() override = default;
    SwitchCaseFunctorHandle* clone() const override = 0;
    virtual bool matches(const Variable& variable) const = 0;

    bool operator()(const Variable& variable) override { return matches(variable); }
};

// Applies when the set variable's value equals the stored value, ignoring case.
class SwitchCaseValueComparison : public SwitchCaseFunctorHandle
{
public:
    explicit SwitchCaseValueComparison(QString value) : value_(std::move(value)) {}

    SwitchCaseValueComparison* clone() const override { return new SwitchCaseValueComparison(*this); }
    bool matches(const Variable& variable) const override;

private:
    QString value_;
};

// Applies when the variable is set and the test function says so.
class SwitchCaseFunctionWrapper : public SwitchCaseFunctorHandle
{
public:
    using Test = bool (*)(const Variable&);

    explicit SwitchCaseFunctionWrapper(Test test) : test_(test) {}

    SwitchCaseFunctionWrapper* clone() const override { return new SwitchCaseFunctionWrapper(*this); }
    // False for a null test function.
    bool matches(const Variable& variable) const override;

private:
    Test test_;
};

} // namespace coline2

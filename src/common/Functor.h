#pragma once

#include "Cloneable.h"

#include <utility>

namespace common::function {

// The type-erased handle under which callables of any signature are stored.
class FunctorHandle : public Cloneable
{
public:
    ~FunctorHandle() override = default;
    FunctorHandle* clone() const override = 0;
};

// A callable with a fixed signature, always owned through a pointer.
template <class Result, class... Params>
class Functor : public FunctorHandle
{
public:
    ~Functor() override = default;
    Functor* clone() const override = 0;
    virtual Result operator()(Params... params) = 0;
};

namespace internal {

// Calls a const member function on an object of its own.
template <class Result, class MemberFunction, class Class, class... Params>
class MemberFunctionPointer : public Functor<Result, Params...>
{
public:
    MemberFunctionPointer(MemberFunction function, Class object) : function_(function), object_(std::move(object)) {}

    MemberFunctionPointer* clone() const override { return new MemberFunctionPointer(*this); }
    Result operator()(Params... params) override
    {
        return (object_.*function_)(std::forward<Params>(params)...);
    }

private:
    MemberFunction function_;
    Class object_;
};

} // namespace internal
} // namespace common::function

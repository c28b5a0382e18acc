#pragma once

#include "Functor.h"

#include <QtGlobal>

#include <utility>

namespace common::factory {

// Builds a Derived from the arguments and hands it out as a Base; the caller
// owns the result.
template <class Base, class Derived, class... Params>
class MultiParameterCreate : public function::Functor<Base*, Params...>
{
public:
    MultiParameterCreate* clone() const override { return new MultiParameterCreate; }
    Base* operator()(Params... params) override { return new Derived(std::forward<Params>(params)...); }
};

// A default-initialised Derived as a Base, for the registries of the basic
// types: a new number holds no value.
template <class Base, class Derived, quint32 Number>
struct DefaultCreate
{
    static constexpr quint32 number = Number;
    Base* create() const { return new Derived; }
};

} // namespace common::factory

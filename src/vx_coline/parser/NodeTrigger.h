#pragma once

#include "Functor.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace coline2 {

class Node;

// Key of the triggers that may rewrite the tokens before a node's acceptance
// test; they are called with the token list and the node.
inline constexpr const char* kPreparseTrigger = "PREPARSE";

// A trigger wraps a std::function in the type-erased functor family, so that a
// node can hold triggers of different signatures under their names and detect
// a call with the wrong parameters.
template <class... Params>
class FunctionTrigger : public common::function::Functor<void, Params...>
{
public:
    explicit FunctionTrigger(std::function<void(Params...)> function) : function_(std::move(function)) {}

    FunctionTrigger* clone() const override { return new FunctionTrigger(*this); }
    void operator()(Params... params) override { function_(std::forward<Params>(params)...); }

private:
    std::function<void(Params...)> function_;
};

template <class... Params>
std::unique_ptr<common::function::FunctorHandle> makeTrigger(std::function<void(Params...)> function)
{
    return std::make_unique<FunctionTrigger<Params...>>(std::move(function));
}

// The form a "PREPARSE" trigger takes.
using PreparseTrigger = std::function<void(QStringList& tokens, Node& node)>;

} // namespace coline2

#pragma once

#include "exceptions.h"

#include <utility>
#include <variant>

namespace common {

// One of two alternatives, typically a result (0) or an error text (1).
// Reading the side that is not held raises BadEitherAccessException.
template <class Left, class Right>
class Either
{
public:
    static Either left(Left v) { return Either(std::in_place_index<0>, std::move(v)); }
    static Either right(Right v) { return Either(std::in_place_index<1>, std::move(v)); }

    std::size_t index() const { return value_.index(); }
    bool isLeft() const { return value_.index() == 0; }
    bool isRight() const { return value_.index() == 1; }

    const Left& getLeft() const { return get<0>(); }
    const Right& getRight() const { return get<1>(); }

private:
    template <class... A>
    explicit Either(A&&... a) : value_(std::forward<A>(a)...)
    {
    }

    template <std::size_t I>
    const auto& get() const
    {
        if (value_.index() != I)
            throw exc::BadEitherAccessException(exc::kNotAvailable, exc::kNotAvailable,
                                                "Bad variant access.");
        return std::get<I>(value_);
    }

    std::variant<Left, Right> value_;
};

} // namespace common

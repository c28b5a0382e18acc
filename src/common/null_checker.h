#pragma once

#include "exceptions.h"

#include <cstddef>
#include <type_traits>

// Phases belong to the Gibbs energy system; handles only need the name. The
// declaration sits here, next to its invalid-object text, so that every
// instantiation of a phase handle sees the same text.
class CVXPhase;

namespace common::null {

// The text a handle raises when it is accessed while null.
template <class T>
struct InvalidObjectText
{
    static constexpr const char* text = "invalid object";
};

template <>
struct InvalidObjectText<CVXPhase>
{
    static constexpr const char* text = "invalid phase";
};

// A plain pointer whose every checked access raises InvalidObjectException while
// it is null, instead of dereferencing it.
template <class T>
class Checker
{
public:
    Checker() = default;
    // Implicit: a handle stands in for a plain pointer in function arguments.
    Checker(T* pointer) : pointer_(pointer) {}
    Checker(const Checker&) = default;
    Checker& operator=(const Checker&) = default;
    // Virtual so that a Tracker destroyed through a Checker pointer still leaves its registry.
    virtual ~Checker() = default;

    Checker& operator=(T* pointer)
    {
        pointer_ = pointer;
        return *this;
    }
    void clear() { pointer_ = nullptr; }

    bool isNull() const { return pointer_ == nullptr; }
    // Unchecked, and preferred over the checked conversion to a pointer, so
    // that `if (handle)` never raises.
    explicit operator bool() const { return pointer_ != nullptr; }
    // Templated so that comparing with a plain pointer beats the built-in
    // comparison through the checked conversion.
    template <class U>
        requires std::is_convertible_v<U*, const T*>
    bool operator==(U* other) const
    {
        return pointer_ == other;
    }
    bool operator==(std::nullptr_t) const { return pointer_ == nullptr; }

    T* operator->() const
    {
        check();
        return pointer_;
    }
    T& operator*() const
    {
        check();
        return *pointer_;
    }
    operator T*() const
    {
        check();
        return pointer_;
    }
    T* unchecked() const { return pointer_; }

    virtual void check() const
    {
        if (!pointer_)
            throw common::exc::InvalidObjectException("NullChecker::check", common::exc::kNotAvailable,
                                                      InvalidObjectText<T>::text);
    }

protected:
    T* pointer_ = nullptr;
};

} // namespace common::null

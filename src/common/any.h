#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace common {

// Raised by a typed cast of an `any` that holds another type.
class bad_any_cast : public std::bad_cast
{
public:
    const char* what() const noexcept override { return "bad cast"; }
};

// Holder of one copyable value of any type. Grammar parts leave such values
// (a phase handle as void*, a domain index as long) on a parsing context for
// later parts of the same line; the reader must ask for the exact type.
class any
{
public:
    // What every held value offers: its type and a heap copy.
    class placeholder
    {
    public:
        virtual ~placeholder() = default;
        virtual const std::type_info& type() const = 0;
        virtual placeholder* clone() const = 0;
    };

    any() = default;

    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, any>>>
    any(T&& value) : content_(std::make_unique<holder<std::decay_t<T>>>(std::forward<T>(value)))
    {}

    any(const any& other) : content_(other.content_ ? other.content_->clone() : nullptr) {}
    any(any&& other) noexcept = default;
    any& operator=(any other) noexcept
    {
        content_.swap(other.content_);
        return *this;
    }
    ~any() = default;

    bool empty() const noexcept { return !content_; }
    // typeid(void) while empty.
    const std::type_info& type() const noexcept { return content_ ? content_->type() : typeid(void); }

private:
    template <class T>
    class holder final : public placeholder
    {
    public:
        template <class U>
        explicit holder(U&& v) : value(std::forward<U>(v))
        {}
        const std::type_info& type() const override { return typeid(T); }
        placeholder* clone() const override { return new holder(value); }
        T value;
    };

    template <class T>
    friend T* any_cast(any* operand) noexcept;

    std::unique_ptr<placeholder> content_;
};

// The held value when the operand holds exactly T, else null.
template <class T>
T* any_cast(any* operand) noexcept
{
    if (!operand || operand->type() != typeid(T)) return nullptr;
    return &static_cast<any::holder<T>*>(operand->content_.get())->value;
}

template <class T>
const T* any_cast(const any* operand) noexcept
{
    return any_cast<T>(const_cast<any*>(operand));
}

// A copy of the held value; bad_any_cast when the operand holds another type.
template <class T>
T any_cast(const any& operand)
{
    using Value = std::remove_cv_t<std::remove_reference_t<T>>;
    const Value* value = any_cast<Value>(&operand);
    if (!value) throw bad_any_cast();
    return *value;
}

} // namespace common

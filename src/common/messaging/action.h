#pragma once

#include <QString>

#include <cstdint>
#include <utility>

namespace common::messaging {

// What happened to the value of an action. The library passes the code
// through without looking at it; publishers and subscribers agree on meaning.
enum Action_E_t : std::int32_t {
    NoAction = 0,
    Added,
    Changed,
    Removed,
};

// One message from a publisher: a tag, a value that the publisher keeps alive
// while the action is delivered, and a code. Delivered by copy.
template <class T, class A = Action_E_t>
struct Action
{
    Action(A code, T* value, QString tag = QStringLiteral("[no tag set]"))
        : tag(std::move(tag)), value(value), code(code)
    {
    }

    QString tag;
    T* value;
    A code;
};

} // namespace common::messaging

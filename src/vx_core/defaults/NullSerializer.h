#pragma once

#include "defaults/Serializer.h"

namespace core::defaults {

// The serializer of a tree that is never written back: accepts and drops it.
class NullSerializer : public Serializer
{
public:
    bool serialize(const ModelDataCategory&) override { return true; }
};

} // namespace core::defaults

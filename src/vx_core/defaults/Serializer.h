#pragma once

#include <memory>

namespace core::defaults {

class ModelDataCategory;

// Writes a defaults tree somewhere. Failures raise the engine's exceptions.
class Serializer
{
public:
    virtual ~Serializer() = default;
    // Writes the tree below `root`; true when it was written.
    virtual bool serialize(const ModelDataCategory& root) = 0;
};

// Builds a defaults tree from somewhere. Failures raise the engine's
// exceptions; the root it returns has an empty name.
class Unserializer
{
public:
    virtual ~Unserializer() = default;
    virtual std::unique_ptr<ModelDataCategory> unserialize() = 0;
};

} // namespace core::defaults

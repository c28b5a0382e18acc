#pragma once

#include "FactoryId.h"
#include "Functor.h"

#include <cstddef>
#include <map>
#include <memory>
#include <typeinfo>

namespace common::factory {

namespace internal {
[[noreturn]] void throwNoSuchCreator(const FactoryId& id, std::size_t parameterCount, const std::type_info& base);
} // namespace internal

// The creators of one base type, by factory id. Filled by static initialisers
// and only read afterwards, so it has no lock. One id may carry creators of
// several parameter lists, and a registration in a header runs once per source
// that includes it: entries with equal ids keep their order of addition and
// the first fitting one wins.
template <class Base>
class CreatorRegistry
{
public:
    static CreatorRegistry& instance()
    {
        static CreatorRegistry registry;
        return registry;
    }

    CreatorRegistry(const CreatorRegistry&) = delete;
    CreatorRegistry& operator=(const CreatorRegistry&) = delete;

    // Takes ownership; an equal id is never refused.
    void add(const FactoryId& id, function::FunctorHandle* creator)
    {
        creators_.emplace_hint(creators_.upper_bound(id), id, std::unique_ptr<function::FunctorHandle>(creator));
    }

    // A new object from the first creator under `id` that takes exactly Params
    // (name reference parameters explicitly: create<QDataStream&>(id, in)).
    // Throws exc::NoSuchCreatorException when there is none.
    template <class... Params>
    Base* create(const FactoryId& id, Params... args) const
    {
        const auto [first, last] = creators_.equal_range(id);
        for (auto it = first; it != last; ++it) {
            if (auto* creator = dynamic_cast<function::Functor<Base*, Params...>*>(it->second.get()))
                return (*creator)(std::forward<Params>(args)...);
        }
        internal::throwNoSuchCreator(id, sizeof...(Params), typeid(Base));
    }

    // Number of creators under `id`, of any parameter list.
    std::size_t count(const FactoryId& id) const { return creators_.count(id); }

private:
    CreatorRegistry() = default;

    std::multimap<FactoryId, std::unique_ptr<function::FunctorHandle>> creators_;
};

} // namespace common::factory

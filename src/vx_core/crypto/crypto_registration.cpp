// Makes the key and algorithm classes known to the object factory as soon as
// the engine is loaded, so protected data can be read by every host program.

#include "crypto/Algorithm.h"
#include "crypto/Key.h"
#include "crypto/SingleKey.h"
#include "crypto/XorStreamAlgorithm.h"

#include "CreatorRegistry.h"
#include "Creators.h"
#include "Serializeable.h"

namespace {

template <class Base, class Derived>
void registerStreamCreator(quint64 id)
{
    common::factory::CreatorRegistry<Base>::instance().add(
        common::factory::FactoryId(id), new common::factory::MultiParameterCreate<Base, Derived, QDataStream&>);
}

template <class Derived>
void registerKey()
{
    registerStreamCreator<crypto::Key, Derived>(Derived::factoryIdentity().low());
    registerStreamCreator<serialize::Serializeable, Derived>(Derived::factoryIdentity().low());
}

bool registerCryptoClasses()
{
    registerKey<crypto::SingleKey<1024>>();
    registerKey<crypto::SingleKey<2048>>();
    registerKey<crypto::SingleKey<4096>>();
    registerStreamCreator<crypto::Algorithm, crypto::XorStreamAlgorithm>(crypto::XorStreamAlgorithm::kFactoryId);
    registerStreamCreator<serialize::Serializeable, crypto::XorStreamAlgorithm>(crypto::XorStreamAlgorithm::kFactoryId);
    return true;
}

[[maybe_unused]] const bool cryptoClassesRegistered = registerCryptoClasses();

} // namespace

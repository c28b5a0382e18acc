#include "CreatorRegistry.h"

#include "BasicTypeNumbers.h"
#include "Creators.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace common::factory {

namespace {

std::string demangled(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Each basic type gets a default creator, then a copy creator.
template <class T>
void registerBasicType()
{
    constexpr quint32 number = BasicTypeNumber<T>::value;
    using Default = DefaultCreate<T, T, number>;
    auto& registry = CreatorRegistry<T>::instance();
    registry.add(FactoryId(number),
                 new function::internal::MemberFunctionPointer<T*, decltype(&Default::create), Default>(
                     &Default::create, Default{}));
    registry.add(FactoryId(number), new MultiParameterCreate<T, T, T>);
}

bool registerBasicTypes()
{
    registerBasicType<char>();
    registerBasicType<unsigned char>();
    registerBasicType<int>();
    registerBasicType<unsigned int>();
    registerBasicType<long>();
    registerBasicType<unsigned long>();
    registerBasicType<long long>();
    registerBasicType<unsigned long long>();
    registerBasicType<float>();
    registerBasicType<double>();
    registerBasicType<bool>();
    return true;
}

[[maybe_unused]] const bool basicTypesRegistered = registerBasicTypes();

} // namespace

namespace internal {

void throwNoSuchCreator(const FactoryId& id, std::size_t parameterCount, const std::type_info& base)
{
    throw exc::NoSuchCreatorException(exc::kNotAvailable, exc::kNotAvailable,
                                      "No creator found [" + std::to_string(parameterCount)
                                          + " parameter creator] for type " + id.toString().toStdString() + "("
                                          + demangled(base) + ")");
}

} // namespace internal
} // namespace common::factory

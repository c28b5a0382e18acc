#pragma once

#include "crypto/Key.h"

#include "FactoryId.h"
#include "Serializeable.h"

#include <QByteArray>
#include <QDataStream>

#include <utility>

namespace crypto {

namespace internal {
// Throws common::exc::UnserialisationError with the reason.
[[noreturn]] void throwBadKeyRecord(const char* reason);
// `bytes` random bytes from the system's secure source.
QByteArray randomBytes(int bytes);
quint64 randomId();
} // namespace internal

template <int Bits>
inline constexpr quint64 kSingleKeyFactoryId = 0;
template <>
inline constexpr quint64 kSingleKeyFactoryId<1024> = 0xA9E73C54;
template <>
inline constexpr quint64 kSingleKeyFactoryId<2048> = 0xA9E73C55;
template <>
inline constexpr quint64 kSingleKeyFactoryId<4096> = 0xA9E73C56;

// A key of Bits bits of material. Its stream form, after the serialisation
// header, is the key id (quint64) and the material as a QByteArray of exactly
// Bits/8 bytes.
template <int Bits>
class SingleKey : public Key, public serialize::Serializeable
{
    static_assert(kSingleKeyFactoryId<Bits> != 0, "keys come in 1024, 2048 and 4096 bits");

public:
    static constexpr int kBytes = Bits / 8;

    static common::factory::FactoryId factoryIdentity() { return common::factory::FactoryId(kSingleKeyFactoryId<Bits>); }

    // Throws common::exc::UnserialisationError when the material has another length.
    SingleKey(quint64 id, QByteArray material)
        : serialize::Serializeable(factoryIdentity()), id_(id), material_(std::move(material))
    {
        if (material_.size() != kBytes) internal::throwBadKeyRecord("wrong key length");
    }

    // Reads the stream form; a short record, a wrong length or bytes after the
    // material throw common::exc::UnserialisationError.
    explicit SingleKey(QDataStream& in) : serialize::Serializeable(in)
    {
        in >> id_ >> material_;
        if (in.status() != QDataStream::Ok) internal::throwBadKeyRecord("truncated key record");
        if (factoryId() != factoryIdentity()) internal::throwBadKeyRecord("foreign class id in key record");
        if (material_.size() != kBytes) internal::throwBadKeyRecord("wrong key length");
        if (!in.atEnd()) internal::throwBadKeyRecord("trailing bytes in key record");
    }

    SingleKey(const SingleKey& other)
        : Key(other), serialize::Serializeable(other.factoryId()), id_(other.id_), material_(other.material_)
    {
    }
    SingleKey& operator=(const SingleKey&) = delete;

    // A new key with random id and material.
    static SingleKey random() { return SingleKey(internal::randomId(), internal::randomBytes(kBytes)); }

    SingleKey* clone() const override { return new SingleKey(*this); }
    quint64 id() const override { return id_; }
    const QByteArray& material() const override { return material_; }

    void writeTo(QDataStream& out) override
    {
        serialize::Serializeable::writeTo(out);
        out << id_ << material_;
    }

private:
    quint64 id_ = 0;
    QByteArray material_;
};

} // namespace crypto

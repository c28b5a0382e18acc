#include "BasicTypeNumbers.h"
#include "CreatorRegistry.h"
#include "Creators.h"
#include "FactoryId.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

using common::factory::CreatorRegistry;
using common::factory::FactoryId;
using common::factory::MultiParameterCreate;

namespace factory_test {

// Base types of registries of their own, so tests do not share entries.
struct Shape
{
    virtual ~Shape() = default;
    virtual int tag() const = 0;
};

struct Circle : Shape
{
    Circle() = default;
    explicit Circle(QDataStream& in) { in >> radius; }
    int tag() const override { return 1; }
    qint32 radius = 0;
};

struct Square : Shape
{
    explicit Square(QDataStream& in)
    {
        in >> side;
        if (side < 0) throw std::invalid_argument("negative side");
    }
    int tag() const override { return 2; }
    qint32 side = 0;
};

struct Other
{
    virtual ~Other() = default;
};

} // namespace factory_test

namespace {

// CRC-32 as in ISO-HDLC and zlib, bit by bit.
quint32 crc32(const std::string& text)
{
    quint32 crc = 0xFFFFFFFF;
    for (unsigned char c : text) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

FactoryId fromWords(quint64 high, quint64 low)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint64(high) << qint64(low);
    }
    QDataStream in(bytes);
    FactoryId id;
    in >> id;
    return id;
}

TEST(FactoryId, ConstructionAndText)
{
    struct Case
    {
        FactoryId id;
        quint64 high;
        quint64 low;
        const char* text;
    };
    const Case cases[] = {
        {FactoryId(5, 0), 0, 5, "05"},
        {FactoryId(5, 7), 5, 7, "57"},
        {FactoryId(0, 0), 0, 0, "00"},
        {FactoryId(), 0, 0, "00"},
        {FactoryId(0x1451DAB1), 0, 0x1451DAB1, "01451dab1"},
        {FactoryId(0xABCDEF, 0xFFFFFFFFFFFFFFFF), 0xABCDEF, 0xFFFFFFFFFFFFFFFF, "abcdefffffffffffffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.id.high(), c.high);
        EXPECT_EQ(c.id.low(), c.low);
        EXPECT_EQ(c.id.toString(), QString::fromLatin1(c.text));
    }
}

TEST(FactoryId, IntegerConversion)
{
    EXPECT_EQ(FactoryId(0x1451DAB1).toInteger(), 0x1451DAB1u);
    try {
        FactoryId(5, 7).toInteger();
        ADD_FAILURE() << "no error";
    } catch (const common::exc::FactoryIdConversionError& e) {
        EXPECT_EQ(e.message(), "Factory-id '57' can not be converted to integer number");
        EXPECT_EQ(e.source(), "N/A");
    }
}

TEST(FactoryId, NameFormIsTheMd5Digest)
{
    // MD5("abc") = 900150983cd24fb0 d6963f7d28e17f72 (RFC 1321 test suite).
    const FactoryId abc(QStringLiteral("abc"));
    EXPECT_EQ(abc.high(), 0x900150983cd24fb0u);
    EXPECT_EQ(abc.low(), 0xd6963f7d28e17f72u);
    EXPECT_EQ(abc, FactoryId(QStringLiteral("abc")));
    EXPECT_THROW(abc.toInteger(), common::exc::FactoryIdConversionError);
    // The name is hashed as Latin-1 bytes, not UTF-8.
    EXPECT_EQ(FactoryId(QString::fromUtf8("\xc3\xa9t\xc3\xa9")).high(), 0x70b06e3087350c8cu);
}

TEST(FactoryId, OrderIsUnsignedHighThenLow)
{
    const FactoryId maxLow(0xFFFFFFFFFFFFFFFF);
    const FactoryId one(1);
    const FactoryId highOne = fromWords(1, 0);
    EXPECT_TRUE(one < maxLow);
    EXPECT_FALSE(maxLow < one);
    EXPECT_TRUE(maxLow < highOne);
    EXPECT_TRUE(fromWords(1, 0xFFFFFFFFFFFFFFFF) < fromWords(0x8000000000000000, 0));
    EXPECT_TRUE(one <= one);
    EXPECT_TRUE(one <= maxLow);
    EXPECT_FALSE(maxLow <= one);
    EXPECT_FALSE(highOne == FactoryId(1));
}

TEST(FactoryId, StreamFormIsSixteenBytesHighFirst)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << FactoryId(0x0102030405060708, 0xF0E0D0C0B0A09080);
    }
    EXPECT_EQ(bytes.toHex(), QByteArray("0102030405060708f0e0d0c0b0a09080"));
    QDataStream in(bytes);
    FactoryId back;
    in >> back;
    EXPECT_EQ(back, FactoryId(0x0102030405060708, 0xF0E0D0C0B0A09080));
}

// The numbers are written into files: they must stay the CRC-32 of the type
// names, and each basic type is registered with a default and a copy creator.
template <class T>
class BasicTypes : public ::testing::Test
{};

template <class T>
struct TypeName;
#define VX_TYPE_NAME(Type)                                                                   \
    template <>                                                                              \
    struct TypeName<Type>                                                                    \
    {                                                                                        \
        static constexpr const char* value = #Type;                                          \
    }
VX_TYPE_NAME(char);
VX_TYPE_NAME(unsigned char);
VX_TYPE_NAME(int);
VX_TYPE_NAME(unsigned int);
VX_TYPE_NAME(long);
VX_TYPE_NAME(unsigned long);
VX_TYPE_NAME(long long);
VX_TYPE_NAME(unsigned long long);
VX_TYPE_NAME(float);
VX_TYPE_NAME(double);
VX_TYPE_NAME(bool);
#undef VX_TYPE_NAME

using BasicTypeList = ::testing::Types<char, unsigned char, int, unsigned int, long, unsigned long, long long,
                                       unsigned long long, float, double, bool>;
TYPED_TEST_SUITE(BasicTypes, BasicTypeList);

TYPED_TEST(BasicTypes, NumberIsCrc32OfTheNameAndBothCreatorsAreRegistered)
{
    using T = TypeParam;
    constexpr quint32 number = common::factory::BasicTypeNumber<T>::value;
    EXPECT_EQ(number, crc32(TypeName<T>::value)) << TypeName<T>::value;

    auto& registry = CreatorRegistry<T>::instance();
    const FactoryId id(number);
    EXPECT_EQ(registry.count(id), 2u);
    const std::unique_ptr<T> made(registry.template create<>(id));
    EXPECT_NE(made, nullptr);
    const std::unique_ptr<T> copy(registry.template create<T>(id, T(1)));
    EXPECT_EQ(*copy, T(1));
}

TEST(BasicTypeNumbers, KnownValues)
{
    // Spot checks against the published CRC-32 check value and the file numbers.
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(common::factory::BasicTypeNumber<int>::value, 0x1451DAB1u);
    EXPECT_EQ(common::factory::BasicTypeNumber<long>::value, 0x3B97A968u);
}

TEST(CreatorRegistry, CreatesWithTheFirstCreatorOfTheRightParameters)
{
    auto& shapes = CreatorRegistry<factory_test::Shape>::instance();
    const FactoryId id(0x5A0001);
    shapes.add(id, new MultiParameterCreate<factory_test::Shape, factory_test::Circle>);
    shapes.add(id, new MultiParameterCreate<factory_test::Shape, factory_test::Circle, QDataStream&>);
    shapes.add(id, new MultiParameterCreate<factory_test::Shape, factory_test::Square, QDataStream&>);
    EXPECT_EQ(shapes.count(id), 3u);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(9);
    }
    QDataStream in(bytes);
    const std::unique_ptr<factory_test::Shape> made(shapes.create<QDataStream&>(id, in));
    ASSERT_EQ(made->tag(), 1);
    EXPECT_EQ(static_cast<factory_test::Circle&>(*made).radius, 9);
    const std::unique_ptr<factory_test::Shape> plain(shapes.create<>(id));
    EXPECT_EQ(plain->tag(), 1);

    // Registries are per base type.
    EXPECT_EQ(CreatorRegistry<factory_test::Other>::instance().count(id), 0u);
}

TEST(CreatorRegistry, MissingCreatorNamesIdAndBaseType)
{
    auto& shapes = CreatorRegistry<factory_test::Shape>::instance();
    const FactoryId onlyDefault(0x5A0002);
    shapes.add(onlyDefault, new MultiParameterCreate<factory_test::Shape, factory_test::Circle>);
    QDataStream in;
    const std::pair<FactoryId, std::string> cases[] = {
        {onlyDefault, "No creator found [1 parameter creator] for type 05a0002(factory_test::Shape)"},
        {FactoryId(0x5A00FF), "No creator found [1 parameter creator] for type 05a00ff(factory_test::Shape)"},
    };
    for (const auto& [id, message] : cases) {
        try {
            shapes.create<QDataStream&>(id, in);
            ADD_FAILURE() << "no error";
        } catch (const common::exc::NoSuchCreatorException& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    EXPECT_EQ(shapes.count(onlyDefault), 1u); // a failed create changes nothing
}

TEST(CreatorRegistry, CreatorErrorsPassUnchanged)
{
    auto& shapes = CreatorRegistry<factory_test::Shape>::instance();
    const FactoryId id(0x5A0003);
    shapes.add(id, new MultiParameterCreate<factory_test::Shape, factory_test::Square, QDataStream&>);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(-1);
    }
    QDataStream in(bytes);
    EXPECT_THROW(shapes.create<QDataStream&>(id, in), std::invalid_argument);
}

TEST(Functor, ClonesCallLikeTheOriginal)
{
    struct Scale
    {
        int factor;
        int apply(int x) const { return factor * x; }
    };
    using Bound = common::function::internal::MemberFunctionPointer<int, decltype(&Scale::apply), Scale, int>;
    const std::unique_ptr<common::function::Functor<int, int>> f(new Bound(&Scale::apply, Scale{3}));
    const std::unique_ptr<common::function::Functor<int, int>> g(f->clone());
    EXPECT_EQ((*g)(5), 15);

    const std::unique_ptr<common::function::FunctorHandle> handle(
        new MultiParameterCreate<factory_test::Shape, factory_test::Circle>);
    const std::unique_ptr<common::Cloneable> copy(handle->clone());
    auto* creator = dynamic_cast<common::function::Functor<factory_test::Shape*>*>(copy.get());
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(std::unique_ptr<factory_test::Shape>((*creator)())->tag(), 1);
}

} // namespace

#include "CreatorRegistry.h"
#include "Creators.h"
#include "ObjectIO.h"
#include "Serializeable.h"
#include "UniqueObjectRegistry.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using common::factory::FactoryId;
using serialize::ObjectIO;
using serialize::Serializeable;
using serialize::UniqueObjectRegistry;

namespace {

constexpr quint32 kSampleNumber = 0x7E570001;

// A serialisable class with one field of its own; a negative field is an error
// of its stream constructor.
class Sample : public Serializeable
{
public:
    explicit Sample(qint32 field, const common::version& v = common::version())
        : Serializeable(FactoryId(kSampleNumber)), field(field)
    {
        setVersion(v);
    }
    explicit Sample(QDataStream& in) : Serializeable(in)
    {
        in >> field;
        if (field < 0) throw std::invalid_argument("negative field");
    }

    QDataStream& readFrom(QDataStream& in) override
    {
        Serializeable::readFrom(in);
        return in >> field;
    }
    void writeTo(QDataStream& out) override
    {
        Serializeable::writeTo(out);
        out << field;
    }

    qint32 field = 0;
};

class Serialisation : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        common::factory::CreatorRegistry<Serializeable>::instance().add(
            FactoryId(kSampleNumber), new common::factory::MultiParameterCreate<Serializeable, Sample, QDataStream&>);
    }

    static QByteArray header(qint64 objectId)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << FactoryId(kSampleNumber) << objectId << common::version(6, 11, 47, '.') << qint32(3);
        return bytes;
    }
};

TEST_F(Serialisation, NewObjectWritesItsHeader)
{
    Sample s(5);
    EXPECT_FALSE(s.isWritten());
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        s.writeTo(out);
    }
    EXPECT_EQ(bytes.toHex(' '), QByteArray("00 00 00 00 00 00 00 00 00 00 00 00 7e 57 00 01 " // factory id
                                           "00 00 00 00 00 00 00 00 "                         // object id
                                           "2e 00 00 00 00 00 00 00 00 "                      // version
                                           "00 00 00 05"));                                   // own field
    EXPECT_EQ(s.objectId(), 0);
    EXPECT_TRUE(s.isWritten());
    EXPECT_FALSE(s.isRead());
}

TEST_F(Serialisation, ReadObjectKeepsTheStoredId)
{
    QDataStream in(header(42));
    Sample s(in);
    EXPECT_EQ(s.objectId(), 42);
    EXPECT_EQ(s.storedObjectId(), 42);
    EXPECT_TRUE(s.isRead());
    EXPECT_EQ(s.version().toString(), "6.11.47");
    EXPECT_TRUE(s.readVersion() == s.version());
    EXPECT_EQ(s.factoryId(), FactoryId(kSampleNumber));
    EXPECT_EQ(s.field, 3);

    QByteArray again;
    {
        QDataStream out(&again, QIODevice::WriteOnly);
        s.writeTo(out);
    }
    EXPECT_EQ(again, header(42));
}

TEST_F(Serialisation, RecordCarriesIdAndVersionTwice)
{
    Sample s(7, common::version(6, 11, 47, '.'));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ObjectIO::instance().writeObject(s, out);
    }
    const QByteArray id = QByteArray::fromHex("0000000000000000000000007e570001");
    const QByteArray objectId = QByteArray::fromHex("0000000000000000");
    const QByteArray version = QByteArray::fromHex("2e00000006000b002f");
    const QByteArray expected = id + version                  // the record's own
                                + QByteArray::fromHex("00000025") // payload length
                                + id + objectId + version + QByteArray::fromHex("00000007");
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    QDataStream in(bytes);
    const std::unique_ptr<Serializeable> back = ObjectIO::instance().readObject(in);
    auto* sample = dynamic_cast<Sample*>(back.get());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->factoryId(), s.factoryId());
    EXPECT_EQ(sample->objectId(), s.objectId());
    EXPECT_EQ(sample->version().value(), s.version().value());
    EXPECT_EQ(sample->field, 7);
    EXPECT_TRUE(in.atEnd());
}

TEST_F(Serialisation, UnknownIdNamesIdAndBaseType)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << FactoryId(0xDEAD) << common::version() << QByteArray("payload");
        out << qint32(99);
    }
    QDataStream in(bytes);
    try {
        ObjectIO::instance().readObject(in);
        ADD_FAILURE() << "no error";
    } catch (const common::exc::NoSuchCreatorException& e) {
        EXPECT_EQ(e.message(), "No creator found [1 parameter creator] for type 0dead(serialize::Serializeable)");
    }
    qint32 next = 0;
    in >> next; // the record was read whole
    EXPECT_EQ(next, 99);
}

TEST_F(Serialisation, ReadAllReturnsRecordsInOrder)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (qint32 f : {1, 2, 3}) {
            Sample s(f);
            ObjectIO::instance().writeObject(s, out);
        }
    }
    QDataStream in(bytes);
    const auto all = ObjectIO::instance().readAll(in);
    ASSERT_EQ(all.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<Sample&>(*all[i]).field, i + 1);

    QDataStream empty(QByteArray{});
    EXPECT_TRUE(ObjectIO::instance().readAll(empty).empty());

    QByteArray failing;
    {
        QDataStream out(&failing, QIODevice::WriteOnly);
        Sample ok(1);
        Sample bad(-1);
        ObjectIO::instance().writeObject(ok, out);
        ObjectIO::instance().writeObject(bad, out);
    }
    QDataStream failingIn(failing);
    EXPECT_THROW(ObjectIO::instance().readAll(failingIn), std::invalid_argument);
}

TEST_F(Serialisation, MovingHandsTheIdOver)
{
    QDataStream in(header(42));
    Sample source(in);
    Sample moved(std::move(source));
    EXPECT_EQ(source.objectId(), 0);
    EXPECT_EQ(moved.objectId(), 42);
    EXPECT_EQ(moved.storedObjectId(), 42);
    EXPECT_FALSE(moved.isRead());
    EXPECT_EQ(moved.readVersion().value(), 0u);
    EXPECT_EQ(moved.version().toString(), "6.11.47");

    QDataStream again(header(43));
    Sample target(again);
    target = std::move(moved);
    EXPECT_EQ(moved.objectId(), 0);
    EXPECT_EQ(target.objectId(), 42);
    EXPECT_TRUE(target.isRead()); // assignment keeps the target's own read state
}

TEST(ObjectIO, AttachListsEachObjectOnce)
{
    Sample a(1);
    Sample b(2);
    Sample c(3);
    auto& io = ObjectIO::instance();
    io.attach(&a);
    io.attach(&b);
    io.attach(&a);
    io.attach(&c);
    io.detach(&b);
    Sample stranger(4);
    io.detach(&stranger);
    EXPECT_EQ(io.attached(), (std::vector<Serializeable*>{&a, &c}));
    io.detach(&a);
    io.detach(&c);
    EXPECT_TRUE(io.attached().empty());
}

TEST(UniqueObjectRegistry, IsInertExceptSnapshots)
{
    auto& registry = UniqueObjectRegistry::instance();
    Sample s(1);
    EXPECT_EQ(registry.take(&s, 7), 7);
    EXPECT_EQ(registry.take(&s, 0), 0);
    EXPECT_EQ(registry.find(7), nullptr);
    EXPECT_TRUE(registry.ids().empty());

    const UniqueObjectRegistry::Snapshot before = registry.snapshot();
    EXPECT_TRUE(before.ids.empty());
    registry.restore({{1, 2}, {{1, 10}}, {{10, 1}}});
    UniqueObjectRegistry::Snapshot restored = registry.snapshot();
    EXPECT_EQ(restored.ids, (std::set<qint64>{1, 2}));
    EXPECT_EQ(restored.objectById, (std::map<qint64, qint64>{{1, 10}}));
    registry.clear();
    const UniqueObjectRegistry::Snapshot cleared = registry.snapshot();
    EXPECT_TRUE(cleared.ids.empty());
    EXPECT_TRUE(cleared.objectById.empty());
    EXPECT_EQ(cleared.idByObject, (std::map<qint64, qint64>{{10, 1}}));
    registry.restore(before);
}

} // namespace

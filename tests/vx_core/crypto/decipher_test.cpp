#include "crypto_test_support.h"

#include "crypto/SingleKey.h"
#include "crypto/XorStreamAlgorithm.h"
#include "crypto/crypto_errors.h"
#include "crypto/decrypting_device.h"
#include "crypto/encipher.h"

#include "CreatorRegistry.h"
#include "ObjectIO.h"

#include <QBuffer>
#include <QDataStream>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using crypto::SingleKey;
using vx::test::decipherAll;

const char* const kUndecipherable = "Protected data cannot be deciphered: wrong key or damaged file";

// Reads sequentially only, like a pipe: no seeking back.
class Pipe : public QIODevice
{
public:
    explicit Pipe(QByteArray bytes) : bytes_(std::move(bytes)) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return bytes_.size() - taken_ + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, bytes_.size() - taken_);
        std::copy_n(bytes_.constData() + taken_, n, data);
        taken_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 taken_ = 0;
};

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 131 + 7) & 0xFF);
    return bytes;
}

class Deciphering : public ::testing::Test
{
protected:
    Deciphering() { store_->add(key_); }

    vx::test::FreshKeyStore store_;
    const SingleKey<2048> key_ = SingleKey<2048>::random();
};

TEST_F(Deciphering, RoundTripGivesTheSameBytes)
{
    const auto small = SingleKey<1024>::random();
    const auto large = SingleKey<4096>::random();
    store_->add(small);
    store_->add(large);
    const crypto::Key* keys[] = {&small, &key_, &large};
    // Around the 32-byte keystream block, counted with and without the
    // 4-byte count in front of the plain bytes.
    const qsizetype sizes[] = {0, 1, 28, 31, 32, 33, 1 << 20};
    int k = 0;
    for (qsizetype size : sizes) {
        const QByteArray plain = patterned(size);
        const QByteArray file = crypto::encipher(plain, *keys[k++ % 3]);
        EXPECT_EQ(decipherAll(file), plain) << size;
    }
    const QByteArray text = "FUNCTION GHSERAL 298.15 -7976.15+137.093038*T; 700 N !";
    const QByteArray once = crypto::encipher(text, key_);
    const QByteArray twice = crypto::encipher(text, key_);
    EXPECT_NE(once, twice);
    EXPECT_EQ(once.size(), twice.size());
    EXPECT_FALSE(once.contains("137.093038"));
}

TEST_F(Deciphering, PlainInputAndUnfitDevicesGiveNull)
{
    QByteArray file = crypto::encipher("data", key_);
    for (QIODevice::OpenMode mode : {QIODevice::NotOpen, QIODevice::WriteOnly, QIODevice::ReadWrite}) {
        QBuffer buffer(&file);
        if (mode != QIODevice::NotOpen) ASSERT_TRUE(buffer.open(mode));
        EXPECT_EQ(crypto::openDecryptingDevice(buffer), nullptr) << int(mode);
    }
    QByteArray plain = "ELEMENT AL FCC_A1 26.98 4577.3 28.3 !\n";
    Pipe pipe(plain);
    ASSERT_TRUE(pipe.open(QIODevice::ReadOnly));
    EXPECT_EQ(crypto::openDecryptingDevice(pipe), nullptr);
    EXPECT_EQ(pipe.readAll(), plain);
}

TEST_F(Deciphering, SequentialSourceIsDeciphered)
{
    QByteArray file = crypto::encipher("through a pipe", key_);
    Pipe pipe(file);
    ASSERT_TRUE(pipe.open(QIODevice::ReadOnly));
    std::unique_ptr<QIODevice> plain = crypto::openDecryptingDevice(pipe);
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(plain->open(QIODevice::ReadOnly));
    EXPECT_TRUE(plain->isSequential());
    EXPECT_EQ(plain->readAll(), "through a pipe");
    EXPECT_EQ(plain->write("x"), -1);
}

TEST_F(Deciphering, UnknownAlgorithmThrowsAndRestoresThePosition)
{
    QByteArray marker;
    QDataStream(&marker, QIODevice::WriteOnly) << qint64(crypto::kEncipheredStreamMarker);
    const auto key = SingleKey<1024>::random();
    QByteArray keyObject;
    {
        QDataStream out(&keyObject, QIODevice::WriteOnly);
        SingleKey<1024> copy(key);
        serialize::ObjectIO::instance().writeObject(copy, out);
    }
    // An id nobody registered, and a registered class that is no algorithm.
    const QByteArray records[] = {vx::test::objectRecord(0x2FFF4F04, "payload"), keyObject};
    for (const QByteArray& record : records) {
        for (bool sequential : {false, true}) {
            QByteArray bytes = "head" + marker + record + "rest";
            std::unique_ptr<QIODevice> device;
            if (sequential)
                device = std::make_unique<Pipe>(bytes);
            else
                device = std::make_unique<QBuffer>(&bytes);
            ASSERT_TRUE(device->open(QIODevice::ReadOnly));
            ASSERT_EQ(device->read(4), "head");
            try {
                crypto::openDecryptingDevice(*device);
                ADD_FAILURE() << "no error";
            } catch (const common::exc::KeyNotFoundError& e) {
                EXPECT_EQ(e.message(), "Can not find requested algorithm!");
            }
            EXPECT_EQ(device->readAll(), marker + record + "rest") << sequential;
        }
    }
}

TEST_F(Deciphering, MissingKeyThrowsKeyNotFound)
{
    const auto absent = SingleKey<1024>::random();
    QByteArray file = crypto::encipher("data", absent);
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    try {
        crypto::openDecryptingDevice(buffer);
        FAIL() << "no error";
    } catch (const common::exc::KeyNotFoundError& e) {
        EXPECT_EQ(e.message(), "No key for protected data (key " + std::to_string(absent.id()) + ")");
    }
    EXPECT_EQ(buffer.pos(), 0);
}

TEST_F(Deciphering, WrongKeyDeliversNoByte)
{
    const SingleKey<2048> impostor(key_.id(), SingleKey<2048>::random().material());
    QByteArray file = crypto::encipher("secret statements", impostor);
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    std::unique_ptr<QIODevice> plain = crypto::openDecryptingDevice(buffer);
    ASSERT_NE(plain, nullptr);
    try {
        plain->open(QIODevice::ReadOnly);
        FAIL() << "no error";
    } catch (const common::exc::DecryptionError& e) {
        EXPECT_EQ(e.message(), kUndecipherable);
    }
    EXPECT_FALSE(plain->isOpen());
    EXPECT_EQ(plain->readAll(), QByteArray());
    EXPECT_EQ(plain->bytesAvailable(), 0);
}

TEST_F(Deciphering, ChangedOrCutFileIsRefused)
{
    const QByteArray plain = patterned(100);
    const QByteArray file = crypto::encipher(plain, key_);
    // Layout from the end: tag (32) before the ciphertext (4 + 100), the
    // length (8) before the tag, the nonce (16) before the length.
    const qsizetype cipher = file.size() - 104;
    const qsizetype tag = cipher - 32;
    const qsizetype length = tag - 8;
    const qsizetype nonce = length - 16;
    const qsizetype format = nonce - 9;
    ASSERT_EQ(qFromBigEndian<quint64>(file.constData() + length), 104u);
    ASSERT_EQ(qFromBigEndian<quint64>(file.constData() + format + 1), key_.id());

    struct Case
    {
        const char* what;
        qsizetype at;
    };
    const Case flips[] = {{"format", format},         {"nonce", nonce + 5},  {"length", length + 7},
                          {"length high", length},    {"tag", tag + 31},     {"count", cipher},
                          {"ciphertext", cipher + 50}, {"last byte", file.size() - 1}};
    for (const Case& c : flips) {
        QByteArray damaged = file;
        damaged[c.at] = char(damaged[c.at] ^ 0x01);
        EXPECT_THROW(decipherAll(damaged), common::exc::DecryptionError) << c.what;
    }
    EXPECT_THROW(decipherAll(file.left(file.size() - 1)), common::exc::DecryptionError);
    EXPECT_THROW(decipherAll(file.left(cipher)), common::exc::DecryptionError);
    EXPECT_THROW(decipherAll(file + "x"), common::exc::DecryptionError);
}

TEST(CryptoFactory, AlgorithmRecordRoundTripsUnderItsIntegerId)
{
    const auto key = SingleKey<1024>::random();
    QByteArray ciphertext;
    crypto::XorStreamAlgorithm algorithm = crypto::XorStreamAlgorithm::encipher("abc", key, ciphertext);
    QByteArray record;
    {
        QDataStream out(&record, QIODevice::WriteOnly);
        serialize::ObjectIO::instance().writeObject(algorithm, out);
    }
    // The record starts with the integer form of the id: high word 0, low word 0x2FFF4F03.
    EXPECT_EQ(record.left(16).toHex(), "000000000000000000000000" "2fff4f03");

    QDataStream in(record);
    std::unique_ptr<serialize::Serializeable> object = serialize::ObjectIO::instance().readObject(in);
    auto* read = dynamic_cast<crypto::XorStreamAlgorithm*>(object.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->factoryId(), common::factory::FactoryId(0x2FFF4F03));
    EXPECT_EQ(read->keyId(), key.id());
    EXPECT_EQ(read->cipherLength(), 3u);
    EXPECT_EQ(read->decipher(ciphertext, key), "abc");

    // The same record through the algorithm registry.
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        algorithm.writeTo(out);
    }
    QDataStream payloadIn(payload);
    std::unique_ptr<crypto::Algorithm> viaBase(
        common::factory::CreatorRegistry<crypto::Algorithm>::instance().create<QDataStream&>(
            common::factory::FactoryId(0x2FFF4F03), payloadIn));
    EXPECT_EQ(viaBase->decipher(ciphertext, key), "abc");
}

template <int Bits>
void expectKeyFromFactory(quint64 classId)
{
    auto key = SingleKey<Bits>::random();
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        key.writeTo(out);
    }
    QDataStream keyIn(payload);
    const std::unique_ptr<crypto::Key> made(
        common::factory::CreatorRegistry<crypto::Key>::instance().create<QDataStream&>(
            common::factory::FactoryId(classId), keyIn));
    EXPECT_EQ(made->material().size(), Bits / 8);
    EXPECT_EQ(made->id(), key.id());
    EXPECT_EQ(made->material(), key.material());

    QDataStream objectIn(payload);
    const std::unique_ptr<serialize::Serializeable> object(
        common::factory::CreatorRegistry<serialize::Serializeable>::instance().create<QDataStream&>(
            common::factory::FactoryId(classId), objectIn));
    EXPECT_NE(dynamic_cast<SingleKey<Bits>*>(object.get()), nullptr);
}

TEST(CryptoFactory, KeyIdsCreateKeysOfTheirSize)
{
    expectKeyFromFactory<1024>(0xA9E73C54);
    expectKeyFromFactory<2048>(0xA9E73C55);
    expectKeyFromFactory<4096>(0xA9E73C56);
}

} // namespace

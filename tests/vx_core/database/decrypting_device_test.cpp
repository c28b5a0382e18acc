#include "crypto/KeyStore.h"
#include "crypto/crypto_errors.h"
#include "crypto/decrypting_device.h"

#include "environment_guards.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray MarkerThen(const QByteArray& rest)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(crypto::kEncipheredStreamMarker);
    return bytes + rest;
}

TEST(DecryptingDevice, PlainDataGivesNullAtUnchangedPosition)
{
    const QByteArray cases[] = {
        "ELEMENT AL FCC_A1 26.98 4577.3 28.3 !\n",
        "short",                                  // fewer than eight bytes
        MarkerThen("").left(7),                   // a cut marker
        QByteArray("xx") + MarkerThen("").mid(1), // marker bytes at the wrong place
    };
    for (QByteArray bytes : cases) {
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        ASSERT_TRUE(buffer.seek(1));
        EXPECT_EQ(crypto::openDecryptingDevice(buffer), nullptr);
        EXPECT_EQ(buffer.pos(), 1);
    }
}

TEST(DecryptingDevice, MarkerWithoutAlgorithmThrowsAndRestoresPosition)
{
    QByteArray bytes = "head" + MarkerThen("\x2f\xff\x4f\x03 enciphered rest");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(buffer.seek(4));
    try {
        crypto::openDecryptingDevice(buffer);
        FAIL() << "no error";
    } catch (const common::exc::KeyNotFoundError& e) {
        EXPECT_EQ(e.message(), "Can not find requested algorithm!");
    }
    EXPECT_EQ(buffer.pos(), 4);
}

TEST(DecryptingDevice, DeviceNotOpenForReadingOnlyGivesNull)
{
    QByteArray bytes = MarkerThen("rest");
    for (QIODevice::OpenMode mode : {QIODevice::NotOpen, QIODevice::WriteOnly, QIODevice::ReadWrite}) {
        QBuffer buffer(&bytes);
        if (mode != QIODevice::NotOpen)
            ASSERT_TRUE(buffer.open(mode));
        EXPECT_EQ(crypto::openDecryptingDevice(buffer), nullptr) << int(mode);
    }
}

TEST(KeyStore, KeyDirectoryIsCreatedUnderTheUserDataFolder)
{
    QTemporaryDir temp;
    const QString user = temp.path() + "/user";
    vx::test::UserDataSetting userGuard{user};
    const QString folder = crypto::KeyStore::keyDirectory();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_EQ(QDir::cleanPath(folder), user + "/keys");
    EXPECT_EQ(crypto::KeyStore::keysDirectory(), folder);
    EXPECT_EQ(&crypto::KeyStore::instance(), &crypto::KeyStore::instance(true));
}

} // namespace

#include "crypto_test_support.h"

#include "../database/reader_support.h"

#include "crypto/KeyStore.h"
#include "crypto/SingleKey.h"
#include "crypto/XorStreamAlgorithm.h"
#include "crypto/key_file.h"

#include "ObjectIO.h"
#include "environment_guards.h"
#include "test_support.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using crypto::KeyStore;
using crypto::SingleKey;
using vx::test::keyRecord;

QByteArray keyFileBytes(const std::vector<const crypto::Key*>& keys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.vxk");
    EXPECT_TRUE(crypto::writeKeyFile(path, keys));
    return vx::test::readFile(path);
}

class KeyFiles : public ::testing::Test
{
protected:
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir_.filePath(name);
        vx::test::writeFile(path, bytes);
        return path;
    }
    std::string LoadLine(const QString& path, const std::string& outcome) const
    {
        return "Loading key file '" + path.toStdString() + "':" + outcome + "\n";
    }

    QTemporaryDir dir_;
    vx::test::FreshKeyStore store_;
    vx::test::PrintedText printed_;
};

TEST_F(KeyFiles, GoodFileLoadsKeysOfAllThreeSizes)
{
    const auto k1 = SingleKey<1024>::random();
    const auto k2 = SingleKey<2048>::random();
    const auto k4 = SingleKey<4096>::random();
    const QString path = Write("good.vxk", keyFileBytes({&k1, &k2, &k4}));
    const auto stray = SingleKey<1024>::random();
    Write("notes.txt", keyFileBytes({&stray})); // not a key file by name

    KeyStore::loadKeyFiles(*store_, dir_.path());

    EXPECT_EQ(printed_.In(vx::io::Message), LoadLine(path, " 3 key(s) loaded"));
    EXPECT_EQ(store_->size(), 3);
    for (const crypto::Key* key : std::initializer_list<const crypto::Key*>{&k1, &k2, &k4}) {
        const std::unique_ptr<crypto::Key> found = store_->find(key->id());
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found.get(), key);
        EXPECT_EQ(found->material(), key->material());
    }
    EXPECT_EQ(store_->find(k1.id() ^ 1), nullptr);
}

TEST_F(KeyFiles, BadFileLoadsNoneOfItsKeysAndLoadingGoesOn)
{
    const auto good = SingleKey<2048>::random();
    const auto first = SingleKey<1024>::random(); // the good record at the head of every bad file
    const QByteArray head = keyFileBytes({&first});
    QByteArray algorithmRecord;
    {
        QByteArray ciphertext;
        auto algorithm = crypto::XorStreamAlgorithm::encipher("x", first, ciphertext);
        QDataStream out(&algorithmRecord, QIODevice::WriteOnly);
        serialize::ObjectIO::instance().writeObject(algorithm, out);
    }
    const QByteArray second = keyRecord(0xA9E73C55, 42, QByteArray(256, 'k'));
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"a_truncated.vxk", head + second.left(second.size() - 10), "truncated key record"},
        {"b_unknown_class.vxk", head + keyRecord(0x12345678, 42, QByteArray(128, 'k')), "foreign class id"},
        {"c_algorithm_class.vxk", head + algorithmRecord, "foreign class id"},
        {"d_short_material.vxk", head + keyRecord(0xA9E73C54, 42, QByteArray(127, 'k')), "wrong key length"},
        {"e_long_material.vxk", head + keyRecord(0xA9E73C56, 42, QByteArray(513, 'k')), "wrong key length"},
        {"f_oversized.vxk", head + keyRecord(0xA9E73C56, 42, QByteArray(512, 'k'), QByteArray(70000, 'x')),
         "over 64 KiB"},
        {"g_trailing.vxk", head + "xy", "trailing bytes"},
        {"h_tail_in_record.vxk", head + keyRecord(0xA9E73C54, 42, QByteArray(128, 'k'), "z"), "trailing bytes"},
    };
    for (const Case& c : cases) Write(c.name, c.bytes);
    const QString goodPath = Write("z_good.vxk", keyFileBytes({&good}));

    store_->load(dir_.path());

    EXPECT_EQ(store_->size(), 1);
    EXPECT_EQ(store_->find(first.id()), nullptr);
    EXPECT_NE(store_->find(good.id()), nullptr);
    // One line per file in name order, each with its reason.
    const std::string text = printed_.In(vx::io::Message);
    size_t at = 0;
    for (const Case& c : cases) {
        const std::string start = "Loading key file '" + dir_.filePath(c.name).toStdString() + "': failed: ";
        const size_t found = text.find(start, at);
        ASSERT_NE(found, std::string::npos) << c.name << "\n" << text;
        const std::string line = text.substr(found, text.find('\n', found) - found);
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        at = found + 1;
    }
    EXPECT_NE(text.find(LoadLine(goodPath, " 1 key(s) loaded"), at), std::string::npos) << text;
}

TEST_F(KeyFiles, FirstOfTwoKeysWithOneIdWins)
{
    const auto original = SingleKey<1024>::random();
    const SingleKey<1024> clash(original.id(), SingleKey<1024>::random().material());
    const auto other = SingleKey<4096>::random();
    Write("a.vxk", keyFileBytes({&original}));
    const QString later = Write("b.vxk", keyFileBytes({&clash, &other}));

    store_->load(dir_.path());

    EXPECT_EQ(store_->size(), 2);
    EXPECT_EQ(store_->find(original.id())->material(), original.material());
    EXPECT_NE(printed_.In(vx::io::Message).find(LoadLine(
                  later, " 1 key(s) loaded, duplicate key " + std::to_string(original.id()) + " ignored")),
              std::string::npos)
        << printed_.All();
}

TEST_F(KeyFiles, EmptyFolderLoadsNothingAndFreshStoreIsEmpty)
{
    store_->load(dir_.path());
    EXPECT_EQ(store_->size(), 0);
    EXPECT_EQ(printed_.All(), "");

    const auto key = SingleKey<1024>::random();
    ASSERT_TRUE(store_->add(key));
    EXPECT_FALSE(store_->add(key));
    EXPECT_EQ(&KeyStore::instance(true), &KeyStore::instance());
    EXPECT_EQ(store_->size(), 0);
    EXPECT_EQ(store_->find(key.id()), nullptr);
}

TEST_F(KeyFiles, KeyDirectoryCreatesAMissingFolderWithItsParents)
{
    const QString user = dir_.filePath("deep/er/user");
    vx::test::UserDataSetting setting{user};
    const QString folder = KeyStore::keysDirectory();
    EXPECT_EQ(QDir::cleanPath(folder), user + "/keys");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(KeyFiles, KeyDirectoryNeverCreatesAFolderInTheApplicationTree)
{
    const QString app = dir_.filePath("app");
    ASSERT_TRUE(QDir().mkpath(app));
    vx::test::UserDataSetting setting{QString()};
    vx::test::ApplicationDirectory application{app};
    KeyStore::keysDirectory();
    EXPECT_FALSE(QFileInfo::exists(app + "/keys"));
}

} // namespace

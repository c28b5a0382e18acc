#include "crypto/key_file.h"

#include "crypto/SingleKey.h"

#include "FactoryId.h"
#include "ObjectIO.h"
#include "Serializeable.h"
#include "version.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace crypto {

namespace {

// Factory id (16 bytes), version (9 bytes), payload length (4 bytes).
constexpr qint64 kRecordHeaderBytes = 29;

bool isKeyClass(const common::factory::FactoryId& id)
{
    return id == SingleKey<1024>::factoryIdentity() || id == SingleKey<2048>::factoryIdentity() ||
           id == SingleKey<4096>::factoryIdentity();
}

// Checks the record header at the stream's position before the factory sees
// it, so that neither a foreign class nor a huge length gets that far.
void checkRecordHeader(QDataStream& in, qint64 remaining)
{
    if (remaining < kRecordHeaderBytes) internal::throwBadKeyRecord("trailing bytes after the last key");
    common::factory::FactoryId id;
    common::version recordVersion;
    quint32 length = 0;
    in >> id >> recordVersion >> length;
    if (!isKeyClass(id)) internal::throwBadKeyRecord("foreign class id in key record");
    if (length == 0xFFFFFFFFu || length > kMaxKeyRecordBytes) internal::throwBadKeyRecord("key record over 64 KiB");
    if (length > remaining - kRecordHeaderBytes) internal::throwBadKeyRecord("truncated key record");
}

} // namespace

std::vector<std::unique_ptr<Key>> readKeyFile(const QString& path)
{
    // Read record by record: no record may be larger than the cap, whatever
    // the size of the file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) internal::throwBadKeyRecord("file cannot be read");
    QDataStream in(&file);

    std::vector<std::unique_ptr<Key>> keys;
    while (!file.atEnd()) {
        const qint64 start = file.pos();
        checkRecordHeader(in, file.size() - start);
        file.seek(start);
        std::unique_ptr<serialize::Serializeable> object = serialize::ObjectIO::instance().readObject(in);
        auto* key = dynamic_cast<Key*>(object.get());
        if (!key) internal::throwBadKeyRecord("foreign class id in key record");
        object.release();
        keys.emplace_back(key);
    }
    return keys;
}

bool writeKeyFile(const QString& path, const std::vector<const Key*>& keys)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QDataStream out(&file);
    for (const Key* key : keys) {
        const std::unique_ptr<Key> copy(key->clone());
        auto* object = dynamic_cast<serialize::Serializeable*>(copy.get());
        if (!object) return false;
        serialize::ObjectIO::instance().writeObject(*object, out);
    }
    return out.status() == QDataStream::Ok && file.commit();
}

} // namespace crypto

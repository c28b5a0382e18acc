#include "crypto/KeyStore.h"

#include "crypto/key_file.h"

#include "io/category.h"
#include "io/print.h"

#include "environment.h"
#include "exceptions.h"

#include <QDir>
#include <QMutexLocker>

namespace crypto {

KeyStore& KeyStore::instance(bool fresh)
{
    static KeyStore store;
    if (fresh) {
        QMutexLocker lock(&store.mutex_);
        store.keys_.clear();
        store.loaded_ = false;
    }
    return store;
}

QString KeyStore::keyDirectory()
{
    namespace env = common::environment;
    const QString folder = env::dataSubDirectory(env::Keys);
    // Only the user's own folder is ever made; without one the application's
    // folder is read where it exists, never created in the installed tree.
    if (!folder.isEmpty() && folder == env::userDataSubDirectory(env::Keys))
        QDir().mkpath(folder);
    return folder;
}

void KeyStore::load(const QString& directory)
{
    QMutexLocker lock(&mutex_);
    loaded_ = true;
    const QDir dir(directory);
    const QStringList names = dir.entryList({"*.vxk"}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        QString outcome;
        try {
            int added = 0;
            QString duplicates;
            for (const std::unique_ptr<Key>& key : readKeyFile(path)) {
                if (add(*key))
                    ++added;
                else
                    duplicates += QStringLiteral(", duplicate key %1 ignored").arg(key->id());
            }
            outcome = QStringLiteral(" %1 key(s) loaded").arg(added) + duplicates;
        } catch (const common::exc::Exception& e) {
            outcome = " failed: " + QString::fromStdString(e.message());
        }
        vx::io::print(vx::io::Message, "Loading key file '", path, "':", outcome, vx::io::endl);
    }
}

void KeyStore::loadOnceIfEmpty()
{
    QMutexLocker lock(&mutex_);
    if (keys_.empty() && !loaded_) load(keyDirectory());
}

bool KeyStore::add(const Key& key)
{
    QMutexLocker lock(&mutex_);
    if (keys_.count(key.id())) return false;
    keys_.emplace(key.id(), std::unique_ptr<Key>(key.clone()));
    return true;
}

std::unique_ptr<Key> KeyStore::find(quint64 id) const
{
    QMutexLocker lock(&mutex_);
    const auto it = keys_.find(id);
    return it == keys_.end() ? nullptr : std::unique_ptr<Key>(it->second->clone());
}

int KeyStore::size() const
{
    QMutexLocker lock(&mutex_);
    return int(keys_.size());
}

} // namespace crypto

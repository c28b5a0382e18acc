#include "crypto/KeyStore.h"

#include "environment.h"

#include <QDir>

namespace crypto {

KeyStore& KeyStore::instance(bool /*fresh: nothing to empty while no key can be loaded*/)
{
    static KeyStore store;
    return store;
}

QString KeyStore::keyDirectory()
{
    const QString folder = common::environment::dataSubDirectory(common::environment::Keys);
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

void KeyStore::load(const QString& /*directory: no key file format is supported yet*/) {}

} // namespace crypto

#pragma once

#include <QString>

namespace crypto {

// The process-wide store of the keys of protected databases. Key files are
// not supported in this build yet: the store stays empty and loading reads
// no file.
class KeyStore
{
public:
    // The process-wide store, empty on first use; fresh empties it again.
    static KeyStore& instance(bool fresh = false);

    // The user's keys folder (data folder of the kind keys), created with its
    // parents when missing; empty when no data folder is known. Both names
    // are used by the start-up code.
    static QString keyDirectory();
    static QString keysDirectory() { return keyDirectory(); }

    // Loads the key files of a folder into this store, reporting its own
    // messages and raising nothing.
    void load(const QString& directory);
    static void loadKeyFiles(KeyStore& store, const QString& directory) { store.load(directory); }

    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

private:
    KeyStore() = default;
};

} // namespace crypto

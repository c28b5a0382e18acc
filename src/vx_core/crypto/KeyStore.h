#pragma once

#include "crypto/Key.h"

#include <QRecursiveMutex>
#include <QString>

#include <map>
#include <memory>

namespace crypto {

// The process-wide store of the keys of protected data, filled from the
// ".vxk" key files of a folder. Every member is guarded by the store's mutex.
class KeyStore
{
public:
    // The process-wide store, empty on first use; fresh empties it and
    // forgets that it ever loaded.
    static KeyStore& instance(bool fresh = false);

    // The keys folder to read (data folder of the kind keys). It is created
    // only when it lies in the user-data directory, never in the
    // application's tree; empty when no data folder is known. Both names
    // are used by the start-up code.
    static QString keyDirectory();
    static QString keysDirectory() { return keyDirectory(); }

    // Loads every "*.vxk" file of the folder in name order, printing one
    // message line per file. A bad file loads none of its keys and loading
    // goes on with the next; of two keys with one id the first one stays.
    // Raises nothing.
    void load(const QString& directory);
    static void loadKeyFiles(KeyStore& store, const QString& directory) { store.load(directory); }

    // Loads the user's keys folder when the store is empty and has never
    // loaded: hosts that skip the start-up's loading get their keys on the
    // first protected open.
    void loadOnceIfEmpty();

    // Stores a copy; false, and the store unchanged, when the id is taken.
    bool add(const Key& key);
    // A copy of the key of that id, or null.
    std::unique_ptr<Key> find(quint64 id) const;
    int size() const;

    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

private:
    KeyStore() = default;

    mutable QRecursiveMutex mutex_;
    std::map<quint64, std::unique_ptr<Key>> keys_;
    bool loaded_ = false;
};

} // namespace crypto

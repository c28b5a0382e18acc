#include "crypto/SingleKey.h"

#include "ObjectIO.h"

#include <QRandomGenerator>

#include <string>

namespace crypto::internal {

void throwBadKeyRecord(const char* reason)
{
    throw common::exc::UnserialisationError(__FILE__, std::to_string(__LINE__), reason);
}

QByteArray randomBytes(int bytes)
{
    QByteArray out(bytes, '\0');
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& byte : out) byte = char(random->bounded(256));
    return out;
}

quint64 randomId() { return QRandomGenerator::system()->generate64(); }

} // namespace crypto::internal

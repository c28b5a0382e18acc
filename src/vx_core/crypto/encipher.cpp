#include "crypto/encipher.h"

#include "crypto/XorStreamAlgorithm.h"
#include "crypto/decrypting_device.h"

#include "ObjectIO.h"

#include <QDataStream>
#include <QtEndian>

namespace crypto {

QByteArray encipher(const QByteArray& plain, const Key& key)
{
    QByteArray envelope(4, '\0');
    qToBigEndian(quint32(plain.size()), envelope.data());
    envelope += plain;

    QByteArray ciphertext;
    XorStreamAlgorithm algorithm = XorStreamAlgorithm::encipher(envelope, key, ciphertext);

    QByteArray file;
    {
        QDataStream out(&file, QIODevice::WriteOnly);
        out << qint64(kEncipheredStreamMarker);
        serialize::ObjectIO::instance().writeObject(algorithm, out);
    }
    return file + ciphertext;
}

} // namespace crypto

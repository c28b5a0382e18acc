#pragma once

#include "../expr/memory_stream.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace vx::test {

// The bytes a writer puts into a fresh memory stream.
template <class Write>
QByteArray RecordBytes(Write write)
{
    MemoryStream out;
    EXPECT_TRUE(write(out.chunked));
    return out.bytes;
}

// Reads every proper prefix of a record into a fresh object: each read must
// fail, none may crash or hang.
template <class MakeAndRead>
void ExpectEveryPrefixFails(const QByteArray& record, MakeAndRead makeAndRead)
{
    for (qsizetype n = 0; n < record.size(); ++n) {
        MemoryStream in(record.left(n));
        if (n == 0) { // an empty buffer is opened for writing: read it instead
            in.device.close();
            in.device.open(QIODevice::ReadOnly);
        }
        EXPECT_FALSE(makeAndRead(in.chunked)) << "prefix of " << n << " of " << record.size() << " bytes";
    }
}

} // namespace vx::test

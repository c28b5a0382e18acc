#pragma once

// Constituent texts of database phases: every sublattice is closed by ":",
// the text opens with ":", names are separated by blanks, "%", "," or tabs,
// and "%" right after a name marks a major constituent (":AL%,NI:VA:").

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace vx::database {

struct Constituent
{
    QByteArray name; // upper case
    bool major = false;
};

using ConstituentLists = QList<QList<Constituent>>;

// Reads a constituent text into its sublattices. False, with `error` saying
// why, when the text does not open with ":", a sublattice is not closed, or
// text follows the last ":".
bool parseConstituentText(QByteArrayView text, ConstituentLists& sublattices, QByteArray* error = nullptr);

// The stored form: ":AL%,NI:VA:".
QByteArray constituentText(const ConstituentLists& sublattices);

// The form of listings and phase records: "AL%,NI:VA".
QByteArray constituentDescription(const ConstituentLists& sublattices);

} // namespace vx::database

#include "database/constituent_text.h"

#include "database/database_text.h"

namespace vx::database {

namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '%'; }

QByteArray joined(const ConstituentLists& sublattices, bool enclosed)
{
    QByteArray text = enclosed ? ":" : "";
    for (qsizetype s = 0; s < sublattices.size(); ++s) {
        for (qsizetype i = 0; i < sublattices[s].size(); ++i) {
            if (i > 0) text += ',';
            text += sublattices[s][i].name;
            if (sublattices[s][i].major) text += '%';
        }
        if (enclosed || s + 1 < sublattices.size()) text += ':';
    }
    return text;
}

} // namespace

bool parseConstituentText(QByteArrayView text, ConstituentLists& sublattices, QByteArray* error)
{
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    sublattices.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipSeparators = [&] {
        while (i < n && isSeparator(text[i]) && text[i] != '%') ++i;
    };
    skipSeparators();
    if (i >= n || text[i] != ':') return fail("constituents must begin with ':'");
    ++i;
    QList<Constituent> current;
    while (true) {
        while (i < n && isSeparator(text[i])) ++i;
        if (i >= n) break;
        if (text[i] == ':') {
            sublattices << current;
            current.clear();
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && !isSeparator(text[i]) && text[i] != ':') ++i;
        Constituent c{upperName(text.sliced(start, i - start)), false};
        if (i < n && text[i] == '%') {
            c.major = true;
            ++i;
        }
        current << c;
    }
    if (!current.isEmpty()) return fail("sublattice not closed by ':'");
    return true;
}

QByteArray constituentText(const ConstituentLists& sublattices) { return joined(sublattices, true); }

QByteArray constituentDescription(const ConstituentLists& sublattices) { return joined(sublattices, false); }

} // namespace vx::database

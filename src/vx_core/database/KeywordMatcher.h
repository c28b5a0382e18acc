#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace vx::database {

// Matches abbreviated keywords of the database format. "-" counts as "_"; a
// word matches a keyword when it has no more "_" parts than the keyword and
// each of its parts begins the keyword's part at the same place (PARA,
// TYPE-DEF, DEF_SYS_EL, A_P_D), ignoring case. A word equal to a keyword wins
// over abbreviations; several different matches are ambiguous.
class KeywordMatcher
{
public:
    struct Entry
    {
        const char* keyword; // upper case, parts joined by "_"
        int id;              // aliases share the id of their keyword
    };

    enum class Outcome { Found, Ambiguous, Unknown };

    struct Match
    {
        Outcome outcome = Outcome::Unknown;
        int id = -1;
    };

    explicit KeywordMatcher(std::vector<Entry> entries);

    Match match(QByteArrayView word) const;

    // The rule for one pair, exposed for the tests of the rule itself.
    static bool abbreviates(QByteArrayView word, QByteArrayView keyword);

private:
    std::vector<Entry> entries_;
};

} // namespace vx::database

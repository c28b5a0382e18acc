#pragma once

#include <QString>
#include <QStringList>

namespace coline2 {

// Completion texts of a leaf node (commands, variables and references); the
// containers offer nodes only.
class CanProvideTextSuggestions
{
public:
    virtual ~CanProvideTextSuggestions() = default;

    virtual QStringList textSuggestions(int flags, const QString& input, const QStringList& tokens) = 0;
};

} // namespace coline2

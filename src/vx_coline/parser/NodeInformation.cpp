#include "parser/NodeInformation.h"

#include "parser/abbreviation.h"

#include "text_helpers.h"

namespace coline2 {

template <class T>
NodeInformation<T>::NodeInformation(const QString& text, T* owner) : owner(owner)
{
    readText(text);
}

template <class T>
NodeInformation<T>::NodeInformation(const NodeInformation& other, T* owner)
    : name(other.name),
      informationText(other.informationText),
      sourceText(other.sourceText),
      aliases(other.aliases),
      owner(owner),
      properties(other.properties)
{}

template <class T>
QString NodeInformation<T>::information() const
{
    return name;
}

template <class T>
void NodeInformation<T>::readText(const QString& text)
{
    sourceText = text;
    const std::vector<QString> parts = SplitString(text, QChar(u':'));
    if (parts.empty()) {
        name.clear();
        aliases.clear();
        return;
    }

    if (parts.size() == 2) {
        const QString& info = parts[1];
        const qsizetype firstEntry = info.indexOf(u';');
        if (firstEntry >= 0) {
            const QLatin1String arrow("->");
            for (const QString& entry : SplitString(info.mid(firstEntry), QChar(u';'))) {
                const qsizetype keyEnd = entry.indexOf(arrow);
                if (keyEnd < 0) {
                    properties.append({entry, QString()});
                    continue;
                }
                const qsizetype valueStart = keyEnd + arrow.size();
                const qsizetype valueEnd = entry.indexOf(arrow, valueStart);
                properties.append({entry.left(keyEnd),
                                   entry.mid(valueStart, valueEnd < 0 ? -1 : valueEnd - valueStart)});
            }
        }
        informationText = firstEntry < 0 ? info : info.left(firstEntry);
    }

    const std::vector<QString> names = SplitString(parts.front(), QChar(u'|'));
    aliases.clear();
    if (names.empty()) {
        name.clear();
        return;
    }
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (!aliases.contains(names[i])) aliases.append(names[i]);
    }
    name = names.front();
}

template <class T>
bool NodeInformation<T>::matches(const QString& token, bool abbreviations, T** acceptedBy) const
{
    const QString typed = token.toLower();
    bool found = typed == name.toLower();
    for (qsizetype i = 0; !found && i < aliases.size(); ++i) found = typed == aliases[i].toLower();
    if (!found && abbreviations) found = abbreviates(typed, name.toLower(), QStringLiteral("-_"));
    if (found && acceptedBy) *acceptedBy = owner;
    return found;
}

template <class T>
bool NodeInformation<T>::matchesName(const QString& token, int mode, T** found) const
{
    return matches(token, mode != 0, found);
}

template class NodeInformation<Node>;

} // namespace coline2

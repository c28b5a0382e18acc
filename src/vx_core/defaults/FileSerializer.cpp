#include "defaults/FileSerializer.h"

#include "defaults/ModelDataCategory.h"
#include "defaults/ModelDataVariable.h"
#include "io/sink_exceptions.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace core::defaults {

namespace {

const QLatin1Char kQuote('"');

[[noreturn]] void syntaxError(const QString& fileName, int line, const QString& fault)
{
    throw common::exc::SyntaxException(std::string(), std::string(),
                                       QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(fault));
}

[[noreturn]] void unwritable(const QString& fileName, const QString& what)
{
    throw common::exc::FileWriteException(std::string(), std::string(),
                                          QStringLiteral("cannot write defaults file '%1': %2").arg(fileName, what));
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool isQuoted(const QString& value)
{
    return value.size() >= 2 && value.startsWith(kQuote) && value.endsWith(kQuote);
}

// Opens (creating where missing) the categories of a header's path.
ModelDataCategory* openCategory(ModelDataCategory& root, const QString& path, const QString& fileName,
                                int line)
{
    ModelDataCategory* category = &root;
    for (const QString& part : path.split(QLatin1Char('\\'))) {
        const QString name = part.trimmed();
        if (name.isEmpty()) syntaxError(fileName, line, QStringLiteral("empty category name in '[%1]'").arg(path));
        ModelDataNode* child = category->findChild(name);
        if (!child) {
            auto* created = new ModelDataCategory(name);
            category->addRow(created);
            category = created;
        } else if (child->isCategory()) {
            category = static_cast<ModelDataCategory*>(child);
        } else {
            syntaxError(fileName, line, QStringLiteral("'%1' is a variable, not a category").arg(name));
        }
    }
    return category;
}

void setVariable(ModelDataCategory& category, const QString& line, int eq, const QString& fileName,
                 int lineNumber)
{
    const QString name = line.left(eq).trimmed();
    if (name.isEmpty()) syntaxError(fileName, lineNumber, QStringLiteral("missing variable name before '='"));
    QString value = line.mid(eq + 1).trimmed();
    if (isQuoted(value)) value = value.mid(1, value.size() - 2);

    ModelDataNode* existing = category.findChild(name);
    if (existing && existing->isCategory())
        syntaxError(fileName, lineNumber, QStringLiteral("'%1' is a category, not a variable").arg(name));
    auto* variable = static_cast<ModelDataVariable*>(existing);
    if (!variable) {
        variable = new ModelDataVariable(name);
        category.addRow(variable);
    }
    variable->setValue(value);
}

QString encodeValue(const QString& value)
{
    return value != value.trimmed() || isQuoted(value) ? kQuote + value + kQuote : value;
}

void checkVariableName(const QString& name, const QString& fileName)
{
    const bool writable = !name.isEmpty() && name == name.trimmed() && !hasLineBreak(name)
        && !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('#'))
        && !name.startsWith(QLatin1Char('['));
    if (!writable) unwritable(fileName, QStringLiteral("variable name '%1'").arg(name));
}

void checkCategoryName(const QString& name, const QString& fileName)
{
    const bool writable = !name.isEmpty() && name == name.trimmed() && !hasLineBreak(name)
        && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(']'));
    if (!writable) unwritable(fileName, QStringLiteral("category name '%1'").arg(name));
}

// A category's header (none for the root), its variables, then its
// sub-categories, so that every variable lands below its own header.
void writeCategory(QString& out, const ModelDataCategory& category, const QStringList& path,
                   const QString& fileName)
{
    if (!path.isEmpty()) {
        if (!out.isEmpty()) out += QLatin1Char('\n');
        out += QLatin1Char('[') + path.join(QLatin1Char('\\')) + QLatin1String("]\n");
    }
    for (const auto& row : category.children()) {
        for (const auto& node : row) {
            if (!node->isVariable()) continue;
            checkVariableName(node->name(), fileName);
            const QString value = static_cast<const ModelDataVariable&>(*node).value().toString();
            if (hasLineBreak(value)) unwritable(fileName, QStringLiteral("the value of '%1' holds a line break").arg(node->name()));
            out += node->name() + QLatin1String(" = ") + encodeValue(value) + QLatin1Char('\n');
        }
    }
    for (const auto& row : category.children()) {
        for (const auto& node : row) {
            if (!node->isCategory()) continue;
            checkCategoryName(node->name(), fileName);
            writeCategory(out, static_cast<const ModelDataCategory&>(*node), path + QStringList{node->name()},
                          fileName);
        }
    }
}

} // namespace

FileSerializer::FileSerializer(const QString& fileName, int) : fileName_(fileName) {}

bool FileSerializer::serialize(const ModelDataCategory& root)
{
    QString text;
    writeCategory(text, root, QStringList(), fileName_);
    const QByteArray bytes = text.toUtf8();

    // The old file stays whole unless the new one was written completely.
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly))
        throw common::exc::FileOpenException(std::string(), std::string(),
                                             QStringLiteral("cannot create defaults file '%1'").arg(fileName_));
    if (file.write(bytes) != bytes.size() || !file.commit())
        unwritable(fileName_, file.errorString());
    return true;
}

FileUnserializer::FileUnserializer(const QString& fileName, int) : fileName_(fileName) {}

std::unique_ptr<ModelDataCategory> FileUnserializer::unserialize()
{
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        throw common::exc::FileNotFoundException(std::string(), std::string(),
                                                 QStringLiteral("defaults file '%1' not found").arg(fileName_));
    QByteArray data = file.readAll();
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);

    auto root = std::make_unique<ModelDataCategory>(QString());
    ModelDataCategory* current = root.get();
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        const QString line = lines[i].trimmed(); // also drops the CR of CRLF
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            if (close < 0) syntaxError(fileName_, lineNumber, QStringLiteral("missing ']' after the category path"));
            if (close != line.size() - 1) syntaxError(fileName_, lineNumber, QStringLiteral("unexpected text after ']'"));
            current = openCategory(*root, line.mid(1, close - 1), fileName_, lineNumber);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) syntaxError(fileName_, lineNumber, QStringLiteral("expected 'name = value'"));
        setVariable(*current, line, eq, fileName_, lineNumber);
    }
    return root;
}

} // namespace core::defaults

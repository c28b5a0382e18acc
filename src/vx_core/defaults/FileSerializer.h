#pragma once

#include "defaults/Serializer.h"

#include "common/exceptions.h"

#include <QString>

namespace core::defaults {

// The defaults text file (UTF-8, LF or CRLF line ends):
//
//   # a comment: "#" as the first non-blank character
//   name = value          variables before any header belong to the root
//   [global\FE]           a category path, names separated by "\"
//   step_start = 300      the trimmed rest after the first "=" is the value
//   label = "  a b  "     quotes around a value keep its outer blanks
//
// A header opens its categories (existing ones are matched ignoring case); a
// name given twice in one category keeps the later value.

// Writes a tree in this format. The switches of the former file writer are
// accepted and have no effect. Raises FileOpenException when the file cannot
// be created and FileWriteException when it cannot be written or the tree
// holds a name or value the format cannot carry (a line break, an "=" or a
// leading "#" or "[" in a name, a "\" or "]" in a category name, an empty
// name, blanks around a name).
class FileSerializer : public Serializer
{
public:
    explicit FileSerializer(const QString& fileName, int switches = 0);
    bool serialize(const ModelDataCategory& root) override;

private:
    QString fileName_;
};

// Reads a tree in this format. Raises FileNotFoundException when the file
// cannot be opened and SyntaxException at the first line that breaks the
// format. The switch of the former reader is accepted and has no effect.
class FileUnserializer : public Unserializer
{
public:
    explicit FileUnserializer(const QString& fileName, int switches = 0);
    std::unique_ptr<ModelDataCategory> unserialize() override;

private:
    QString fileName_;
};

} // namespace core::defaults

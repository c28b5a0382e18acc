#include "RememberedQFile.h"

#include "remembered_files.h"

RememberedQFile::RememberedQFile(const QString& name) : QFile(name)
{
    rememberFile(name);
}

RememberedQFile::~RememberedQFile() = default;

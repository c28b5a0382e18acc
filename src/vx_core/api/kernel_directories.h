#pragma once

// Library-internal forms of the directory exports, over QStrings. The getters
// return the stored text itself.

#include <QString>

bool VXC_SetApplicationDirectory(const QString& path);
const QString& VXC_GetApplicationDirectory();
bool VXC_SetWorkingDirectory(const QString& path);
const QString& VXC_GetWorkingDirectory();

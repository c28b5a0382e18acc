#pragma once

// The phase names of the exported interface as QStrings, for the library's
// own code: each takes the new[] copy of the export, frees it and answers an
// empty string where the export answers null.

#include <QString>

namespace vxc {

QString GetPhaseNameString(void* phase);
QString GetPhaseNameStringFromIndex(int index);

} // namespace vxc

#pragma once

// Library-internal companions of the exported state, buffer, variable and
// array functions: the QString forms of the export file that the command
// language uses, and the limit every writer of a global array keeps.

#include <QString>

// Opens the export file of the current system for writing text, with the
// open mode's Append or Truncate flag. A failed open leaves no file open.
bool VXC_OpenExportFile(const QString& fileName, int mode);
// Empty while no export file is open.
QString VXC_GetExportFileName();

namespace vx::api {

// A global array never grows past this many cells: a stray row or column
// index (1e9) would otherwise allocate without limit.
inline constexpr long long kMaxGlobalArrayCells = 10'000'000;

// Whether storing at (row, column) keeps the array within the limit.
bool globalArrayCellAllowed(int rows, int cols, int row, int column);

} // namespace vx::api

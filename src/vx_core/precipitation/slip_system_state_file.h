#pragma once

#include "precipitation/CVXSlipSystemEntry.h"

#include <QString>

#include <vector>

// The slip-system state file: a TAB-separated text table of slip systems
// under a framed title and a header line that names the columns.

// "slip", "cross-slip", "twinning"; "" for any other code.
const char* SlipSystemTypeName(int code);
// "tension", "compression", "symmetric"; "" for any other code.
const char* LoadTypeName(int code);
// The code of one of the three names (case ignored); -1 otherwise.
int SlipSystemTypeFromName(const QString& name);
int LoadTypeFromName(const QString& name);

// Writes the entries; false when the file cannot be created.
bool WriteSlipSystemStateFile(const char* path, const std::vector<CVXSlipSystemEntry>& entries);
// Appends the file's rows to `entries`, in the columns its header names.
// False when the file cannot be opened or a row comes before any header;
// the entries read until then stay appended.
bool ReadSlipSystemStateFile(const char* path, std::vector<CVXSlipSystemEntry>& entries);

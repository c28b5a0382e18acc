#pragma once

// The guard of every export (common/export_guard.h); reported failures print
// in the Error category.

#include "common/export_guard.h"

#include "io/category.h"
#include "io/print.h"

namespace vx::api {

using common::exports::guardedExport;

} // namespace vx::api

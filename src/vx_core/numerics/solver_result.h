#pragma once

// The process-wide result record of the solver library, its one saved copy
// and the status texts.

#include "numerics/vxs.h"

#include <string>

namespace vx::numerics {

// The record every solver fills and hands to its callback. Zero at load; its
// address never changes.
VXS_Result& record();
// The one copy kept by VXS_SaveSolverStatus.
VXS_Result& savedRecord();

// The text of a status code; "unknown (code is <code>)" for an unlisted one.
std::string statusText(int code);

// "Solver version 2.1, built <date> <time>", announced by a verbose start-up.
std::string versionText();

// Guards the record around a solver run made inside another run's callback:
// the whole record is copied on construction and put back on destruction,
// except that a user break (status 5) of the inner run is left in `code` so
// that the outer run stops as well.
class NestedSolverRun
{
public:
    NestedSolverRun();
    ~NestedSolverRun();
    NestedSolverRun(const NestedSolverRun&) = delete;
    NestedSolverRun& operator=(const NestedSolverRun&) = delete;

private:
    VXS_Result outer_;
};

} // namespace vx::numerics

// The library's former namespace, kept for one release.
namespace vx { namespace solver = numerics; }

#include "python/python_runner.h"

#include "io/category.h"
#include "io/print.h"

namespace core::python {

void releaseCallbacks() {}

int runFile(const char* /*fileName*/)
{
    vx::io::print(vx::io::Error, "*** error *** Python is not available in this build", vx::io::endl);
    return kPythonError;
}

} // namespace core::python

// Hosts find the solver library by name: every VXS_ function must be a
// dynamic symbol of libvx_core.so.
#include "vx_core/api/vx_core.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(SolverExports, EveryNameResolvesByDlsym)
{
    Dl_info info{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&VXS_GetSolverResultPtr), &info) && info.dli_fname);
    void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << dlerror();
    const char* const names[] = {
        "VXS_InitializeSolver", "VXS_GetSolverResultPtr", "VXS_SaveSolverStatus", "VXS_RestoreSolverStatus",
        "VXS_GetSolverErrorText", "VXS_Newton", "VXS_Powell", "VXS_HookJeevs", "VXS_Gauss", "VXS_rot",
        "VXS_TriDiag", "VXS_Band", "VXS_determ", "VXS_svd", "VXS_svd1", "VXS_MatrixCondition", "VXS_numjaco",
        "VXS_l2norm",
    };
    for (const char* name : names) EXPECT_NE(dlsym(library, name), nullptr) << name;
    dlclose(library);
}

} // namespace

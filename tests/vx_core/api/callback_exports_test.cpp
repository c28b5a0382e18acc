// The ten callback exports as a host reaches them: through libvx_core.so and
// the public header only.
#include "vx_core/api/vx_core.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

void appended(int) {}
void otherAppended(int) {}
void changed(int) {}
void step(void*) {}
double sameStep(double, double chosen, double, double) { return chosen; }
double hostValue(const char*) { return 42.0; }

class CallbackExports : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(VXC_InitializeExternalConstChar(nullptr, false)); }
};

TEST_F(CallbackExports, AllTenAreExported)
{
    void* library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    for (const char* name :
         {"VXC_RegisterCalcCallback", "VXC_UnregisterCalcCallback", "VXC_SetNextDeltaTimeStepCallback",
          "VXC_RegisterBufferAppendCallback", "VXC_UnregisterBufferAppendCallback",
          "VXC_RegisterBufferChangedCallback", "VXC_UnregisterBufferChangedCallback", "VXC_SetUserVariableCallback",
          "VXC_RegisterUserVariable", "VXC_UnregisterUserVariable"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    dlclose(library);
}

TEST_F(CallbackExports, BufferIndicesAreStableAndRangeChecked)
{
    // Registrations outlive the kernel start-up: count from the first index.
    const int a = VXC_RegisterBufferAppendCallback(&appended);
    ASSERT_GE(a, 0);
    EXPECT_EQ(VXC_RegisterBufferAppendCallback(&appended), a);
    const int c = VXC_RegisterBufferChangedCallback(&changed);
    ASSERT_GE(c, 0);
    EXPECT_EQ(VXC_UnregisterBufferAppendCallback(a), 1);
    EXPECT_EQ(VXC_RegisterBufferAppendCallback(&otherAppended), a + 1);
    // Registering the freed function again takes a new slot too.
    EXPECT_EQ(VXC_RegisterBufferAppendCallback(&appended), a + 2);
    EXPECT_EQ(VXC_UnregisterBufferAppendCallback(a + 3), 0);
    EXPECT_EQ(VXC_UnregisterBufferAppendCallback(-1), 0);
    EXPECT_EQ(VXC_UnregisterBufferChangedCallback(c + 1), 0);
    EXPECT_EQ(VXC_UnregisterBufferChangedCallback(c), 1);
    EXPECT_EQ(VXC_UnregisterBufferAppendCallback(a + 1), 1);
    EXPECT_EQ(VXC_UnregisterBufferAppendCallback(a + 2), 1);
}

TEST_F(CallbackExports, OtherRegistrationsAnswerOne)
{
    int data = 0;
    EXPECT_EQ(VXC_RegisterCalcCallback(&step, &data), 1);
    EXPECT_EQ(VXC_UnregisterCalcCallback(&step), 1);
    EXPECT_EQ(VXC_UnregisterCalcCallback(&step), 1);
    VXC_SetNextDeltaTimeStepCallback(&sameStep);
    VXC_SetNextDeltaTimeStepCallback(nullptr);
    EXPECT_EQ(VXC_SetUserVariableCallback(&hostValue), 1);
    EXPECT_EQ(VXC_SetUserVariableCallback(nullptr), 1);
}

TEST_F(CallbackExports, UnregisteringAMissingVariableGivesTheInvalidArgumentCode)
{
    EXPECT_EQ(VXC_UnregisterUserVariable("not_there"), -268435256);
    EXPECT_EQ(VXC_RegisterUserVariable("from_host"), 1);
    EXPECT_EQ(VXC_RegisterUserVariable("from_host"), 1);
    EXPECT_EQ(VXC_UnregisterUserVariable("FROM_HOST"), 1);
    EXPECT_EQ(VXC_UnregisterUserVariable("from_host"), VXC_ERROR_INVALID_ARGUMENT);
}

} // namespace

// The settings of the current Gibbs system by numeric code, through
// libvx_core.so as a host calls them; printed reports are caught with a file
// sink.
#include "vx_core/api/vx_core.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace {

// Message and Error: the flush reaches sinks that take messages.
constexpr int kMessageAndError = 1 | 8;
constexpr const char* kNoSuchVariable = "No such Variable";

class GlobalParameterExports : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(VXC_InitializeExternalConstChar(nullptr, false)); }

    void SetUp() override
    {
        // A fresh kernel: every setting at the value of a new system.
        ASSERT_TRUE(VXC_InitializeKernel(false));
        ASSERT_TRUE(dir_.isValid());
        sink_ = VXC_ColineOutputSinkAddFileSink("global-parameters", logPath().toUtf8().constData());
        ASSERT_GT(sink_, 0);
        ASSERT_EQ(VXC_ColineOutputSinkSetCategory(sink_, kMessageAndError), 1);
    }

    void TearDown() override { VXC_ColineOutputSinkDelete(sink_); }

    QString output() const
    {
        VXC_FlushStdOut();
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString logPath() const { return dir_.filePath("output.log"); }

    static double GetDouble(int code)
    {
        double value = -12345.0;
        EXPECT_TRUE(VXC_GetGlobalDoubleParameter(code, &value)) << code;
        return value;
    }
    static int GetInt(int code)
    {
        int value = -12345;
        EXPECT_TRUE(VXC_GetGlobalParameter(code, &value)) << code;
        return value;
    }

    QTemporaryDir dir_;
    int sink_ = 0;
};

// Every code of the integer and double pairs is known to its own pair only
// and reads back what was set. (The Celsius switch, the heat-treatment index,
// the ignored switch 23 and the integers carried as doubles have tests of
// their own.)
TEST_F(GlobalParameterExports, EveryCodeRoundTripsThroughItsOwnKind)
{
    const std::vector<int> intCodes = {20, 21, 22, 24, 25, 26, 100, 203, 204, 215, 400, 410, 412, 421, 1006, 1010,
                                       1020, 1021, 1024, 1030, 1144, 1145, 1148, 1149, 1152, 1153, 1205, 1250};
    const std::vector<int> doubleCodes = {
        10,   200,  201,  202,  205,  210,  300,  301,  302,  306,  411,  420,  1000, 1005, 1007, 1008, 1015,
        1022, 1023, 1041, 1042, 1045, 1060, 1070, 1071, 1100, 1101, 1102, 1103, 1105, 1106, 1107, 1110, 1111,
        1114, 1115, 1116, 1117, 1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125, 1126, 1127, 1128, 1129, 1130,
        1131, 1132, 1133, 1134, 1135, 1136, 1137, 1138, 1139, 1141, 1143, 1150, 1151, 1165, 1166, 1200, 1201,
        1202, 1210, 1220, 1221, 1222, 1225};

    for (int code : intCodes) {
        // Code 20 is a switch kept as one byte: any non-zero value reads 1.
        const int value = code == 20 ? 1 : 7;
        EXPECT_TRUE(VXC_SetGlobalParameter(code, value)) << code;
        EXPECT_EQ(GetInt(code), value) << code;
        double untouched = 0.5;
        EXPECT_FALSE(VXC_GetGlobalDoubleParameter(code, &untouched)) << code;
        EXPECT_EQ(untouched, 0.5) << code;
    }
    for (int code : doubleCodes) {
        const double value = 0.5 + code;
        EXPECT_TRUE(VXC_SetGlobalDoubleParameter(code, value)) << code;
        EXPECT_EQ(GetDouble(code), value) << code;
        int untouched = 5;
        EXPECT_FALSE(VXC_GetGlobalParameter(code, &untouched)) << code;
        EXPECT_EQ(untouched, 5) << code;
    }

    // The index pair knows only the start state, the expression pair only
    // the T0 offset.
    int index = -1;
    EXPECT_TRUE(VXC_SetGlobalIndexParameter(1040, 3));
    EXPECT_TRUE(VXC_GetGlobalIndexParameter(1040, &index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(VXC_SetGlobalIndexParameter(1030, 3));
    EXPECT_TRUE(VXC_SetGlobalFunctionParameter(209, "100*2"));
    const char* text = nullptr;
    ASSERT_TRUE(VXC_GetGlobalFunctionParameter(209, &text));
    EXPECT_STREQ(text, "100*2");
    EXPECT_FALSE(VXC_SetGlobalFunctionParameter(1018, "1"));
}

// 1001 = 600 with 1025 set stores 873.15 K and reads 600; with 1025 cleared
// the stored kelvins show.
TEST_F(GlobalParameterExports, EndTemperatureFollowsTheCelsiusSwitch)
{
    ASSERT_TRUE(VXC_SetGlobalParameter(1025, 1));
    ASSERT_TRUE(VXC_SetGlobalDoubleParameter(1001, 600.0));
    EXPECT_DOUBLE_EQ(GetDouble(1001), 600.0);
    ASSERT_TRUE(VXC_SetGlobalParameter(1025, 0));
    EXPECT_DOUBLE_EQ(GetDouble(1001), 873.15);

    // Without the switch the value is taken as kelvins.
    ASSERT_TRUE(VXC_SetGlobalDoubleParameter(1001, 600.0));
    EXPECT_DOUBLE_EQ(GetDouble(1001), 600.0);
    ASSERT_TRUE(VXC_SetGlobalParameter(1025, 5)); // any non-zero value sets it
    EXPECT_EQ(GetInt(1025), 1);
    EXPECT_DOUBLE_EQ(GetDouble(1001), 600.0 - 273.15);
}

TEST_F(GlobalParameterExports, CelsiusSwitchThroughTheDoubleSetterIsTruncated)
{
    const struct
    {
        double given;
        int stored;
    } cases[] = {{0.7, 0}, {1.0, 1}, {1.9, 1}, {-0.3, 0}, {0.0, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(VXC_SetGlobalParameter(1025, 1 - c.stored));
        EXPECT_TRUE(VXC_SetGlobalDoubleParameter(1025, c.given)) << c.given;
        EXPECT_EQ(GetInt(1025), c.stored) << c.given;
    }
    // The double getter does not answer the switch.
    double out = 42.0;
    EXPECT_FALSE(VXC_GetGlobalDoubleParameter(1025, &out));
    EXPECT_EQ(out, 42.0);
    EXPECT_TRUE(output().contains(kNoSuchVariable));
}

TEST_F(GlobalParameterExports, IntegersCarriedByTheDoubleFunctionsAreTruncated)
{
    for (int code : {1146, 1160, 1161, 1162, 1163, 1164}) {
        EXPECT_TRUE(VXC_SetGlobalDoubleParameter(code, 12.7)) << code;
        EXPECT_EQ(GetDouble(code), 12.0) << code;
    }
}

// A negative width is made positive only for defect-density steps (type 3).
TEST_F(GlobalParameterExports, StepWidthSignDependsOnTheStepType)
{
    const struct
    {
        int stepType;
        double stored;
    } cases[] = {{3, 10.0}, {1, -10.0}, {2, -10.0}, {100, -10.0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(VXC_SetGlobalParameter(204, c.stepType));
        EXPECT_TRUE(VXC_SetGlobalDoubleParameter(202, -10.0));
        EXPECT_EQ(GetDouble(202), c.stored) << "step type " << c.stepType;
    }
}

TEST_F(GlobalParameterExports, SwitchTwentyThreeIsAcceptedAndIgnored)
{
    int out = 77;
    EXPECT_TRUE(VXC_SetGlobalParameter(23, 5));
    EXPECT_TRUE(VXC_GetGlobalParameter(23, &out));
    EXPECT_EQ(out, 77);
    EXPECT_FALSE(output().contains(kNoSuchVariable));
}

// Every one of the ten functions refuses an unknown code with the report and
// leaves the caller's variable alone.
TEST_F(GlobalParameterExports, UnknownCodeIsReportedAndChangesNothing)
{
    int i = 11;
    double d = 2.5;
    void* h = &i;
    int x = 13;
    const char* f = "kept";
    const std::vector<bool> answers = {
        VXC_SetGlobalParameter(999, 1),          VXC_SetGlobalDoubleParameter(999, 1.0),
        VXC_SetGlobalHandleParameter(999, &d),   VXC_SetGlobalIndexParameter(999, 1),
        VXC_SetGlobalFunctionParameter(999, "1"), VXC_GetGlobalParameter(999, &i),
        VXC_GetGlobalDoubleParameter(999, &d),   VXC_GetGlobalHandleParameter(999, &h),
        VXC_GetGlobalIndexParameter(999, &x),    VXC_GetGlobalFunctionParameter(999, &f)};
    for (size_t k = 0; k < answers.size(); ++k) EXPECT_FALSE(answers[k]) << k;
    EXPECT_EQ(i, 11);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(h, &i);
    EXPECT_EQ(x, 13);
    EXPECT_STREQ(f, "kept");
    EXPECT_EQ(output().count(kNoSuchVariable), 10) << output().toStdString();
}

// Code 1016 without heat treatments: every value clears the selection and
// still answers true; the getter then answers 100000.
TEST_F(GlobalParameterExports, HeatTreatmentIndexWithoutTreatments)
{
    for (int value : {0, 5, -1, -7}) {
        EXPECT_TRUE(VXC_SetGlobalParameter(1016, value)) << value;
        EXPECT_EQ(GetInt(1016), 100000) << value;
    }
    void* treatment = &sink_;
    EXPECT_TRUE(VXC_GetGlobalHandleParameter(1017, &treatment));
    EXPECT_EQ(treatment, nullptr);
}

} // namespace

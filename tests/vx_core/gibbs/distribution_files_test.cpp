// Precipitate size distributions as text files: the exact written form and
// the tolerant reading, with every failure leaving the array unchanged.
#include "gibbs_fixture.h"

#include "api/vx_core.h"
#include "kinetics/CVXKineticsMgr.h"

#include <QFile>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

// SOLID of the ideal lens as a kinetic precipitate with room for four size
// classes: radius, number and the site fractions of A and B.
class DistributionFiles : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/ideal_lens.tdb",
                         {"VA", "A", "B"}, "A"))
            << printed_.All();
        phase_ = Gibbs().GetPhaseHandleByName("SOLID", true).unchecked();
        ASSERT_TRUE(phase_);
        ASSERT_EQ(Gibbs().GetNumOfSiteFractionVars(phase_), 2);
        CVXKineticsMgr& m = phase_->KinMgr;
        m.isPrecipitate = true;
        phase_->Kind = CVXPhase::KindPrecipitate;
        m.myPhase = phase_;
        m.InitializeKineticData(4);
        m.nucleusComposition.assign(2, 0.0);
        m.SizePrecipitateArrays();
        path_ = dir_.filePath("dist.txt");
    }

    void Set(int c, double r, double n, double a)
    {
        Gibbs().SetPrecipitateArrayValue(phase_, c, 0, r);
        Gibbs().SetPrecipitateArrayValue(phase_, c, 1, n);
        Gibbs().SetPrecipitateArrayValue(phase_, c, 2, a);
        Gibbs().SetPrecipitateArrayValue(phase_, c, 3, 1.0 - a);
    }
    double Value(int c, int j)
    {
        double v = -1.0;
        Gibbs().GetPrecipitateArrayValue(phase_, c, j, v);
        return v;
    }
    void Write(const QByteArray& text) { vx::test::writeFile(path_, text); }
    bool Import() { return Gibbs().ImportPrecipitateDistribution(phase_, path_.toUtf8().constData()); }

    CVXPhase* phase_ = nullptr;
    QString path_;
};

TEST_F(DistributionFiles, ExportWritesTheExactForm)
{
    Set(0, 1e-9, 1e20, 0.25);
    Set(1, 2.5e-9, 3.0, 0.125);
    printed_.Clear();
    ASSERT_TRUE(Gibbs().ExportPrecipitateDistribution(phase_, path_.toUtf8().constData()));
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
              "1.000000000000e-09\t1.000000000000e+20\t2.500000000000e-01\t7.500000000000e-01\r\n"
              "2.500000000000e-09\t3.000000000000e+00\t1.250000000000e-01\t8.750000000000e-01\r\n");
    EXPECT_NE(printed_.In(vx::io::Message).find("done!\n"), std::string::npos);
}

TEST_F(DistributionFiles, RoundTripKeepsThirteenDigits)
{
    Set(0, 1.234567890123456e-9, 98765.43210987654, 1.0 / 3.0);
    Set(1, 2e-8, 7.0, 0.5);
    ASSERT_TRUE(Gibbs().ExportPrecipitateDistribution(phase_, path_.toUtf8().constData()));
    Set(0, 0.0, 0.0, 0.0);
    phase_->KinMgr.next_particle_index = 0;
    ASSERT_TRUE(Import()) << printed_.All();
    EXPECT_EQ(phase_->KinMgr.next_particle_index, 2);
    EXPECT_NEAR(Value(0, 0), 1.234567890123456e-9, 1e-9 * 5e-13);
    EXPECT_NEAR(Value(0, 1), 98765.43210987654, 98765.4 * 5e-13);
    EXPECT_NEAR(Value(0, 2), 1.0 / 3.0, 5e-13);
    // The composition follows the number-weighted classes.
    const double meanA = (98765.43210987654 / 3.0 + 7.0 * 0.5) / (98765.43210987654 + 7.0);
    EXPECT_NEAR(phase_->y(0, 0), meanA, 1e-12);
}

TEST_F(DistributionFiles, LineEndsCommasAndBlanksReadAlike)
{
    for (const char* text : {"1e-9\t2\t0.5\t0.5\r\n3e-9\t4\t0.25\t0.75\r\n",
                             "1e-9 2 0.5 0.5\r3e-9  4   0.25 \t 0.75\r",
                             "1e-9\t\t2\t0,5\t0,5\n\n3e-9\t4\t0,25\t0,75"}) {
        phase_->KinMgr.next_particle_index = 0;
        Write(text);
        ASSERT_TRUE(Import()) << text << printed_.All();
        EXPECT_EQ(phase_->KinMgr.next_particle_index, 2) << text;
        EXPECT_EQ(Value(1, 0), 3e-9) << text;
        EXPECT_EQ(Value(1, 1), 4.0) << text;
        EXPECT_EQ(Value(1, 3), 0.75) << text;
    }
    // Fewer lines than classes in use leave as many in use as there are lines.
    Set(2, 1.0, 1.0, 0.5);
    Write("5e-9\t1\t0.5\t0.5\n");
    ASSERT_TRUE(Import());
    EXPECT_EQ(phase_->KinMgr.next_particle_index, 1);
}

TEST_F(DistributionFiles, FailuresLeaveTheArrayUnchanged)
{
    Set(0, 1e-9, 5.0, 0.5);
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1e-9\t2\t0.5\n", "has a different number of elements"},
        {"1e-9\t2\t0.5\t0.5\n1e-9\t2\t0.5\n", "has a different number of elements"},
        {"1\t2\t0.5\t0.5\n1\t2\t0.5\t0.499998\n", "element site sum is not 1 in import file"},
        {"1\t2\tnot_a_value_xyz\t0.5\n", "invalid value in import file"},
        {"1\t1\t0.5\t0.5\n1\t1\t0.5\t0.5\n1\t1\t0.5\t0.5\n1\t1\t0.5\t0.5\n1\t1\t0.5\t0.5\n",
         "has too large number of size classes"},
    };
    for (const Case& c : cases) {
        Write(c.text);
        printed_.Clear();
        EXPECT_FALSE(Import()) << c.text;
        EXPECT_NE(printed_.In(vx::io::CalcError).find(c.message), std::string::npos) << printed_.All();
        EXPECT_EQ(phase_->KinMgr.next_particle_index, 1);
        EXPECT_EQ(Value(0, 1), 5.0);
    }
    // The site-sum failure names its 1-based line; 0.9999995 passes.
    Write("1\t2\t0.5\t0.5\n1\t2\t0.5\t0.499998\n");
    printed_.Clear();
    Import();
    EXPECT_NE(printed_.In(vx::io::CalcError).find("' on line 2\n"), std::string::npos) << printed_.All();
    Write("1\t2\t0.5\t0.4999995\n");
    EXPECT_TRUE(Import());

    // A missing file, and a phase that is no kinetic precipitate (silently).
    printed_.Clear();
    EXPECT_FALSE(Gibbs().ImportPrecipitateDistribution(phase_, dir_.filePath("none.txt").toUtf8().constData()));
    EXPECT_NE(printed_.In(vx::io::CalcError).find("does not exist"), std::string::npos);
    CVXPhase* liquid = Gibbs().GetPhaseHandleByName("LIQUID", true).unchecked();
    printed_.Clear();
    EXPECT_FALSE(Gibbs().ExportPrecipitateDistribution(liquid, path_.toUtf8().constData()));
    EXPECT_FALSE(Gibbs().ImportPrecipitateDistribution(liquid, path_.toUtf8().constData()));
    EXPECT_EQ(printed_.All(), "");
}

TEST_F(DistributionFiles, VariablesOverSizeClasses)
{
    Set(0, 1e-9, 1.0, 0.5);
    Set(1, 2e-9, 1.0, 0.5);
    Set(2, 3e-9, 1.0, 0.5);
    // One value per class in use; a descriptor without the class placeholder
    // reads the same value in every class.
    // The precipitate's full name carries its kind suffix.
    const std::string amount = "F$" + phase_->GetName(0).toStdString();
    const char* descriptors[] = {amount.c_str()};
    std::vector<double> values(3, -1.0);
    double* columns[] = {values.data()};
    ASSERT_TRUE(Gibbs().GetParticleArrayVariables(descriptors, columns, 1)) << printed_.All();
    EXPECT_EQ(values, std::vector<double>(3, phase_->f));
    const char* unreadable[] = {"no_such_variable_xyz"};
    EXPECT_FALSE(Gibbs().GetParticleArrayVariables(unreadable, columns, 1));

    // Topic 30: heads split after 18 characters, one row per class.
    const std::string tailed = amount + "$%.3f";
    const char* listed[] = {tailed.c_str(), amount.c_str()};
    printed_.Clear();
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 30, reinterpret_cast<const char*>(listed), nullptr, 2, 0), 1);
    char row[100];
    std::snprintf(row, sizeof row, "%.3f\t%+10.10e\t\n", phase_->f, phase_->f);
    EXPECT_EQ(printed_.In(vx::io::Message), ".3f\t" + amount + "\t\n-\t-\t\n" + std::string(row) + row + row + "\n\n");

    // A variable without a precipitate has no classes.
    const char* plain[] = {"T"};
    printed_.Clear();
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 30, reinterpret_cast<const char*>(plain), nullptr, 1, 0), 0);
    EXPECT_EQ(printed_.In(vx::io::Message), "Selected array is empty ...\n");
    printed_.Clear();
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 31, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(printed_.In(vx::io::Message), "no variables selected ...\n");
}

} // namespace

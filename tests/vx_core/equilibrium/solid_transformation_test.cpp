// Solid transformations on the ideal lens: the record's defaults, list and
// stream forms, the check texts, the temperature laws with their closed
// forms, the mass balance of the amount transfer and the restoration of the
// system after a failed inner equilibrium.
#include "../gibbs/gibbs_fixture.h"
#include "ideal_fixtures.h"

#include "equilibrium/CVXSolidTransformation.h"

#include "ChunkedDataStream.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

class SolidTransformation : public vx::test::IdealLensTest
{
protected:
    void SetUp() override
    {
        IdealLensTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("B", 0.5, false, 1));
        Gibbs().SetTemperature(1100.0, true);
        printed_.Clear();
    }

    // The phase with its B content on its one sublattice.
    void Compose(CVXPhase* p, double xB, double amount)
    {
        p->y(0, p->GetConstituentPosition(0, b_) - 1) = xB;
        p->y(0, p->GetConstituentPosition(0, a_) - 1) = 1.0 - xB;
        p->CalcMoleFractions(1);
        p->f = amount;
    }

    CVXPhase* Derived(CVXPhase* source, int kind)
    {
        return Gibbs().CreateNewCompositionSet(source, kind, nullptr, nullptr, {}).unchecked();
    }

};

TEST_F(SolidTransformation, NewRecordsHaveTheDefaultsAndUniqueNames)
{
    CVXSolidTransformation* t = Gibbs().CreateTransformation("martensite");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, CVXSolidTransformation::FullEquilibrium);
    EXPECT_STREQ(t->Name.GetString(), "martensite");
    EXPECT_EQ(t->Gibbs, &Gibbs());
    EXPECT_DOUBLE_EQ(t->LowerTemperature, 273.15);
    EXPECT_DOUBLE_EQ(t->UpperTemperature, 6273.15);
    EXPECT_DOUBLE_EQ(t->AvramiK, 15.0);
    EXPECT_DOUBLE_EQ(t->AvramiN, 3.0);
    EXPECT_DOUBLE_EQ(t->KoistinenMarburgerCoefficient, 0.011);
    EXPECT_DOUBLE_EQ(t->MaxPhaseFraction, 1.0);
    EXPECT_EQ(t->TableIndex, -1);
    EXPECT_EQ(t->Active, 0);
    EXPECT_EQ(t->TemperatureInCelsius, 1);
    EXPECT_FALSE(t->SetOnlyPhaseFraction);
    EXPECT_FALSE(t->FromPhase || t->ToPhase || t->EquiPhase);
    EXPECT_STREQ(CVXSolidTransformation(&Gibbs()).Name.GetString(), "new record");

    EXPECT_FALSE(Gibbs().CreateTransformation("MARTENSITE"));
    EXPECT_FALSE(Gibbs().CreateTransformation(""));
    EXPECT_FALSE(Gibbs().CreateTransformation(nullptr));
    EXPECT_EQ(Gibbs().FindTransformation("Martensite"), t);
    EXPECT_FALSE(Gibbs().FindTransformation("bainite"));

    // Deleting the middle of three keeps the order of the others.
    CVXSolidTransformation* second = Gibbs().CreateTransformation("bainite");
    CVXSolidTransformation* third = Gibbs().CreateTransformation("pearlite");
    EXPECT_EQ(Gibbs().DeleteTransformation(second), 1);
    ASSERT_EQ(Gibbs().Transformations.GetSize(), 2);
    EXPECT_EQ(Gibbs().Transformations[0], t);
    EXPECT_EQ(Gibbs().Transformations[1], third);
    EXPECT_EQ(Gibbs().DeleteTransformation(second), 0);
    CVXSolidTransformation foreign(&Gibbs());
    EXPECT_EQ(Gibbs().DeleteTransformation(&foreign), 0);
}

TEST_F(SolidTransformation, ParametersSetAndGetByPhaseName)
{
    CVXSolidTransformation* t = Gibbs().CreateTransformation("t");
    EXPECT_EQ(Gibbs().SetTransformationParameters(t, 4, 1, "SOLID", "LIQUID", "SOLID", true, 900.0, 800.0, 0, 2.0, 1.5,
                                                  0.02, 0.7, 3),
              1);
    int type = 0, active = 0, celsius = 0, table = 0;
    CVXString from, to, equi;
    bool only = false;
    double upper = 0, lower = 0, k = 0, n = 0, km = 0, fmax = 0;
    const auto get = [&] {
        Gibbs().GetTransformationParameters(t, type, active, from, to, equi, only, upper, lower, celsius, k, n, km, fmax,
                                            table);
    };
    get();
    EXPECT_EQ(type, 4);
    EXPECT_EQ(active, 1);
    EXPECT_STREQ(from.GetString(), "SOLID");
    EXPECT_STREQ(to.GetString(), "LIQUID");
    EXPECT_STREQ(equi.GetString(), "SOLID");
    EXPECT_TRUE(only);
    EXPECT_EQ(upper, 900.0);
    EXPECT_EQ(lower, 800.0);
    EXPECT_EQ(celsius, 0);
    EXPECT_EQ(k, 2.0);
    EXPECT_EQ(n, 1.5);
    EXPECT_EQ(km, 0.02);
    EXPECT_EQ(fmax, 0.7);
    EXPECT_EQ(table, 3);

    // A null name keeps its phase, an unknown one empties it.
    Gibbs().SetTransformationParameters(t, 2, 0, nullptr, "NONE", nullptr, false, 1, 0, 1, 1, 1, 1, 1, -1);
    get();
    EXPECT_STREQ(from.GetString(), "SOLID");
    EXPECT_STREQ(to.GetString(), "");
    EXPECT_STREQ(equi.GetString(), "SOLID");
}

TEST_F(SolidTransformation, DescriptionTexts)
{
    CVXSolidTransformation t(&Gibbs());
    t.Name = "km";
    t.Type = CVXSolidTransformation::KoistinenMarburgerType;
    t.Active = 1;
    t.ToPhase = liquid_;
    t.UpperTemperature = 673.15;
    t.LowerTemperature = 373.15;
    EXPECT_STREQ(t.GetOptionDescription(), "name: km\n"
                                           "status: *** active ***\n"
                                           "type: Koistinen-Marburger-type\n"
                                           "Transform from: *** undefined ***\n"
                                           "to            : LIQUID\n"
                                           "set only phase fraction: no\n"
                                           "Start temperature: 400\n"
                                           "Stop temperature:  100\n"
                                           "   in Celsius: yes\n"
                                           "maximum phase fraction: 1\n"
                                           "Koistinen-Marburger-coefficient n:    0.011\n");

    t.Type = CVXSolidTransformation::FullEquilibrium;
    t.Active = 0;
    t.LowerTemperature = t.UpperTemperature;
    EXPECT_STREQ(t.GetOptionDescription(), "name: km\n"
                                           "status: *** inactive ***\n"
                                           "type: full equilibrium\n"
                                           "Transform from: *** undefined ***\n"
                                           "to            : LIQUID\n"
                                           "Equilib from  : *** undefined ***\n"
                                           "set only phase fraction: no\n"
                                           "temperatures: *** no T range defined ***\n");

    t.Type = 9;
    EXPECT_STREQ(t.GetOptionDescription(), "name: km\nstatus: *** inactive ***\ntype: *** unknown ***\n");
}

TEST_F(SolidTransformation, StreamRecordWithContinuationMarks)
{
    CVXSolidTransformation t(&Gibbs());
    t.Name = "tr";
    t.Type = 5;
    t.Active = 1;
    t.FromPhase = solid_;
    t.ToPhase = liquid_;
    t.UpperTemperature = 800.5;
    t.LowerTemperature = 300.25;
    t.TemperatureInCelsius = 0;
    t.MaxPhaseFraction = 0.75;
    t.AvramiK = 2.0;
    t.AvramiN = 4.0;
    t.KoistinenMarburgerCoefficient = 0.02;
    t.SetOnlyPhaseFraction = true;
    t.TableIndex = 7;

    QByteArray bytes;
    {
        QBuffer device(&bytes);
        device.open(QIODevice::WriteOnly);
        QDataStream out(&device);
        ChunkedDataStream stream{0, &out};
        ASSERT_TRUE(t.Write(stream));
    }
    // type, active, "tr", "SOLID", "LIQUID", "", 7 doubles and 2 int32, the
    // table index, mark 1, the flag byte, mark 0.
    const int head = 4 + 4 + 3 + 6 + 7 + 1;
    ASSERT_EQ(bytes.size(), head + 6 * 8 + 4 + 4 + 4 + 1 + 4);
    EXPECT_EQ(bytes.right(9), QByteArray("\x00\x00\x00\x01\x01\x00\x00\x00\x00", 9));
    EXPECT_EQ(bytes.mid(8, 3), QByteArray("\x02tr", 3));

    const auto readBack = [&](QByteArray data, CVXSolidTransformation& r, qint32& next) {
        QBuffer device(&data);
        device.open(QIODevice::ReadOnly);
        QDataStream in(&device);
        ChunkedDataStream stream{0, &in};
        EXPECT_TRUE(r.Read(stream));
        next = -1;
        in >> next;
    };
    CVXSolidTransformation copy(&Gibbs());
    qint32 next = 0;
    readBack(bytes + QByteArray("\x00\x00\x00\x2a", 4), copy, next);
    EXPECT_EQ(next, 42);
    EXPECT_EQ(copy.Type, 5);
    EXPECT_EQ(copy.Active, 1);
    EXPECT_STREQ(copy.Name.GetString(), "tr");
    EXPECT_EQ(copy.FromPhase.unchecked(), solid_);
    EXPECT_EQ(copy.ToPhase.unchecked(), liquid_);
    EXPECT_FALSE(copy.EquiPhase);
    EXPECT_EQ(copy.UpperTemperature, 800.5);
    EXPECT_EQ(copy.LowerTemperature, 300.25);
    EXPECT_EQ(copy.TemperatureInCelsius, 0);
    EXPECT_EQ(copy.MaxPhaseFraction, 0.75);
    EXPECT_EQ(copy.AvramiK, 2.0);
    EXPECT_EQ(copy.AvramiN, 4.0);
    EXPECT_EQ(copy.KoistinenMarburgerCoefficient, 0.02);
    EXPECT_EQ(copy.TableIndex, 7);
    EXPECT_TRUE(copy.SetOnlyPhaseFraction);

    // An older record ends at a first mark 0 and keeps the flag's default; a
    // newer one carries one more int32 after a second mark that is not 0.
    const QByteArray fields = bytes.left(bytes.size() - 9);
    CVXSolidTransformation older(&Gibbs());
    readBack(fields + QByteArray("\x00\x00\x00\x00\x00\x00\x00\x2a", 8), older, next);
    EXPECT_EQ(next, 42);
    EXPECT_FALSE(older.SetOnlyPhaseFraction);
    CVXSolidTransformation newer(&Gibbs());
    readBack(fields + QByteArray("\x00\x00\x00\x01\x01\x00\x00\x00\x03\x12\x34\x56\x78\x00\x00\x00\x2a", 17), newer,
             next);
    EXPECT_EQ(next, 42);
    EXPECT_TRUE(newer.SetOnlyPhaseFraction);
}

TEST_F(SolidTransformation, TemperatureRangeIncludesBothEnds)
{
    CVXSolidTransformation t(&Gibbs());
    t.UpperTemperature = 900.0;
    t.LowerTemperature = 800.0;
    Gibbs().TemperatureOffset = 0.0;
    const struct
    {
        double T;
        bool inRange;
    } cases[] = {{800.0, true},  {900.0, true}, {850.0, true},
                 {799.999, false}, {900.001, false}, {std::numeric_limits<double>::quiet_NaN(), true}};
    for (const auto& c : cases) {
        Gibbs().Temperature = c.T;
        EXPECT_EQ(t.IsInTemperatureRange(), c.inRange) << c.T;
    }
    // The laws see the temperature with its offset.
    Gibbs().Temperature = 790.0;
    Gibbs().TemperatureOffset = 20.0;
    EXPECT_TRUE(t.IsInTemperatureRange());
    Gibbs().TemperatureOffset = 0.0;
}

TEST_F(SolidTransformation, CheckTexts)
{
    CVXPhase* fromS = Derived(solid_, CVXPhase::KindS);
    CVXPhase* toS = Derived(liquid_, CVXPhase::KindS);
    CVXPhase* equiT = Derived(solid_, CVXPhase::KindT);
    ASSERT_TRUE(fromS && toS && equiT);
    struct Case
    {
        const char* label;
        int type;
        CVXPhase* from;
        CVXPhase* to;
        CVXPhase* equi;
        double lower;
        CVXPhase* suspended;
        const char* message; // null: the check passes
    };
    const Case cases[] = {
        {"no From", 2, nullptr, toS, equiT, 300, nullptr, "Could not find object for 'FromPhase'"},
        {"no To", 3, nullptr, nullptr, nullptr, 300, nullptr, "Could not find object for 'ToPhase'"},
        {"no Equi", 1, fromS, toS, nullptr, 300, nullptr, "Could not find object for 'EquiPhase'"},
        {"From suspended", 2, fromS, toS, equiT, 300, fromS, "*ERROR* 'FromPhase' is suspended"},
        {"To suspended", 4, nullptr, toS, nullptr, 300, toS, "*ERROR* 'ToPhase' is suspended"},
        {"Equi suspended", 2, fromS, toS, equiT, 300, equiT, "*ERROR* 'EquiPhase' is suspended"},
        {"From kind", 2, solid_, toS, equiT, 300, nullptr, "*ERROR* 'FromPhase' has invalid 'IsFixedSolidPhase' status"},
        {"To kind", 2, fromS, liquid_, equiT, 300, nullptr, "*ERROR* 'ToPhase' has invalid 'IsFixedSolidPhase' status"},
        {"Equi kind", 2, fromS, toS, fromS, 300, nullptr, "*ERROR* 'EquiPhase' has invalid 'IsFixedSolidPhase' status"},
        {"no _TS", 2, fromS, toS, equiT, 300, nullptr, "*ERROR* no transformation solid phase for 'EquiPhase'"},
        {"laws skip the kinds", 5, solid_, liquid_, nullptr, 300, nullptr, nullptr},
        {"equal temperatures", 5, solid_, liquid_, nullptr, 900, nullptr, "*ERROR* invalid temperature in data arrays"},
        {"lower above upper", 3, nullptr, liquid_, nullptr, 950, nullptr, "*ERROR* invalid temperature in data arrays"},
    };
    for (const Case& c : cases) {
        CVXSolidTransformation t(&Gibbs());
        t.Type = c.type;
        t.FromPhase = c.from;
        t.ToPhase = c.to;
        t.EquiPhase = c.equi;
        t.UpperTemperature = 900.0;
        t.LowerTemperature = c.lower;
        if (c.suspended) c.suspended->flags |= CVXPhase::FlagSuspended;
        printed_.Clear();
        EXPECT_EQ(t.Check(), c.message == nullptr) << c.label;
        EXPECT_EQ(printed_.All(), c.message ? std::string(c.message) + "\n" : std::string()) << c.label;
        if (c.suspended) c.suspended->flags &= ~CVXPhase::FlagSuspended;
    }

    // With the "_TS" phase of the Equi phase's parent the record is valid.
    ASSERT_TRUE(Derived(solid_, CVXPhase::KindTS));
    CVXSolidTransformation t(&Gibbs());
    t.FromPhase = fromS;
    t.ToPhase = toS;
    t.EquiPhase = equiT;
    EXPECT_TRUE(t.Check()) << printed_.All();

    // A failed check ends the application with the record's name.
    t.ToPhase.clear();
    t.Name = "broken";
    printed_.Clear();
    EXPECT_EQ(t.ApplyStep(), 0);
    EXPECT_EQ(printed_.All(),
              "Could not find object for 'ToPhase'\nError reported by SolidTransformation object 'broken'\n");
}

TEST_F(SolidTransformation, RatioLawsMoveTheFromPhaseToItsTargetShare)
{
    // From SOLID 0.6 and To LIQUID 0.4; the law's share of the From phase
    // after the step, 1 where nothing moves.
    struct Case
    {
        const char* label;
        int type;
        double T;
        double fromShare;
    };
    const double kmShare = std::exp(-0.011 * 100.0); // 100 K below the upper temperature
    const Case cases[] = {
        {"Koistinen-Marburger at the upper temperature", 5, 1150.0, 0.6},
        {"Koistinen-Marburger 100 K below", 5, 1050.0, kmShare},
        {"manual ratio without table", 3, 1100.0, 0.6},
        {"Avrami never runs backwards", 4, 1100.0, 1.0 - std::exp(-15.0 * std::pow(0.5, 3.0))},
        {"outside the range", 5, 1000.0, 0.6},
    };
    for (const Case& c : cases) {
        CVXSolidTransformation t(&Gibbs());
        t.Name = "law";
        t.Type = c.type;
        t.FromPhase = solid_;
        t.ToPhase = liquid_;
        t.UpperTemperature = 1150.0;
        t.LowerTemperature = 1050.0;
        t.SetOnlyPhaseFraction = true;
        Gibbs().Temperature = c.T;
        solid_->f = 0.6;
        liquid_->f = 0.4;
        printed_.Clear();
        EXPECT_EQ(t.ApplyStep(), 1) << c.label;
        const double expected = std::min(c.fromShare, 0.6);
        EXPECT_NEAR(solid_->f, expected, 1e-15) << c.label;
        EXPECT_NEAR(solid_->f + liquid_->f, 1.0, 1e-15) << c.label;
        EXPECT_DOUBLE_EQ(t.LastTransferredAmount, expected < 0.6 ? expected - 0.6 : 0.0) << c.label;
        EXPECT_EQ(printed_.All().find("setting Transformation ratio") != std::string::npos, expected < 0.6) << c.label;
    }
    EXPECT_EQ(CVXSolidTransformation(&Gibbs()).GetManualRatio(1100.0), 1.0);
}

TEST_F(SolidTransformation, AmountTransferConservesEveryElement)
{
    Compose(solid_, 0.3, 0.6);
    Compose(liquid_, 0.6, 0.4);
    const int a = Gibbs().GetElementIndex("A");
    const double before[] = {0.6 * 0.7 + 0.4 * 0.4, 0.6 * 0.3 + 0.4 * 0.6};

    CVXSolidTransformation t(&Gibbs());
    t.Name = "km";
    t.Type = CVXSolidTransformation::KoistinenMarburgerType;
    t.FromPhase = solid_;
    t.ToPhase = liquid_;
    t.UpperTemperature = 1200.0;
    t.LowerTemperature = 1000.0;
    Gibbs().Temperature = 1100.0;
    ASSERT_EQ(t.ApplyStep(), 1) << printed_.All();

    const double share = std::exp(-0.011 * 100.0);
    EXPECT_NEAR(solid_->f, share, 1e-15);
    EXPECT_NEAR(liquid_->f, 1.0 - share, 1e-15);
    // The To phase holds what it had and what it took, at the From phase's composition.
    EXPECT_NEAR(liquid_->x[b_], (0.4 * 0.6 + (0.6 - share) * 0.3) / (1.0 - share), 1e-9);
    EXPECT_NEAR(solid_->x[b_], 0.3, 1e-15);
    EXPECT_NEAR(solid_->f * solid_->x[a] + liquid_->f * liquid_->x[a], before[0], 1e-9);
    EXPECT_NEAR(solid_->f * solid_->x[b_] + liquid_->f * liquid_->x[b_], before[1], 1e-9);
}

TEST_F(SolidTransformation, AvramiWithoutFromPhaseFixesTheToPhase)
{
    // f_To = (1 - exp(-k |(T - upper)/(upper - lower)|^n)) * maximum fraction.
    for (const double T : {1150.0, 1100.0, 1050.0}) {
        SetUp();
        Compose(liquid_, 0.5, 1.0);
        liquid_->flags |= CVXPhase::FlagActive;
        Compose(solid_, 0.5, 0.0);
        CVXSolidTransformation t(&Gibbs());
        t.Name = "avrami";
        t.Type = CVXSolidTransformation::AvramiType;
        t.ToPhase = solid_;
        t.UpperTemperature = 1150.0;
        t.LowerTemperature = 1050.0;
        t.MaxPhaseFraction = 0.5;
        Gibbs().SetTemperature(T, true);
        ASSERT_EQ(t.ApplyStep(), 1) << T << printed_.All();
        const double expected = (1.0 - std::exp(-15.0 * std::pow(std::fabs((T - 1150.0) / 100.0), 3.0))) * 0.5;
        EXPECT_NEAR(solid_->f, expected, 1e-9) << T;
        EXPECT_TRUE(solid_->flags & CVXPhase::FlagFixed) << T;
        char line[200];
        std::snprintf(line, sizeof line, "### avrami ###:  equilibrium transformation: f = %.2g\n", solid_->f);
        EXPECT_NE(printed_.All().find(line), std::string::npos) << printed_.All();
    }
}

TEST_F(SolidTransformation, FailedInnerEquilibriumRestoresTheSystem)
{
    CVXPhase* fromS = Derived(solid_, CVXPhase::KindS);
    CVXPhase* toS = Derived(liquid_, CVXPhase::KindS);
    CVXPhase* equiT = Derived(solid_, CVXPhase::KindT);
    ASSERT_TRUE(fromS && toS && equiT && Derived(solid_, CVXPhase::KindTS));
    Compose(liquid_, 0.5, 0.7);
    Compose(fromS, 0.3, 0.2);
    Compose(toS, 0.3, 0.1);
    liquid_->flags |= CVXPhase::FlagActive;
    fromS->flags |= CVXPhase::FlagDormant;
    toS->flags |= CVXPhase::FlagDormant;
    fromS->IsFixedElementType[b_] = 3;
    Gibbs().SetupEquilibriumVariables();

    std::vector<std::uint32_t> flags;
    for (CVXPhase* p : Phases()) flags.push_back(p->flags);
    const int unknowns = Gibbs().NumPrimaryUnknowns;
    const int multipliers = Gibbs().NumMultipliers;

    CVXSolidTransformation t(&Gibbs());
    t.Name = "tr";
    t.FromPhase = fromS;
    t.ToPhase = toS;
    t.EquiPhase = equiT;
    // An unlinked system refuses every equilibrium: the inner one fails.
    App().SetFlag(CVX_coreApp::SystemLinked, false);
    const int result = t.ApplyStep();
    App().SetFlag(CVX_coreApp::SystemLinked, true);
    EXPECT_EQ(result, 0);
    EXPECT_NE(printed_.All().find("*** Error *** performing constrained equilibrium solid-solid transformation. "
                                  "Operation cancelled\n"),
              std::string::npos)
        << printed_.All();

    size_t k = 0;
    for (CVXPhase* p : Phases()) EXPECT_EQ(p->flags, flags[k++]) << p->GetName(0).toStdString();
    for (int i = 0; i < liquid_->IsFixedElementType.GetSize(); ++i) EXPECT_EQ(liquid_->IsFixedElementType[i], 0) << i;
    EXPECT_EQ(Gibbs().RefPhaseAmountFromBalance, 0);
    EXPECT_EQ(Gibbs().NumPrimaryUnknowns, unknowns);
    EXPECT_EQ(Gibbs().NumMultipliers, multipliers);
    EXPECT_DOUBLE_EQ(fromS->f, 0.2);
    EXPECT_DOUBLE_EQ(liquid_->f, 0.7);
}

TEST_F(SolidTransformation, TransformationTemperaturesCatchTheNextStep)
{
    CVXSolidTransformation* t = Gibbs().CreateTransformation("a");
    t->UpperTemperature = 905.0;
    t->LowerTemperature = 850.0;
    // Inactive records do not count.
    EXPECT_EQ(PullOntoTransformationTemperature(Gibbs(), 880.0, 910.0), 880.0);
    t->Active = 1;
    EXPECT_EQ(PullOntoTransformationTemperature(Gibbs(), 880.0, 910.0), 905.0);
    EXPECT_EQ(PullOntoTransformationTemperature(Gibbs(), 840.0, 870.0), 850.0);
    EXPECT_EQ(PullOntoTransformationTemperature(Gibbs(), 850.0, 870.0), 850.0);
    // Rising steps too; the upper one wins when both lie between.
    EXPECT_EQ(PullOntoTransformationTemperature(Gibbs(), 950.0, 800.0), 905.0);
}

} // namespace

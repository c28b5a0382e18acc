#pragma once

#include "database/CVXDataMgr.h"
#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

#include "test_support.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

// Elements (masses from the IUPAC table) for hand-built phases; "VA" is the
// vacancy. The phases are declared by the tests through their constituent
// texts, so only the element records matter here.
inline const char* PhaseTestElements()
{
    return "ELEMENT VA VACUUM 0.0 0.0 0.0 !\n"
           "ELEMENT B  BETA_RHOMBO_B 10.811 1222.0 5.9 !\n"
           "ELEMENT C  GRAPHITE 12.011 1054.0 5.7423 !\n"
           "ELEMENT N  1/2_MOLE_N2(G) 14.007 4335.0 95.8045 !\n"
           "ELEMENT AL FCC_A1 26.98154 4577.296 28.3 !\n"
           "ELEMENT CR BCC_A2 51.996 4050.0 23.56 !\n"
           "ELEMENT FE BCC_A2 55.847 4489.0 27.28 !\n"
           "ELEMENT NI FCC_A1 58.69 4787.0 29.796 !\n";
}

// A database manager with the elements above and a Gibbs system that holds
// a chosen selection of them, for setting phases up from constituent texts
// without linking a whole system.
class PhaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QString path = dir_.filePath("phases.tdb");
        // An ordered phase of four 0.25-site sublattices and an interstitial
        // one, with its disordered part.
        writeFile(path, QByteArray(PhaseTestElements()) +
                            "TYPE_DEFINITION & GES A_P_D L12 DIS_PART A1 !\n"
                            "PHASE A1 % 2 1 1 !\n"
                            "CONSTITUENT A1 :AL,NI:C,VA: !\n"
                            "PHASE L12 %& 5 0.25 0.25 0.25 0.25 1 !\n"
                            "CONSTITUENT L12 :AL,NI:AL,NI:AL,NI:AL,NI:C,VA: !\n");
        ASSERT_TRUE(data_.OpenDatabaseFile(path, CVXDataMgr::Thermodynamic));
    }

    // The Gibbs system's elements in this order; the reference element by name.
    void Select(std::initializer_list<const char*> names, const char* reference = "FE")
    {
        gibbs_.Elements.SetSize(0);
        for (const char* name : names) {
            const int index = data_.GetElementIndex(name);
            ASSERT_GE(index, 0) << name;
            CVXDBElement element = *data_.GetElement(index);
            gibbs_.Elements.SetAtGrow(gibbs_.Elements.GetSize(), element);
        }
        gibbs_.VacancyIndex = gibbs_.GetElementIndex("VA");
        gibbs_.ReferenceElement = reference ? gibbs_.GetElementIndex(reference) : -1;
    }

    int El(const char* name) const { return gibbs_.GetElementIndex(name); }

    // The record of a phase of the database.
    CVXDBPhase DatabaseRecord(const char* name)
    {
        const int index = data_.FindDBPhase(name, false);
        EXPECT_GE(index, 0) << name;
        return index >= 0 ? *data_.GetPhase(index) : CVXDBPhase();
    }

    // A database record for the constituent text, with the given sites.
    CVXDBPhase Record(const char* name, const char* text, const std::vector<double>& sites)
    {
        CVXDBPhase record;
        std::snprintf(record.Name, sizeof record.Name, "%s", name);
        record.TextIndex = data_.AppendConstituentText(QByteArray(text));
        record.NumSublattices = static_cast<int>(sites.size());
        int s = 0;
        for (double a : sites) record.Sites[s++] = a;
        return record;
    }

    // A phase set up from the record; fails the test when set-up fails.
    std::unique_ptr<CVXPhase> Make(const CVXDBPhase& record)
    {
        auto phase = std::make_unique<CVXPhase>(&gibbs_);
        EXPECT_EQ(phase->SetupFromDBPhase(record, &data_, &gibbs_), 0) << record.Name;
        return phase;
    }

    // Set up and numbered from 0, start values given.
    std::unique_ptr<CVXPhase> MakeNumbered(const CVXDBPhase& record)
    {
        auto phase = Make(record);
        phase->SetupPhase(0);
        phase->SetupVariableIndex(0);
        return phase;
    }

    QTemporaryDir dir_;
    CVXDataMgr data_;
    CVXGibbs gibbs_;
};

} // namespace vx::test

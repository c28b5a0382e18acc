#pragma once

#include "database/CVXDataMgr.h"
#include "database/TThermFktMgr.h"
#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

#include "test_support.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

// Path of a committed fixture of the phase tests.
inline QString PhaseFixturePath(const char* name)
{
    return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/phase/fixtures/" + name;
}

// A database read into a manager and a Gibbs system with a chosen element
// selection, whose phases are created and linked one by one the way the
// system's linking does: set-up from the database record, the parameter
// manager, the magnetic function, numbering and linking, T and p.
class LinkedPhases
{
public:
    // Reads the database file; false (with a test failure) when it cannot.
    bool Open(const QString& path)
    {
        const bool ok = data.OpenDatabaseFile(path, CVXDataMgr::Thermodynamic);
        EXPECT_TRUE(ok) << path.toStdString();
        return ok;
    }

    // A database given as text, written to a temporary file first.
    bool OpenText(const QByteArray& text)
    {
        const QString path = dir_.filePath("fixture.tdb");
        writeFile(path, text);
        return Open(path);
    }

    // The system's elements in this order ("VA" added when not listed).
    void Select(const std::vector<const char*>& names, const char* reference = nullptr)
    {
        gibbs.Elements.SetSize(0);
        std::vector<std::string> all(names.begin(), names.end());
        if (std::find(all.begin(), all.end(), std::string("VA")) == all.end()) all.insert(all.begin(), "VA");
        for (const std::string& name : all) {
            const int index = data.GetElementIndex(name.c_str());
            ASSERT_GE(index, 0) << name;
            gibbs.Elements.SetAtGrow(gibbs.Elements.GetSize(), *data.GetElement(index));
        }
        gibbs.VacancyIndex = gibbs.GetElementIndex("VA");
        gibbs.ReferenceElement = reference ? gibbs.GetElementIndex(reference) : -1;
    }

    // The phase of that database name, created, linked and evaluated at the
    // system's T and p; null (with a test failure) when that fails.
    CVXPhase* Create(const char* name)
    {
        const int index = data.FindDBPhase(name, false);
        EXPECT_GE(index, 0) << name;
        if (index < 0) return nullptr;
        auto phase = std::make_unique<CVXPhase>(&gibbs);
        EXPECT_EQ(phase->SetupFromDBPhase(*data.GetPhase(index), &data, &gibbs), 0) << name;
        phase->ThermFunctions = data.GetPhaseFunctionManager(phase.get(), nullptr).release();
        EXPECT_NE(phase->ThermFunctions, nullptr) << name;
        if (!phase->ThermFunctions) return nullptr;
        phase->SetupMagneticModel();
        phase->SetupPhase(0);
        phase->SetupVariableIndex(0);
        EXPECT_GE(phase->LinkFunctions(&data, &gibbs), 0) << name;
        phases.push_back(std::move(phase));
        CVXPhase* p = phases.back().get();
        p->SetTemperaturePressure(gibbs.Temperature, gibbs.Pressure, 2);
        p->SetStartValues();
        return p;
    }

    // T and p of the system and of every phase created.
    void SetTemperature(double T, double p = 101325.0)
    {
        gibbs.Temperature = T;
        gibbs.Pressure = p;
        for (const auto& phase : phases) phase->SetTemperaturePressure(T, p, 2);
    }

    // Hands the system's element indices to every phase created, as the
    // system does for the phases of its list.
    void HandConditions()
    {
        for (const auto& phase : phases) phase->Conditions.TakeElements(gibbs.CurrentPhaseConditions());
    }

    int El(const char* name) const { return gibbs.GetElementIndex(name); }

    // Sets the site fractions of sublattice s in constituent order.
    static void SetY(CVXPhase& phase, int s, std::initializer_list<double> values)
    {
        int k = 0;
        for (double v : values) phase.y(s, k++) = v;
    }

    CVXDataMgr data;
    CVXGibbs gibbs;
    // Declared after the system: phases go first.
    std::vector<std::unique_ptr<CVXPhase>> phases;

private:
    QTemporaryDir dir_;
};

} // namespace vx::test

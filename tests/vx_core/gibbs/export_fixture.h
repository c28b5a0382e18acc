#pragma once

// Tests of the exported C functions, run on the engine's objects so that the
// core application behind them can be inspected as well.

#include "gibbs_fixture.h"

#include "api/vx_core.h"

#include <QString>

#include <initializer_list>

namespace vx::test {

// The ideal lens A-B: ideal LIQUID and SOLID, melting points 1000 K (A) and
// 1200 K (B), entropy of fusion 10 J/(mol K), molar masses 56 (A) and
// 14 (B) g/mol.
inline QString lensFixturePath()
{
    return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/ideal_lens.tdb";
}

class ExportTest : public GibbsTest
{
protected:
    // Opens the database, selects the named elements (every one when none
    // is named) and every phase and reads it, all through the exports; the
    // reference element is chosen first.
    static bool ReadThroughExports(const QString& path, const char* reference,
                                   std::initializer_list<const char*> elements = {})
    {
        const QByteArray file = path.toUtf8();
        if (!VXC_OpenDatabaseFile(file.constData(), 1, 0)) return false;
        for (int i = 0; i < VXC_GetNumDBElements(0); ++i) {
            bool selected = elements.size() == 0;
            for (const char* name : elements)
                selected = selected || CompareNoCase(static_cast<const char*>(VXC_GetDBElement(i)), name) == 0;
            VXC_SelectDBElement(i, selected);
        }
        for (int i = 0; i < VXC_GetNumDBPhases(0); ++i) VXC_SelectDBPhase(i, 1);
        if (reference) VXC_SetDefaultReferenceElement(reference);
        return VXC_ReadDatabaseFile(1, 1, 0);
    }

    // The equilibrium of the lens at the temperature and x_B (when B is in
    // the system).
    static int LensEquilibrium(double T, double xB)
    {
        if (VXC_GetElementIndex("B") >= 0) VXC_SetTotalAmountOfElement(VXC_GetElementIndex("B"), xB, 0, 1);
        VXC_SetTemperature(T, 1);
        VXC_SetAllStartValues(0);
        return VXC_CalcEquilibrium(1, 0x10000);
    }
};

} // namespace vx::test

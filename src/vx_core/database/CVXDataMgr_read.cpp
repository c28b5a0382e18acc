// The read step of the database manager: the selected data of an open
// database go into the Gibbs systems.
#include "database/CVXDataMgr.h"

#include "app/app_services.h"
#include "io/category.h"
#include "io/print.h"

bool CVXDataMgr::DoOpenReadFile(int kind, int option)
{
    if (!ValidKind(kind)) return false;
    vx::io::print(vx::io::Message, "reading database '", GetFileName(kind), "' ...", vx::io::endl);

    static constexpr std::uint32_t readFlag[] = {ThermodynamicRead, DiffusionRead, PhysicalRead};
    if (kind == Thermodynamic && GetNumPhases(true) == 0) {
        // An open selects nothing; reading an empty selection would leave a
        // system without phases.
        vx::io::print(vx::io::Error, "no phase selected: select the phases to read with select-phases", vx::io::endl);
        return false;
    }
    if (kind == Thermodynamic) {
        Reset(Physical);
        Reset(Diffusion);
        SetStatusFlag(ThermodynamicRead | SystemLinked, false);
        // The vacancy belongs to every system. A phase that the selected
        // elements cannot form, or whose model the engine does not have, is
        // left out rather than failing the read.
        SelectElement(GetElementIndex("VA"), true);
        for (CVXDBPhase& phase : phases_)
            if (phase.Selected && !IsPhasePossible(phase.Name)) phase.Selected = 0;
    }
    // The thermodynamic flag goes first: the default composition of the
    // linked system is only given once the data count as read.
    SetStatusFlag(readFlag[kind - 1], true);
    const QByteArray failedStep = hooks_.readSelection ? hooks_.readSelection(kind, option) : QByteArray();
    if (!failedStep.isEmpty()) {
        SetStatusFlag(readFlag[kind - 1], false);
        vx::io::print(vx::io::Message, " ### error ###", vx::io::endl);
        vx::io::print(vx::io::Message, "line: ", failedStep.constData(), vx::io::endl);
        vx::app::reportError("Error reading database");
        return false;
    }
    if (kind == Thermodynamic) RememberSelectionAtRead();
    return true;
}

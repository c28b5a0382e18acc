#pragma once

#include "common/exceptions.h"

#include <QDir>
#include <QList>
#include <QString>

namespace coline2 {
class Coline;
class Command;
class Context;
} // namespace coline2

namespace common::exc {

// A command refused to run because no Gibbs system is linked.
VX_DECLARE_EXCEPTION(GibbsBarrierError);

} // namespace common::exc

namespace coline2::command {

// A command body for commands whose work is done by their parameters'
// triggers: without a linked Gibbs system it drops the rest of the line and
// raises GibbsBarrierError, otherwise it does nothing.
void gibbsBarrier(Coline* engine, Command* command, QList<QString>& arguments, Context& context);

// The folder, with its name filter, whose files a file-name parameter offers:
// 0 the current folder (every file), 1 to 3 its database/thermodynamic,
// database/diffusion and database/physical folders, 4 its scripts folder,
// 5 its binary state files (*.vxb), 6 the workspaces (*.vxw) of the stored
// working directory; any other kind the current folder, every file. Files
// only; the filters ignore case.
QDir suggestionDirectory(int kind);

} // namespace coline2::command

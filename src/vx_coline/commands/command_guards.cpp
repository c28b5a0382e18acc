#include "commands/command_guards.h"

#include "api/vx_core.h"
#include "parser/Command.h"

#include <iterator>

namespace coline2::command {

namespace {

// The kernel flag bit that is set while a Gibbs system is linked.
constexpr int kGibbsLinked = 0x10000;

struct DirectoryKind
{
    const char* path;
    const char* filter;
};

constexpr DirectoryKind kDirectoryKinds[] = {
        {"%1", "?*"},
        {"%1/database/thermodynamic", "?*"},
        {"%1/database/diffusion", "?*"},
        {"%1/database/physical", "?*"},
        {"%1/scripts", "?*"},
        {"%1", "*.vxb"},
        {"%1", "*.vxw"},
};

constexpr int kWorkingDirectoryKind = 6;

} // namespace

void gibbsBarrier(Coline* /*engine*/, Command* command, QList<QString>& arguments, Context& /*context*/)
{
    if (VXC_IsFlagSet(kGibbsLinked)) return;
    arguments.clear();
    throw common::exc::GibbsBarrierError(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                         QStringLiteral("Can not execute ") + command->name
                                                 + QStringLiteral(", Gibbs system not linked"));
}

QDir suggestionDirectory(int kind)
{
    QDir directory{QString()};
    directory.setFilter(QDir::Files);
    if (kind < 0 || kind >= static_cast<int>(std::size(kDirectoryKinds))) return directory;
    const DirectoryKind& entry = kDirectoryKinds[kind];
    const QString base = kind == kWorkingDirectoryKind ? QString::fromUtf8(VXC_GetWorkingDirectoryChar())
                                                       : QStringLiteral(".");
    directory.setPath(QString::fromLatin1(entry.path).arg(base));
    directory.setNameFilters({QString::fromLatin1(entry.filter)});
    return directory;
}

} // namespace coline2::command

#include "commands/core/command_support.h"

#include "api/vx_core.h"
#include "parser/Node.h"

namespace coline2::command {

namespace {

constexpr int kStepTypeParameter = 204;
constexpr int kScheilStepType = 100;

} // namespace

void throw_gibbs_error(const std::string& name, const std::string& reason)
{
    throw common::exc::GibbsError(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                  "Can not execute " + name + ", ERROR! " + reason);
}

void throw_gibbs_error(const std::string& name, const char* reason)
{
    throw_gibbs_error(name, std::string(reason));
}

void failCommand(const Node& node, const char* reason)
{
    throw common::exc::GibbsError(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                  QStringLiteral("Can not execute ") + node.name + QString::fromUtf8(reason));
}

void requireFlag(const Node& node, int bit, const char* reason)
{
    if (!VXC_IsFlagSet(bit)) failCommand(node, reason);
}

bool is_scheil_step()
{
    int stepType = 0;
    return VXC_GetGlobalParameter(kStepTypeParameter, &stepType) && stepType == kScheilStepType;
}

const QString& noTransformationsText()
{
    // Built on first use rather than at load time: no global constructors in
    // the library.
    static const QString text = QStringLiteral("no transformations");
    return text;
}

} // namespace coline2::command

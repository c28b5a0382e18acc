#include "commands/core/equilibrium_commands.h"

#include "api/phase_name_string.h"
#include "api/vx_core.h"
#include "commands/core/calculation_support.h"
#include "commands/core/command_support.h"
#include "commands/core/equilibrium_listing.h"
#include "database/CVXDBElement.h"
#include "io/category.h"
#include "io/sink.h"
#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/container/OneOfContainer.h"

#include <QStringList>

namespace coline2::command {

namespace {

constexpr int kFullReport = 0x40000;
constexpr int kSuspendedPhase = 0x1;
// Elements from 11 up to (not including) 18 g/mol - carbon, nitrogen and
// oxygen - sit on interstitial sites and stay out of the u-fraction basis.
constexpr double kInterstitialMassFrom = 11.0;
constexpr double kInterstitialMassBelow = 18.0;
constexpr int kPhaseNamesPerRow = 3;

const char* const kNotLinked = ", Gibbs system not linked";

// Writes the text to the line's sink as one Message, each "\n" as the sink's
// own line end.
void writeText(Context& context, const QString& text)
{
    vx::io::Sink* sink = context.outputSink();
    if (!sink) return;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) sink->lockedNewLine(vx::io::Message);
        if (!lines[i].isEmpty()) sink->lockedWrite(vx::io::Message, lines[i]);
    }
}

QString referenceElementName()
{
    const int reference = VXC_GetReferenceElementIndex();
    const char* name = reference < 0 ? nullptr : VXC_GetElement(reference);
    return name ? QString::fromUtf8(name) : QStringLiteral("*** undefined ***");
}

// The exported element address is the engine's element record.
const CVXDBElement& elementRecord(int index)
{
    return *reinterpret_cast<const CVXDBElement*>(VXC_GetElement(index));
}

bool countsForUFraction(const CVXDBElement& element)
{
    return element.Mass < kInterstitialMassFrom || element.Mass >= kInterstitialMassBelow;
}

// Names padded to 25 characters and a blank, three to a row; a part row
// ends with its own line end.
QString phaseRows(const QStringList& names)
{
    QString text;
    for (qsizetype i = 0; i < names.size(); ++i) {
        text += names[i].leftJustified(25) + QLatin1Char(' ');
        if ((i + 1) % kPhaseNamesPerRow == 0) text += QLatin1Char('\n');
    }
    if (names.size() % kPhaseNamesPerRow != 0) text += QLatin1Char('\n');
    return text;
}

QString coreStatusText()
{
    const double T = VXC_GetTemperature();
    QString text = QString::asprintf("\nTemperature: %6.2f C (%6.2f K), Pressure: %g Pa\n", T - kCelsiusOffset, T,
                                     VXC_GetPressure());
    text += QStringLiteral("reference element: ") + referenceElementName() + QStringLiteral("\n\n");
    text += QStringLiteral("Element  at-fraction          u-fraction           weight-percent\n");

    const int count = VXC_GetNumElements();
    const int vacancy = VXC_GetVacancyIndex();
    double uBasis = 0.0;
    for (int i = 0; i < count; ++i) {
        const CVXDBElement& element = elementRecord(i);
        if (countsForUFraction(element)) uBasis += element.MoleFraction;
    }
    for (int i = 0; i < count; ++i) {
        if (i == vacancy) continue;
        const CVXDBElement& element = elementRecord(i);
        text += QString::asprintf("  %2s ", element.Name);
        text += QString::asprintf("    %12.8e      %12.8e      %12.8e\n", element.MoleFraction,
                                  element.MoleFraction / uBasis, element.WeightPercent);
    }

    // A phase with an amount shows it beside its name.
    QStringList present;
    QStringList suspended;
    for (void* phase = VXC_GetNextPhaseHandle(nullptr); phase; phase = VXC_GetNextPhaseHandle(phase)) {
        const QString name = vxc::GetPhaseNameString(phase);
        if (VXC_GetPhaseFlags(phase) & kSuspendedPhase) {
            suspended << name;
            continue;
        }
        const double amount = VXC_GetPhaseAmount(phase);
        present << (amount > 0.0 ? name + QLatin1Char(' ') + QString::number(amount, 'f', 8) : name);
    }
    text += QStringLiteral("\n phases:\n") + phaseRows(present);
    if (!suspended.isEmpty()) text += QStringLiteral("suspended:\n") + phaseRows(suspended);
    return text;
}

void listCoreStatus(Coline*, Command* command, QStringList&, Context& context)
{
    requireFlag(*command, kDatabaseOpen, ", No EQUDB loaded");
    requireFlag(*command, kDatabaseRead, ", EQUDB can't be read!");
    requireFlag(*command, kSystemLinked, ", Gibbs system not linked!");
    writeText(context, coreStatusText());
}

void checkLinked(Coline*, Command* command, QStringList&, Context&)
{
    requireFlag(*command, kSystemLinked, kNotLinked);
}

// The listing flags of the options: weight percent 1, percent 2, u-fraction 4.
int listingFlags(const Command& option)
{
    if (option.name == QLatin1String("weight-percent")) return 0x1;
    if (option.name == QLatin1String("percent")) return 0x2;
    if (option.name == QLatin1String("u-fraction")) return 0x4;
    return 0;
}

// Every option writes the same header block, then the listing installed for
// it: the summary (topic 11) or the equilibrium (topic 10).
void listEquilibriumOption(Coline*, Command* command, QStringList&, Context& context)
{
    requireFlag(*command, kSystemLinked, kNotLinked);
    vx::io::Sink* sink = context.outputSink();
    if (!sink) return;
    const double T = VXC_GetTemperature();
    sink->print(vx::io::Message, vx::io::endl, "------", vx::io::endl, "Temperature: ", T - kCelsiusOffset, " C ( ",
                T, "K ), Pressure: ", VXC_GetPressure(), " Pa", vx::io::endl, "reference element: ",
                referenceElementName(), vx::io::endl, "------", vx::io::endl);
    const bool summary = command->name == QLatin1String("summary");
    equilibriumListing()(*sink, summary ? 11 : 10, listingFlags(*command));
}

std::shared_ptr<Command> plainCommand(const char* nameText, Command::Body body)
{
    Command command(QString::fromLatin1(nameText));
    command.setExecuteFunction(std::move(body));
    return std::shared_ptr<Command>(command.clone());
}

} // namespace

std::shared_ptr<Command> calculate_equilibrium()
{
    return plainCommand("calculate-equilibrium", [](Coline*, Command* command, QStringList&, Context&) {
        requireFlag(*command, kSystemLinked, kNotLinked);
        VXC_CalcEquilibrium(synchronousSwitch(), kFullReport);
    });
}

std::shared_ptr<Command> step_equilibrium()
{
    return plainCommand("step-equilibrium", [](Coline*, Command* command, QStringList&, Context&) {
        requireFlag(*command, kSystemLinked, kNotLinked);
        VXC_CalcEquilibriumStep(synchronousSwitch());
    });
}

std::shared_ptr<Command> set_start_values()
{
    return plainCommand("set-start-values|set-automatic-startvalues",
                        [](Coline*, Command*, QStringList&, Context&) { VXC_SetAllStartValues(0); });
}

std::shared_ptr<Command> apply_tangent_construction()
{
    return plainCommand("apply-tangent-construction", [](Coline*, Command* command, QStringList&, Context&) {
        requireFlag(*command, kSystemLinked, kNotLinked);
        VXC_SetSiteFractionsByChemPot(synchronousSwitch());
    });
}

std::shared_ptr<Command> list_equilibrium()
{
    static constexpr const char* kOptions[] = {
            "u-fraction|U:as CT_U fraction;value is fraction",
            "weight-percent|W:as weight percent;value is fraction",
            "percent|P:percent",
            "summary|S:summary",
    };
    OneOfContainer options;
    for (const char* nameText : kOptions) {
        Command option(QString::fromLatin1(nameText));
        option.setExecuteIncomplete(true).setExecuteOnParse(true).setExecuteFunction(listEquilibriumOption);
        options << option;
    }
    Command command(QStringLiteral("list-equilibrium"));
    command.setExecuteIncomplete(true).setExecuteOnParse(true).setExecuteFunction(checkLinked);
    command << options;
    return std::shared_ptr<Command>(command.clone());
}

std::shared_ptr<Command> list_core_status()
{
    Command command(QStringLiteral("list-core-status"));
    command.setExecuteIncomplete(true).setExecuteOnParse(true).setExecuteFunction(listCoreStatus);
    return std::shared_ptr<Command>(command.clone());
}

std::shared_ptr<Command> list_step_options()
{
    return plainCommand("list-step-options", [](Coline*, Command*, QStringList&, Context& context) {
        const char* text = VXC_WriteOutStepInfo();
        writeText(context, QString::fromUtf8(text ? text : ""));
    });
}

} // namespace coline2::command

#include "commands/core/equilibrium_listing.h"

#include "api/phase_name_string.h"
#include "api/vx_core.h"
#include "io/category.h"
#include "io/sink.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace coline2::command {

namespace {

constexpr int kWeightPercent = 0x1;
constexpr int kPercent = 0x2;
constexpr int kUFraction = 0x4;
constexpr int kSummaryTopic = 11;
constexpr int kSuspendedPhase = 0x1;
constexpr double kGramsPerKilogram = 1000.0;
constexpr int kNameWidth = 16;
constexpr int kNumberWidth = 16;

EquilibriumListing& installed()
{
    static EquilibriumListing listing = &writeEquilibriumText;
    return listing;
}

std::optional<double> value(const QString& name)
{
    double result = 0.0;
    if (!VXC_GetCalcVariable(name.toUtf8().constData(), &result, false, true)) return std::nullopt;
    return result;
}

QString fixed(double number, int decimals = 8)
{
    return QString::number(number, 'f', decimals).rightJustified(kNumberWidth);
}

struct Phase
{
    void* handle;
    QString name;
    double amount;
};

// The elements of the system but the vacancy: index and name.
std::vector<std::pair<int, QString>> elements()
{
    std::vector<std::pair<int, QString>> list;
    const int vacancy = VXC_GetVacancyIndex();
    for (int i = 0; i < VXC_GetNumElements(); ++i)
        if (i != vacancy) list.emplace_back(i, QString::fromUtf8(VXC_GetElement(i)));
    return list;
}

// Compositions are read by phase handle; only the site fractions go by
// name, and a value that cannot be read shows as such, never as a number.
QString compositionBlock(const Phase& phase, const std::vector<std::pair<int, QString>>& list, int flags)
{
    const bool percent = flags & kPercent;
    QString text = QStringLiteral("  element") + QString(kNameWidth - 9, QLatin1Char(' ')) +
                   (percent ? QStringLiteral("mole percent") : QStringLiteral("mole fraction")).rightJustified(kNumberWidth) +
                   QStringLiteral("weight percent").rightJustified(kNumberWidth);
    if (flags & kUFraction) text += QStringLiteral("u-fraction").rightJustified(kNumberWidth);
    text += QLatin1Char('\n');
    for (const auto& [index, name] : list) {
        const double x = VXC_GetAmountOfElementInPhase(phase.handle, index, 0);
        text += QStringLiteral("  ") + name.leftJustified(kNameWidth - 2) + fixed(percent ? 100.0 * x : x) +
                fixed(VXC_GetAmountOfElementInPhase(phase.handle, index, 1));
        if (flags & kUFraction) text += fixed(VXC_GetUFractionOfElementInPhase(phase.handle, index));
        text += QLatin1Char('\n');
    }
    if (!(flags & kUFraction)) return text;

    const int sublattices = VXC_GetNumOfSublattices(phase.handle);
    for (int sublattice = 0; sublattice < sublattices; ++sublattice) {
        text += QStringLiteral("  site fractions, sublattice %1:").arg(sublattice + 1);
        for (int position = 0; position < VXC_GetNumOfElementsOnSublattice(phase.handle, sublattice); ++position) {
            const int element = VXC_GetElementIndexOnSiteFractionPos(phase.handle, sublattice, position);
            const char* constituent = element >= 0 ? VXC_GetElement(element) : nullptr;
            if (!constituent) continue;
            const std::optional<double> y =
                    value(QStringLiteral("Y$%1$%2$%3").arg(phase.name, QString::fromUtf8(constituent)).arg(sublattice));
            text += QStringLiteral("  ") + QString::fromUtf8(constituent) + QLatin1Char(' ') +
                    (y ? QString::number(*y, 'f', 8) : QStringLiteral("n/a"));
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString listingText(int topic, int flags)
{
    std::vector<Phase> stable;
    std::vector<std::pair<QString, double>> others;
    QStringList suspended;
    for (void* handle = VXC_GetNextPhaseHandle(nullptr); handle; handle = VXC_GetNextPhaseHandle(handle)) {
        const QString name = vxc::GetPhaseNameString(handle);
        if (VXC_GetPhaseFlags(handle) & kSuspendedPhase) {
            suspended << name;
            continue;
        }
        const double amount = VXC_GetPhaseAmount(handle);
        if (amount > 0.0)
            stable.push_back({handle, name, amount});
        else
            others.emplace_back(name, value(QStringLiteral("DFM$") + name).value_or(NAN));
    }
    std::stable_sort(stable.begin(), stable.end(), [](const Phase& a, const Phase& b) { return a.amount > b.amount; });
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    const std::vector<std::pair<int, QString>> list = elements();
    QString text = QStringLiteral("stable phases") + QString(kNameWidth - 13, QLatin1Char(' ')) +
                   QStringLiteral("mol of atoms").rightJustified(kNumberWidth) +
                   QStringLiteral("mass / g").rightJustified(kNumberWidth) + QLatin1Char('\n');
    for (const Phase& phase : stable) {
        // The phase's molar mass comes in kg per mole of atoms.
        const double molarMass = kGramsPerKilogram * VXC_GetMolarMassOfPhase(phase.handle);
        text += phase.name.leftJustified(kNameWidth) + fixed(phase.amount) + fixed(phase.amount * molarMass, 6) +
                QLatin1Char('\n');
        if (topic != kSummaryTopic) text += compositionBlock(phase, list, flags) + QLatin1Char('\n');
    }
    if (!others.empty()) {
        text += QStringLiteral("not stable") + QString(kNameWidth - 10, QLatin1Char(' ')) +
                QStringLiteral("driving force / J mol-1").rightJustified(2 * kNumberWidth) + QLatin1Char('\n');
        for (const auto& [name, force] : others)
            text += name.leftJustified(kNameWidth) +
                    (std::isnan(force) ? QStringLiteral("n/a") : QString::number(force, 'f', 3))
                            .rightJustified(2 * kNumberWidth) +
                    QLatin1Char('\n');
    }
    if (!suspended.isEmpty()) text += QStringLiteral("suspended: ") + suspended.join(QStringLiteral(", ")) + QLatin1Char('\n');
    return text;
}

} // namespace

void setEquilibriumListing(EquilibriumListing listing)
{
    installed() = listing ? listing : &writeEquilibriumText;
}

EquilibriumListing equilibriumListing()
{
    return installed();
}

void writeEquilibriumText(vx::io::Sink& sink, int topic, int flags)
{
    const QStringList lines = listingText(topic, flags).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) sink.lockedNewLine(vx::io::Message);
        if (!lines[i].isEmpty()) sink.lockedWrite(vx::io::Message, lines[i]);
    }
}

} // namespace coline2::command

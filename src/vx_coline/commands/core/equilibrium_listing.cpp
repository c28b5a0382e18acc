#include "commands/core/equilibrium_listing.h"

#include "api/phase_name_string.h"
#include "api/vx_core.h"
#include "database/CVXDBElement.h"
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
// As "list-core-status": carbon, nitrogen and oxygen stay out of the
// u-fraction basis.
constexpr double kInterstitialMassFrom = 11.0;
constexpr double kInterstitialMassBelow = 18.0;
constexpr int kNameWidth = 16;
constexpr int kNumberWidth = 16;
// A site ratio beyond any phase's sublattices ends the site-fraction search.
constexpr int kMostSublattices = 64;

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

struct Element
{
    QString name;
    double mass;
    bool uBasis;
};

struct Phase
{
    void* handle;
    QString name;
    double amount;
};

std::vector<Element> elements()
{
    std::vector<Element> list;
    const int vacancy = VXC_GetVacancyIndex();
    for (int i = 0; i < VXC_GetNumElements(); ++i) {
        if (i == vacancy) continue;
        const auto& record = *reinterpret_cast<const CVXDBElement*>(VXC_GetElement(i));
        list.push_back({QString::fromUtf8(record.Name), record.Mass,
                        record.Mass < kInterstitialMassFrom || record.Mass >= kInterstitialMassBelow});
    }
    return list;
}

// The constituents a site fraction can name: the elements with the vacancy.
QStringList constituents()
{
    QStringList names;
    for (int i = 0; i < VXC_GetNumElements(); ++i) names << QString::fromUtf8(VXC_GetElement(i));
    return names;
}

QString compositionBlock(const Phase& phase, const std::vector<Element>& list, int flags)
{
    std::vector<double> x;
    double molarMass = 0.0;
    double uSum = 0.0;
    for (const Element& element : list) {
        x.push_back(value(QStringLiteral("X$%1$%2").arg(phase.name, element.name)).value_or(0.0));
        molarMass += x.back() * element.mass;
        if (element.uBasis) uSum += x.back();
    }
    const bool percent = flags & kPercent;
    QString text = QStringLiteral("  element") + QString(kNameWidth - 9, QLatin1Char(' ')) +
                   (percent ? QStringLiteral("mole percent") : QStringLiteral("mole fraction")).rightJustified(kNumberWidth) +
                   QStringLiteral("weight percent").rightJustified(kNumberWidth);
    if (flags & kUFraction) text += QStringLiteral("u-fraction").rightJustified(kNumberWidth);
    text += QLatin1Char('\n');
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += QStringLiteral("  ") + list[i].name.leftJustified(kNameWidth - 2) + fixed(percent ? 100.0 * x[i] : x[i]) +
                fixed(molarMass > 0.0 ? 100.0 * x[i] * list[i].mass / molarMass : 0.0);
        if (flags & kUFraction) text += fixed(uSum > 0.0 ? x[i] / uSum : 0.0);
        text += QLatin1Char('\n');
    }
    if (!(flags & kUFraction)) return text;

    const QStringList names = constituents();
    for (int sublattice = 0; sublattice < kMostSublattices; ++sublattice) {
        QString row;
        bool exists = false;
        for (const QString& constituent : names) {
            const std::optional<double> y =
                    value(QStringLiteral("Y$%1$%2$%3").arg(phase.name, constituent).arg(sublattice));
            if (!y) continue;
            exists = true;
            if (*y != 0.0) row += QStringLiteral("  ") + constituent + QLatin1Char(' ') + QString::number(*y, 'f', 8);
        }
        if (!exists) break;
        text += QStringLiteral("  site fractions, sublattice %1:").arg(sublattice + 1) + row + QLatin1Char('\n');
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

    const std::vector<Element> list = elements();
    QString text = QStringLiteral("stable phases") + QString(kNameWidth - 13, QLatin1Char(' ')) +
                   QStringLiteral("mol of atoms").rightJustified(kNumberWidth) +
                   QStringLiteral("mass / g").rightJustified(kNumberWidth) + QLatin1Char('\n');
    for (const Phase& phase : stable) {
        const double molarMass = value(QStringLiteral("MASSP$") + phase.name).value_or(0.0);
        text += phase.name.leftJustified(kNameWidth) + fixed(phase.amount) + fixed(phase.amount * molarMass, 6) +
                QLatin1Char('\n');
        if (topic != kSummaryTopic) text += compositionBlock(phase, list, flags) + QLatin1Char('\n');
    }
    if (!others.empty()) {
        text += QStringLiteral("not stable") + QString(kNameWidth - 10, QLatin1Char(' ')) +
                QStringLiteral("driving force / J mol-1").rightJustified(2 * kNumberWidth) + QLatin1Char('\n');
        for (const auto& [name, force] : others)
            text += name.leftJustified(kNameWidth) +
                    (std::isnan(force) ? QStringLiteral("unknown") : QString::number(force, 'f', 3))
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

#include "parser/LastValueSuggester.h"

#include "api/vx_core.h"
#include "common/exceptions.h"
#include "gibbs/CVXGibbs.h"
#include "app/CVX_coreApp.h"
#include "parser/Coline.h"
#include "parser/Variable.h"
#include "phase/CVXPhase.h"

namespace coline2 {

namespace {

constexpr QLatin1String kCurrentValue("$(current value)$");

// A phase-valued property: the text output receives a phase handle.
constexpr int kPhaseValuedCode = 190;

// Sentinels preset in the integer output: a reader that leaves both in place
// serves a real.
constexpr int kFirstSentinel = 123;
constexpr int kSecondSentinel = 321;

QString formatReal(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

QStringList LastValueSuggester::suggest(const QString& /*input*/, const QStringList& /*previous*/) const
{
    if (!variable() || !variable()->coline()) return {};
    Context* context = nullptr;
    try {
        context = &Coline::instance()->currentContext();
    } catch (const common::exc::StackEmptyException&) {
        return {};
    }
    if (context->isEmpty()) return globalParameterEntry();

    common::any top = context->top();
    if (void** phase = common::any_cast<void*>(&top)) return phasePropertyEntry(*phase);
    if (long* domain = common::any_cast<long>(&top))
        return phasePropertyEntry(VXC_GetPrecDomainMatrixPhase(static_cast<int>(*domain)));
    // Nothing else is meant to be on the stack here; offer nothing rather than guess.
    return {};
}

void LastValueSuggester::readProperty(void* phase, int code, int* intValue, double* doubleValue, char** text) const
{
    VXC_GetKineticPropertyFromHandle(phase, code, intValue, doubleValue, text);
}

QStringList LastValueSuggester::globalParameterEntry() const
{
    const CVXGibbs& gibbs = *CVX_coreApp::instance().currentGibbs;
    int intValue = 0;
    if (gibbs.GetGlobalParameter(code_, intValue)) return {QString::number(intValue) + kCurrentValue};
    double doubleValue = 0.0;
    if (gibbs.GetGlobalDoubleParameter(code_, doubleValue)) return {formatReal(doubleValue) + kCurrentValue};
    return {QStringLiteral("0")};
}

QStringList LastValueSuggester::phasePropertyEntry(void* phase) const
{
    if (!phase) return {};
    int intValue = kFirstSentinel;
    double doubleValue = 0.0;
    char* text = nullptr;
    readProperty(phase, code_, &intValue, &doubleValue, &text);
    bool isReal = false;
    if (intValue == kFirstSentinel) {
        // 123 may be the value itself: a second read with another sentinel tells.
        intValue = kSecondSentinel;
        readProperty(phase, code_, &intValue, &doubleValue, &text);
        isReal = intValue == kSecondSentinel;
    }
    QString entry;
    if (code_ == kPhaseValuedCode) {
        // The text output holds a phase handle here, not a text.
        const CVXPhaseHandle named = CVXGibbs::GetCheckedPhase(static_cast<CVXPhase*>(static_cast<void*>(text)));
        if (!named) return {};
        entry = named->GetName();
    } else if (text) {
        entry = QString::fromUtf8(text);
    } else {
        entry = isReal ? formatReal(doubleValue) : QString::number(intValue);
    }
    return {entry + kCurrentValue};
}

} // namespace coline2

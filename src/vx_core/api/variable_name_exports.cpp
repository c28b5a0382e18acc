// The exports that name calculation variables: categories, the variables of
// a category, wildcard expansion over the indices the current Gibbs system
// has, key and code look-ups, and evaluation.
#include "api/export_guard.h"
#include "api/vx_core.h"
#include "expr/CVXCalcVariableCatalogue.h"
#include "expr/CVXGlobalArray.h"
#include "expr/CVXGlobalTable.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"
#include "gibbs/for_each_phase.h"
#include "mse/SimpleMse.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include "kernel_helpers.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using vx::api::guardedExport;
using Catalogue = CVXCalcVariableCatalogue;

// The two process-wide result lists: the texts and the pointers handed out.
struct ResultLists
{
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;

    void Assign(QList<QByteArray> items)
    {
        texts.assign(items.begin(), items.end());
        pointers.clear();
        for (const QByteArray& text : texts) pointers.push_back(text.constData());
    }
    void Hand(int* count, const char*** names) const
    {
        if (count) *count = static_cast<int>(pointers.size());
        if (names) *names = pointers.empty() ? nullptr : const_cast<const char**>(pointers.data());
    }
};

ResultLists& resultLists()
{
    static ResultLists lists;
    return lists;
}

QByteArray formatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The default number of a kind-1 position: the second one when an earlier
// position of the record also takes a number.
QByteArray defaultNumber(const Catalogue::Record& record, int position)
{
    for (int i = 0; i < position; ++i)
        if (record.indexKinds[static_cast<size_t>(i)] == Catalogue::Number) return formatNumber(record.default2);
    return formatNumber(record.default1);
}

void appendPhaseNames(const CVXGibbs& g, QList<QByteArray>& out, bool (*accept)(CVXPhase&))
{
    forEachPhase(g, [&](CVXPhase& phase) {
        if (accept(phase)) out.append(phase.FullName);
    });
}

bool isKineticPrecipitate(CVXPhase& phase) { return phase.KinMgr.IsKineticPrecipitate(&phase, true); }

void appendElements(const CVXGibbs& g, QList<QByteArray>& out, bool withReference)
{
    for (int i = 0; i < g.Elements.GetSize(); ++i)
        if (withReference || i != g.ReferenceElement) out.append(g.Elements[i].Name);
}

// The index texts of a kind in the system, in listing order.
QList<QByteArray> indexTexts(const CVXGibbs& g, int kind)
{
    QList<QByteArray> out;
    switch (kind) {
    case 10: appendPhaseNames(g, out, [](CVXPhase&) { return true; }); break;
    case 11: appendPhaseNames(g, out, isKineticPrecipitate); break;
    case 12: appendPhaseNames(g, out, [](CVXPhase& p) { return (p.flags & CVXPhase::FlagMatrix) != 0; }); break;
    case 15:
    case 17:
        for (int i = 0; i < g.PrecipitationDomains.GetSize(); ++i)
            out.append(g.PrecipitationDomains[i]->Name.GetString());
        break;
    case 20:
    case 25: appendElements(g, out, true); break;
    case 21: appendElements(g, out, false); break;
    case 22:
        appendElements(g, out, false);
        out.append("SV");
        break;
    case 24:
        appendElements(g, out, true);
        out << "DISL" << "GB" << "SGB";
        forEachPhase(g, [&](CVXPhase& phase) {
            for (int pair = 0; pair < phase.KinMgr.GetNumCoupledPairs(); ++pair)
                out.append(QByteArray("CP#") + QByteArray::number(pair));
        });
        appendPhaseNames(g, out, isKineticPrecipitate);
        break;
    case 30:
        for (int i = 0; i <= 4; ++i) out.append(QByteArray::number(i));
        break;
    case 31:
        for (int number = 0; number <= 4; ++number) {
            QList<QByteArray> elements;
            appendElements(g, elements, false);
            for (const QByteArray& element : elements) out.append(element + "$" + QByteArray::number(number));
        }
        break;
    case 40:
    case 41:
        for (int i = 0; i <= 9; ++i) out.append(QByteArray::number(i));
        break;
    case 100:
        for (int i = 0; i < g.BufferNames.GetSize(); ++i) out.append(g.BufferNames[i].GetString());
        break;
    case 101:
        for (int i = 0; i < g.GlobalTables.GetSize(); ++i) out.append(g.GlobalTables[i]->GetName().GetString());
        break;
    case 102:
        for (int i = 0; i < g.GlobalArrays.GetSize(); ++i) out.append(g.GlobalArrays[i]->GetName().GetString());
        break;
    case 103:
        if (g.SimpleMse && !g.SimpleMse->ResultRows.empty()) out.append("0");
        break;
    default: break;
    }
    return out;
}

// Splits the pattern at the (position + 1)-th "*"; false when a piece before
// one of the "*" is empty or there are too few.
bool splitAtStar(const QByteArray& pattern, int position, QByteArray& prefix, QByteArray& rest)
{
    qsizetype pieceStart = 0;
    for (int star = 0; star <= position; ++star) {
        const qsizetype at = pattern.indexOf('*', pieceStart);
        if (at < 0 || at == pieceStart) return false;
        if (star == position) {
            prefix = pattern.left(at);
            rest = pattern.mid(at + 1);
            return true;
        }
        pieceStart = at + 1;
    }
    return false;
}

bool evaluates(const QByteArray& text)
{
    double value = 0.0;
    return CVX_coreApp::instance().currentGibbs->GetCalcVariable(text.constData(), value, true, true) == 1;
}

} // namespace

int VXC_GetNumVariableCategories()
{
    return static_cast<int>(Catalogue::Categories().size());
}

bool VXC_GetVariableCategory(int index, int* code, const char** title)
{
    const auto categories = Catalogue::Categories();
    if (index < 0 || static_cast<size_t>(index) >= categories.size()) return false;
    if (code) *code = categories[static_cast<size_t>(index)].code;
    if (title) *title = categories[static_cast<size_t>(index)].title;
    return true;
}

bool VXC_GetCategoryVariables(int category, int* count, const char*** names)
{
    return guardedExport("VXC_GetCategoryVariables", false, [&] {
        const CVXGibbs& defaultGibbs = CVX_coreApp::instance().defaultGibbs;
        QList<QByteArray> items;
        if (category == 105) {
            for (const CVXGibbsVariable& variable : defaultGibbs.Variables) items.append(variable.name);
        } else if (category == 107) {
            for (int i = 0; i < defaultGibbs.FunctionNames.GetSize(); ++i)
                items.append(defaultGibbs.FunctionNames[i].GetString());
        } else {
            const Catalogue& catalogue = Catalogue::instance();
            for (int i = 0; i < catalogue.GetCount(); ++i) {
                const Catalogue::Record& record = catalogue.GetRecord(i);
                if (record.category != category) continue;
                QByteArray name(record.key);
                for (const int kind : record.indexKinds)
                    if (kind != Catalogue::NoIndex) name += "$*";
                items.append(name);
            }
        }
        ResultLists& lists = resultLists();
        lists.Assign(std::move(items));
        lists.Hand(count, names);
        return true;
    });
}

bool VXC_ExpandVariableWildcards(const char* pattern, int position, int* count, const char*** names)
{
    return guardedExport("VXC_ExpandVariableWildcards", false, [&] {
        if (!pattern || position < 0 || position >= Catalogue::kIndexPositions) return false;
        const QByteArray text(pattern);
        const qsizetype dollar = text.indexOf('$');
        const QByteArray key = dollar < 0 ? text : text.left(dollar);
        const Catalogue::Record* record = Catalogue::instance().FindByName(key.constData());
        if (!record || record->indexKinds[static_cast<size_t>(position)] == Catalogue::NoIndex) return false;

        QByteArray prefix;
        QByteArray rest;
        if (!splitAtStar(text, position, prefix, rest)) return false;
        const int slot = static_cast<int>(prefix.count('$')) - 1;
        if (slot < 0 || slot >= Catalogue::kIndexPositions) return false;
        const int kind = record->indexKinds[static_cast<size_t>(slot)];

        const CVXGibbs& g = *CVX_coreApp::instance().currentGibbs;
        const QList<QByteArray> candidates =
            kind == Catalogue::Number ? QList<QByteArray>{defaultNumber(*record, slot)} : indexTexts(g, kind);
        QList<QByteArray> kept;
        for (const QByteArray& candidate : candidates) {
            const QByteArray name = prefix + candidate + rest;
            if (name.contains('*') || evaluates(name)) kept.append(name);
        }
        ResultLists& lists = resultLists();
        lists.Assign(std::move(kept));
        lists.Hand(count, names);
        return true;
    });
}

const char* VXC_VariableName(int code)
{
    return guardedExport("VXC_VariableName", static_cast<const char*>(nullptr), [&]() -> const char* {
        const Catalogue& catalogue = Catalogue::instance();
        for (int i = 0; i < catalogue.GetCount(); ++i)
            if (catalogue.GetRecord(i).code == code) return catalogue.GetRecord(i).key;
        return nullptr;
    });
}

int VXC_VariableCode(const char* name)
{
    return guardedExport("VXC_VariableCode", 0, [&] {
        if (!name) return 0;
        const Catalogue& catalogue = Catalogue::instance();
        for (int i = 0; i < catalogue.GetCount(); ++i) {
            const Catalogue::Record& record = catalogue.GetRecord(i);
            const size_t length = std::strlen(record.key);
            // A shorter name differs at its terminator.
            if (CompareNoCaseN(name, record.key, static_cast<int>(length)) != 0) continue;
            if (name[length] == '\0' || name[length] == '$') return record.code;
        }
        return 0;
    });
}

bool VXC_GetCalcVariable(const char* name, double* value, bool namesOnly, bool quiet)
{
    return guardedExport("VXC_GetCalcVariable", false, [&] {
        if (!name) return false;
        double found = 0.0;
        if (CVX_coreApp::instance().currentGibbs->GetCalcVariable(name, found, namesOnly, quiet) != 1) return false;
        if (value) *value = found;
        return true;
    });
}

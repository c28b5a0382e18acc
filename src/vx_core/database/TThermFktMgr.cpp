#include "database/TThermFktMgr.h"

#include "database/TemperaturePowerTable.h"
#include "io/category.h"
#include "io/print.h"

#include "ChunkedDataStream.h"

#include <QDataStream>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

QByteArray symbolKey(const char* name)
{
    QByteArray key = QByteArray(name ? name : "").trimmed().toUpper();
    if (key.endsWith('#')) key.chop(1);
    return key;
}

// What makes two definitions the same function.
QByteArray identityKey(const TThermFkt& f)
{
    if (f.IsSymbol()) return "S:" + f.Name();
    QByteArray key = "P:" + QByteArray::number(f.Type()) + '|' + QByteArray::number(f.Kind()) + '|' +
                     QByteArray(f.NameForm().GetString());
    if (f.disordered) key += "|dis";
    if (f.fromWildcard) key += "|*";
    return key;
}

// Every combination of the constituents at the "*" positions.
QList<TThermFkt::Sublattices> expand(const TThermFkt::Sublattices& pattern, const TThermFkt::Sublattices& phase)
{
    QList<TThermFkt::Sublattices> result{pattern};
    for (qsizetype s = 0; s < pattern.size(); ++s) {
        if (pattern[s] != QList<QByteArray>{"*"}) continue;
        QList<TThermFkt::Sublattices> next;
        for (const auto& partial : result) {
            for (const QByteArray& constituent : phase[s]) {
                TThermFkt::Sublattices combination = partial;
                combination[s] = {constituent};
                next.append(combination);
            }
        }
        result = next;
    }
    return result;
}

} // namespace

bool ThermFktLinkReport::Print(const char* context) const
{
    if (!undefined.isEmpty()) {
        CVXString text;
        text.Format("*** warning *** undefined function(s) in '%s', taken as 0: %s", context ? context : "",
                    undefined.join(", ").constData());
        vx::io::print(vx::io::CalcWarning, text, vx::io::endl);
    }
    if (cycle.isEmpty() && tooDeep.isEmpty()) return true;
    CVXString text;
    if (!cycle.isEmpty())
        text.Format("*** error *** cyclic function references in '%s': %s", context ? context : "",
                    cycle.join(" -> ").constData());
    else
        text.Format("*** error *** function references in '%s' nested deeper than %d below %s", context ? context : "",
                    TThermFkt::kMaxReferenceDepth, tooDeep.constData());
    vx::io::print(vx::io::CalcError, text, vx::io::endl);
    return false;
}

TThermFktMgr::TThermFktMgr(const char* name) : name_(name ? name : "") {}

TThermFktMgr::TThermFktMgr(const TThermFktMgr& other, const char* name) : name_(name ? name : "")
{
    functions_.reserve(other.functions_.size());
    for (const auto& f : other.functions_) functions_.push_back(std::make_unique<TThermFkt>(*f));
}

TThermFktMgr::~TThermFktMgr() = default;

int TThermFktMgr::IndexOf(const TThermFkt* function) const
{
    for (size_t i = 0; i < functions_.size(); ++i)
        if (functions_[i].get() == function) return static_cast<int>(i);
    return -1;
}

TThermFkt* TThermFktMgr::Add(std::unique_ptr<TThermFkt> function)
{
    if (!function) return nullptr;
    functions_.push_back(std::move(function));
    symbolIndex_.clear();
    return functions_.back().get();
}

std::unique_ptr<TThermFkt> TThermFktMgr::Take(const TThermFkt* function)
{
    const int index = IndexOf(function);
    if (index < 0) return nullptr;
    std::unique_ptr<TThermFkt> taken = std::move(functions_[static_cast<size_t>(index)]);
    functions_.erase(functions_.begin() + index);
    symbolIndex_.clear();
    return taken;
}

bool TThermFktMgr::Remove(const TThermFkt* function)
{
    return Take(function) != nullptr;
}

void TThermFktMgr::Clear()
{
    functions_.clear();
    symbolIndex_.clear();
}

const TThermFkt* TThermFktMgr::FindFunction(const char* name) const
{
    const QByteArray key = symbolKey(name);
    if (!symbolIndex_.isEmpty()) {
        const int index = symbolIndex_.value(key, -1);
        return index < 0 ? nullptr : functions_[static_cast<size_t>(index)].get();
    }
    for (auto it = functions_.rbegin(); it != functions_.rend(); ++it)
        if ((*it)->IsSymbol() && (*it)->Name() == key) return it->get();
    return nullptr;
}

void TThermFktMgr::BuildSymbolIndex() const
{
    symbolIndex_.clear();
    // Later definitions overwrite earlier ones: the later one wins.
    for (size_t i = 0; i < functions_.size(); ++i)
        if (functions_[i]->IsSymbol()) symbolIndex_.insert(functions_[i]->Name(), static_cast<int>(i));
}

bool TThermFktMgr::UpdateValues(double T, double p, int order, bool ignoreLimits)
{
    const TemperaturePowerTable powers(T);
    bool finite = true;
    for (const auto& f : functions_) {
        f->Evaluate(powers, p, order, ignoreLimits);
        const ThermJet& r = f->Result();
        finite = finite && std::isfinite(r.value) && std::isfinite(r.dT) && std::isfinite(r.d2T);
    }
    return finite;
}

int TThermFktMgr::Link(const TThermFktMgr& symbols, ThermFktLinkReport* report)
{
    ThermFktLinkReport local;
    ThermFktLinkReport& r = report ? *report : local;
    symbols.BuildSymbolIndex();
    for (const auto& f : functions_) f->ResolveReferences(symbols, &r.undefined);

    QHash<const TThermFkt*, int> state;
    bool cyclic = false;
    QByteArray tooDeep;
    for (const auto& f : functions_) {
        QList<QByteArray> cycle = f->FindCycle(&state, &tooDeep);
        if (cycle.isEmpty()) continue;
        cyclic = true;
        if (r.cycle.isEmpty()) r.cycle = cycle;
        break;
    }
    if (!cyclic && !tooDeep.isEmpty()) {
        cyclic = true;
        if (r.tooDeep.isEmpty()) r.tooDeep = tooDeep;
    }
    if (!report) local.Print(GetName());
    return cyclic ? -1 : GetSize();
}

void TThermFktMgr::PairTernaryParameters()
{
    std::vector<TThermFkt*> paired;
    for (size_t i = 0; i < functions_.size(); ++i) {
        const TThermFkt& a = *functions_[i];
        if (!a.ternary) continue;
        for (size_t j = i + 1; j < functions_.size(); ++j) {
            const TThermFkt& b = *functions_[j];
            if (b.ternary && a.Type() == b.Type() && a.Kind() == b.Kind() && a.Phase() == b.Phase() &&
                a.MobilityElement() == b.MobilityElement() && a.disordered == b.disordered &&
                a.Constituents() == b.Constituents() && a.Order() != b.Order()) {
                paired.push_back(functions_[i].get());
                paired.push_back(functions_[j].get());
            }
        }
    }
    for (TThermFkt* f : paired) f->ternary = false;
}

int TThermFktMgr::ReportDuplicates(CVXString* out)
{
    QHash<QByteArray, size_t> last;
    std::vector<QByteArray> keys;
    keys.reserve(functions_.size());
    for (size_t i = 0; i < functions_.size(); ++i) {
        keys.push_back(identityKey(*functions_[i]));
        last.insert(keys.back(), i);
    }
    int count = 0;
    for (size_t i = 0; i < functions_.size(); ++i) {
        if (last.value(keys[i]) == i) continue;
        TThermFkt& earlier = *functions_[i];
        earlier.disabled = true;
        earlier.duplicate = true;
        if (out) {
            if (count == 0) {
                *out += "\n*******    W A R N I N G    ******** \nThe following function(s) in FktMgr\n### ";
                *out += name_;
                *out += " ###\nare detected twice:\n";
            }
            earlier.List(*out, TThermFkt::ListName | TThermFkt::ListRanges);
            *out += "\n";
        }
        ++count;
    }
    return count;
}

int TThermFktMgr::ExpandWildcards(const ConstituentLookup& constituentsOf)
{
    int created = 0;
    bool failed = false;
    for (size_t i = 0; i < functions_.size();) {
        const TThermFkt& f = *functions_[i];
        const TThermFkt::Sublattices* phase = f.IsSymbol() ? nullptr : constituentsOf(f.Phase());
        const bool sizeDiffers = phase && f.Constituents().size() != phase->size();
        if (f.IsSymbol() || (!f.HasWildcard() && !sizeDiffers)) {
            ++i;
            continue;
        }
        bool legal = phase && f.Constituents().size() <= phase->size();
        TThermFkt::Sublattices pattern = f.Constituents();
        while (legal && pattern.size() < phase->size()) pattern.append(QList<QByteArray>{"*"});
        for (qsizetype s = 0; legal && s < pattern.size(); ++s) {
            const bool star = pattern[s].contains("*");
            legal = !star || (pattern[s].size() == 1 && !(*phase)[s].isEmpty());
        }
        if (!legal) {
            CVXString text;
            text.Format("*** ERROR *** error expanding wildcards '%s', illegal expression", f.NameForm().GetString());
            vx::io::print(vx::io::Error, text, vx::io::endl);
            failed = true;
            ++i;
            continue;
        }
        std::vector<std::unique_ptr<TThermFkt>> copies;
        for (const TThermFkt::Sublattices& combination : expand(pattern, *phase)) {
            auto copy = std::make_unique<TThermFkt>(f);
            copy->constituents_ = combination;
            copy->fromWildcard = true;
            copies.push_back(std::move(copy));
        }
        const size_t n = copies.size();
        functions_.erase(functions_.begin() + static_cast<std::ptrdiff_t>(i));
        functions_.insert(functions_.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(copies.begin()),
                          std::make_move_iterator(copies.end()));
        i += n;
        created += static_cast<int>(n);
    }
    symbolIndex_.clear();
    return failed ? -1 : created;
}

void TThermFktMgr::List(CVXString& out, int options) const
{
    CVXString header;
    header.Format("\nFunktionMgr: /%s/ Fkt#: %d\n\n", name_.GetString(), GetSize());
    out += header;
    for (const auto& f : functions_) {
        f->List(out, options);
        out += "\n";
    }
}

bool TThermFktMgr::Write(ChunkedDataStream& stream) const
{
    if (!name_.Write(stream)) return false;
    *stream.stream << qint32(functions_.size());
    for (const auto& f : functions_)
        if (!f->Write(stream)) return false;
    return stream.stream->status() == QDataStream::Ok;
}

bool TThermFktMgr::Read(ChunkedDataStream& stream)
{
    Clear();
    qint32 count = 0;
    if (!name_.Read(stream)) return false;
    *stream.stream >> count;
    if (stream.stream->status() != QDataStream::Ok || count < 0) {
        stream.stream->setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    for (qint32 i = 0; i < count; ++i) {
        auto f = std::make_unique<TThermFkt>();
        if (!f->Read(stream)) {
            Clear();
            return false;
        }
        functions_.push_back(std::move(f));
    }
    return true;
}

// Composition tables of a Gibbs system (stored compositions in one of the six
// units) and composition files.
#include "gibbs/CVXGibbs.h"

#include "io/category.h"
#include "io/print.h"

#include "CVXString.h"
#include "kernel_helpers.h"
#include "stream_limits.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Composition tables count an element as substitutional from 18 g/mol on.
constexpr double kTableSubstitutionalMass = 18.0;

// Composition files are a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxCompositionFileBytes = 16 * 1024 * 1024;

// Sum of the values of the elements that tables count as substitutional.
double substitutionalSum(const myCArray<CVXDBElement>& elements, const std::vector<double>& x)
{
    double sum = 0.0;
    for (int i = 0; i < elements.GetSize(); ++i)
        if (elements[i].Mass >= kTableSubstitutionalMass) sum += x[static_cast<size_t>(i)];
    return sum;
}

bool isWeightBased(int unit) { return unit == CVXGibbs::WeightFraction || unit == CVXGibbs::WeightPercent; }

// The values of a table in `unit` from mole fractions x and weight percents
// w; false for a unit that needs a substitutional sum of 0.
bool valuesInUnit(int unit, const std::vector<double>& x, const std::vector<double>& w, double substitutionals,
                  myCArray<double>& values)
{
    if ((unit == CVXGibbs::UFraction || unit == CVXGibbs::UPercent) && substitutionals == 0.0 && !x.empty())
        return false;
    for (int i = 0; i < values.GetSize(); ++i) {
        const auto k = static_cast<size_t>(i);
        switch (unit) {
        case CVXGibbs::MoleFraction: values[i] = x[k]; break;
        case CVXGibbs::WeightFraction: values[i] = w[k] / 100.0; break;
        case CVXGibbs::WeightPercent: values[i] = w[k]; break;
        case CVXGibbs::UFraction: values[i] = x[k] / substitutionals; break;
        case CVXGibbs::MolePercent: values[i] = x[k] * 100.0; break;
        case CVXGibbs::UPercent: values[i] = x[k] / substitutionals * 100.0; break;
        default: break;
        }
    }
    return true;
}

// The parsed contents of a composition file.
struct CompositionFile
{
    CVXString reference;
    bool inWeightPercent = false;
    std::vector<CVXString> symbols;
    std::vector<double> x;
    std::vector<double> wp;
};

bool readFileBytes(const char* fileName, QByteArray& bytes)
{
    if (!fileName) return false;
    QFile file(QString::fromUtf8(fileName));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCompositionFileBytes) return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Parses the bytes of a composition file; false for anything malformed.
bool parseCompositionFile(const QByteArray& bytes, CompositionFile& file)
{
    std::istringstream is(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), std::ios::binary);
    file.reference.Read(is);
    // The flag is one digit; it is followed directly by the raw count, whose
    // first byte may itself look like a digit, so it is not read as a number.
    is >> std::ws;
    const int flag = is.get();
    if (!is || (flag != '0' && flag != '1')) return false;
    file.inWeightPercent = flag == '1';
    std::int32_t n = 0;
    ReadRaw(is, n);
    // Each element takes at least a one-byte symbol length and two doubles.
    if (!is || n < 0 || common::ExceedsBytesLeft(is, static_cast<long long>(n) * 17)) return false;
    file.symbols.resize(static_cast<size_t>(n));
    file.x.resize(static_cast<size_t>(n));
    file.wp.resize(static_cast<size_t>(n));
    for (CVXString& symbol : file.symbols) symbol.Read(is);
    for (double& value : file.x) ReadRaw(is, value);
    for (double& value : file.wp) ReadRaw(is, value);
    return static_cast<bool>(is);
}

} // namespace

int CVXGibbs::CreateNewCompositionTable(const char* name)
{
    const int n = Elements.GetSize();
    CVXCompositionTable table;
    table.Values.SetSize(n);
    std::vector<double> x(static_cast<size_t>(n));
    std::vector<double> w(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[static_cast<size_t>(i)] = Elements[i].MoleFraction;
        w[static_cast<size_t>(i)] = Elements[i].WeightPercent;
    }
    // Without a substitutional element the u-fraction values stay 0.
    valuesInUnit(CompositionUnit, x, w, substitutionalSum(Elements, x), table.Values);
    table.Unit = CompositionUnit;
    table.Name = name;
    table.ReferenceElement = ReferenceElement;
    const int index = CompositionTables.GetSize();
    CompositionTables.SetSize(index + 1);
    CompositionTables[index] = std::move(table);
    ActiveCompositionTable = index;
    return 1;
}

int CVXGibbs::RemoveCompositionTable(int index)
{
    if (index < 0 || index >= CompositionTables.GetSize()) return 0;
    if (index == ActiveCompositionTable)
        SetActiveCompositionTable(index - 1, false);
    else if (index < ActiveCompositionTable)
        --ActiveCompositionTable; // the active table moves one place forward
    CompositionTables.RemoveAt(index);
    return 1;
}

bool CVXGibbs::SetActiveCompositionTable(int index, bool apply)
{
    if (index < -1 || index >= CompositionTables.GetSize()) return false;
    ActiveCompositionTable = index;
    if (!apply || index == -1) return true;
    // Copies: applying a value may write into the tables.
    const myCArray<double>& stored = CompositionTables[index].Values;
    const std::vector<double> values(stored.GetData(), stored.GetData() + stored.GetSize());
    const int unit = CompositionTables[index].Unit;
    const int n = std::min(static_cast<int>(values.size()), Elements.GetSize());
    for (int i = 0; i < n; ++i) {
        if (i == ReferenceElement || i == VacancyIndex) continue;
        const double v = values[static_cast<size_t>(i)];
        switch (unit) {
        case MoleFraction: SetTotalAmountOfElement(i, v, false, 1, false); break;
        case WeightFraction: SetTotalAmountOfElement(i, v * 100.0, true, 1, false); break;
        case WeightPercent: SetTotalAmountOfElement(i, v, true, 1, false); break;
        case UFraction: SetTotalUFractionOfElement(i, v, false); break;
        case MolePercent: SetTotalAmountOfElement(i, v / 100.0, false, 1, false); break;
        case UPercent: SetTotalUFractionOfElement(i, v / 100.0, false); break;
        default: break;
        }
    }
    return true;
}

int CVXGibbs::GetCompositionTableIndex(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < CompositionTables.GetSize(); ++i)
        if (CompareNoCase(CompositionTables[i].Name.GetString(), name) == 0) return i;
    return -1;
}

bool CVXGibbs::SetCompositionTableProperty(int table, int kind, int column, double value, const char* text)
{
    if (table < 0 || table >= CompositionTables.GetSize()) return false;
    CVXCompositionTable& t = CompositionTables[table];
    switch (kind) {
    case 1: t.Name = text; return true;
    case 2: ConvertCompositionTable(table, column); return true;
    case 3:
        if (column < 0 || column >= t.Values.GetSize()) return false;
        t.Values[column] = value;
        return true;
    case 4:
        if (column < -1 || column >= Elements.GetSize()) return false;
        t.ReferenceElement = column;
        return true;
    default: return false;
    }
}

int CVXGibbs::GetCompositionTableProperty(int table, int kind, int* intValue, double* doubleValue,
                                          const char** text) const
{
    if (table < 0 || table >= CompositionTables.GetSize()) return 0;
    const CVXCompositionTable& t = CompositionTables[table];
    switch (kind) {
    case 1:
        if (!text) return 0;
        *text = t.Name.GetString();
        return 1;
    case 2:
        if (!intValue) return 0;
        *intValue = t.Unit;
        return 1;
    case 3:
        if (!intValue || !doubleValue || *intValue < 0 || *intValue >= t.Values.GetSize()) return 0;
        *doubleValue = t.Values[*intValue];
        return 1;
    case 4:
        if (!intValue) return 0;
        *intValue = t.ReferenceElement;
        return 1;
    default: return 0;
    }
}

bool CVXGibbs::ConvertCompositionTable(int table, int unit)
{
    if (table < 0 || table >= CompositionTables.GetSize()) return false;
    CVXCompositionTable& t = CompositionTables[table];
    const int n = Elements.GetSize();
    if (t.Values.GetSize() != n) return false;
    const auto at = [](int i) { return static_cast<size_t>(i); };

    // Mole fractions from the old unit.
    std::vector<double> y(at(n), 0.0);
    double total = 0.0;
    for (int i = 0; i < n; ++i) total += t.Values[i];
    switch (t.Unit) {
    case MoleFraction:
    case MolePercent:
        for (int i = 0; i < n; ++i) y[at(i)] = t.Unit == MoleFraction ? t.Values[i] : t.Values[i] / 100.0;
        break;
    case WeightFraction:
    case WeightPercent: {
        const double scale = t.Unit == WeightPercent ? 0.01 : 1.0;
        double m = 0.0;
        for (int i = 0; i < n; ++i) m += t.Values[i] * scale * Elements[i].Mass;
        m /= 1000.0;
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            y[at(i)] = t.Values[i] * scale;
            if (i != VacancyIndex && Elements[i].Mass > 0.0) y[at(i)] *= 1000.0 * m / Elements[i].Mass;
            if (i != VacancyIndex) sum += y[at(i)];
        }
        if (sum != 0.0)
            for (double& v : y) v = std::fabs(v / std::fabs(sum));
        break;
    }
    case UFraction:
    case UPercent:
        // The percents' factor 1/100 cancels in the ratio.
        if (total != 0.0)
            for (int i = 0; i < n; ++i) y[at(i)] = t.Values[i] / total;
        break;
    default: break;
    }

    // Weight percents of y, the reference element as the balance.
    std::vector<double> w(at(n), 0.0);
    if (isWeightBased(unit)) {
        double m = 0.0;
        for (int i = 0; i < n; ++i) m += y[at(i)] * Elements[i].Mass;
        m /= 1000.0;
        for (int i = 0; i < n; ++i) {
            w[at(i)] = 100.0 * y[at(i)];
            if (m > 0.0 && i != VacancyIndex && Elements[i].Mass > 0.0) w[at(i)] /= 1000.0 * m / Elements[i].Mass;
        }
        if (IsValidElementIndex(ReferenceElement)) {
            double others = 0.0;
            for (int i = 0; i < n; ++i)
                if (i != VacancyIndex && i != ReferenceElement) others += w[at(i)];
            w[at(ReferenceElement)] = 100.0 - others;
        }
    }
    if (!valuesInUnit(unit, y, w, substitutionalSum(Elements, y), t.Values)) return false;
    t.Unit = unit;
    return true;
}

bool CVXGibbs::SaveComposition(const char* fileName) const
{
    if (!fileName) return false;
    std::ostringstream os(std::ios::binary);
    CVXString(IsValidElementIndex(ReferenceElement) ? Elements[ReferenceElement].Name : "").Write(os);
    os << (isWeightBased(CompositionUnit) ? '1' : '0');
    const int n = Elements.GetSize();
    WriteRaw(os, static_cast<std::int32_t>(n));
    for (int i = 0; i < n; ++i) CVXString(Elements[i].Name).Write(os);
    for (int i = 0; i < n; ++i) WriteRaw(os, Elements[i].MoleFraction);
    for (int i = 0; i < n; ++i) WriteRaw(os, Elements[i].WeightPercent);
    const std::string bytes = os.str();
    QFile file(QString::fromUtf8(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

bool CVXGibbs::ReadComposition(const char* fileName)
{
    QByteArray bytes;
    CompositionFile file;
    if (!readFileBytes(fileName, bytes) || !parseCompositionFile(bytes, file)) return false;
    // Every name must be known before anything changes.
    std::vector<int> index(file.symbols.size());
    for (size_t k = 0; k < file.symbols.size(); ++k) {
        index[k] = GetElementIndex(file.symbols[k].GetString());
        if (index[k] < 0 || !std::isfinite(file.x[k]) || !std::isfinite(file.wp[k])) return false;
    }
    int reference = ReferenceElement;
    if (!file.reference.IsEmpty()) {
        reference = GetElementIndex(file.reference.GetString());
        if (reference < 0) return false;
    }
    if (reference != ReferenceElement) SetReferenceElement(reference);
    for (size_t k = 0; k < index.size(); ++k) {
        Elements[index[k]].MoleFraction = file.x[k];
        Elements[index[k]].WeightPercent = file.wp[k];
    }
    UpdateComposition(file.inWeightPercent ? 1 : 2);
    if (file.inWeightPercent != isWeightBased(CompositionUnit))
        CompositionUnit = file.inWeightPercent ? WeightPercent : MoleFraction;
    return true;
}

bool CVXGibbs::ViewCompositionFile(const char* fileName) const
{
    QByteArray bytes;
    CompositionFile file;
    if (!readFileBytes(fileName, bytes) || !parseCompositionFile(bytes, file)) return false;
    CVXString text("contents of composition file:\n\n");
    CVXString line;
    line.Format("reference element: %s\n", file.reference.GetString());
    text += line;
    text += file.inWeightPercent ? "composition in: weight pct\n\n" : "composition in: mole fraction\n\n";
    line.Format("number of elements: %d\n", static_cast<int>(file.symbols.size()));
    text += line;
    for (size_t k = 0; k < file.symbols.size(); ++k) {
        line.Format("   %2s,\tX=%.12f,\twp=%12f\n", file.symbols[k].GetString(), file.x[k], file.wp[k]);
        text += line;
    }
    vx::io::print(vx::io::Message, text, vx::io::endl);
    return true;
}

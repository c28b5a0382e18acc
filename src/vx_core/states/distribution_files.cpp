// Precipitate size distributions as text files: per size class its radius,
// its number of precipitates and its composition, one class per line.
#include "gibbs/CVXGibbs.h"

#include "CaseInsensitiveFile.h"
#include "RememberedQFile.h"
#include "io/category.h"
#include "io/print.h"
#include "kinetics/CVXKineticsMgr.h"
#include "phase/CVXPhase.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <vector>

namespace {

constexpr int kLeadingColumns = 2; // radius and number
constexpr double kSiteSumTolerance = 1e-6;

bool isKineticPrecipitate(CVXPhase& phase) { return phase.KinMgr.IsKineticPrecipitate(&phase, true); }

QByteArray absolutePath(const QString& path) { return QFileInfo(path).absoluteFilePath().toUtf8(); }

// The size-class matrices that hold a class's composition as well.
std::vector<DoubleMatrix*> compositionCopies(CVXKineticsMgr& m) { return {&m.PrecData_surf, &m.PrecData_core}; }

} // namespace

bool CVXGibbs::GetPrecipitateArrayValue(CVXPhaseHandle phase, int sizeClass, int column, double& value) const
{
    value = 0.0;
    const CVXKineticsMgr& m = phase->KinMgr;
    if (column < 0 || column >= m.PrecData.Cols() || sizeClass < 0 || sizeClass >= m.PrecData.Rows()) return false;
    if (sizeClass < m.next_particle_index) value = m.PrecData(sizeClass, column);
    return true;
}

bool CVXGibbs::SetPrecipitateArrayValue(CVXPhaseHandle phase, int sizeClass, int column, double value)
{
    CVXKineticsMgr& m = phase->KinMgr;
    if (column < 0 || column >= m.PrecData.Cols() || sizeClass < 0 || sizeClass >= m.PrecData.Rows()) return false;
    m.PrecData(sizeClass, column) = value;
    if (column >= kLeadingColumns)
        for (DoubleMatrix* copy : compositionCopies(m))
            if (sizeClass < copy->Rows() && column < copy->Cols()) (*copy)(sizeClass, column) = value;
    if (sizeClass >= m.next_particle_index) m.next_particle_index = sizeClass + 1;
    return true;
}

bool CVXGibbs::SetCompositionFromPrecArray(CVXPhaseHandle phase)
{
    CVXPhase& p = *phase;
    const CVXKineticsMgr& m = p.KinMgr;
    const int variables = GetNumOfSiteFractionVars(&p);
    if (m.PrecData.Cols() < kLeadingColumns + variables) return false;
    // The number-weighted mean composition of the classes in use.
    std::vector<double> mean(static_cast<size_t>(variables), 0.0);
    double total = 0.0;
    for (int c = 0; c < m.next_particle_index && c < m.PrecData.Rows(); ++c) {
        const double number = m.PrecData(c, 1);
        total += number;
        for (int j = 0; j < variables; ++j) mean[static_cast<size_t>(j)] += number * m.PrecData(c, kLeadingColumns + j);
    }
    if (!(total > 0.0)) return false;
    int k = 0;
    for (int s = 0; s < p.GetNumSublattices(); ++s)
        for (int j = 0; j < p.NumConstituentsOn[s] && k < variables; ++j) p.y(s, j) = mean[static_cast<size_t>(k++)] / total;
    p.CalcMoleFractions(2);
    return true;
}

bool CVXGibbs::ExportPrecipitateDistribution(CVXPhaseHandle phase, const char* fileName)
{
    CVXPhase& p = *phase;
    if (!isKineticPrecipitate(p)) return false;
    const QString path = common::CaseInsensitiveFile::resolvePath(QString::fromUtf8(fileName ? fileName : ""), QString());
    const QByteArray shown = absolutePath(path);
    vx::io::print(vx::io::Message, "exporting precipitation distribution for '", p.GetName(0).toLatin1().constData(),
                  "' to ", shown.constData(), " ... ");

    const int columns = kLeadingColumns + GetNumOfSiteFractionVars(&p);
    const int classes = p.KinMgr.next_particle_index;
    QString text;
    for (int c = 0; c < classes; ++c) {
        for (int j = 0; j < columns; ++j) {
            double value = 0.0;
            GetPrecipitateArrayValue(phase, c, j, value);
            text += QString::asprintf("%.12e", value);
            if (j + 1 < columns) text += QLatin1Char('\t');
        }
        text += QStringLiteral("\r\n");
    }

    RememberedQFile file(path);
    // Binary mode: the line ends are written as they are.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (written) {
        const QByteArray bytes = text.toUtf8();
        written = file.write(bytes) == bytes.size() && file.flush();
    }
    if (!written) {
        vx::io::print(vx::io::CalcError, "*** error *** cannot open file '", shown.constData(), "'\n");
        return false;
    }
    vx::io::print(vx::io::Message, "done!\n");
    return true;
}

bool CVXGibbs::ImportPrecipitateDistribution(CVXPhaseHandle phase, const char* fileName)
{
    CVXPhase& p = *phase;
    if (!isKineticPrecipitate(p)) return false;
    const QString path = common::CaseInsensitiveFile::resolvePath(QString::fromUtf8(fileName ? fileName : ""), QString());
    const QByteArray shown = absolutePath(path);
    if (!QFileInfo::exists(path)) {
        vx::io::print(vx::io::CalcError, "*** error *** import file '", shown.constData(), "' does not exist\n");
        return false;
    }
    vx::io::print(vx::io::Message, "importing precipitate distribution for '", p.GetName(0).toLatin1().constData(),
                  "' from ", shown.constData(), " ... ");
    const int variables = GetNumOfSiteFractionVars(&p);
    const int columns = kLeadingColumns + variables;
    const int room = p.KinMgr.GetNumSizeClasses();

    RememberedQFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        vx::io::print(vx::io::CalcError, "*** error *** cannot open file '", shown.constData(), "'\n");
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.isEmpty()) {
        vx::io::print(vx::io::CalcWarning, "*** warning *** import file is empty\n");
        return true;
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // Every line is checked and evaluated before anything is stored, so a
    // failing file leaves the distribution as it was.
    std::vector<std::vector<double>> rows;
    for (int l = 0; l < lines.size(); ++l) {
        const QStringList fields = lines[l].split(blanks, Qt::SkipEmptyParts);
        if (fields.isEmpty()) continue;
        if (fields.size() != columns) {
            vx::io::print(vx::io::CalcError, "*** error *** import file '", shown.constData(),
                          "' has a different number of elements\n");
            return false;
        }
        if (static_cast<int>(rows.size()) >= room) {
            vx::io::print(vx::io::CalcError, "*** error *** import file '", shown.constData(),
                          "' has too large number of size classes\n");
            return false;
        }
        const QByteArray number = QByteArray::number(static_cast<int>(rows.size()) + 1);
        std::vector<double> row(static_cast<size_t>(columns), 0.0);
        double siteSum = 0.0;
        for (int j = 0; j < columns; ++j) {
            if (!GetCalcVariable(fields[j].toUtf8().constData(), row[static_cast<size_t>(j)], false, true)) {
                vx::io::print(vx::io::CalcError, "*** error *** invalid value in import file '", shown.constData(),
                              "' on line ", number.constData(), "\n");
                return false;
            }
            if (j >= kLeadingColumns) siteSum += row[static_cast<size_t>(j)];
        }
        if (!(std::fabs(siteSum - 1.0) < kSiteSumTolerance)) {
            vx::io::print(vx::io::CalcError, "*** error *** element site sum is not 1 in import file '",
                          shown.constData(), "' on line ", number.constData(), "\n");
            return false;
        }
        rows.push_back(std::move(row));
    }

    for (size_t l = 0; l < rows.size(); ++l)
        for (int j = 0; j < columns; ++j)
            SetPrecipitateArrayValue(phase, static_cast<int>(l), j, rows[l][static_cast<size_t>(j)]);
    p.KinMgr.next_particle_index = static_cast<int>(rows.size());
    SetCompositionFromPrecArray(phase);
    vx::io::print(vx::io::Message, "done!\n");
    return true;
}

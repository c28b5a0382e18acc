// Calculation variables over the size classes of a precipitate distribution
// or the grain-size classes of a precipitation domain, and the information
// topics 30 and 31 that tabulate them.
#include "gibbs/CVXGibbs.h"

#include "expr/CVXParseVariable.h"
#include "kinetics/CVXKineticsMgr.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"
#include "states/info_topics.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kClassPlaceholder = "%0%";
constexpr int kHeaderWidth = 18;

// The descriptor with the class placeholder it refers to.
QByteArray withPlaceholder(const char* descriptor)
{
    QByteArray text(descriptor ? descriptor : "");
    if (!text.contains(kClassPlaceholder)) text.prepend(kClassPlaceholder);
    return text;
}

// Size classes in use of the variable's precipitate.
int particleClasses(CVXGibbs& /*gibbs*/, const CVXParseVariable& v)
{
    const CVXPhase* phase = v.Phase.unchecked();
    return phase ? phase->KinMgr.next_particle_index : 0;
}

// Grain-size classes of the variable's precipitation domain.
int grainClasses(CVXGibbs& gibbs, const CVXParseVariable& v)
{
    if (v.Domain < 0 || v.Domain >= gibbs.PrecipitationDomains.GetSize() || !gibbs.PrecipitationDomains[v.Domain])
        return 0;
    const CVXPhase* matrix = gibbs.PrecipitationDomains[v.Domain]->matrixPhase.unchecked();
    return matrix ? static_cast<int>(matrix->KinMgr.grainSizeClasses.size()) : 0;
}

using ClassCount = int (*)(CVXGibbs&, const CVXParseVariable&);

// Each descriptor valued at every class index that `classes` gives it.
bool readOverClasses(CVXGibbs& gibbs, const char* const* descriptors, double* const* values, int count,
                     ClassCount classes)
{
    if (count > 0 && (!descriptors || !values)) return false;
    for (int i = 0; i < count; ++i) {
        CVXParseVariable v(&gibbs);
        if (!CVXParseVariable::Parse(&gibbs, withPlaceholder(descriptors[i]).constData(), v, true)) return false;
        const int rows = classes(gibbs, v);
        for (int c = 0; c < rows; ++c) {
            v.ClassIndex = c;
            if (!v.GetValueOn(&gibbs, {}, true, values[i][c])) return false;
        }
    }
    return true;
}

} // namespace

bool CVXGibbs::GetParticleArrayVariables(const char* const* descriptors, double* const* values, int count)
{
    return readOverClasses(*this, descriptors, values, count, &particleClasses);
}

bool CVXGibbs::GetGrainArrayVariables(const char* const* descriptors, double* const* values, int count)
{
    return readOverClasses(*this, descriptors, values, count, &grainClasses);
}

namespace vx::states {

bool ListArrayVariables(CVXGibbs& gibbs, void* receiver, const char* const* descriptors, int count, bool grains)
{
    CVXString& text = ListingText();
    text.Empty();
    if (count <= 0 || !descriptors) {
        OutputListingLine(receiver, "no variables selected ...");
        return false;
    }
    // Column heads: the text after the last "%", over two rows.
    CVXString second;
    for (int i = 0; i < count; ++i) {
        QByteArray head(descriptors[i] ? descriptors[i] : "");
        head = head.mid(head.lastIndexOf('%') + 1);
        text += head.left(kHeaderWidth).constData();
        text += "\t";
        second += head.size() > kHeaderWidth ? head.mid(kHeaderWidth).constData() : "-";
        second += "\t";
    }
    text += "\n";
    text += second;
    text += "\n";

    int rows = 0;
    std::vector<QByteArray> formats;
    for (int i = 0; i < count; ++i) {
        CVXParseVariable v(&gibbs);
        const bool parsed = CVXParseVariable::Parse(&gibbs, withPlaceholder(descriptors[i]).constData(), v, true);
        if (parsed) rows = std::max(rows, grains ? grainClasses(gibbs, v) : particleClasses(gibbs, v));
        formats.push_back(parsed && v.OwnFormat ? QByteArray(v.Format.GetString()) : QByteArray("%+10.10e"));
    }
    if (rows == 0) {
        OutputListingLine(receiver, "Selected array is empty ...");
        return false;
    }
    std::vector<std::vector<double>> values(static_cast<size_t>(count), std::vector<double>(static_cast<size_t>(rows)));
    std::vector<double*> columns;
    for (auto& column : values) columns.push_back(column.data());
    const bool read = grains ? gibbs.GetGrainArrayVariables(descriptors, columns.data(), count)
                             : gibbs.GetParticleArrayVariables(descriptors, columns.data(), count);
    if (!read) {
        OutputListingLine(receiver, "Error in variable list ...");
        return true;
    }
    for (int c = 0; c < rows; ++c) {
        for (int i = 0; i < count; ++i) {
            const auto column = static_cast<size_t>(i);
            text.AppendFormat(formats[column].constData(), values[column][static_cast<size_t>(c)]);
            text += "\t";
        }
        text += "\n";
    }
    text += "\n";
    OutputListing(receiver);
    return true;
}

} // namespace vx::states

#include "precipitation/CVXHeatTreatment.h"

#include "expr/record_stream.h"
#include "gibbs/CVXGibbs.h"
#include "app/CVX_coreApp.h"

#include "ChunkedDataStream.h"
#include "kernel_helpers.h"

#include <cmath>
#include <cstring>

CVXHeatTreatment::CVXHeatTreatment(CVXGibbs* owner) : owner(owner) {}

CVXHeatTreatment::~CVXHeatTreatment() = default;

CVXHeatTreatment* CVXHeatTreatment::Find(const CVXGibbs& gibbs, const char* name)
{
    if (!name) return nullptr;
    const CVXGibbs* system = &gibbs;
    if (std::strncmp(name, "::", 2) == 0) {
        system = &CVX_coreApp::instance().defaultGibbs;
        name += 2;
    }
    for (int i = 0; i < system->HeatTreatments.GetSize(); ++i) {
        CVXHeatTreatment* treatment = system->HeatTreatments[i];
        if (treatment && CompareNoCase(treatment->name.GetString(), name) == 0) return treatment;
    }
    return nullptr;
}

CVXHTSegment* CVXHeatTreatment::GetSegment(int index) const
{
    return index >= 0 && index < GetNumSegments() ? segments[static_cast<size_t>(index)].get() : nullptr;
}

void CVXHeatTreatment::NoteLastSegment(int index)
{
    if (owner) owner->LastSegmentIndex = index;
}

CVXHTSegment* CVXHeatTreatment::AppendSegment(std::unique_ptr<CVXHTSegment> segment)
{
    if (!segment) segment = std::make_unique<CVXHTSegment>(this);
    segment->owner = this;
    segments.push_back(std::move(segment));
    UpdateIndices();
    NoteLastSegment(GetNumSegments() - 1);
    return segments.back().get();
}

bool CVXHeatTreatment::InsertSegment(int position)
{
    if (position < 0 || position >= GetNumSegments()) return false;
    segments.insert(segments.begin() + position, std::make_unique<CVXHTSegment>(this));
    UpdateIndices();
    NoteLastSegment(position);
    return true;
}

bool CVXHeatTreatment::RemoveSegment(int position)
{
    if (position < 0 || position >= GetNumSegments()) return false;
    segments.erase(segments.begin() + position);
    UpdateIndices();
    return true;
}

void CVXHeatTreatment::UpdateIndices()
{
    CVXHTSegment* previous = nullptr;
    for (size_t i = 0; i < segments.size(); ++i) {
        segments[i]->index = static_cast<std::int32_t>(i);
        segments[i]->previous = previous;
        previous = segments[i].get();
    }
}

CVXHTSegment* CVXHeatTreatment::FindSegment(double time) const
{
    // A time on the boundary of two segments belongs to the later one; the
    // end of the treatment and every later time belong to the last segment.
    constexpr double eps = 2.220446049250313e-16;
    CVXHTSegment* candidate = nullptr;
    for (const auto& segment : segments) {
        const double end = segment->start_time + segment->delta_time;
        const bool nearEnd = std::fabs(time - end) <= eps;
        if (segment->start_time <= time && time < end && !nearEnd) return segment.get();
        if (time > end || nearEnd) candidate = segment.get();
    }
    return candidate;
}

int CVXHeatTreatment::GetSegmentIndex(double time) const
{
    const CVXHTSegment* segment = FindSegment(time);
    return segment ? segment->index : -1;
}

bool CVXHeatTreatment::Write(ChunkedDataStream& stream) const
{
    name.Write(stream);
    *stream.stream << static_cast<qint32>(segments.size());
    for (const auto& segment : segments) segment->Write(stream);
    *stream.stream << qint32(0);
    return core::expr::record::inOrder(stream);
}

bool CVXHeatTreatment::Read(ChunkedDataStream& stream)
{
    namespace record = core::expr::record;
    segments.clear();
    name.Read(stream);
    // The shortest segment record (an old one that ends after its texts)
    // takes 56 bytes.
    const qint64 count = record::readCount(stream, 56);
    if (count < 0) return false;
    for (qint64 i = 0; i < count; ++i) {
        auto segment = std::make_unique<CVXHTSegment>(this);
        const bool ok = segment->Read(stream);
        segments.push_back(std::move(segment));
        if (!ok) {
            UpdateIndices();
            return false;
        }
    }
    UpdateIndices();
    if (record::read<qint32>(stream) != 0) record::read<qint32>(stream);
    return record::inOrder(stream);
}

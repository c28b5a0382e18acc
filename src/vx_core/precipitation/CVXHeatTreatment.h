#pragma once

#include "precipitation/CVXHTSegment.h"

#include "CVXString.h"

#include <memory>
#include <vector>

class CVXGibbs;
struct ChunkedDataStream;

// A heat treatment of a Gibbs system: a name and its segments in time order.
// The system creates and deletes it; it owns its segments.
class CVXHeatTreatment
{
public:
    explicit CVXHeatTreatment(CVXGibbs* owner);
    ~CVXHeatTreatment();
    CVXHeatTreatment(const CVXHeatTreatment&) = delete;
    CVXHeatTreatment& operator=(const CVXHeatTreatment&) = delete;

    // The first heat treatment of the system whose name equals `name` ignoring
    // case; a name that begins with "::" is looked up, without the prefix, in
    // the application's default system. Null when there is none.
    static CVXHeatTreatment* Find(const CVXGibbs& gibbs, const char* name);

    int GetNumSegments() const { return static_cast<int>(segments.size()); }
    // Null for an index outside the list.
    CVXHTSegment* GetSegment(int index) const;
    // Appends the segment (a new default one when null) and stores its index
    // in the system's LastSegmentIndex. Returns the appended segment.
    CVXHTSegment* AppendSegment(std::unique_ptr<CVXHTSegment> segment = nullptr);
    // Inserts a new default segment before `position` (0 <= position < count)
    // and stores its index in LastSegmentIndex; false otherwise.
    bool InsertSegment(int position);
    bool RemoveSegment(int position);
    // Renumbers the segments and links each to its predecessor.
    void UpdateIndices();

    // The segment that covers the time: the first whose [start, end) holds it
    // and whose end is more than 2^-52 away; otherwise the last segment whose
    // end lies at or before the time. Null before the first segment or
    // without segments.
    CVXHTSegment* FindSegment(double time) const;
    // The index of FindSegment's segment; -1 when none.
    int GetSegmentIndex(double time) const;

    // Name, segment count, each segment's record, int32 0.
    bool Write(ChunkedDataStream& stream) const;
    // False for a negative segment count, one the data left cannot hold, or a
    // stream error; the list then holds what was read.
    bool Read(ChunkedDataStream& stream);

    CVXGibbs* owner = nullptr;
    CVXString name;
    std::vector<std::unique_ptr<CVXHTSegment>> segments;

private:
    void NoteLastSegment(int index);
};

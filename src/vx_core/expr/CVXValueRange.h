#pragma once

#include <QString>
#include <QtGlobal>

struct ChunkedDataStream;

// A value range as users type it: "auto", or "[]]lower..upper[[]" with an
// optional ":steps" (a step count) or ";width" (a step width). Plot axes,
// curves and colour scales hold one (the windowed program under the type
// name myCVXRange). Bounds and steps may be numbers, calculation variables
// or expressions; a part that is missing or cannot be evaluated is automatic.
class CVXValueRange
{
public:
    // The first stream version whose records carry the step-width fields.
    static constexpr qint64 kStepWidthVersion = 5500001;

    double Lower = -1e100;
    double Upper = 1e100;
    int Steps = 100;
    // Set by ";": the steps are given as a width rather than a count.
    bool UseStepWidth = false;
    double StepWidth = 1.0;
    bool LowerAuto = true;
    bool UpperAuto = true;
    bool StepsAuto = true;
    // "]" before the lower and "[" after the upper bound.
    bool LowerOpen = false;
    bool UpperOpen = false;
    // Both bounds automatic.
    bool BothAuto = true;

    // Fills the range from the text (trimmed, lower-cased), starting from a
    // new range. The parts are evaluated through core::expr::textEvaluator;
    // an automatic step count is 100. Never fails: answers true.
    bool Parse(const QString& text);

    // "auto" when bounds and steps are all automatic; otherwise the open
    // marks, the bounds ("%.15g", automatic ones left out) around "..", and
    // ";" with the width ("%f") or ":" with the count, unless automatic.
    QString ToString() const;

    // The bounds only, written as references to the segments of the current
    // heat treatment where they match: "s<i>" for a lower bound equal to the
    // start of segment i, "s<j>" for an upper bound equal to the end of
    // segment j (indices from 0). When neither matches: the heat treatment's
    // whole time span; without a current heat treatment "". "auto" stays.
    QString ToSegmentString() const;

    // Turns the segment references of a range text back into times: a first
    // token "s<n>" becomes the start of segment n, a last one its end; a
    // missing upper bound becomes the end of the last segment. False with the
    // text unchanged when it holds no reference ("s" in lower case), when
    // there is no current heat treatment, or when an index lies past the
    // last segment.
    static bool ExpandSegments(QString& text);
    // The name the property trees use for ExpandSegments.
    static bool ResolveSegments(QString& text) { return ExpandSegments(text); }

    // Record: double lower, double upper, qint32 steps, five qint32 flags
    // (lower, upper and steps automatic, lower and upper open), qint32
    // step-width flag, double width, qint32 0. Records of files older than
    // kStepWidthVersion end after the five flags; a non-zero final marker is
    // followed by one more qint32, which is skipped. The reader steps over
    // unknown chunks before every field. Both answer true: stream errors stay
    // in the stream's status.
    bool Write(ChunkedDataStream& stream) const;
    bool Read(ChunkedDataStream& stream, qint64 fileVersion);
};

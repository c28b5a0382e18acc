#pragma once

#include "precipitation/CVXSlipSystemEntry.h"

#include "expr/CVXFunction.h"

#include "CVXString.h"

#include <QString>

class CVXGibbs;
struct ChunkedDataStream;

// A slip system as the matrix phase's kinetics manager keeps it: the plain
// record, its name as an engine string and the critical resolved shear
// stress compiled against the owning Gibbs system.
class CVXSlipSystemData : public CVXSlipSystemEntry
{
public:
    explicit CVXSlipSystemData(CVXGibbs* gibbs);
    CVXSlipSystemData(CVXGibbs* gibbs, const CVXSlipSystemEntry& entry);
    CVXSlipSystemData(const CVXSlipSystemData&) = delete;
    CVXSlipSystemData& operator=(const CVXSlipSystemData&) = delete;

    // The Latin-1 form of the text as the name (engine string and record text).
    void SetName(const QString& text);
    // The Latin-1 form of the text as the CRSS text, compiled at once.
    void SetExpression(const QString& text);

    // active, name, the ten integers, CRSS, false (no extension follows).
    bool Write(ChunkedDataStream& stream) const;
    // The same items; a true final flag announces one more bool, which is
    // skipped. False on a stream error.
    bool Read(ChunkedDataStream& stream);

    CVXString Name;
    CVXFunction Expression;
    CVXGibbs* Gibbs = nullptr;
};

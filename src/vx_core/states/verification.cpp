#include "states/CVXVerificationRecords.h"

#include "expr/CVXGlobalTable.h"
#include "gibbs/CVXGibbs.h"
#include "io/category.h"
#include "io/print.h"
#include "states/info_topics.h"
#include "states/temporary_state.h"

#include <cmath>

namespace {

void setDeviation(CVXVerificationRecord& r, std::size_t i, double actual, double expected)
{
    const double difference = actual - expected;
    r.differences[i] = difference;
    r.relativeDeviations[i] = expected != 0.0 ? difference / expected : 0.0;
}

// The status of value i, raising the record's summary to the worst status so far.
void classify(CVXVerificationRecord& r, std::size_t i)
{
    double measure = 0.0;
    switch (r.mode) {
    case CVXVerificationRecord::AbsoluteWarnCrit: measure = std::fabs(r.differences[i]); break;
    case CVXVerificationRecord::RelativeWarnCrit: measure = std::fabs(r.relativeDeviations[i]); break;
    case CVXVerificationRecord::AbsoluteMinMax: measure = r.differences[i]; break;
    case CVXVerificationRecord::RelativeMinMax: measure = r.relativeDeviations[i]; break;
    default: return;
    }
    // A NaN measure fails both tests and is OK.
    if (measure >= r.criticalThreshold) {
        r.statuses[i] = CVXVerificationRecord::Critical;
        r.summaryStatus = CVXVerificationRecord::SomeCritical;
    } else if (measure >= r.warningThreshold) {
        r.statuses[i] = CVXVerificationRecord::Warning;
        if (r.summaryStatus != CVXVerificationRecord::SomeCritical) r.summaryStatus = CVXVerificationRecord::SomeWarning;
    } else {
        r.statuses[i] = CVXVerificationRecord::Ok;
    }
}

} // namespace

int CVXVerificationRecords::Clear()
{
    Records.clear();
    Records.shrink_to_fit();
    vx::io::print(vx::io::Message, "\r\nThe verification records have been cleared.\r\n");
    return 1;
}

int CVXVerificationRecords::AppendBufferRecord(const char* table, const char* variable, const char* title, int mode,
                                               double warning, double critical)
{
    CVXVerificationRecord r;
    r.type = CVXVerificationRecord::Buffer;
    r.tableName = table ? table : "";
    r.variable = variable ? variable : "";
    r.title = title ? title : "";
    r.mode = mode;
    r.warningThreshold = warning;
    r.criticalThreshold = critical;
    Records.push_back(std::move(r));
    return GetCount() - 1;
}

int CVXVerificationRecords::AppendCalcStateRecord(int count, const char* const* names, const double* expected,
                                                  const char* title, int mode, double warning, double critical)
{
    if (count <= 0 || !names || !expected) return 0;
    CVXVerificationRecord r;
    r.type = CVXVerificationRecord::CalcState;
    r.title = title ? title : "";
    for (int i = 0; i < count; ++i) r.names.emplace_back(names[i] ? names[i] : "");
    r.expected.assign(expected, expected + count);
    const auto n = static_cast<std::size_t>(count);
    r.actual.assign(n, 0.0);
    r.differences.assign(n, 0.0);
    r.relativeDeviations.assign(n, 0.0);
    r.statuses.assign(n, CVXVerificationRecord::NotClassified);
    r.mode = mode;
    r.warningThreshold = warning;
    r.criticalThreshold = critical;
    Records.push_back(std::move(r));
    return GetCount() - 1;
}

int CVXVerificationRecords::Remove(int index)
{
    if (index < 0 || index >= GetCount()) return 0;
    Records.erase(Records.begin() + index);
    return 1;
}

int CVXVerificationRecords::Evaluate(int index, int printLevel)
{
    if (index < 0 || index >= GetCount() || !Owner) return 0;
    CVXVerificationRecord& r = Records[static_cast<std::size_t>(index)];
    switch (r.type) {
    case CVXVerificationRecord::CalcState: return EvaluateCalcStateRecord(r, printLevel);
    case CVXVerificationRecord::Buffer: return EvaluateBufferRecord(r, printLevel);
    default: return 1;
    }
}

int CVXVerificationRecords::EvaluateCalcStateRecord(CVXVerificationRecord& r, int printLevel)
{
    if (!r.names.empty()) r.summaryStatus = CVXVerificationRecord::AllOk;
    for (std::size_t i = 0; i < r.names.size(); ++i) {
        double value = 0.0;
        if (!Owner->GetCalcVariable(r.names[i].GetString(), value, false, false)) return 0;
        r.actual[i] = value;
        setDeviation(r, i, value, r.expected[i]);
        classify(r, i);
    }
    PrintResult(printLevel, r);
    return 1;
}

int CVXVerificationRecords::EvaluateBufferRecord(CVXVerificationRecord& r, int printLevel)
{
    CVXGibbs& g = *Owner;
    const int table = g.GetTableIndex(r.tableName.GetString());
    if (table < 0 || table >= g.GlobalTables.GetSize() || !g.GlobalTables[table]) return 0;
    const int buffer = g.ActiveBuffer;
    const int lines = buffer >= 0 && buffer < g.Buffers.size() ? g.Buffers[buffer].GetNumLines() : 0;
    if (lines > 0) {
        // The walk loads every line; the state found is restored afterwards.
        const vx::states::TemporaryCalcState kept(g);
        if (!kept.Valid()) return 0;
        const auto n = static_cast<std::size_t>(lines);
        r.differences.assign(n, 0.0);
        r.relativeDeviations.assign(n, 0.0);
        r.statuses.assign(n, CVXVerificationRecord::NotClassified);
        r.summaryStatus = CVXVerificationRecord::AllOk;
        for (int line = 0; line < lines; ++line) {
            if (!g.LoadStateFromBufferLine(buffer, line)) return 0;
            double value = 0.0;
            if (!g.GetCalcVariable(r.variable.GetString(), value, false, false)) return 0;
            const double x = g.Buffers[buffer].GetLine(line).stepValue;
            setDeviation(r, static_cast<std::size_t>(line), value, g.GlobalTables[table]->GetValueAt(x));
            classify(r, static_cast<std::size_t>(line));
        }
    }
    PrintResult(printLevel, r);
    return 1;
}

void CVXVerificationRecords::PrintResult(int printLevel, const CVXVerificationRecord& r) const
{
    if (printLevel != kPrintAll || r.type != CVXVerificationRecord::CalcState) return;
    CVXString text;
    // The header's middle field has no value of its own.
    text.AppendFormat("%-100s %s\r\nSummarized result: %s", r.title.GetString(), "",
                             GetStatusName(r.summaryStatus));
    vx::io::print(vx::io::Message, text);
    for (std::size_t i = 0; i < r.names.size(); ++i) {
        text.Empty();
        text.AppendFormat("   %-20s: %10.10e %10.10e %10.10e %5.5f %20s\r\n", r.names[i].GetString(),
                                 r.actual[i], r.expected[i], r.differences[i], r.relativeDeviations[i],
                                 GetStatusName(r.statuses[i]));
        vx::io::print(vx::io::Message, text);
    }
}

const char* CVXVerificationRecords::GetStatusName(int status)
{
    switch (status) {
    case CVXVerificationRecord::Ok: return "OK";
    case CVXVerificationRecord::Warning: return "Warning!";
    case CVXVerificationRecord::Critical: return "Critical!";
    case CVXVerificationRecord::AllOk: return "All results OK";
    case CVXVerificationRecord::SomeWarning: return "At least one warning";
    case CVXVerificationRecord::SomeCritical: return "At least one critical result";
    default: return "error";
    }
}

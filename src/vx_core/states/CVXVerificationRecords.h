#pragma once

#include "CVXString.h"

#include <cstdint>
#include <vector>

class CVXGibbs;

// One expectation of a script about its results: calculation variables with
// expected values (a calculation-state record), or one variable along the
// active buffer against a reference curve in a global table (a buffer record).
struct CVXVerificationRecord
{
    enum Type : std::int32_t { Unfilled = 0, Buffer = 1, CalcState = 2 };
    enum Status : std::int32_t { NotClassified = 0, Ok = 1, Warning = 2, Critical = 3 };
    enum Summary : std::int32_t { NotEvaluated = 0, AllOk = 11, SomeWarning = 12, SomeCritical = 13 };
    // Modes 1 and 2 classify the magnitude of the difference and of the
    // relative deviation, 10 and 11 their signed values.
    enum Mode : std::int32_t { AbsoluteWarnCrit = 1, RelativeWarnCrit = 2, AbsoluteMinMax = 10, RelativeMinMax = 11 };

    std::int32_t type = Unfilled;
    CVXString title;
    CVXString variable;
    CVXString tableName;
    std::vector<CVXString> names;
    std::vector<double> expected;
    std::vector<double> actual;
    std::vector<double> differences;
    std::vector<double> relativeDeviations;
    std::vector<std::int32_t> statuses;
    std::int32_t mode = 0;
    double warningThreshold = 0.0;
    double criticalThreshold = 0.0;
    std::int32_t summaryStatus = NotEvaluated;
};

// The verification records of a Gibbs system; evaluations run on the owner.
class CVXVerificationRecords
{
public:
    static constexpr int kPrintAll = 100;

    explicit CVXVerificationRecords(CVXGibbs* owner) : Owner(owner) {}

    // Removes every record and prints that they were cleared. 1.
    int Clear();
    int GetCount() const { return static_cast<int>(Records.size()); }
    // The index of the appended record.
    int AppendBufferRecord(const char* table, const char* variable, const char* title, int mode, double warning,
                           double critical);
    // 0 and nothing appended for a count below 1.
    int AppendCalcStateRecord(int count, const char* const* names, const double* expected, const char* title,
                              int mode, double warning, double critical);
    // 0 for an index outside the records.
    int Remove(int index);
    // 1 done (also for a record of no known type), 0 failed or out of range.
    int Evaluate(int index, int printLevel);
    static const char* GetStatusName(int status);

    std::vector<CVXVerificationRecord> Records;
    CVXGibbs* Owner = nullptr;

private:
    int EvaluateCalcStateRecord(CVXVerificationRecord& record, int printLevel);
    int EvaluateBufferRecord(CVXVerificationRecord& record, int printLevel);
    void PrintResult(int printLevel, const CVXVerificationRecord& record) const;
};

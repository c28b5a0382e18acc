#pragma once

#include "expr/CVXFunction.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CVXGibbs;
struct ChunkedDataStream;

namespace core {

// The simple microstructure-evolution model of a Gibbs system. The system
// owns it and deletes it through the base class.
//
// Until the model's equations exist it keeps its settings, its parameter
// expressions (four categories, each in the order of the model's parameter
// table) and its result rows, and streams them in the record the Gibbs
// system's stream form embeds.
class SimpleMse
{
public:
    static constexpr int kNumCategories = 4;
    // Values of one result row; the stream form stores a fixed selection of them.
    static constexpr int kRowSize = 86;
    using ResultRow = std::array<double, kRowSize>;

    explicit SimpleMse(CVXGibbs& gibbs) : gibbs_(&gibbs) {}
    SimpleMse(const SimpleMse&) = delete;
    SimpleMse& operator=(const SimpleMse&) = delete;
    virtual ~SimpleMse();

    CVXGibbs& GetGibbs() const { return *gibbs_; }

    // The model's record: chunks 6110021, 6110022, 6110025, 6110033 and
    // 6110036, then the result rows. Both answer whether the stream is still
    // in order; a reader stops at the first error.
    bool Write(ChunkedDataStream& stream) const;
    bool Read(ChunkedDataStream& stream);

    std::array<std::int32_t, 4> IntSettings{};
    std::array<double, 5> DoubleSettings{};
    std::array<double, 2> FurtherSettings{};
    // Parameter expressions per category, bound to the model's system.
    std::array<std::vector<std::unique_ptr<CVXFunction>>, kNumCategories> Parameters;
    std::vector<ResultRow> ResultRows;

private:
    CVXGibbs* gibbs_;
};

} // namespace core

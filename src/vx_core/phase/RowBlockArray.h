#pragma once

#include <memory>
#include <vector>

// Rows of doubles, each its own block, with the row-pointer table the linear
// solvers take (double**). Owns its rows.
class RowBlockArray
{
public:
    RowBlockArray() = default;
    RowBlockArray(const RowBlockArray&) = delete;
    RowBlockArray& operator=(const RowBlockArray&) = delete;

    // Drops the old rows, then makes `rows` zeroed rows of `cols` doubles.
    void Resize(int rows, int cols)
    {
        Free();
        if (rows <= 0) return;
        blocks_.reserve(static_cast<size_t>(rows));
        pointers_.reserve(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            blocks_.push_back(std::make_unique<double[]>(static_cast<size_t>(cols > 0 ? cols : 0)));
            pointers_.push_back(blocks_.back().get());
        }
        cols_ = cols > 0 ? cols : 0;
    }
    void Free()
    {
        blocks_.clear();
        pointers_.clear();
        cols_ = 0;
    }
    // Fresh rows of the other's size with its contents; `copyCols` limits the
    // doubles copied per row (-1: all).
    void Copy(const RowBlockArray& other, int copyCols = -1)
    {
        if (&other == this) return;
        Resize(other.GetSize(), other.cols_);
        const int n = copyCols < 0 || copyCols > cols_ ? cols_ : copyCols;
        for (int i = 0; i < GetSize(); ++i)
            for (int j = 0; j < n; ++j) pointers_[static_cast<size_t>(i)][j] = other.pointers_[static_cast<size_t>(i)][j];
    }

    int GetSize() const { return static_cast<int>(pointers_.size()); }
    int GetCols() const { return cols_; }
    double* operator[](int i) { return pointers_[static_cast<size_t>(i)]; }
    const double* operator[](int i) const { return pointers_[static_cast<size_t>(i)]; }
    // The row-pointer table; null when empty.
    double** Pointers() { return pointers_.empty() ? nullptr : pointers_.data(); }

private:
    std::vector<std::unique_ptr<double[]>> blocks_;
    std::vector<double*> pointers_;
    int cols_ = 0;
};

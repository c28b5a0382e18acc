#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// Dense numeric blocks of the engine: DoubleMatrix and IntMatrix (two
// indices) and DoubleArray3 (three indices), row-major in one contiguous
// block. Phases keep their site fractions, constituent tables and derivative
// blocks in them, so that a Gibbs-energy evaluation works on preallocated
// memory. Resizing happens only in set-up steps; every Resize zeroes the
// whole block and keeps nothing of the old contents. There is no bounds
// check: callers stay inside the dimensions.
//
// The containers own their block (the destructor frees it) and are neither
// copyable nor movable: a phase embeds them by value and copies contents
// explicitly with Copy.
namespace vx::detail {

template <class T, int Rank>
class DenseBlock
{
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(Rank == 2 || Rank == 3);

public:
    DenseBlock() = default;
    DenseBlock(const DenseBlock&) = delete;
    DenseBlock& operator=(const DenseBlock&) = delete;
    ~DenseBlock() { Free(); }

    // A zero product leaves a container without elements (and without a
    // block). An allocation failure raises std::bad_alloc and leaves the
    // container empty, so nothing ever writes into a null block.
    void Resize(int d0, int d1, int d2 = 1)
    {
        if (d0 < 0 || d1 < 0 || d2 < 0) throw std::bad_array_new_length();
        const std::size_t count = static_cast<std::size_t>(d0) * static_cast<std::size_t>(d1) *
                                  static_cast<std::size_t>(d2);
        if (count == 0) {
            Free();
            dims_[0] = d0;
            dims_[1] = d1;
            dims_[2] = Rank == 3 ? d2 : 1;
            return;
        }
        void* block = data_ ? std::realloc(data_, count * sizeof(T)) : std::malloc(count * sizeof(T));
        if (!block) {
            Free();
            throw std::bad_alloc();
        }
        data_ = static_cast<T*>(block);
        dims_[0] = d0;
        dims_[1] = d1;
        dims_[2] = Rank == 3 ? d2 : 1;
        std::memset(data_, 0, count * sizeof(T));
    }

    // Harmless on an empty container and when called twice.
    void Free()
    {
        std::free(data_);
        data_ = nullptr;
        dims_[0] = dims_[1] = 0;
        dims_[2] = Rank == 3 ? 0 : 1;
    }

    void Copy(const DenseBlock& other)
    {
        if (&other == this) return;
        // Same dimensions: no new block, so that evaluations may save and
        // restore through Copy without allocating.
        if (dims_[0] != other.dims_[0] || dims_[1] != other.dims_[1] || dims_[2] != other.dims_[2] ||
            (data_ == nullptr) != (other.data_ == nullptr))
            Resize(other.dims_[0], other.dims_[1], other.dims_[2]);
        if (data_) std::memcpy(data_, other.data_, Count() * sizeof(T));
    }

    // Sets every element to 0; nothing for an empty container.
    void Zero()
    {
        if (data_) std::memset(data_, 0, Count() * sizeof(T));
    }

    T* Data() { return data_; }
    const T* Data() const { return data_; }
    bool IsEmpty() const { return data_ == nullptr; }
    std::size_t Count() const
    {
        return static_cast<std::size_t>(dims_[0]) * static_cast<std::size_t>(dims_[1]) *
               static_cast<std::size_t>(dims_[2]);
    }

protected:
    T* data_ = nullptr;
    int dims_[3] = {0, 0, Rank == 3 ? 0 : 1};
};

template <class T>
class Matrix : public DenseBlock<T, 2>
{
    using Base = DenseBlock<T, 2>;

public:
    Matrix() = default;
    Matrix(int rows, int cols) { Resize(rows, cols); }

    void Resize(int rows, int cols) { Base::Resize(rows, cols); }

    int Rows() const { return this->dims_[0]; }
    int Cols() const { return this->dims_[1]; }

    T& operator()(int i, int j) { return this->data_[static_cast<std::ptrdiff_t>(i) * this->dims_[1] + j]; }
    const T& operator()(int i, int j) const
    {
        return this->data_[static_cast<std::ptrdiff_t>(i) * this->dims_[1] + j];
    }
    // Row i as a plain array of Cols() elements.
    T* operator[](int i) { return this->data_ + static_cast<std::ptrdiff_t>(i) * this->dims_[1]; }
    const T* operator[](int i) const { return this->data_ + static_cast<std::ptrdiff_t>(i) * this->dims_[1]; }
};

} // namespace vx::detail

using DoubleMatrix = vx::detail::Matrix<double>;
using IntMatrix = vx::detail::Matrix<std::int32_t>;

class DoubleArray3 : public vx::detail::DenseBlock<double, 3>
{
public:
    void Resize(int a, int b, int c) { DenseBlock::Resize(a, b, c); }

    int A() const { return dims_[0]; }
    int B() const { return dims_[1]; }
    int C() const { return dims_[2]; }

    double& operator()(int i, int j, int k) { return data_[(static_cast<std::ptrdiff_t>(i) * dims_[1] + j) * dims_[2] + k]; }
    double operator()(int i, int j, int k) const
    {
        return data_[(static_cast<std::ptrdiff_t>(i) * dims_[1] + j) * dims_[2] + k];
    }
};

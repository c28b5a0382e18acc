#pragma once

#include "CVXString.h"
#include "exceptions.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

struct ChunkedDataStream;

// Whether elements of T may be moved by copying their bytes, as myCArray moves
// them. True for plain types; a record type opts in by specialising this when
// no object points into it.
template <class T>
struct MovesAsRawMemory : std::is_trivially_copyable<T>
{
};

// A kernel string is its pointer, length and capacity; its buffer never points
// back at it, so moving the bytes moves the ownership.
template <>
struct MovesAsRawMemory<CVXString> : std::true_type
{
};

// The growable array of the kernel code over an element type and the type in
// which values are passed in. Elements are contiguous; new ones are zero (0,
// 0.0, null, empty strings). The block grows by the grow-by count, or when that
// is 0 by an eighth of the size clamped to 4..1024, so appending one at a time
// allocates blocks of 1, 5, 9, ... elements. A pointer array never deletes the
// objects it points at.
template <class TYPE, class ARG_TYPE = const TYPE&>
class myCArray;

// The binary form of a string array (defined in myCArray.cpp).
bool WriteStringArray(ChunkedDataStream& stream, const myCArray<CVXString>& array);
bool ReadStringArray(ChunkedDataStream& stream, myCArray<CVXString>& array);

template <class TYPE, class ARG_TYPE>
class myCArray
{
    static_assert(MovesAsRawMemory<TYPE>::value, "myCArray moves its elements as raw memory");
    static constexpr bool kIsStringArray = std::is_same_v<TYPE, CVXString>;

public:
    myCArray() = default;
    myCArray(const myCArray&) = delete;
    myCArray& operator=(const myCArray&) = delete;
    myCArray(myCArray&& other) noexcept { swap(other); }
    myCArray& operator=(myCArray&& other) noexcept
    {
        myCArray(std::move(other)).swap(*this);
        return *this;
    }
    ~myCArray() { Free(); }

    // One string per byte array, each up to its first zero byte.
    explicit myCArray(const QList<QByteArray>& list)
        requires kIsStringArray
    {
        SetSize(static_cast<int>(list.size()));
        for (int i = 0; i < size_; ++i) data_[i] = list[i].constData();
    }

    int GetSize() const { return size_; }
    int GetAllocatedSize() const { return allocated_; }
    TYPE* GetData() { return data_; }
    const TYPE* GetData() const { return data_; }
    // Unchecked, as the kernel's inner loops need it.
    TYPE& operator[](int index) { return data_[index]; }
    const TYPE& operator[](int index) const { return data_[index]; }

    // A grow-by other than -1 is stored first (negative ones as 0: automatic).
    // A negative size counts as 0.
    void SetSize(int newSize, int growBy = -1)
    {
        if (growBy != -1) growBy_ = std::max(growBy, 0);
        newSize = std::max(newSize, 0);
        if (newSize == 0) {
            // The string array keeps a block whose elements were all removed.
            if (!kIsStringArray || size_ > 0) Free();
            return;
        }
        if (!data_) {
            data_ = Allocate(newSize);
            std::uninitialized_value_construct_n(data_, newSize);
            size_ = allocated_ = newSize;
            return;
        }
        if (newSize > allocated_) {
            const long long step = growBy_ != 0 ? growBy_ : std::clamp(size_ / 8, 4, 1024);
            const long long wanted = std::max<long long>(allocated_ + step, newSize);
            if (wanted > INT_MAX) throw common::exc::OutOfBoundsException("myCArray::SetSize", common::exc::kNotAvailable,
                                                                          "myCArray: too many elements");
            TYPE* block = Allocate(static_cast<int>(wanted));
            MoveBytes(block, data_, size_);
            Deallocate(data_, allocated_);
            data_ = block;
            allocated_ = static_cast<int>(wanted);
        }
        if (newSize > size_)
            std::uninitialized_value_construct_n(data_ + size_, newSize - size_);
        else
            std::destroy_n(data_ + newSize, size_ - newSize);
        size_ = newSize;
    }

    void SetAtGrow(int index, ARG_TYPE value)
    {
        CheckIndex(index);
        if (index < size_) {
            data_[index] = value;
            return;
        }
        TYPE copy(value); // value may lie in the block that growing frees
        SetSize(index + 1);
        data_[index] = std::move(copy);
    }

    // Opens count zero slots at index, moving the tail up; an index at or past
    // the end grows the array to index + count.
    void InsertEmpty(int index, int count)
    {
        CheckIndex(index);
        if (count <= 0) return;
        if (index >= size_) {
            SetSize(index + count);
            return;
        }
        const int oldSize = size_;
        SetSize(oldSize + count);
        std::destroy_n(data_ + oldSize, count);
        MoveBytes(data_ + index + count, data_ + index, oldSize - index);
        std::uninitialized_value_construct_n(data_ + index, count);
    }

    void InsertAt(int index, ARG_TYPE value, int count = 1)
    {
        if (count <= 0) return;
        TYPE copy(value);
        InsertEmpty(index, count);
        for (int i = 0; i < count; ++i) data_[index + i] = copy;
    }

    // Copies of all elements of other, in order.
    void InsertAt(int index, const myCArray& other)
    {
        if (other.size_ == 0) return;
        if (&other == this) {
            myCArray copy;
            copy.Copy(other);
            InsertAt(index, copy);
            return;
        }
        InsertEmpty(index, other.size_);
        for (int i = 0; i < other.size_; ++i) data_[index + i] = other.data_[i];
    }

    // Does nothing when the range is empty or does not lie within the array.
    void RemoveAt(int index, int count = 1)
    {
        if (index < 0 || count <= 0 || static_cast<long long>(index) + count > size_) return;
        std::destroy_n(data_ + index, count);
        MoveBytes(data_ + index, data_ + index + count, size_ - index - count);
        size_ -= count;
    }

    // Appends copies of other's elements; returns the index of the first.
    int Append(const myCArray& other)
    {
        const int first = size_;
        InsertAt(size_, other);
        return first;
    }

    void Copy(const myCArray& other)
    {
        if (&other == this) return;
        SetSize(other.size_);
        for (int i = 0; i < size_; ++i) data_[i] = other.data_[i];
    }

    // Index of the first string equal to text (case-sensitive), or -1.
    int Find(const char* text) const
        requires kIsStringArray
    {
        if (!text) return -1;
        for (int i = 0; i < size_; ++i) {
            if (std::strcmp(data_[i].GetString(), text) == 0) return i;
        }
        return -1;
    }

    QList<QByteArray> ToByteArrayList() const
        requires kIsStringArray
    {
        QList<QByteArray> list;
        list.reserve(size_);
        for (int i = 0; i < size_; ++i) list.append(QByteArray(data_[i].GetString()));
        return list;
    }

    // A qint32 count, then each string's binary form. A corrupt count (negative,
    // or more than the bytes left) gives the empty array and ReadCorruptData.
    // Both return true: stream errors stay in the stream's status.
    bool Write(ChunkedDataStream& stream) const
        requires kIsStringArray
    {
        return WriteStringArray(stream, *this);
    }
    bool Read(ChunkedDataStream& stream)
        requires kIsStringArray
    {
        return ReadStringArray(stream, *this);
    }

private:
    static TYPE* Allocate(int n) { return std::allocator<TYPE>().allocate(static_cast<size_t>(n)); }
    static void Deallocate(TYPE* p, int n) { std::allocator<TYPE>().deallocate(p, static_cast<size_t>(n)); }

    static void MoveBytes(TYPE* to, const TYPE* from, int n)
    {
        if (n > 0) std::memmove(static_cast<void*>(to), static_cast<const void*>(from), sizeof(TYPE) * n);
    }

    static void CheckIndex(int index)
    {
        if (index < 0) throw common::exc::OutOfBoundsException("myCArray::CheckIndex", common::exc::kNotAvailable,
                                                                     "myCArray: negative index");
    }

    void Free()
    {
        if (data_) {
            std::destroy_n(data_, size_);
            Deallocate(data_, allocated_);
        }
        data_ = nullptr;
        size_ = allocated_ = 0;
    }

    void swap(myCArray& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(allocated_, other.allocated_);
        std::swap(growBy_, other.growBy_);
    }

    TYPE* data_ = nullptr;
    int size_ = 0;
    int allocated_ = 0;
    int growBy_ = 0; // 0: automatic
};


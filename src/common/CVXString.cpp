#include "CVXString.h"

#include "ChunkedDataStream.h"
#include "exceptions.h"
#include "kernel_helpers.h"
#include "scoped_c_locale.h"
#include "stream_limits.h"

#include <QDataStream>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The one buffer every empty string points at. Never written: every operation
// that would write into it finds the length 0 first.
constexpr char kSharedEmpty[1] = {'\0'};

char* sharedEmpty()
{
    return const_cast<char*>(kSharedEmpty);
}

// Most formatted texts fit here, so Format allocates nothing after a
// thread's first call.
constexpr int kFormatScratchSize = 20000;

// Texts longer than this are read in slices of this size where the device
// cannot say how many bytes are left, so a corrupt length cannot allocate more
// than the data holds.
constexpr int kReadSlice = 1 << 20;

// Length prefix: one byte up to 254; 255 and 16 bits up to 65533; 255, 0xFFFF and 32 bits.
constexpr int kMaxByteLength = 254;
constexpr int kMaxShortLength = 65533;

int checkedLength(size_t n)
{
    if (n > static_cast<size_t>(INT_MAX - 1))
        throw common::exc::OutOfBoundsException("CVXString", common::exc::kNotAvailable, "CVXString: text too long");
    return static_cast<int>(n);
}

// The length prefix of the QDataStream form; -1 for a prefix no writer makes.
qint64 readStringLength(std::istream& is)
{
    std::uint8_t byteLength = 0;
    ReadRaw(is, byteLength);
    if (byteLength != 0xFF) return byteLength;
    std::uint16_t shortLength = 0;
    ReadRaw(is, shortLength);
    if (shortLength == 0xFFFE) return -1;
    if (shortLength != 0xFFFF) return shortLength;
    std::int32_t longLength = 0;
    ReadRaw(is, longLength);
    return longLength;
}

} // namespace

CVXString::CVXString()
    : data_(sharedEmpty())
{
}

CVXString::CVXString(const char* text)
    : CVXString()
{
    *this = text;
}

CVXString::CVXString(const CVXString& other)
    : CVXString(other.data_)
{
}

CVXString::CVXString(CVXString&& other) noexcept
    : data_(other.data_), length_(other.length_), capacity_(other.capacity_)
{
    other.data_ = sharedEmpty();
    other.length_ = 0;
    other.capacity_ = 0;
}

CVXString::~CVXString()
{
    Empty();
}

CVXString& CVXString::operator=(const char* text)
{
    if (text == data_) return *this;
    Assign(text, text ? checkedLength(std::strlen(text)) : 0);
    return *this;
}

CVXString& CVXString::operator=(const CVXString& other)
{
    return *this = other.data_;
}

CVXString& CVXString::operator=(CVXString&& other) noexcept
{
    if (this != &other) {
        Empty();
        std::swap(data_, other.data_);
        std::swap(length_, other.length_);
        std::swap(capacity_, other.capacity_);
    }
    return *this;
}

bool CVXString::OwnsBuffer() const
{
    return data_ != kSharedEmpty && capacity_ > 0;
}

void CVXString::Empty()
{
    if (OwnsBuffer()) delete[] data_;
    data_ = sharedEmpty();
    length_ = 0;
    capacity_ = 0;
}

void CVXString::Assign(const char* text, int n)
{
    if (n == 0) {
        Empty();
        return;
    }
    // Copied before the old buffer goes: the text may lie inside it.
    char* buffer = new char[static_cast<size_t>(n) + 1];
    std::memcpy(buffer, text, static_cast<size_t>(n));
    buffer[n] = '\0';
    if (OwnsBuffer()) delete[] data_;
    data_ = buffer;
    length_ = n;
    capacity_ = n + 1;
}

void CVXString::Append(const char* text, int n)
{
    if (n <= 0) return;
    const int newLength = checkedLength(static_cast<size_t>(length_) + static_cast<size_t>(n));
    char* buffer = new char[static_cast<size_t>(newLength) + 1];
    std::memcpy(buffer, data_, static_cast<size_t>(length_));
    std::memcpy(buffer + length_, text, static_cast<size_t>(n)); // text may be our own
    buffer[newLength] = '\0';
    if (OwnsBuffer()) delete[] data_;
    data_ = buffer;
    length_ = newLength;
    capacity_ = newLength + 1;
}

void CVXString::CutAt(int n)
{
    data_[n] = '\0';
    length_ = n;
}

CVXString& CVXString::operator+=(const char* text)
{
    if (text) Append(text, checkedLength(std::strlen(text)));
    return *this;
}

CVXString& CVXString::operator+=(char c)
{
    // A zero byte would end the text before its length.
    if (c != '\0') Append(&c, 1);
    return *this;
}

CVXString& CVXString::operator+=(const CVXString& other)
{
    Append(other.data_, checkedLength(std::strlen(other.data_)));
    return *this;
}

CVXString operator+(const CVXString& a, const CVXString& b)
{
    CVXString result(a);
    result += b;
    return result;
}

CVXString operator+(const CVXString& a, const char* b)
{
    CVXString result(a);
    result += b;
    return result;
}

CVXString operator+(const char* a, const CVXString& b)
{
    CVXString result(a);
    result += b;
    return result;
}

namespace {

// The printf-style result in the C locale; false when the format cannot be
// printed.
bool formatInto(std::string& out, const char* format, va_list args)
{
    if (!format) return false;
    thread_local std::vector<char> scratch(kFormatScratchSize);
    const common::ScopedCLocale cLocale;
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(scratch.data(), kFormatScratchSize, format, args);
    bool ok = needed >= 0;
    if (ok && needed < kFormatScratchSize) {
        out.assign(scratch.data(), static_cast<size_t>(needed));
    } else if (ok) {
        out.assign(static_cast<size_t>(needed) + 1, '\0');
        ok = std::vsnprintf(out.data(), out.size(), format, again) >= 0;
        out.resize(static_cast<size_t>(needed));
    }
    va_end(again);
    return ok;
}

} // namespace

void CVXString::Format(const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    const bool ok = formatInto(text, format, args);
    va_end(args);
    if (ok)
        *this = text.c_str();
    else
        Empty();
}

void CVXString::AppendFormat(const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    const bool ok = formatInto(text, format, args);
    va_end(args);
    if (ok) *this += text.c_str();
}

int CVXString::Find(char c) const
{
    const void* hit = std::memchr(data_, c, static_cast<size_t>(length_));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - data_) : -1;
}

int CVXString::Find(const char* text) const
{
    return Find(text, 0);
}

int CVXString::Find(const char* text, int start) const
{
    if (!text) return -1;
    start = std::max(start, 0);
    if (start > length_) return -1;
    const char* hit = std::strstr(data_ + start, text);
    return hit ? static_cast<int>(hit - data_) : -1;
}

int CVXString::ReverseFind(char c) const
{
    for (int i = length_ - 1; i >= 0; --i) {
        if (data_[i] == c) return i;
    }
    return -1;
}

int CVXString::FindOneOf(const char* characters) const
{
    if (!characters) return -1;
    const char* hit = std::strpbrk(data_, characters);
    return hit ? static_cast<int>(hit - data_) : -1;
}

int CVXString::Replace(const char* oldText, const char* newText)
{
    const int position = Find(oldText);
    if (position < 0) return -1;
    if (!newText) newText = "";
    const size_t oldLength = std::strlen(oldText);
    const size_t newLength = std::strlen(newText);
    const int length = checkedLength(static_cast<size_t>(length_) - oldLength + newLength);
    if (length == 0) {
        Empty();
        return position;
    }
    char* buffer = new char[static_cast<size_t>(length) + 1];
    std::memcpy(buffer, data_, static_cast<size_t>(position));
    std::memcpy(buffer + position, newText, newLength);
    std::memcpy(buffer + position + newLength, data_ + position + oldLength,
                static_cast<size_t>(length_) - position - oldLength);
    buffer[length] = '\0';
    if (OwnsBuffer()) delete[] data_;
    data_ = buffer;
    length_ = length;
    capacity_ = length + 1;
    return position;
}

void CVXString::Delete(int position, int count)
{
    position = std::max(position, 0);
    if (count <= 0 || position >= length_) return;
    count = std::min(count, length_ - position);
    // The tail moves down with its terminating zero.
    std::memmove(data_ + position, data_ + position + count,
                 static_cast<size_t>(length_ - position - count) + 1);
    length_ -= count;
}

void CVXString::Right(int n)
{
    n = std::max(n, 0);
    if (n >= length_) return;
    std::memmove(data_, data_ + length_ - n, static_cast<size_t>(n) + 1);
    length_ = n;
}

void CVXString::Truncate(int n)
{
    n = std::max(n, 0);
    if (n >= length_) return;
    CutAt(n);
}

void CVXString::TrimLeft()
{
    int first = 0;
    while (first < length_ && std::isspace(static_cast<unsigned char>(data_[first]))) ++first;
    if (first == 0) return;
    std::memmove(data_, data_ + first, static_cast<size_t>(length_ - first) + 1);
    length_ -= first;
}

void CVXString::TrimRight()
{
    int end = length_;
    while (end > 0 && std::isspace(static_cast<unsigned char>(data_[end - 1]))) --end;
    if (end < length_) CutAt(end);
}

void CVXString::MakeUpper()
{
    for (int i = 0; i < length_; ++i)
        data_[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(data_[i])));
}

void CVXString::MakeLower()
{
    for (int i = 0; i < length_; ++i)
        data_[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(data_[i])));
}

const char* CVXString::SetAt(int position, char c)
{
    if (position >= 0 && position < length_ && c != '\0') data_[position] = c;
    return data_;
}

bool CVXString::Write(ChunkedDataStream& stream) const
{
    if (!stream.stream) return true;
    QDataStream& s = *stream.stream;
    if (length_ <= kMaxByteLength) {
        s << static_cast<qint8>(length_);
    } else if (length_ <= kMaxShortLength) {
        s << qint8(-1) << static_cast<qint16>(length_);
    } else {
        s << qint8(-1) << qint16(-1) << static_cast<qint32>(length_);
    }
    s.writeRawData(data_, length_);
    return true;
}

bool CVXString::Write(std::ostream& os) const
{
    if (length_ <= kMaxByteLength) {
        WriteRaw(os, static_cast<std::uint8_t>(length_));
    } else if (length_ <= kMaxShortLength) {
        WriteRaw(os, std::uint8_t(0xFF));
        WriteRaw(os, static_cast<std::uint16_t>(length_));
    } else {
        WriteRaw(os, std::uint8_t(0xFF));
        WriteRaw(os, std::uint16_t(0xFFFF));
        WriteRaw(os, static_cast<std::int32_t>(length_));
    }
    os.write(data_, length_);
    return true;
}

template <class ReadBytes>
void CVXString::ReadText(int n, ReadBytes readBytes)
{
    if (n <= kReadSlice) {
        auto buffer = std::make_unique<char[]>(static_cast<size_t>(n) + 1);
        if (readBytes(buffer.get(), n) != n) {
            Empty();
            return;
        }
        Empty();
        data_ = buffer.release();
        length_ = n;
        capacity_ = n + 1;
        return;
    }
    std::string text;
    while (static_cast<int>(text.size()) < n) {
        const int slice = std::min(kReadSlice, n - static_cast<int>(text.size()));
        const size_t done = text.size();
        text.resize(done + static_cast<size_t>(slice));
        if (readBytes(text.data() + done, slice) != slice) {
            Empty();
            return;
        }
    }
    Assign(text.data(), n);
}

bool CVXString::Read(ChunkedDataStream& stream)
{
    Empty();
    if (!stream.stream) return true;
    QDataStream& s = *stream.stream;
    // After an error the position is unknown; whatever follows is not a text.
    if (s.status() != QDataStream::Ok) return true;
    const qint64 n = ChunkedDataStream::ReadStringLength(stream);
    if (s.status() != QDataStream::Ok || n == 0) return true;
    if (n < 0) {
        s.setStatus(QDataStream::ReadCorruptData);
        return true;
    }
    ChunkedDataStream::SkipUnknownChunks(stream.version, s);
    if (s.status() != QDataStream::Ok) return true;
    if (common::ExceedsBytesLeft(s, n)) {
        s.setStatus(QDataStream::ReadCorruptData);
        return true;
    }
    ReadText(static_cast<int>(n), [&s](char* p, int k) { return s.readRawData(p, k); });
    return true;
}

bool CVXString::Read(std::istream& is)
{
    Empty();
    if (!is) return true;
    const qint64 n = readStringLength(is);
    if (!is || n == 0) return true;
    if (n < 0 || common::ExceedsBytesLeft(is, n)) {
        is.setstate(std::ios::failbit);
        return true;
    }
    ReadText(static_cast<int>(n), [&is](char* p, int k) {
        is.read(p, k);
        return static_cast<int>(is.gcount());
    });
    return true;
}

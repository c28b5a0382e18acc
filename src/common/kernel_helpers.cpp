#include "kernel_helpers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// toupper is only defined for unsigned char values; the byte's signed value is
// what the comparison orders by.
int upperSigned(char c)
{
    return static_cast<signed char>(std::toupper(static_cast<unsigned char>(c)));
}

template <class T>
std::ostream& writeLittleEndian(std::ostream& os, T value)
{
    std::array<char, sizeof(T)> bytes;
    std::memcpy(bytes.data(), &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes.begin(), bytes.end());
    return os.write(bytes.data(), bytes.size());
}

template <class T>
std::istream& readLittleEndian(std::istream& is, T& value)
{
    std::array<char, sizeof(T)> bytes;
    if (!is.read(bytes.data(), bytes.size())) return is;
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes.begin(), bytes.end());
    std::memcpy(&value, bytes.data(), sizeof(T));
    return is;
}

constexpr std::uint16_t kLongCountMark = 0xFFFF;

} // namespace

int CompareNoCase(const char* a, const char* b)
{
    if (!a) a = "";
    if (!b) b = "";
    const auto la = static_cast<std::uint32_t>(std::strlen(a));
    const auto lb = static_cast<std::uint32_t>(std::strlen(b));
    if (la < lb) return -1;
    if (la > lb) return 1;
    for (std::uint32_t i = 0; i < la; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return 1;
    }
    return 0;
}

int CompareNoCaseN(const char* a, const char* b, int n)
{
    if (!a) a = "";
    if (!b) b = "";
    for (int i = 0; i < n; ++i) {
        const int ua = upperSigned(a[i]);
        const int ub = upperSigned(b[i]);
        if (ua != ub) return ua < ub ? 1 : -1;
        if (a[i] == '\0') return 0; // both ended here
    }
    return 0;
}

bool IsFinite(double value)
{
    return std::isfinite(value);
}

std::ostream& WriteRaw(std::ostream& os, double value) { return writeLittleEndian(os, value); }
std::ostream& WriteRaw(std::ostream& os, std::int32_t value) { return writeLittleEndian(os, value); }
std::ostream& WriteRaw(std::ostream& os, std::int16_t value) { return writeLittleEndian(os, value); }
std::ostream& WriteRaw(std::ostream& os, std::uint16_t value) { return writeLittleEndian(os, value); }
std::ostream& WriteRaw(std::ostream& os, char value) { return os.put(value); }
std::ostream& WriteRaw(std::ostream& os, std::uint8_t value) { return os.put(static_cast<char>(value)); }

std::ostream& WriteRaw(std::ostream& os, const char* text)
{
    if (!text) text = "";
    return os.write(text, static_cast<std::streamsize>(std::strlen(text) + 1));
}

std::istream& ReadRaw(std::istream& is, double& value) { return readLittleEndian(is, value); }
std::istream& ReadRaw(std::istream& is, std::int32_t& value) { return readLittleEndian(is, value); }
std::istream& ReadRaw(std::istream& is, std::uint16_t& value) { return readLittleEndian(is, value); }
std::istream& ReadRaw(std::istream& is, char& value) { return is.get(value); }

std::istream& ReadRaw(std::istream& is, std::uint8_t& value)
{
    char c = 0;
    if (is.get(c)) value = static_cast<std::uint8_t>(c);
    return is;
}

std::ostream& WriteCount(std::ostream& os, std::uint32_t count)
{
    if (count < kLongCountMark) return WriteRaw(os, static_cast<std::uint16_t>(count));
    WriteRaw(os, kLongCountMark);
    return WriteRaw(os, static_cast<std::int32_t>(count));
}

std::istream& ReadCount(std::istream& is, std::uint32_t& count)
{
    std::uint16_t shortCount = 0;
    if (!ReadRaw(is, shortCount)) return is;
    if (shortCount != kLongCountMark) {
        count = shortCount;
        return is;
    }
    std::int32_t longCount = 0;
    if (ReadRaw(is, longCount)) count = static_cast<std::uint32_t>(longCount);
    return is;
}

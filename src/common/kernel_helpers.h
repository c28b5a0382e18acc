#pragma once

// Small helpers of the kernel code: case-insensitive comparison of
// zero-terminated 8-bit texts, the finite test, and single values on raw byte
// streams (opened without text translation). Raw values are little-endian.

#include <cstdint>
#include <istream>
#include <ostream>

// An equality test ignoring letter case, not an order: a shorter first text
// gives -1, a longer one 1; texts of equal length give 0 when they agree after
// toupper, else 1. A null text counts as empty.
int CompareNoCase(const char* a, const char* b);

// Compares at most n characters after toupper, each taken as a signed 8-bit
// value; the terminating zero takes part, so a text that ends early differs.
// 0 when equal (or n <= 0), 1 when the first differing value of a is the
// smaller, -1 when it is the larger.
int CompareNoCaseN(const char* a, const char* b, int n);

// True strictly between minus and plus infinity; false for NaN.
bool IsFinite(double value);

std::ostream& WriteRaw(std::ostream& os, double value);
std::ostream& WriteRaw(std::ostream& os, std::int32_t value);
std::ostream& WriteRaw(std::ostream& os, std::int16_t value);
std::ostream& WriteRaw(std::ostream& os, std::uint16_t value);
std::ostream& WriteRaw(std::ostream& os, char value);
std::ostream& WriteRaw(std::ostream& os, std::uint8_t value);
// The text and its terminating zero byte (a null text writes one zero byte).
std::ostream& WriteRaw(std::ostream& os, const char* text);

std::istream& ReadRaw(std::istream& is, double& value);
std::istream& ReadRaw(std::istream& is, std::int32_t& value);
std::istream& ReadRaw(std::istream& is, std::uint16_t& value);
std::istream& ReadRaw(std::istream& is, char& value);
std::istream& ReadRaw(std::istream& is, std::uint8_t& value);

// Counts up to 0xFFFE take 2 bytes; larger ones 0xFFFF and then 4 bytes.
std::ostream& WriteCount(std::ostream& os, std::uint32_t count);
std::istream& ReadCount(std::istream& is, std::uint32_t& count);

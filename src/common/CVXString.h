#pragma once

#include <QString>

#include <istream>
#include <ostream>
#include <string>

struct ChunkedDataStream;

// The 8-bit text of the kernel code: a zero-terminated byte string with its
// length. It knows no encoding; callers convert QStrings before they store them.
//
// All empty strings share one read-only buffer, so they allocate nothing.
// Every operation that makes the text longer reallocates to exactly the new
// length plus one byte; operations that shorten it keep the buffer.
class CVXString
{
public:
    CVXString();
    CVXString(const char* text);
    CVXString(const CVXString& other);
    CVXString(CVXString&& other) noexcept;
    ~CVXString();

    CVXString& operator=(const char* text);
    CVXString& operator=(const CVXString& other);
    CVXString& operator=(CVXString&& other) noexcept;

    // Frees an owned buffer; the string becomes the shared empty one.
    void Empty();

    int GetLength() const { return length_; }
    bool IsEmpty() const { return length_ == 0; }
    const char* GetString() const { return data_; }
    explicit operator const char*() const { return data_; }
    // Size of the owned buffer in bytes; 0 for the shared empty buffer.
    int GetCapacity() const { return capacity_; }
    char operator[](int position) const { return data_[position]; }

    CVXString& operator+=(const char* text);
    CVXString& operator+=(char c);
    CVXString& operator+=(const CVXString& other);

    // Sets the string to the printf-style result, formatted in the C locale.
    // When the format cannot be printed (for instance %ls of a text that has no
    // multibyte form) the string becomes empty.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends the printf-style result, formatted in the C locale; nothing is
    // appended when the format cannot be printed.
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Byte positions from 0; -1 when not found. A negative start counts as 0,
    // a start past the end finds nothing.
    int Find(char c) const;
    int Find(const char* text) const;
    int Find(const char* text, int start) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* characters) const;

    // Replaces the first occurrence of oldText by newText and returns its
    // position; -1 and no change when oldText does not occur.
    int Replace(const char* oldText, const char* newText);
    // Removes count characters at position (a negative position counts as 0);
    // a range passing the end stops at the end.
    void Delete(int position, int count);
    // Keep the last or first n characters (n < 1 counts as 0).
    void Right(int n);
    void Truncate(int n);
    void TrimLeft();
    void TrimRight();
    void MakeUpper();
    void MakeLower();
    // Stores c at position and returns the text; positions outside the text,
    // and the zero byte (which would break the length), are ignored.
    const char* SetAt(int position, char c);

    // The length-prefixed binary form: one byte for lengths up to 254; else 255
    // and a 16-bit length up to 65533; else 255, 0xFFFF and a 32-bit length.
    // Then the bytes without terminator. A QDataStream writes its integers
    // big-endian, a raw byte stream little-endian.
    //
    // A corrupt length (negative, or more than the bytes left on a
    // random-access device) gives the empty string, marks the stream corrupt
    // (ReadCorruptData, or failbit for a raw stream) and reads nothing more.
    // Both return true: stream errors stay in the stream's status.
    bool Write(ChunkedDataStream& stream) const;
    bool Read(ChunkedDataStream& stream);
    bool Write(std::ostream& os) const;
    bool Read(std::istream& is);

private:
    // Replaces the text with n bytes of text (which may lie in the own buffer).
    void Assign(const char* text, int n);
    void Append(const char* text, int n);
    // Sets the length after an in-place shortening.
    void CutAt(int n);
    bool OwnsBuffer() const;
    // Reads n bytes after the length prefix was accepted.
    template <class ReadBytes>
    void ReadText(int n, ReadBytes readBytes);

    char* data_;
    int length_ = 0;
    int capacity_ = 0;
};

CVXString operator+(const CVXString& a, const CVXString& b);
CVXString operator+(const CVXString& a, const char* b);
CVXString operator+(const char* a, const CVXString& b);

#pragma once

#include <QtGlobal>

namespace common::factory {

// The fixed numbers under which the basic types are registered: the CRC-32 of
// the type's name. Files hold them, so they are written out rather than
// computed, and `long` keeps the number of its name whatever its width.
template <class T>
struct BasicTypeNumber;

#define VX_BASIC_TYPE_NUMBER(Type, Number)                                                    \
    template <>                                                                               \
    struct BasicTypeNumber<Type>                                                              \
    {                                                                                         \
        static constexpr quint32 value = Number;                                              \
    }

VX_BASIC_TYPE_NUMBER(char, 0x8CFE579F);
VX_BASIC_TYPE_NUMBER(unsigned char, 0xF80DFA26);
VX_BASIC_TYPE_NUMBER(int, 0x1451DAB1);
VX_BASIC_TYPE_NUMBER(unsigned int, 0x562EF932);
VX_BASIC_TYPE_NUMBER(long, 0x3B97A968);
VX_BASIC_TYPE_NUMBER(unsigned long, 0x4F6404D1);
VX_BASIC_TYPE_NUMBER(long long, 0x40FF8523);
VX_BASIC_TYPE_NUMBER(unsigned long long, 0x1EF85FE5);
VX_BASIC_TYPE_NUMBER(float, 0xC9A55E95);
VX_BASIC_TYPE_NUMBER(double, 0xDAE7F2EF);
VX_BASIC_TYPE_NUMBER(bool, 0x55813692);

#undef VX_BASIC_TYPE_NUMBER

} // namespace common::factory

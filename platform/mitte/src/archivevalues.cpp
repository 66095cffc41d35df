// archive::saveBaseType and restoreBaseType for the standard and Qt single values, on the
// core's typed value operations.
#include "shared/src/archive.h"

#include <QtCore/QSize>

#include <cstring>
#include <limits>

namespace kelvor::archive {

namespace {
using Type = Archive2::Type;

// The signedness of T picks the signed or unsigned 64-bit call at compile time. Widening loses
// nothing, and the type code still comes from T itself, not from the widened type.
template <typename T>
void saveInteger(Archive2& a, T value)
{
    if constexpr (std::is_signed_v<T>)
        a.saveInt(baseTypeCode<T>(), int64_t(value));
    else
        a.saveUInt(baseTypeCode<T>(), uint64_t(value));
}

// Passes the limits of T along with the read, so that the cast back from 64 bits keeps the value;
// for a 16-bit short they are -32768 and 32767.
template <typename T>
bool restoreInteger(Archive2& a, T& value)
{
    if constexpr (std::is_signed_v<T>)
        value = T(a.restoreInt(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    else
        value = T(a.restoreUInt(std::numeric_limits<T>::max()));
    // The result is true for every value read, so a caller cannot learn of a failure from it.
    return true;
}
} // namespace

void saveBaseType(Archive2& a, bool value)
{
    a.saveBool(value);
}
void saveBaseType(Archive2& a, char value)
{
    // Whether plain char is signed depends on the platform. Going through signed char stores the
    // byte 0xFF as -1 on all of them.
    a.saveInt(Type::Int8, int64_t(static_cast<signed char>(value)));
}
void saveBaseType(Archive2& a, signed char value)
{
    saveInteger(a, value);
}
void saveBaseType(Archive2& a, unsigned char value)
{
    saveInteger(a, value);
}
void saveBaseType(Archive2& a, short value)
{
    saveInteger(a, value);
}
void saveBaseType(Archive2& a, unsigned short value)
{
    saveInteger(a, value);
}
void saveBaseType(Archive2& a, int value)
{
    saveInteger(a, value);
}
void saveBaseType(Archive2& a, unsigned int value)
{
    saveInteger(a, value);
}
// The width of long differs between platforms (32 bits on 64-bit Windows, 64 on 64-bit Linux), and
// the limits used in restoring follow the reading platform.
void saveBaseType(Archive2& a, long value)
{
    saveInteger(a, value);
}
void saveBaseType(Archive2& a, unsigned long value)
{
    saveInteger(a, value);
}
void saveBaseType(Archive2& a, long long value)
{
    saveInteger(a, value);
}
void saveBaseType(Archive2& a, unsigned long long value)
{
    saveInteger(a, value);
}
void saveBaseType(Archive2& a, float value)
{
    a.saveFloat(value);
}
void saveBaseType(Archive2& a, double value)
{
    a.saveDouble(value);
}
void saveBaseType(Archive2& a, const QString& value)
{
    // The named array keeps the bytes alive during the call. The size counts bytes, not
    // characters: "é" takes two.
    const QByteArray utf8 = value.toUtf8();
    a.saveBytes(Type::QString, utf8.constData(), size_t(utf8.size()));
}
void saveBaseType(Archive2& a, const std::string& value)
{
    // Shares the type code of QString, with the bytes written as they are, so text that is to be
    // read back as a QString should be UTF-8. Passing the size keeps embedded null characters.
    a.saveBytes(Type::QString, value.data(), value.size());
}
void saveBaseType(Archive2& a, const char* value)
{
    // Must come before strlen, which has undefined behaviour on a null pointer. An empty text
    // passes and is saved with length 0.
    if (!value)
        throw Exception("A null text cannot be saved.");
    a.saveBytes(Type::QString, value, std::strlen(value));
}
void saveBaseType(Archive2& a, const QSize& value)
{
    // Width first, then height; the restore reads them in the same order.
    const int64_t v[2] = {value.width(), value.height()};
    a.saveTuple(Type::IVect2, v, 2);
}

bool restoreBaseType(Archive2& a, bool& value)
{
    value = a.restoreBool();
    return true;
}
bool restoreBaseType(Archive2& a, char& value)
{
    // Mirrors the save: the value is read in the range -128 to 127 and then cast, so -1 gives back
    // the byte 0xFF even where char is unsigned.
    value = char(a.restoreInt(std::numeric_limits<signed char>::min(),
                              std::numeric_limits<signed char>::max()));
    return true;
}
bool restoreBaseType(Archive2& a, signed char& value)
{
    return restoreInteger(a, value);
}
bool restoreBaseType(Archive2& a, unsigned char& value)
{
    return restoreInteger(a, value);
}
bool restoreBaseType(Archive2& a, short& value)
{
    return restoreInteger(a, value);
}
bool restoreBaseType(Archive2& a, unsigned short& value)
{
    return restoreInteger(a, value);
}
bool restoreBaseType(Archive2& a, int& value)
{
    return restoreInteger(a, value);
}
bool restoreBaseType(Archive2& a, unsigned int& value)
{
    return restoreInteger(a, value);
}
bool restoreBaseType(Archive2& a, long& value)
{
    return restoreInteger(a, value);
}
bool restoreBaseType(Archive2& a, unsigned long& value)
{
    return restoreInteger(a, value);
}
bool restoreBaseType(Archive2& a, long long& value)
{
    return restoreInteger(a, value);
}
bool restoreBaseType(Archive2& a, unsigned long long& value)
{
    return restoreInteger(a, value);
}
bool restoreBaseType(Archive2& a, float& value)
{
    // Read as a double and narrowed; a value that began as a float comes back exactly.
    value = float(a.restoreDouble());
    return true;
}
bool restoreBaseType(Archive2& a, double& value)
{
    value = a.restoreDouble();
    return true;
}
bool restoreBaseType(Archive2& a, QString& value)
{
    const std::string bytes = a.restoreBytes();
    // The explicit length keeps embedded null characters, and Qt puts replacement characters in
    // place of invalid UTF-8.
    value = QString::fromUtf8(bytes.data(), int(bytes.size()));
    return true;
}
bool restoreBaseType(Archive2& a, std::string& value)
{
    // The bytes are taken unchanged, with no check that they are UTF-8.
    value = a.restoreBytes();
    return true;
}
bool restoreBaseType(Archive2& a, QSize& value)
{
    int64_t v[2];
    a.restoreTuple(Type::IVect2, v, 2);
    // Both parts are tested while still 64 bits wide, because a cast to int would hide the
    // overflow: a width of 2147483648 is refused here. The throw comes before the assignment, so
    // the caller's size keeps its old value.
    if (v[0] < std::numeric_limits<int>::min() || v[0] > std::numeric_limits<int>::max() ||
        v[1] < std::numeric_limits<int>::min() || v[1] > std::numeric_limits<int>::max())
        throw Exception(build("The size ({}, {}) in the archive is out of range.", v[0], v[1]));
    value = QSize(int(v[0]), int(v[1]));
    return true;
}

} // namespace kelvor::archive

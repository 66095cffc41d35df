// archive::saveBaseType and restoreBaseType for the standard and Qt single values, on the
// core's typed value operations.
#include "shared/src/archive.h"
#include "shared/src/archivecodec.h"

#include "base/src/asciitext.h"

#include <QtCore/QSize>

#include <cstring>
#include <limits>

namespace kelvor::archive {

namespace {
using Type = Archive2::Type;

// Widens value to 64 bits and picks the signed or unsigned archive call at compile time. The type
// code is taken from T, since the widened value no longer shows which type it had.
template <typename T>
void saveInteger(Archive2& a, T value)
{
    if constexpr (std::is_signed_v<T>)
        a.saveInt(baseTypeCode<T>(), int64_t(value));
    else
        a.saveUInt(baseTypeCode<T>(), uint64_t(value));
}

// Mirrors saveInteger. It passes T's own limits to the archive, -32768 and 32767 for a 16-bit
// short, and the narrowing cast relies on the result lying within them.
template <typename T>
bool restoreInteger(Archive2& a, T& value)
{
    if constexpr (std::is_signed_v<T>)
        value = T(a.restoreInt(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    else
        value = T(a.restoreUInt(std::numeric_limits<T>::max()));
    // The result carries no failure: like this one, the restoreBaseType overloads below return
    // true whenever they return, and a component they reject themselves is reported by throwing
    // Exception.
    return true;
}
} // namespace

void saveBaseType(Archive2& a, bool value)
{
    a.saveBool(value);
}
// Plain char is signed on some platforms and unsigned on others. Going through signed char gives
// one number for a byte on both: 0xE9 is saved as -23.
void saveBaseType(Archive2& a, char value)
{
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
// long and long long are distinct types even where both have 64 bits, so each needs its own
// overload; otherwise a call with the other would be ambiguous.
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
    // A short ASCII text is its UTF-8 already: narrowed on the stack, without a heap copy.
    using archive_detail::shortText;
    // n counts UTF-16 units, which equals the byte count only for ASCII, so this path ends in a
    // return only when narrowing succeeds. A text of exactly shortText characters still fits,
    // because the length is passed and no terminator is stored.
    if (const qsizetype n = value.size(); n <= shortText) {
        char bytes[shortText];
        if (kelvor::narrowAscii(value, bytes)) {
            a.saveBytes(Type::QString, bytes, size_t(n));
            return;
        }
    }
    // Here the length must come from the converted bytes: a single "é" is one unit in the QString
    // but two bytes in UTF-8.
    const QByteArray utf8 = value.toUtf8();
    a.saveBytes(Type::QString, utf8.constData(), size_t(utf8.size()));
}
// Uses the same type code as QString and passes the bytes on unconverted. The explicit size keeps
// embedded NULs.
void saveBaseType(Archive2& a, const std::string& value)
{
    a.saveBytes(Type::QString, value.data(), value.size());
}
// Without this overload a string literal would pick the bool one, because pointer to bool is a
// standard conversion and is preferred over constructing a std::string or QString.
void saveBaseType(Archive2& a, const char* value)
{
    // Must come before strlen, which has no defined result for a null pointer. An empty text is
    // accepted and saved with length 0.
    if (!value)
        throw Exception("A null text cannot be saved.");
    a.saveBytes(Type::QString, value, std::strlen(value));
}
// Shares the IVect2 code and layout, width first, so 640 by 480 is stored just as the vector (640,
// 480) is.
void saveBaseType(Archive2& a, const QSize& value)
{
    const int64_t v[2] = {value.width(), value.height()};
    a.saveTuple(Type::IVect2, v, 2);
}

bool restoreBaseType(Archive2& a, bool& value)
{
    value = a.restoreBool();
    return true;
}
// Reads the signed range that the char save uses; the cast then gives back the same byte, so -23
// becomes 0xE9 again even where char is unsigned.
bool restoreBaseType(Archive2& a, char& value)
{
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
    // A float widened to double and narrowed again keeps its value, so the detour through
    // restoreDouble loses nothing for a number that began as a float.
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
    value = QString::fromUtf8(bytes.data(), int(bytes.size()));
    return true;
}
bool restoreBaseType(Archive2& a, std::string& value)
{
    value = a.restoreBytes();
    return true;
}
bool restoreBaseType(Archive2& a, QSize& value)
{
    int64_t v[2];
    a.restoreTuple(Type::IVect2, v, 2);
    // Both components are compared as 64-bit numbers before any narrowing, and value is assigned
    // only afterwards, so a rejected size leaves it unchanged.
    if (v[0] < std::numeric_limits<int>::min() || v[0] > std::numeric_limits<int>::max() ||
        v[1] < std::numeric_limits<int>::min() || v[1] > std::numeric_limits<int>::max())
        throw Exception(build("The size ({}, {}) in the archive is out of range.", v[0], v[1]));
    value = QSize(int(v[0]), int(v[1]));
    return true;
}

namespace {
// Narrows a signed component, throwing instead of wrapping: 2147483648 is refused for a 32-bit
// int. The limits are cast to int64_t, so T's range must fit in it; a 64-bit unsigned T would turn
// its maximum into -1.
template <typename T>
T checkedInt(int64_t v)
{
    if (v < int64_t(std::numeric_limits<T>::min()) || v > int64_t(std::numeric_limits<T>::max()))
        throw Exception(build("The component {} in the archive is out of range.", v));
    return T(v);
}
} // namespace

void saveBaseType(Archive2& a, const DVect2& value)
{
    const double v[2] = {value.x(), value.y()};
    a.saveTuple(Type::DVect2, v, 2);
}
void saveBaseType(Archive2& a, const DVect3& value)
{
    const double v[3] = {value.x(), value.y(), value.z()};
    a.saveTuple(Type::DVect3, v, 3);
}
void saveBaseType(Archive2& a, const IVect2& value)
{
    const int64_t v[2] = {value.x(), value.y()};
    a.saveTuple(Type::IVect2, v, 2);
}
void saveBaseType(Archive2& a, const IVect3& value)
{
    const int64_t v[3] = {value.x(), value.y(), value.z()};
    a.saveTuple(Type::IVect3, v, 3);
}
void saveBaseType(Archive2& a, const UVect2& value)
{
    const uint64_t v[2] = {value.x(), value.y()};
    a.saveTuple(Type::UVect2, v, 2);
}
void saveBaseType(Archive2& a, const UVect3& value)
{
    const uint64_t v[3] = {value.x(), value.y(), value.z()};
    a.saveTuple(Type::UVect3, v, 3);
}
void saveBaseType(Archive2& a, const DAVect2& value)
{
    // One angular component, z, is all that is stored, hence a tuple of length 1.
    const double v[1] = {value.z()};
    a.saveTuple(Type::DAVect2, v, 1);
}
void saveBaseType(Archive2& a, const SymTensor& value)
{
    // The diagonal comes first, then the 01, 02 and 12 terms; symmetry makes the other three
    // redundant. The restore hands the six to the constructor in this order, so both must change
    // together.
    const double v[6] = {value(0, 0), value(1, 1), value(2, 2), value(0, 1), value(0, 2), value(1, 2)};
    a.saveTuple(Type::SymTensor, v, 6);
}
void saveBaseType(Archive2& a, const DExtent2& value)
{
    // Bounds are interleaved by axis. Lower (1, 2) with upper (5, 7) is stored as 1, 5, 2, 7.
    const DVect2 l = value.lowerBound(), u = value.upperBound();
    const double v[4] = {l.x(), u.x(), l.y(), u.y()};
    a.saveTuple(Type::DExtent2, v, 4);
}
void saveBaseType(Archive2& a, const DExtent3& value)
{
    const DVect3 l = value.lowerBound(), u = value.upperBound();
    const double v[6] = {l.x(), u.x(), l.y(), u.y(), l.z(), u.z()};
    a.saveTuple(Type::DExtent3, v, 6);
}
// Keeps the form in which the orientation was given. The tuple's length is the only mark of that
// form, so the two branches must keep different lengths.
void saveBaseType(Archive2& a, const Orientation2& value)
{
    if (value.wasDefinedByNormal()) {
        const double v[2] = {value.getNormalUser().x(), value.getNormalUser().y()};
        a.saveTuple(Type::Orientation2, v, 2);
    } else {
        const double v[1] = {value.getDip()};
        a.saveTuple(Type::Orientation2, v, 1);
    }
}
// Here two components mean dip and dip direction, whereas in Orientation2 two mean a normal; a
// length can be read only together with its type code.
void saveBaseType(Archive2& a, const Orientation3& value)
{
    if (value.wasDefinedByNormal()) {
        const DVect3& n = value.getNormalUser();
        const double v[3] = {n.x(), n.y(), n.z()};
        a.saveTuple(Type::Orientation3, v, 3);
    } else {
        const double v[2] = {value.getDip(), value.getDipDirection()};
        a.saveTuple(Type::Orientation3, v, 2);
    }
}

bool restoreBaseType(Archive2& a, DVect2& value)
{
    double v[2];
    a.restoreTuple(Type::DVect2, v, 2);
    value = DVect2(v[0], v[1]);
    return true;
}
bool restoreBaseType(Archive2& a, DVect3& value)
{
    double v[3];
    a.restoreTuple(Type::DVect3, v, 3);
    value = DVect3(v[0], v[1], v[2]);
    return true;
}
bool restoreBaseType(Archive2& a, IVect2& value)
{
    int64_t v[2];
    a.restoreTuple(Type::IVect2, v, 2);
    // A component out of range throws before the assignment, so value is never left half updated.
    value = IVect2(checkedInt<int>(v[0]), checkedInt<int>(v[1]));
    return true;
}
bool restoreBaseType(Archive2& a, IVect3& value)
{
    int64_t v[3];
    a.restoreTuple(Type::IVect3, v, 3);
    value = IVect3(checkedInt<int>(v[0]), checkedInt<int>(v[1]), checkedInt<int>(v[2]));
    return true;
}
bool restoreBaseType(Archive2& a, UVect2& value)
{
    uint64_t v[2];
    a.restoreTuple(Type::UVect2, v, 2);
    // Unsigned components need only the upper check. It is made on the 64-bit values, since after
    // the cast 4294967296 would already have become 0.
    if (v[0] > std::numeric_limits<unsigned>::max() || v[1] > std::numeric_limits<unsigned>::max())
        throw Exception("A component in the archive is out of range.");
    value = UVect2(unsigned(v[0]), unsigned(v[1]));
    return true;
}
bool restoreBaseType(Archive2& a, UVect3& value)
{
    uint64_t v[3];
    a.restoreTuple(Type::UVect3, v, 3);
    // All three are checked before value is touched.
    for (uint64_t c : v)
        if (c > std::numeric_limits<unsigned>::max())
            throw Exception("A component in the archive is out of range.");
    value = UVect3(unsigned(v[0]), unsigned(v[1]), unsigned(v[2]));
    return true;
}
bool restoreBaseType(Archive2& a, DAVect2& value)
{
    double v[1];
    a.restoreTuple(Type::DAVect2, v, 1);
    value = DAVect2(v[0]);
    return true;
}
bool restoreBaseType(Archive2& a, SymTensor& value)
{
    double v[6];
    a.restoreTuple(Type::SymTensor, v, 6);
    value = SymTensor(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
}
bool restoreBaseType(Archive2& a, DExtent2& value)
{
    double v[4];
    a.restoreTuple(Type::DExtent2, v, 4);
    // Undoes the interleaving: 1, 5, 2, 7 gives lower (1, 2) from indexes 0 and 2, and upper (5,
    // 7) from 1 and 3.
    value = DExtent2(DVect2(v[0], v[2]), DVect2(v[1], v[3]));
    return true;
}
bool restoreBaseType(Archive2& a, DExtent3& value)
{
    double v[6];
    a.restoreTuple(Type::DExtent3, v, 6);
    // Even indexes hold the lower bound and odd ones the upper, matching the order in the save.
    value = DExtent3(DVect3(v[0], v[2], v[4]), DVect3(v[1], v[3], v[5]));
    return true;
}
bool restoreBaseType(Archive2& a, Orientation2& value)
{
    // Two components: the normal; one: the dip.
    double v[2];
    // The returned count selects the setter. With one component v[1] may be unset, so that branch
    // must not read it.
    if (a.restoreTuple(Type::Orientation2, v, 1, 2) == 2)
        value.setNormal(DVect2(v[0], v[1]));
    else
        value.setDip(v[0]);
    return true;
}
bool restoreBaseType(Archive2& a, Orientation3& value)
{
    // Three components: the normal; two: dip and dip direction.
    double v[3];
    // The setter matches the way the orientation was defined, so saving it again should choose the
    // same form. In the two-component case v[2] is left unread.
    if (a.restoreTuple(Type::Orientation3, v, 2, 3) == 3)
        value.setNormal(DVect3(v[0], v[1], v[2]));
    else
        value.setDipDD(v[0], v[1]);
    return true;
}

} // namespace kelvor::archive

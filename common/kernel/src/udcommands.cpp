// The value words and columns of the user-defined data commands.
#include "kernel/src/udcommands.h"

#include "base/src/axes.h"
#include "base/src/orientation.h"

#include <cfloat>
#include <cmath>

namespace kelvorxd {

namespace {

using RC = kelvor::IParse::RetCode;

// Radians in one degree: input angles are multiplied by it and listed angles divided by it, so 90
// is held as about 1.5708.
constexpr double degrees = 0.017453292519943295;

// The lower bound is -DBL_MAX because DBL_MIN is the smallest positive normal double, not the most
// negative number.
double real(Parse& parse) { return parse.toDouble(nullptr, -DBL_MAX, DBL_MAX); }

// v divided by its length; v itself when the length is 0.
template <typename V>
V unit(const V& v)
{
    // The zero test keeps a null vector from becoming NaN. For example (3, 0, 4) has length 5 and
    // gives (0.6, 0, 0.8).
    const double m = v.mag();
    return m == 0.0 ? v : v / m;
}

std::string num(double v, int width, int precision) { return base::ts(v, width, 'e', precision); }

} // namespace

// Scalars.

void UDScalarCommand::parseAdditionalPrint(Parse& parse, std::uint32_t column) const
{
    UDTypeCommand::parseAdditionalPrint(parse, column);
}

void UDScalarCommand::printHeader(std::uint32_t column, QString* line1, QString* line2) const
{
    UDTypeCommand::printHeader(column, line1, line2);
    // The 14 dashes match the width of 14 that printAdditional gives the number; change the two
    // together.
    if (column == 3) {
        *line1 += QStringLiteral("     Value     ");
        *line2 += QStringLiteral("-------------- ");
    }
}

void UDScalarCommand::printAdditional(kelvor::TextStream& out, std::uint32_t column,
                                      const UDScalar* t) const
{
    UDTypeCommand::printAdditional(out, column, t);
    if (column == 3)
        out << num(t->value(), 14, 7);
}

bool UDScalarCommand::parseValue(Parse& parse, UDScalar* t) const
{
    if (parse.isKeyword("value") != RC::rcOK)
        return false;
    t->value() = real(parse);
    return true;
}

// Vectors.

QString UDVectorCommand::printKeywords() const
{
    // With group, extra and value as columns 1 to 3, these words stand for columns 4 and 5, so
    // their order must agree with the cases in printHeader and printAdditional.
    return UDTypeCommand::printKeywords() + QStringLiteral(",magnitude,direction");
}

void UDVectorCommand::parseAdditionalPrint(Parse& parse, std::uint32_t column) const
{
    UDTypeCommand::parseAdditionalPrint(parse, column);
}

void UDVectorCommand::printHeader(std::uint32_t column, QString* line1, QString* line2) const
{
    UDTypeCommand::printHeader(column, line1, line2);
#if KELVOR_DIM == 3
    switch (column) {
    case 3:
        *line1 += QStringLiteral("                Value                   ");
        *line2 += QStringLiteral("----------------------------------------");
        break;
    case 4:
        *line1 += QStringLiteral(" Magnitude   ") +
                  QStringLiteral("              Direction                 ");
        *line2 += QStringLiteral("------------ ") +
                  QStringLiteral("----------------------------------------");
        break;
    case 5:
        *line1 += QStringLiteral(" Magnitude        Dip     Dip Direction");
        *line2 += QStringLiteral("------------ ------------ ------------ ");
        break;
    default: break;
    }
#else
    switch (column) {
    case 3:
        *line1 += QStringLiteral("           Value           ");
        *line2 += QStringLiteral("---------------------------");
        break;
    case 4:
        *line1 += QStringLiteral(" Magnitude   ") + QStringLiteral("         Direction         ");
        *line2 += QStringLiteral("------------ ") + QStringLiteral("---------------------------");
        break;
    case 5:
        *line1 += QStringLiteral(" Magnitude        Dip    ");
        *line2 += QStringLiteral("------------ ------------");
        break;
    default: break;
    }
#endif
}

void UDVectorCommand::printAdditional(kelvor::TextStream& out, std::uint32_t column,
                                      const UDVector* t) const
{
    UDTypeCommand::printAdditional(out, column, t);
#if KELVOR_DIM == 3
    // As wide as the dashes under Value and Direction in printHeader for the same dimension, so
    // that headings and numbers line up.
    constexpr int width = 40;
#else
    constexpr int width = 27;
#endif
    const DVect& v = t->value();
    switch (column) {
    case 3: out << base::ts(v, width, 'e', 4); break;
    // A zero vector lists magnitude 0 and a zero direction, since unit() returns it unchanged.
    case 4: out << num(v.mag(), 12, 4) << " " << base::ts(unit(v), width, 'e', 4); break;
    case 5: {
#if KELVOR_DIM == 3
        const Orientation3 o(v);
        out << num(v.mag(), 12, 4) << " " << num(o.getDip() / degrees, 12, 4) << " "
            << num(o.getDipDirection() / degrees, 12, 4);
#else
        const double m = v.mag();
        // The vector is taken as the normal of a plane and scaled to length 1 first; a zero vector
        // passes a default DVect2 instead of being divided by 0.
        const DVect2 n = m != 0.0 ? v / m : DVect2();
        out << num(m, 12, 4) << " " << num(Orientation2::getDipFromNorm(n) / degrees, 12, 4)
            << " ";
#endif
        break;
    }
    default: break;
    }
}

bool UDVectorCommand::parseValue(Parse& parse, UDVector* t) const
{
    // Remembered from one command to the next, by every vector command.
    static double dip = 0.0;
    // Being static, these belong to the process and not to the object: a command that gives only a
    // magnitude takes its direction from angles last given for another vector. Angles are held in
    // radians.
    static double mag = 0.0;
    static double azimuth = 0.0;
    // Records which kind of angle came last: true for azimuth or plunge, false for dip or dip
    // direction. After "dip 30 azimuth 90" the azimuth sets the direction, while the dip stays
    // stored for later.
    static bool type = false;
#if KELVOR_DIM == 3
    static double dd = 0.0;
    static double plunge = 0.0;
    static const char* const keywords = "dip,magnitude,value,azimuth,dip-direction,plunge";
#else
    static const char* const keywords = "dip,magnitude,value,azimuth";
#endif
    bool any = false;
    for (;;) {
        std::uint32_t index = 0;
        // The index counts from 1 in the order of the keyword list. The 2D list is the start of
        // the 3D one, so cases 1 to 4 mean the same in both; a word put in the middle would shift
        // the cases.
        if (parse.isKeyword(keywords, &index) != RC::rcOK)
            break;
        any = true;
        switch (index) {
        case 1:
            dip = real(parse) * degrees;
            type = false;
            break;
        case 2: mag = real(parse); break;
        // This word ends the command at once, so angles given before it do not affect this value,
        // though they stay remembered. "value 3 0 4 magnitude 10" gives (6, 0, 8) in 3D; that
        // magnitude is not stored in mag, and a zero vector stays zero whatever magnitude follows.
        case 3: {
            const DVect v = parse.toDVect();
            if (parse.isKeyword("magnitude") == RC::rcOK)
                t->value() = unit(v) * real(parse);
            else
                t->value() = v;
            return true;
        }
        case 4:
            azimuth = real(parse) * degrees;
            type = true;
            break;
#if KELVOR_DIM == 3
        case 5:
            dd = real(parse) * degrees;
            type = false;
            break;
        case 6:
            plunge = real(parse) * degrees;
            type = true;
            break;
#endif
        default: break;
        }
    }
    // Without this test the remembered angles and magnitude would overwrite the vector even though
    // no value word was given.
    if (!any)
        return false;
#if KELVOR_DIM == 3
    // Until some command has given a magnitude, mag is 0 and angles alone produce a zero vector. A
    // negative magnitude reverses the direction.
    const DVect3 direction = type ? Orientation3::getVectorFromAzimuthPlunge(azimuth, plunge)
                                  : Orientation3::getNormFromDipDD(dip, dd);
    t->value() = direction * mag;
#else
    DVect2 direction;
    if (type) {
        // A plunge of 0 keeps the vector horizontal, so dropping its z component loses nothing.
        const DVect3 d = Orientation3::getVectorFromAzimuthPlunge(azimuth, 0.0);
        direction = DVect2(d.x(), d.y());
    } else {
        direction = Orientation2::getNormFromDip(dip);
    }
    t->value() = direction * mag;
#endif
    return true;
}

// Tensors.

QString UDTensorCommand::printKeywords() const
{
    return UDTypeCommand::printKeywords() + QStringLiteral(",principal");
}

void UDTensorCommand::parseAdditionalPrint(Parse& parse, std::uint32_t column) const
{
    UDTypeCommand::parseAdditionalPrint(parse, column);
}

void UDTensorCommand::printHeader(std::uint32_t column, QString* line1, QString* line2) const
{
    UDTypeCommand::printHeader(column, line1, line2);
    if (column == 3) {
#if KELVOR_DIM == 3
        *line1 += QStringLiteral(
            "    SXX           SYY          SZZ         SXY           SXZ         SYZ      ");
        *line2 += QStringLiteral(
            "------------ ------------ ------------ ------------ ------------ ------------ ");
#else
        *line1 += QStringLiteral("    SXX           SYY          SZZ         SXY      ");
        *line2 += QStringLiteral("------------ ------------ ------------ ------------ ");
#endif
    } else if (column == 4) {
        *line1 += QStringLiteral("   Minimum   Intermediate   Maximum    ");
        *line2 += QStringLiteral("------------ ------------ ------------ ");
    }
}

void UDTensorCommand::printAdditional(kelvor::TextStream& out, std::uint32_t column,
                                      const UDTensor* t) const
{
    UDTypeCommand::printAdditional(out, column, t);
    const SymTensor& s = t->value();
    if (column == 3) {
#if KELVOR_DIM == 3
        out << num(s.d11_, 12, 4) << " " << num(s.d22_, 12, 4) << " " << num(s.d33_, 12, 4) << " "
            << num(s.d12_, 12, 4) << " " << num(s.d13_, 12, 4) << " " << num(s.d23_, 12, 4);
#else
        // zz is listed in 2D as well, and before xy, whereas the 2D value word reads xy before the
        // optional zz.
        out << num(s.d11_, 12, 4) << " " << num(s.d22_, 12, 4) << " " << num(s.d33_, 12, 4) << " "
            << num(s.d12_, 12, 4) << " ";
#endif
    } else if (column == 4) {
        // The headings Minimum, Intermediate and Maximum rely on getEigenInfo() returning the
        // values in ascending order from x to z.
        const DVect3 p = s.getEigenInfo();
        out << num(p.x(), 12, 4) << " " << num(p.y(), 12, 4) << " " << num(p.z(), 12, 4);
    }
}

namespace {

// A direction of the principal form: three numbers in 3D; in 2D two, and a third when both are
// zero (a direction along the out-of-plane axis).
DVect3 direction(Parse& parse)
{
#if KELVOR_DIM == 3
    return parse.toDVect3();
#else
    // "1 0" is complete after two numbers and gives (1, 0, 0); "0 0" makes a third number
    // necessary, so "0 0 1" gives (0, 0, 1).
    const DVect2 d = parse.toDVect2();
    double z = 0.0;
    if (d.x() == 0.0 && d.y() == 0.0)
        z = real(parse);
    return DVect3(d.x(), d.y(), z);
#endif
}

} // namespace

bool UDTensorCommand::parseValue(Parse& parse, UDTensor* t) const
{
    std::uint32_t index = 0;
    if (parse.isKeyword("principal,value", &index) != RC::rcOK)
        return false;
    // A reference to the object's own tensor: the 3D branch below changes it one component at a
    // time, while the 2D and principal forms read all their numbers before assigning it.
    SymTensor& s = t->value();
    if (index == 2) {
#if KELVOR_DIM == 3
        s.d11_ = real(parse);
        s.d22_ = real(parse);
        s.d33_ = real(parse);
        s.d12_ = real(parse);
        s.d13_ = real(parse);
        s.d23_ = real(parse);
#else
        const double xx = real(parse);
        const double yy = real(parse);
        const double xy = real(parse);
        double zz = 0.0;
        // "value 1 2 3" sets xx 1, yy 2, xy 3 and zz 0; a fourth number becomes zz. The reset
        // discards whatever a failed read may have left in zz.
        if (parse.isDouble(&zz, nullptr, -DBL_MAX, DBL_MAX) != RC::rcOK)
            zz = 0.0;
        s = SymTensor(xx, yy, zz, xy, 0.0, 0.0);
#endif
        return true;
    }
    const DVect3 p = parse.toDVect3();
    // Only a keeps its given direction. b need not have length 1 or be perpendicular to a, but it
    // must not be parallel to it, or the cross product below is zero and fixes no axis.
    const DVect3 a = unit(direction(parse));
    const DVect3 b = direction(parse);
    const DVect3 c = unit(cross(b, a));
    // This is the part of b perpendicular to a. With a = (0, 0, 1) and b = (0, 1, 1), c is (1, 0,
    // 0) and e is (0, 1, 0), a right-handed set with a as third axis.
    const DVect3 e = unit(cross(a, c));
    // The axes must be passed in the order c, e, a to pair with p.x, p.y and p.z. With the axes of
    // that example, principal values 1, 2, 3 become xx, yy and zz with no shear.
    s = SymTensor::fromPrincipal(p, Axes3D(c, e, a, false, DVect3()));
    return true;
}

} // namespace kelvorxd

// The text of a QVariant for the {fmt} formatter.
#include "base/src/baseexception.h"
#include "base/src/basetostring.h"

#include <QtCore/QVariantList>

namespace base {

namespace {

// Non-integer scalars and list elements both come through here, so they share one format; {fmt}
// would otherwise print a negative zero as "-0".
std::string neutral(double v)
{
    const double d = basehelper::noNegativeZero(v);
    return fmt::format("{}", d);
}

} // namespace

// Chooses the text by the stored type, without trying conversions: a type with no case here, an
// invalid variant included, ends in the exception at the bottom.
std::string variantText(const QVariant& v)
{
    switch (int(v.type())) {
    case QVariant::Bool:
        return fmt::format("{}", v.toBool());
    case QVariant::Int:
        return fmt::format("{}", v.toInt());
    case QVariant::UInt:
        return fmt::format("{}", v.toUInt());
    case QVariant::LongLong:
        return fmt::format("{}", v.toLongLong());
    case QVariant::ULongLong:
        return fmt::format("{}", v.toULongLong());
    case QVariant::Double:
        return neutral(v.toDouble());
    // Elements are read as doubles: 1.5 and 0.25 give "(1.5,0.25)", an empty list gives "()", and
    // an element that can't convert, such as a nested list, counts as 0.
    case QVariant::List: {
        std::string text = "(";
        const QVariantList list = v.toList();
        for (int i = 0; i < list.size(); ++i) {
            if (i)
                text += ',';
            text += neutral(list[i].toDouble());
        }
        return text + ")";
    }
    case QVariant::String:
        return v.toString().toStdString();
    // type() reports UserType for every custom type, so only the id from userType() tells them
    // apart.
    case QVariant::UserType: {
        // The vector types, each registered with Qt on first need; any other user type
        // gives an empty text.
        const int id = v.userType();
        if (id == qMetaTypeId<IVect2>())
            return basehelper::tsVect(v.value<IVect2>());
        if (id == qMetaTypeId<DVect2>())
            return basehelper::tsVect(v.value<DVect2>());
        if (id == qMetaTypeId<IVect3>())
            return basehelper::tsVect(v.value<IVect3>());
        if (id == qMetaTypeId<DVect3>())
            return basehelper::tsVect(v.value<DVect3>());
        if (id == qMetaTypeId<DAVect2>())
            return ts(v.value<DAVect2>());
        if (id == qMetaTypeId<DAVect3>())
            return basehelper::tsVect<double>(v.value<DAVect3>());
        return std::string();
    }
    default:
        break;
    }
    // typeName() can be null, as for an invalid variant, and {fmt} rejects a null C string.
    const char* name = v.typeName();
    throw Exception("Unable to format QVariant type {}.", name ? name : "");
}

} // namespace base

// Texts of values as the view's command switches and the recording target write them: numbers
// in the shortest form that reads back to the same double, vectors "(x,y[,z])".
#pragma once

#include "base/src/extent.h"
#include "base/src/vect.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <type_traits>

namespace kelvorxd::viewtext {

QString number(double v);
QString vector(const DVect2& v);
QString vector(const DVect3& v);

inline QString arg(double v) { return number(v); }
inline QString arg(const DVect2& v) { return vector(v); }
inline QString arg(const DVect3& v) { return vector(v); }
inline QString arg(const QPoint& p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); }
inline QString arg(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }
inline QString arg(const QColor& c) { return c.name(QColor::HexArgb); }
inline QString arg(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }
inline QString arg(const char* s) { return arg(QString::fromUtf8(s ? s : "")); }
inline QString arg(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString arg(const void* p) { return p ? QStringLiteral("data") : QStringLiteral("null"); }
QString arg(const DExtent2& e);
QString arg(const DExtent3& e);
template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
QString arg(T v)
{
    return QString::number(v);
}
template <typename T>
    requires std::is_enum_v<T>
QString arg(T v)
{
    return QString::number(static_cast<long long>(v));
}

// The arguments joined by ", ".
template <typename... Args>
QString args(const Args&... values)
{
    QString text;
    ((text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + arg(values)), ...);
    return text;
}

} // namespace kelvorxd::viewtext

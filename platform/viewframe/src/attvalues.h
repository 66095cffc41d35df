// What the attributes share: the archive and settings records of their values (each value
// type lists its fields through a static visit(values, f) that calls f(name, field)), and the
// reading and writing of their command words.
#pragma once

#include "base/src/vect.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <string>
#include <string_view>

namespace kelvorxd::attvalues {

// Archive fields; colours as their RGBA value.
inline void put(kelvor::Archive2& a, const char* name, const QColor& c)
{
    a.save(kelvor::Label(kelvor::runtime_encode(name), name), uint32_t(c.rgba()));
}
template <class T>
void put(kelvor::Archive2& a, const char* name, const T& v)
{
    a.save(kelvor::Label(kelvor::runtime_encode(name), name), v);
}
inline bool get(kelvor::Archive2& a, QColor& c)
{
    uint32_t rgba = 0;
    if (!a.restore(rgba))
        return false;
    c = QColor::fromRgba(rgba);
    return true;
}
template <class T>
bool get(kelvor::Archive2& a, T& v)
{
    return a.restore(v);
}

// Brings values read from a record into the ranges the setters keep (a value type may define
// a static limit(V&) for that).
template <class V>
void limit(V& v)
{
    if constexpr (requires { V::limit(v); })
        V::limit(v);
}

template <class V>
void save(kelvor::Archive2& a, const V& v)
{
    V::visit(v, [&a](const char* name, const auto& field) { put(a, name, field); });
}

// Restores into pending (a copy of current at start_) and hands it to commit at finish_, so
// that a record changes the attribute once, as a whole.
template <class V, class Commit>
bool restore(kelvor::Archive2& a, uint64_t label, const V& current, V& pending, Commit commit)
{
    if (label == kelvor::Archive2::start_) {
        pending = current;
        return true;
    }
    if (label == kelvor::Archive2::finish_) {
        limit(pending);
        commit(pending);
        return true;
    }
    bool read = false;
    V::visit(pending, [&](const char* name, auto& field) {
        if (!read && kelvor::runtime_encode(name) == label)
            read = get(a, field);
    });
    return read;
}

// Settings values; colours as "#aarrggbb", vectors as lists of numbers.
inline QVariant toVariant(const QColor& c) { return c.name(QColor::HexArgb); }
inline QVariant toVariant(const DVect2& v) { return QVariantList{v.x(), v.y()}; }
inline QVariant toVariant(const DVect3& v) { return QVariantList{v.x(), v.y(), v.z()}; }
template <class T>
QVariant toVariant(const T& v)
{
    return QVariant::fromValue(v);
}
void fromVariant(const QVariant& q, QColor& c);
void fromVariant(const QVariant& q, DVect2& v);
void fromVariant(const QVariant& q, DVect3& v);
void fromVariant(const QVariant& q, bool& b);
void fromVariant(const QVariant& q, int& i);
void fromVariant(const QVariant& q, double& d);
void fromVariant(const QVariant& q, QString& s);

template <class V>
void store(QSettings& s, const QString& key, const V& v)
{
    s.beginGroup(key);
    V::visit(v, [&s](const char* name, const auto& field) { s.setValue(QLatin1String(name), toVariant(field)); });
    s.endGroup();
}

// v with the fields the settings hold under key (a value that does not convert is left).
template <class V>
V load(QSettings& s, const QString& key, V v)
{
    s.beginGroup(key);
    V::visit(v, [&s](const char* name, auto& field) {
        const QVariant q = s.value(QLatin1String(name));
        if (q.isValid())
            fromVariant(q, field);
    });
    s.endGroup();
    limit(v);
    return v;
}

// Command words. Values out of range are errors naming the word; other faults raise the
// parser's own error.
int readInt(const kelvor::IParse& par, const char* word, int min, int max);
// A number from min to max; with above, greater than min.
double readDouble(const kelvor::IParse& par, const char* word, double min, double max, bool above = false);
bool readBool(const kelvor::IParse& par);
QString readString(const kelvor::IParse& par);
QColor readColor(const kelvor::IParse& par);
DVect readVect(const kelvor::IParse& par);
// The 1-based entry of table that stands next (the parser's error when none does).
uint32_t readChoice(const kelvor::IParse& par, const char* table);

// Reads the words of table while one stands next, handing each one's entry number to read;
// true when one did.
template <class Read>
bool readWords(const kelvor::IParse& par, std::string_view table, Read read)
{
    bool any = false;
    while (par.isToken()) {
        const uint32_t word = par.keywordTestEnum(table);
        if (!word)
            break;
        any = true;
        read(word);
    }
    return any;
}

// The text as one token the parser reads back unchanged: in double quotes, a backslash before
// a quote or a backslash.
QString quoted(const QString& text);
QString onOff(bool on);
QString colorWord(const QColor& c);

// A keyword table of the words whose flag is set; the others are left empty, so that the
// entry numbers stay.
std::string table(std::initializer_list<std::pair<const char*, bool>> words);

} // namespace kelvorxd::attvalues

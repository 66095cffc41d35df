/*
 * Converts attribute values from settings variants and command words, and writes some back as
 * words. A colour, flag or number that does not convert leaves its field untouched, so the
 * caller's earlier value serves as the default. The readers ask the parser for a typed value and
 * pass a failing return code on as an error; numbers out of range get a message of their own that
 * names the word and the bounds.
 */
#include "viewframe/src/attvalues.h"

#include "viewframe/src/viewtext.h"

#include "viewgrund/src/colorutil.h"

#include <cfloat>
#include <cstdlib>

namespace kelvorxd::attvalues {

using kelvor::IParse;

void fromVariant(const QVariant& q, QColor& c)
{
    // Text that names no colour gives an invalid QColor, and c keeps its value.
    const QColor x(q.toString());
    if (x.isValid())
        c = x;
}

void fromVariant(const QVariant& q, DVect2& v)
{
    const QVariantList l = q.toList();
    // A list of another length is ignored, so three stored numbers do not change a field of two.
    if (l.size() == 2)
        v = DVect2(l[0].toDouble(), l[1].toDouble());
}

void fromVariant(const QVariant& q, DVect3& v)
{
    const QVariantList l = q.toList();
    if (l.size() == 3)
        v = DVect3(l[0].toDouble(), l[1].toDouble(), l[2].toDouble());
}

void fromVariant(const QVariant& q, bool& b)
{
    // Compared as text because a settings file may give a flag back as a string: "TRUE" and 1 both
    // set b, while "yes" leaves it as it was.
    const QString t = q.toString().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        b = true;
    else if (t == QLatin1String("false") || t == QLatin1String("0"))
        b = false;
}

void fromVariant(const QVariant& q, int& i)
{
    bool ok = false;
    const int x = q.toInt(&ok);
    if (ok)
        i = x;
}

void fromVariant(const QVariant& q, double& d)
{
    bool ok = false;
    const double x = q.toDouble(&ok);
    if (ok)
        d = x;
}

void fromVariant(const QVariant& q, QString& s) { s = q.toString(); }

namespace {

[[noreturn]] void rangeError(const IParse& par, const char* word, const QString& bounds)
{
    par.throwError(QStringLiteral("Value \"%1\" of \"%2\" is out of range: expected %3.")
                       .arg(QString::fromStdString(par.getToken()), QLatin1String(word), bounds));
    std::abort(); // throwError does not return
}

} // namespace

int readInt(const IParse& par, const char* word, int min, int max)
{
    int v = 0;
    const IParse::RetCode rc = par.isInt(&v, nullptr, min, max);
    if (rc == IParse::rcRange)
        rangeError(par, word, QStringLiteral("an integer from %1 to %2").arg(min).arg(max));
    if (rc != IParse::rcOK)
        par.checkError(rc);
    return v;
}

// With above, min itself is excluded, which is tested here after the parser has read the number
// with its lower bound opened: for min 0, 0 is refused and 0.5 accepted.
double readDouble(const IParse& par, const char* word, double min, double max, bool above)
{
    double v = 0.0;
    const IParse::RetCode rc = par.isDouble(&v, nullptr, above ? -DBL_MAX : min, max);
    if (rc == IParse::rcRange || (rc == IParse::rcOK && above && !(v > min))) {
        // The number was read successfully, so the parser is stepped back before rangeError asks
        // it for the token to quote.
        if (rc == IParse::rcOK)
            par.decrement();
        rangeError(par, word,
                   above ? QStringLiteral("a number above %1").arg(viewtext::number(min))
                         : QStringLiteral("a number from %1 to %2").arg(viewtext::number(min), viewtext::number(max)));
    }
    if (rc != IParse::rcOK)
        par.checkError(rc);
    return v;
}

bool readBool(const IParse& par)
{
    bool v = false;
    const IParse::RetCode rc = par.isBool(&v);
    if (rc != IParse::rcOK)
        par.checkError(rc);
    return v;
}

QString readString(const IParse& par)
{
    QString v;
    const IParse::RetCode rc = par.isString(&v);
    if (rc != IParse::rcOK)
        par.checkError(rc);
    return v;
}

QColor readColor(const IParse& par) { return kelvor::colorutil::toColor(par); }

DVect readVect(const IParse& par)
{
    DVect v;
    const IParse::RetCode rc = par.isDVect(&v);
    if (rc != IParse::rcOK)
        par.checkError(rc);
    return v;
}

uint32_t readChoice(const IParse& par, const char* table) { return par.toKeyword(table); }

// Example: the text a"b becomes "a\"b", and a single backslash is doubled.
QString quoted(const QString& text)
{
    QString out(QLatin1Char('"'));
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

QString colorWord(const QColor& c) { return kelvor::colorutil::getName(c); }

std::string table(std::initializer_list<std::pair<const char*, bool>> words)
{
    std::string t;
    bool first = true;
    for (const auto& [word, used] : words) {
        // The comma depends on the position, not on the flag, so an unused word leaves an empty
        // entry: a, b, c with b unused gives "a,,c", and c is still entry 3.
        if (!first)
            t += ',';
        first = false;
        if (used)
            t += word;
    }
    return t;
}

} // namespace kelvorxd::attvalues

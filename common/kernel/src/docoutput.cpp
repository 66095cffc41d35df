// The texts of the program's two help trees, written from the manual index: one line per
// entry, "indent label TAB address", the indent four blanks a level, the label the signature
// cleaned of its markup (or the entry's key), "noop" for an entry without address, and an empty
// line after each top-level entry.
#include "kernel/src/docmanager.h"

#include <QtCore/QRegularExpression>

namespace kelvorxd {

namespace {

// A signature without markup, in small letters; the command tree also drops a trailing
// "<range>", for which it writes the range block.
QString outputCleanSignature(const QString& sig, bool tavi)
{
    static const QRegularExpression span(QStringLiteral("<span[^>]*>"));
    static const QRegularExpression null(QStringLiteral("<null[^>]*>"));
    QString s = sig.toLower();
    s.remove(span);
    for (const char* tag : {"</span>", "<sub>", "</sub>"})
        s.remove(QLatin1String(tag));
    if (tavi) {
        s.remove(QStringLiteral("<tavivar>"));
        s.remove(QStringLiteral("</tavivar>"));
    }
    s.remove(QStringLiteral("<token>"));
    s.remove(null);
    s.remove(QLatin1Char('`'));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    if (!tavi && s.endsWith(QLatin1String("<range>")))
        s.chop(7);
    return s;
}

void outputLine(QString& result, int indent, const QString& label, const QString& url)
{
    result += QString(indent, QLatin1Char(' ')) + label + QLatin1Char('\t') +
              (url.isEmpty() ? QStringLiteral("noop") : url) + QLatin1Char('\n');
}

void outputRangeBlock(QString& result, int indent, const QString& range)
{
    for (const QString& piece : range.split(QLatin1Char('\n')))
        result += QString(indent, QLatin1Char(' ')) + piece + QLatin1Char('\n');
}

} // namespace

void DocManager::recursiveCommandLook(const QString& cl, const QString& sig,
                                      const QString& removeBegin, const QString& rangeAlone,
                                      const Entry* e, int indent, QString& result) const
{
    const QString s = outputCleanSignature(sig, false);
    QString shown = s;
    if (!s.isEmpty() && !removeBegin.isEmpty() && s.startsWith(removeBegin))
        shown = s.mid(removeBegin.size());
    outputLine(result, indent, s.isEmpty() ? cl : shown, e->url_);
    // A grouping word without a signature of its own: its children's signatures repeat it.
    QString prefix = removeBegin;
    if (shown.isEmpty() && removeBegin != cl + QLatin1Char(' '))
        prefix = removeBegin + cl + QLatin1Char(' ');
    const QString range = QStringLiteral("range");
    bool rangeDue = e->usesRange_;
    QString previous = QStringLiteral("aaaaaaaaaaaa");
    for (auto it = e->children_.cbegin(); it != e->children_.cend(); ++it) {
        if (rangeDue && it.key() > range && previous < range) {
            outputRangeBlock(result, indent + 4, rangeAlone);
            rangeDue = false;
        }
        recursiveCommandLook(it.key(), it->sig_, prefix, rangeAlone, &it.value(), indent + 4,
                             result);
        previous = it.key();
    }
    if (rangeDue)
        outputRangeBlock(result, indent + 4, rangeAlone);
    if (indent == 0)
        result += QLatin1Char('\n');
}

void DocManager::recursiveTaviLook(const QString& cl, const QString& sig, const Entry* e,
                                   int indent, QString& result) const
{
    const QString s = outputCleanSignature(sig, true);
    outputLine(result, indent, s.isEmpty() ? cl : s, e->url_);
    for (auto it = e->children_.cbegin(); it != e->children_.cend(); ++it)
        recursiveTaviLook(it.key(), it->sig_, &it.value(), indent + 4, result);
    if (indent == 0)
        result += QLatin1Char('\n');
}

QString DocManager::outputCommands() const
{
    const DocMap& commands = sphinxCommands_;
    QString range;
    for (auto it = commands.cbegin(); it != commands.cend(); ++it) {
        if (it.key() + QLatin1Char(' ') == QLatin1String("range "))
            recursiveCommandLook(it.key(), it->sig_, QString(), QString(), &it.value(), 0, range);
    }
    QString result;
    for (auto it = commands.cbegin(); it != commands.cend(); ++it) {
        if (it.key() + QLatin1Char(' ') == QLatin1String("range ")) {
            result += range;
            continue;
        }
        recursiveCommandLook(it.key(), it->sig_, it.key() + QLatin1Char(' '), range, &it.value(),
                             0, result);
    }
    return result;
}

QString DocManager::outputTavi() const
{
    const DocMap& tavi = sphinxTaviSeparated_;
    QString result;
    for (auto it = tavi.cbegin(); it != tavi.cend(); ++it)
        recursiveTaviLook(it.key(), it->sig_, &it.value(), 0, result);
    return result;
}

} // namespace kelvorxd

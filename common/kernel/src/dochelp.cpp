// Inline help from the manual index: for the text left of the cursor, the command or the
// scripting intrinsic being written, with its keywords or members, each with its signature and
// manual address.
#include "kernel/src/docmanager.h"

#include "base/src/baseexception.h"
#include "module/src/keyword.h"

#include <QtCore/QRegularExpression>

namespace kelvorxd {

namespace {

// One unit of indentation, written as HTML blanks because ordinary ones would collapse when shown.
const QString helpUnit = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");

QString helpIndent(int n)
{
    return helpUnit.repeated(n);
}

QString helpFirstWord(const QString& sig)
{
    return sig.toLower().split(QLatin1Char(' ')).value(0);
}

// The range line, at `depth` units: the range entry's first address.
QString helpRangeLine(const DocManager::DocMap* range, int depth)
{
    QString url;
    if (range && !range->isEmpty())
        url = range->cbegin()->url_;
    return helpIndent(depth) + QStringLiteral("range keyword ... ") + url;
}

// The lines of `entries` at `depth` units; with `withRange`, the range line once, in the sort
// place of the word "range" (left out while the index has no range level).
QStringList helpLevel(const DocManager::DocMap& entries, int depth, bool skipEmpty,
                      bool withRange, const DocManager::DocMap* range, QStringList* keys)
{
    // Lines and keys grow in step, and the range line gets an empty key so that later rows keep
    // their numbers. The caller finds a keyword's row through keys, so code that adds a line here
    // must add a key too.
    QStringList lines;
    bool rangeDue = withRange && range;
    const QString word = QStringLiteral("range");
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (skipEmpty && it->sig_.simplified().isEmpty())
            continue;
        // Between signatures starting with "group" and "size" the range line goes before "size",
        // the first word that sorts after "range". Clearing rangeDue prevents a second one.
        if (rangeDue && helpFirstWord(it->sig_) > word) {
            lines << helpRangeLine(range, depth);
            if (keys)
                *keys << QString();
            rangeDue = false;
        }
        lines << helpIndent(depth) + it->sig_.toLower() + QLatin1Char(' ') + it->url_;
        if (keys)
            *keys << it.key();
    }
    // The line is still due when no entry sorted after "range", or when there were no entries.
    if (rangeDue) {
        lines << helpRangeLine(range, depth);
        if (keys)
            *keys << QString();
    }
    return lines;
}

} // namespace

// The answer starts with its kind, "command" or "tavi " with a path, then a heading, then the
// entries. It is empty in grammar mode and for an empty line.
QStringList DocManager::getCommandInformation(const QString& line, int cursor, bool thinkTavi)
{
    if (!doSphinx_ || line.isEmpty())
        return {};
    static const QRegularExpression bracketed(QStringLiteral("\\[(.*)\\]"));
    // QString::left returns the whole text for a negative count, so a negative cursor is turned
    // into 0 first.
    QString text = line.left(cursor < 0 ? 0 : cursor);
    // The match is greedy, from the first "[" to the last "]". A "[" that survives therefore means
    // that the cursor stands in an open bracket, which the intrinsic test below relies on.
    text.remove(bracketed);
    text = text.trimmed();
    text.remove(QLatin1Char(';'));
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString last = words.isEmpty() ? QString() : words.last();
    bool number = false;
    last.toDouble(&number);
    // "zone.num" counts as an intrinsic, and so does a plain word after an open "["; "0.5" reads
    // as a number and does not.
    const bool intrinsic = !words.isEmpty() && !last.contains(QLatin1Char('{')) &&
                           (last.contains(QLatin1Char('.')) || text.contains(QLatin1Char('['))) &&
                           !number;
    if (intrinsic) {
        QString tok = last;
        removeExtraneousTavi(tok);
        const DocMap* map = &sphinxTaviSeparated_;
        QString path;
        QStringList list;
        // A piece unknown at the current level is skipped and the level stays. A known one
        // replaces the list, so the answer describes the deepest piece found: if both are indexed,
        // "zone.pos" ends with the path "zone.pos." and the members of "pos".
        for (const QString& piece : tok.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
            auto it = map->find(piece);
            if (it == map->cend())
                continue;
            list.clear();
            path += it.key() + QLatin1Char('.');
            if (!it->sig_.isEmpty())
                list << (it->sig_ + QLatin1Char(' ') + it->url_).toLower();
            for (auto k = it->children_.cbegin(); k != it->children_.cend(); ++k) {
                list << (k->sig_.isEmpty() ? path + k.key()
                                           : k->sig_ + QLatin1Char(' ') + k->url_)
                            .toLower();
            }
            map = &it->children_;
        }
        if (list.isEmpty())
            return {};
        list.prepend(last);
        list.prepend(QStringLiteral("tavi ") + path);
        return list;
    }
    if (thinkTavi) {
        auto lineOf = [](const QString& key, const Entry& e) {
            return (e.sig_.isEmpty() ? key + QLatin1Char('.') : e.sig_ + QLatin1Char(' ') + e.url_)
                .toLower();
        };
        QString tok = last;
        removeExtraneousTavi(tok);
        const QStringList pieces = tok.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        QStringList list{QStringLiteral("tavi "), pieces.value(0)};
        if (words.isEmpty() || pieces.isEmpty()) {
            // Nothing usable is typed yet, so the heading stays empty and the whole top level is
            // offered.
            list[1].clear();
            for (auto it = sphinxTaviSeparated_.cbegin(); it != sphinxTaviSeparated_.cend(); ++it)
                list << lineOf(it.key(), *it);
            return list;
        }
        for (const QString& piece : pieces) {
            for (auto it = sphinxTaviSeparated_.cbegin(); it != sphinxTaviSeparated_.cend();
                 ++it) {
                // Pieces are compared through kelvor::match instead of an exact lookup, each
                // against the top level, so members are not reached from here.
                if (kelvor::match(it.key(), piece))
                    list << lineOf(it.key(), *it);
            }
        }
        return list;
    }

    // Command help.
    QStringList walk = words;
    QString totalCommand, terminalUrl, fileName, totalTotalCommand, totalTerminalUrl,
        theTotalCommand;
    QPair<bool, bool> usesRange(false, false);
    DocMap* result = findFirstTerminalCommand(walk, totalCommand, terminalUrl, fileName,
                                              totalTotalCommand, totalTerminalUrl,
                                              theTotalCommand, usesRange);
    if (terminalUrl.isEmpty()) {
        if (!result)
            return {};
        QStringList list{QStringLiteral("command"), theTotalCommand.toLower()};
        for (auto it = result->cbegin(); it != result->cend(); ++it) {
            if (!it->sig_.isEmpty()) {
                QString t = it->sig_.toLower();
                const int at = int(t.indexOf(totalCommand));
                if (!totalCommand.isEmpty() && at >= 0)
                    t.remove(0, at + totalCommand.size());
                list << helpUnit + t.trimmed() + QLatin1Char(' ') + it->url_;
                continue;
            }
            QString url;
            // An entry without a signature borrows the address of its first child that has one; if
            // none has, the exception ends the whole request.
            for (auto k = it->children_.cbegin(); k != it->children_.cend(); ++k) {
                if (!k->url_.isEmpty()) {
                    url = k->url_;
                    break;
                }
            }
            if (url.isEmpty())
                throw Exception("There was a problem in the inline help getting a url.");
            list << helpUnit + it.key().trimmed() + QLatin1Char(' ') + url;
        }
        return list;
    }

    QStringList path;
    if (!totalTotalCommand.isEmpty()) {
        // Taking the command off the full path leaves the keywords: ".cycle.limit" without
        // ".cycle" gives the single piece "limit".
        QString rest = totalTotalCommand;
        const int at = int(rest.indexOf(totalCommand));
        if (at >= 0)
            rest.remove(at, totalCommand.size());
        path = rest.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    }
    QStringList keys;
    QStringList lines =
        result ? helpLevel(*result, 1, true, usesRange.first, rangeEntry_, &keys) : QStringList();
    // Along the keyword path: the children of each keyword typed below its line.
    if (result && !path.isEmpty()) {
        // Path pieces taken from anchors are compared with entry keys. No row is found if the
        // anchor ends in something else or the entry was left out for its empty signature; the
        // list then stays flat.
        const int row = int(keys.indexOf(path.first()));
        if (row >= 0) {
            // The key is known to be in the map, as keys was filled from it, so operator[] adds no
            // entry.
            const Entry* e = &(*result)[path.first()];
            path.removeFirst();
            int at = row + 1;
            // With one keyword typed, its children go directly below its row at depth 2, with the
            // range line if that keyword takes a range.
            if (path.isEmpty()) {
                const QStringList below =
                    helpLevel(e->children_, 2, false, usesRange.second, rangeEntry_, nullptr);
                for (int k = 0; k < below.size(); ++k)
                    lines.insert(at + k, below.at(k));
            } else {
                int depth = 1;
                while (!path.isEmpty()) {
                    auto found = e->children_.find(path.first());
                    // A keyword that is not a child of the one before it ends the descent; the
                    // lines placed so far stay.
                    if (found == e->children_.cend())
                        break;
                    int foundRow = at;
                    int k = 0;
                    for (auto c = e->children_.cbegin(); c != e->children_.cend(); ++c, ++k) {
                        lines.insert(at + k, helpIndent(depth + 1) + c->sig_.toLower() +
                                                 QLatin1Char(' ') + c->url_);
                        // Below row 0, children "a" and "b" go to rows 1 and 2; if "b" was typed,
                        // foundRow is 2 and its own children start at row 3.
                        if (c.key() == found.key())
                            foundRow = at + k;
                    }
                    path.removeFirst();
                    ++depth;
                    e = &found.value();
                    at = foundRow + 1;
                    if (path.isEmpty()) {
                        int j = 0;
                        for (auto c = e->children_.cbegin(); c != e->children_.cend(); ++c, ++j)
                            lines.insert(at + j, helpIndent(depth + 1) + c->sig_.toLower() +
                                                     QLatin1Char(' ') + c->url_);
                    }
                }
            }
        }
    }
    // The headings come last because the row numbers above count from the first entry. Each
    // prepend goes to the front, so "command" ends up ahead of the command's name and address.
    lines.prepend(theTotalCommand + QLatin1Char(' ') + terminalUrl);
    lines.prepend(QStringLiteral("command"));
    return lines;
}

} // namespace kelvorxd

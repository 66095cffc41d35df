// Keyword expansion. Without a manual index: the full command name and first keyword that an
// abbreviated line uses, from the line matcher. With one: the manual address of the command,
// keyword or scripting intrinsic at the cursor, found by walking the index with the line's
// words.
#include "kernel/src/docmanager.h"

#include "module/src/keyword.h"
#include "module/src/parse.h"

namespace kelvorxd {

namespace {

// As the first half of a returned pair, this tag tells the caller that the second half is a manual
// address; otherwise the pair is a command and a keyword.
const QString sphinxTag = QStringLiteral("xyzsphinx");

bool readsAsNumber(const QString& word)
{
    bool ok = false;
    word.toDouble(&ok);
    return ok;
}

} // namespace

QString cleanCarat(QString x)
{
    // Just the first caret goes: "cyc^le" becomes "cycle", and a text without one comes back
    // unchanged.
    const int at = x.indexOf(QLatin1Char('^'));
    if (at >= 0)
        x.remove(at, 1);
    return x;
}

void DocManager::chopToCursor(QString& line2, int cursor)
{
    // A cursor right after a blank keeps the text to its left; elsewhere the word at the cursor is
    // kept whole. With "zone create", cursor 5 gives "zone " and cursor 2 gives "zone".
    if (cursor >= 2 && cursor < line2.size() && line2.at(cursor - 1) == QLatin1Char(' ')) {
        line2.truncate(cursor);
        return;
    }
    // A negative cursor would count from the end: look from the start instead.
    const int blank = line2.indexOf(QLatin1Char(' '), qMax(cursor, 0));
    if (blank >= 0)
        line2.truncate(blank);
}

void DocManager::removeExtraneousTavi(QString& tok)
{
    for (const char c : {'[', ']', '+', '-', '/', '*'})
        tok.remove(QLatin1Char(c));
    // Arguments go before the "=" test, so that a dot inside them is not taken for the name's own.
    // The cut runs from the first "(" to the last ")", which removes nested calls whole; an
    // unclosed "(" drops the rest.
    const int open = tok.indexOf(QLatin1Char('('));
    if (open >= 0) {
        const int close = tok.lastIndexOf(QLatin1Char(')'));
        if (close >= open)
            tok.remove(open, close - open + 1);
        else
            tok.truncate(open);
    }
    // The dot decides which side of "=" is kept. "x=zone.num" has "=" at 1 and the dot at 6 and
    // gives "zone.num"; "zone.num=3" has them at 8 and 4 and gives "zone.num" too. Without a dot,
    // "x=3" gives "x".
    const int eq = tok.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        const int dot = tok.indexOf(QLatin1Char('.'));
        if (eq < dot)
            tok.remove(0, eq + 1);
        else
            tok.truncate(eq);
    }
}

// Walks the index with the words of tmp, consuming them. Some of the text arguments are appended
// to, so they must be empty on entry; usesRange is reset here. The result is the level below the
// last command page, or the range level once "range" was taken, and null if neither was reached.
// An anchored keyword changes the addresses but not the result.
DocManager::DocMap* DocManager::findFirstTerminalCommand(
    QStringList& tmp, QString& totalCommand, QString& terminalUrl, QString& fileName,
    QString& totalTotalCommand, QString& totalTerminalUrl, QString& theTotalCommand,
    QPair<bool, bool>& usesRange)
{
    DocMap* map = &sphinxCommands_;
    DocMap* result = nullptr;
    bool found = false;
    bool rangeMode = false;
    QStringList pending;
    QList<DocMap*> stack;
    usesRange = qMakePair(false, false);

    if (tmp.isEmpty())
        return nullptr;
    QString word = tmp.takeFirst();
    while (!word.isEmpty()) {
        bool taken = false;
        DocMap::iterator it = map ? map->begin() : DocMap::iterator();
        if (map) {
            for (; it != map->end(); ++it) {
                if (kelvor::match(it.key(), word))
                    break;
            }
        }
        if (map && it != map->end()) {
            const QString& key = it.key();
            Entry& entry = it.value();
            if (theTotalCommand.isEmpty())
                theTotalCommand = key;
            else if (!found)
                theTotalCommand += QLatin1Char(' ') + key;
            // An entry without an address is a step towards a command: the walk descends, but the
            // word also goes to pending, until an entry with an address clears that list.
            if (entry.url_.isEmpty()) {
                totalCommand = key;
                map = &entry.children_;
            } else {
                // The first flag belongs to the entry found first, the second to the latest one
                // after it; either lets the word "range" be taken below.
                if (found)
                    usesRange.second = entry.usesRange_;
                else if (entry.usesRange_)
                    usesRange.first = true;
                pending.clear();
                if (rangeMode) {
                    terminalUrl = entry.url_;
                    fileName = entry.fileName_;
                    stack = {map};
                    theTotalCommand += QLatin1Char(' ') + key;
                    totalTotalCommand += QLatin1Char('.') + key;
                    result = &entry.children_;
                } else if (!entry.url_.contains(QLatin1Char('#'))) {
                    totalCommand += QLatin1Char('.') + key;
                    terminalUrl = entry.url_;
                    fileName = entry.fileName_;
                    stack = {map};
                    result = &entry.children_;
                } else {
                    // The offset 5 skips "#key-", the form the index writer uses:
                    // "cycle.html#key-cycle.limit" leaves "cycle.limit", and its last piece
                    // "limit" joins the keyword path.
                    const int hash = entry.url_.lastIndexOf(QLatin1Char('#'));
                    const QStringList anchor = entry.url_.mid(hash + 5).split(QLatin1Char('.'));
                    if (totalTotalCommand.isEmpty())
                        totalTotalCommand = totalCommand;
                    totalTotalCommand += QLatin1Char('.') + anchor.last();
                    totalTerminalUrl = entry.url_;
                    stack.append(map);
                }
                found = true;
                taken = true;
                map = &entry.children_;
            }
        }
        if (found && (usesRange.first || usesRange.second) &&
            kelvor::match(QStringLiteral("range"), word)) {
            usesRange = qMakePair(false, false);
            // Without a range entry the walk goes on in an empty map and takes nothing more.
            map = rangeEntry_;
            result = rangeEntry_;
            theTotalCommand += QStringLiteral(" range");
            totalTotalCommand += QStringLiteral(".range");
            totalTerminalUrl = (rangeEntry_ && !rangeEntry_->isEmpty())
                                   ? rangeEntry_->begin().value().url_
                                   : QString();
            pending.clear();
            rangeMode = true;
        } else if (!taken) {
            pending.append(word);
        }

        if (!tmp.isEmpty()) {
            word = tmp.takeFirst();
        } else {
            // Words that fitted nowhere are tried again from the level stored last, which finds a
            // keyword standing beside an earlier one rather than under it. The walk ends when no
            // word is left over or no stored level remains.
            if (stack.isEmpty() || pending.isEmpty())
                break;
            tmp = pending;
            pending.clear();
            map = stack.takeLast();
            word = tmp.takeFirst();
        }
    }
    return result;
}

QPair<QString, QString> DocManager::validateLineExpand(const QString& line, QString& outFileName,
                                                       int cursor)
{
    if (!doSphinx_) {
        parcmd_->clear();
        parcmd_->addTokens(
            kelvor::InputLine(line.trimmed(), QStringLiteral("DocManager"), 0, false, false));
        validate();
        return qMakePair(cleanCarat(matchcommand_), cleanCarat(matchkeyword_));
    }

    if (line.isEmpty())
        return {};
    QString cut = line;
    chopToCursor(cut, cursor);
    const QStringList words = cut.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);

    // A dotted word at the cursor is an intrinsic.
    if (!words.isEmpty()) {
        const QString& last = words.last();
        if (last.contains(QLatin1Char('.')) && !readsAsNumber(last)) {
            QString name = last;
            removeExtraneousTavi(name);
            const auto it = sphinxTavi_.constFind(name);
            // An unknown dotted word ends the search here; it is not tried as a command.
            if (it == sphinxTavi_.constEnd())
                return {};
            // The address is the first piece; the others are joined again so that a directory with
            // blanks in it stays whole.
            QStringList pieces = it.value().first.split(QLatin1Char(' '));
            const QString url = pieces.takeFirst();
            outFileName = pieces.join(QLatin1Char(' '));
            return qMakePair(sphinxTag, url);
        }
    }

    QString pageUrl;
    QString dir;
    QString keywordUrl;
    QString totalCommand;
    QString totalTotal;
    QString theTotal;
    QPair<bool, bool> range;
    QStringList walk = words;
    findFirstTerminalCommand(walk, totalCommand, pageUrl, dir, totalTotal, keywordUrl, theTotal,
                             range);
    // The directory is handed on only once a walk found a page, so a line that names nothing
    // leaves the caller's text as it was.
    if (!dir.isEmpty())
        outFileName = dir;
    QString candidate;
    if (!keywordUrl.isEmpty()) {
        candidate = keywordUrl;
        // The words from the last "range" on are walked again from the top of the index, which may
        // give a more exact address. If that walk finds none, the keyword's address stands.
        for (int i = int(words.size()) - 1; i >= 0; --i) {
            if (!kelvor::match(QStringLiteral("range"), words.at(i)))
                continue;
            QStringList rest = words.mid(i);
            QString c2, url2, dir2, tt2, kurl2, the2;
            QPair<bool, bool> range2;
            findFirstTerminalCommand(rest, c2, url2, dir2, tt2, kurl2, the2, range2);
            if (!kurl2.isEmpty())
                candidate = kurl2;
            else if (!url2.isEmpty())
                candidate = url2;
            break;
        }
    } else if (!words.isEmpty()) {
        // With no keyword found, the line is tried again as if "program" came first. The texts
        // that the walk appends to are cleared; pageUrl is not, so a page from the first walk
        // remains if the second finds none.
        QStringList again = QStringList{QStringLiteral("program")} + words;
        totalCommand.clear();
        totalTotal.clear();
        theTotal.clear();
        findFirstTerminalCommand(again, totalCommand, pageUrl, dir, totalTotal, keywordUrl,
                                 theTotal, range);
        if (!dir.isEmpty())
            outFileName = dir;
        candidate = keywordUrl.isEmpty() ? pageUrl : keywordUrl;
    } else {
        candidate = pageUrl;
    }
    if (!candidate.isEmpty())
        return qMakePair(sphinxTag, candidate);

    // As a last resort the words are looked up as intrinsics from right to left, and the rightmost
    // known one wins.
    for (int i = int(words.size()) - 1; i >= 0; --i) {
        QString name = words.at(i);
        removeExtraneousTavi(name);
        const auto it = sphinxTavi_.constFind(name);
        if (it == sphinxTavi_.constEnd())
            continue;
        const QStringList pieces = it.value().first.split(QLatin1Char(' '));
        outFileName = pieces.value(1);
        return qMakePair(sphinxTag, pieces.value(0));
    }
    return {};
}

} // namespace kelvorxd

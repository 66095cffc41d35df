// The manual cross-check: example lines of the manual walked through the command index and the
// signatures recorded there, with the values the signatures ask for tried on a scratch parser.
// Lines that leave the documented syntax are appended to "testSphinxLog.txt" in the
// application folder. Nothing in the engine calls it; it reads the index and changes nothing.
#include "kernel/src/docmanager.h"

#include "module/src/keyword.h"
#include "module/src/parse.h"
#include "tavi/lang/helpers.h"

#include <QtCore/QCoreApplication>

#include <climits>
#include <memory>

namespace kelvorxd {

namespace {

using DocMap = DocManager::DocMap;
using Entry = DocManager::Entry;

// A line as the scratch parser reads it: no input stack, source "CreateDocParse", line 0.
kelvor::InputLine scratchLine(const QString& text)
{
    kelvor::InputLine line(text, QStringLiteral("CreateDocParse"), 0, false, false);
    line.newAllowed_ = true;
    line.safeInterruptAllowed_ = true;
    line.undone_ = false;
    return line;
}

// The log, opened for appending at the first failure and kept for the life of the process.
shared::FileWriteErr& sphinxLog()
{
    // A function-local static, so no file is touched until writeSphinxLog has something to write.
    static shared::FileWriteErr log;
    return log;
}

void writeSphinxLog(const QString& text)
{
    shared::FileWriteErr& log = sphinxLog();
    try {
        // A failed opening leaves the log closed, so the next message tries again. Standard
        // exceptions end here, which keeps a log problem from stopping the check.
        if (!log.isOpen()) {
            QString dir;
            if (QCoreApplication::instance())
                dir = QCoreApplication::applicationDirPath();
            log.filename(IString(dir + QStringLiteral("/testSphinxLog.txt")));
            log.open(shared::IFile::Text, shared::IFile::Append);
        }
        if (!log.isOpen())
            return;
        const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
        log.write(bytes.constData(), uint64_t(bytes.size()));
        // Flushed after each message, so the lines already logged do not depend on how the process
        // ends.
        log.flush();
    } catch (const std::exception&) {
        // A log that cannot be opened or written receives nothing.
    }
}

// Levels are borrowed pointers into the index, so the index must not change while a list of them
// is in use. Null and duplicate levels are ignored. The order matters: goThroughCommand searches
// the list from its end, so the level added last is tried first.
void addLevel(QList<const DocMap*>& levels, const DocMap* level)
{
    if (level && !levels.contains(level))
        levels.append(level);
}

bool startsCapitalLetter(const QString& t)
{
    // The letter test is needed because a digit or a bracket equals its own upper case and would
    // pass the comparison alone.
    return !t.isEmpty() && t.at(0).isLetter() && t.at(0) == t.at(0).toUpper();
}

// The kinds of value a signature placeholder names, by the first text its type name holds.
enum class ValueType { Vec2, Vec, Int, Float, Bool, String, TaviSym, Any, None };

ValueType valueType(const QString& name)
{
    // The order decides, because the text is searched anywhere in the name: "vec2" also contains
    // "vec" and must come before it. A name that holds none of the texts gives None, which
    // readValue refuses.
    static const struct {
        const char* text;
        ValueType type;
    } types[] = {
        {"vec2", ValueType::Vec2},       {"vec", ValueType::Vec},   {"int", ValueType::Int},
        {"float", ValueType::Float},     {"bool", ValueType::Bool}, {"string", ValueType::String},
        {"tavisym", ValueType::TaviSym}, {"any", ValueType::Any},
    };
    for (const auto& t : types) {
        if (name.contains(QLatin1String(t.text)))
            return t.type;
    }
    return ValueType::None;
}

// Whether the scratch parser reads a value of the type at the mark (an accepted value moves
// the mark past it).
bool readValue(const ParseTavi& parse, kelvor::IParse::IMark* mark, ValueType type)
{
    using kelvor::IParse;
    switch (type) {
    case ValueType::Vec2: {
        DVect2 v;
        return parse.isDVect2(&v, mark) == IParse::rcOK;
    }
    case ValueType::Vec: {
        DVect v;
        return parse.isDVect(&v, mark) == IParse::rcOK;
    }
    case ValueType::Int: {
        int v = 0;
        return parse.isInt(&v, mark, INT_MIN, INT_MAX) == IParse::rcOK;
    }
    case ValueType::Float: {
        double v = 0.0;
        return parse.isDouble(&v, mark, -DBL_MAX, DBL_MAX) == IParse::rcOK;
    }
    case ValueType::Bool: {
        bool v = false;
        return parse.isBool(&v, mark, false) == IParse::rcOK;
    }
    case ValueType::String: {
        QString v;
        return parse.isString(&v, mark, true) == IParse::rcOK;
    }
    case ValueType::TaviSym: {
        tavi::Symbol* s = nullptr;
        return tavi::isSymbol(parse, &s, mark, false, true) == IParse::rcOK;
    }
    // Any takes one parameter of whatever kind and reports success without looking at a result, so
    // a placeholder of this type never rejects the line.
    case ValueType::Any:
        tavi::toParameter(parse, mark);
        return true;
    case ValueType::None:
        break;
    }
    return false;
}

} // namespace

void DocManager::testSphinx(const QString& line, const QString& source, int lineNumber)
{
    // Lines of these forms are left out of the check altogether: they are neither walked nor
    // logged. The three words of the next test may stand anywhere in the line and in any order.
    QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('[')) ||
        t.startsWith(QLatin1Char('@')) || t.contains(QLatin1Char('?')) ||
        t.contains(QLatin1String("python"), Qt::CaseInsensitive))
        return;
    if (t.contains(QLatin1String("plot"), Qt::CaseInsensitive) &&
        t.contains(QLatin1String("item"), Qt::CaseInsensitive) &&
        t.contains(QLatin1String("create"), Qt::CaseInsensitive))
        return;
    // Taken out before the line is cut into words, so that neither mark reaches the walk as a word
    // to be matched.
    t.remove(QStringLiteral("..."));
    t.remove(QLatin1Char('&'));

    ParseTavi parse(scratchLine(t));
    if (parse.isKeyword("tavi") == kelvor::IParse::rcOK &&
        parse.isKeyword("define,operator,structure") == kelvor::IParse::rcOK)
        return;
    if (t.contains(QLatin1String("valtest")))
        return;

    QStringList words;
    parse.tokenize(t, nullptr, &words);
    // The walk uses up the word list, so the message is built from the text t. An empty message
    // means there is nothing to report.
    const QString message = goThroughCommand(words);
    if (message.isEmpty())
        return;
    QString entry = t + QStringLiteral(" : ") + message + QStringLiteral(" : ");
    if (source.isEmpty())
        entry += QStringLiteral("keyboard");
    else
        entry += source + QLatin1Char(':') + QString::number(lineNumber);
    writeSphinxLog(entry);
}

// Tells only whether a symbol could be read at the mark; the symbol itself is dropped. It makes
// the same call as readValue does for TaviSym.
bool DocManager::unrollSymbol(ParseTavi& parse, kelvor::IParse::IMark* mark)
{
    tavi::Symbol* s = nullptr;
    return tavi::isSymbol(parse, &s, mark, false, true) == kelvor::IParse::rcOK;
}

// Walks the words through the tree until an entry with an address is found, then checks the others
// against the signatures collected on the way. Each word is tried as an entry, as the start of a
// range, as a signature keyword and last as a value. The list is consumed. The result is empty if
// there is no complaint, otherwise the message for the log.
QString DocManager::goThroughCommand(QStringList& words)
{
    if (words.isEmpty())
        return {};
    QString word = words.takeFirst();
    const DocMap* current = &sphinxCommands_;
    QList<const DocMap*> extra;
    QStringList matched;
    // Words that matched nothing before an entry with an address was found; they are put back into
    // the line once there is one.
    QStringList pending;
    QStringList tokens;
    // The index in tokens of the keyword matched last, or -1. Its companion below keeps the first
    // such index found through an entry, with INT_MAX for none, and is the point from which
    // searches start over.
    int position = -1;
    int first = INT_MAX;
    bool backwards = false;
    bool commandRange = false;
    bool entryRange = false;
    bool rangeSeen = false;
    bool terminal = false;
    QString page;

    // The entry of `level` that the word selects, first in key order; `key` receives its key.
    auto lookUp = [](const DocMap* level, const QString& w, QString& key) -> const Entry* {
        if (!level)
            return nullptr;
        for (auto it = level->cbegin(); it != level->cend(); ++it) {
            if (kelvor::match(it.key(), w)) {
                key = it.key();
                return &it.value();
            }
        }
        return nullptr;
    };

    try {
        while (!word.isEmpty()) {
            word = word.simplified();
            // A word with a leading dash ends the walk without a message; whatever follows it is
            // not checked.
            if (word.startsWith(QLatin1Char('-')))
                return {};
            if (current) {
                // A brace group is a key that the line need not spell out. With the path
                // "a.{b.c}.d" the word "d" may directly follow "a", because the children of the
                // group are searched as well.
                for (auto it = current->cbegin(); it != current->cend(); ++it) {
                    if (it.key().contains(QLatin1Char('{')))
                        addLevel(extra, &it->children_);
                }
            }
            QString key;
            const Entry* e = lookUp(current, word, key);
            // The current level has precedence; the extra levels follow from the newest to the
            // oldest and stop at the first hit.
            for (int k = int(extra.size()) - 1; !e && k >= 0; --k)
                e = lookUp(extra.at(k), word, key);

            bool placed = false;
            if (e) {
                matched << key;
                if (kelvor::match(QStringLiteral("range"), key)) {
                    addLevel(extra, rangeEntry_);
                    matched << QStringLiteral("range");
                    rangeSeen = true;
                }
                // Moves down even if the entry has no children. Later words then match only
                // through the extra levels or the signature tokens.
                current = &e->children_;
                if (!e->sig_.isEmpty()) {
                    if (!rangeSeen && e->sig_.contains(QLatin1String("range"), Qt::CaseInsensitive))
                        addLevel(extra, rangeEntry_);
                    QStringList parts = splitSignature(e->sig_);
                    if (!tokens.isEmpty()) {
                        const QString& last = tokens.last();
                        // A generic keyword with a value passes that value on to the parts of the
                        // new signature. If the last token is "keyword varfloat v", the tail is "
                        // varfloat v" and a new part "Radius" becomes "Radius varfloat v".
                        if (last.startsWith(QLatin1String("keyword "), Qt::CaseInsensitive) &&
                            last.contains(QLatin1String(" var"), Qt::CaseInsensitive)) {
                            const int at = int(last.indexOf(QLatin1String(" var")));
                            const QString tail = at < 0 ? last : last.mid(at);
                            for (QString& part : parts) {
                                if (part.contains(QLatin1String(" var"), Qt::CaseInsensitive))
                                    part += QLatin1Char(' ');
                                part += tail;
                            }
                        }
                    }
                    tokens += parts;
                    // The signature of such a placeholder child belongs to this entry, so its
                    // tokens are added without a word of the line selecting it.
                    if (!e->children_.isEmpty() &&
                        e->children_.firstKey().contains(QLatin1String("ADummy"),
                                                         Qt::CaseInsensitive))
                        tokens += splitSignature(e->children_.first().sig_);
                    position = -1;
                    // Searched from the end, so that the signature just added wins over an earlier
                    // one with the same keyword.
                    for (int i = int(tokens.size()) - 1; i >= 0; --i) {
                        if (kelvor::match(tokens.at(i), word)) {
                            position = i;
                            break;
                        }
                    }
                    if (position >= 0 && first == INT_MAX)
                        first = position;
                    // The signature lets its keywords repeat, so the children stay reachable after
                    // one of them has moved the current level further down.
                    if (e->sig_.contains(QLatin1String("keyword ...")))
                        addLevel(extra, current);
                }
                if (!e->url_.isEmpty()) {
                    if (!terminal) {
                        // For the path "a.b" with an address only at "b", the line "a x b" sets
                        // "x" aside and returns it to the front here. As it stood before the
                        // keyword, it is then looked for to the left of the keyword's token.
                        if (!pending.isEmpty()) {
                            words = pending + words;
                            pending.clear();
                        }
                        page = e->url_;
                        page.replace(QLatin1String(".html"), QLatin1String(".rst"));
                        terminal = true;
                        commandRange = commandRange || e->usesRange_;
                    } else {
                        // Entries with an address after the first one leave the page alone and can
                        // only add the permission for a range.
                        entryRange = entryRange || e->usesRange_;
                    }
                }
                placed = true;
            } else if (!terminal) {
                pending << word;
                backwards = true;
                placed = true;
            }

            // A range word opens the range level for the rest of the line.
            if (!placed && (commandRange || entryRange) &&
                kelvor::match(QStringLiteral("range"), word)) {
                // The range level replaces the earlier levels instead of joining them, so command
                // keywords from the tree are no longer found after it. Clearing both flags lets
                // this branch open a range only once.
                extra = {rangeEntry_};
                matched << QStringLiteral("range");
                current = rangeEntry_;
                commandRange = entryRange = false;
                placed = true;
            }

            // A keyword of the signatures.
            const int step = backwards ? -1 : 1;
            if (!placed) {
                // Forwards, the search starts just behind the earlier of the two marks, so
                // keywords may come in another order than in the signature. With nothing matched
                // yet this is token 0. Backwards, it starts just left of the last match.
                int i = backwards ? position - 1 : std::min(first, position) + 1;
                for (; i >= 0 && i < int(tokens.size()); i += step) {
                    QString t = tokens.at(i);
                    t.remove(QLatin1Char('<'));
                    t.remove(QLatin1Char('>'));
                    // Only the first word of a token counts as its keyword, and only with a
                    // capital first letter: "Radius varfloat v" is compared as "Radius", while a
                    // bare "varfloat v" is left for the value search.
                    t = t.simplified().section(QLatin1Char(' '), 0, 0);
                    if (startsCapitalLetter(t) && kelvor::match(t, word)) {
                        matched << t;
                        // The word set aside has found its place, so the following words are
                        // searched forwards again.
                        backwards = false;
                        position = i;
                        placed = true;
                        break;
                    }
                }
            }

            // A value at a placeholder of the signatures, tried on the rest of the line.
            if (!placed) {
                // A value can span several words, so the whole rest of the line goes to the
                // parser. The word list is emptied here and filled again from whatever lies behind
                // the value.
                QString command =
                    (word + QLatin1Char(' ') + words.join(QLatin1Char(' '))).simplified();
                words.clear();
                ParseTavi parse(scratchLine(command));
                std::unique_ptr<kelvor::IParse::IMark> mark(parse.createMark(0));
                bool accepted = false;
                // The first pass starts at the last matched keyword and the second at the first
                // one, for values whose placeholder lies outside the first stretch. With a
                // position of -1 the first pass tries nothing.
                for (int pass = 0; pass < 2 && !accepted; ++pass) {
                    int i = position;
                    if (pass == 1) {
                        if (first == INT_MAX)
                            break;
                        i = first;
                    }
                    for (; i >= 0 && i < int(tokens.size()); i += step) {
                        const QString token = tokens.at(i);
                        if (!token.startsWith(QLatin1String("var")) &&
                            !token.contains(QLatin1String(" var")) &&
                            !token.contains(QLatin1String("<var")))
                            continue;
                        // A repeat mark on this token or on any later one keeps the placeholder
                        // usable for further values.
                        bool repeats = token.contains(QLatin1String("..."));
                        for (int k = i + 1; !repeats && k < int(tokens.size()); ++k)
                            repeats = tokens.at(k).contains(QLatin1String("..."));
                        QStringList pieces = token.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                        QString typeName;
                        int k = 0;
                        bool typed = false;
                        for (; k < int(pieces.size()); ++k) {
                            QString& piece = pieces[k];
                            if (piece.contains(QLatin1String("keyword"), Qt::CaseInsensitive))
                                continue;
                            if (piece.startsWith(QLatin1String("var"))) {
                                typeName = piece.mid(3);
                                typed = true;
                                break;
                            }
                            if (piece.startsWith(QLatin1String("<var"))) {
                                typeName = piece.mid(4);
                                typed = true;
                                break;
                            }
                            // A value belongs to the keyword in front of it. For "Radius varfloat
                            // v" the type is read only if "Radius" was matched before; otherwise
                            // the token stays untyped, readValue refuses it and the search goes
                            // on.
                            if (k == 0) {
                                piece.remove(QLatin1Char('<'));
                                bool known = false;
                                for (const QString& m : matched)
                                    known = known || kelvor::match(m, piece);
                                if (!known)
                                    break;
                            }
                        }
                        QString replacement;
                        if (typed) {
                            QStringList rest;
                            for (int j = 0; j < int(pieces.size()); ++j) {
                                // Drops the type and the name after it, so "Radius varfloat v"
                                // shrinks to "Radius". The keyword remains for later matches, but
                                // the token takes no second value.
                                if (j != k && j != k + 1)
                                    rest << pieces.at(j);
                            }
                            replacement = rest.join(QLatin1Char(' '));
                        }
                        const ValueType type = typed ? valueType(typeName) : ValueType::None;
                        const bool ok = readValue(parse, mark.get(), type);
                        if (type == ValueType::TaviSym) {
                            const int close = int(command.indexOf(QLatin1Char(']')));
                            // A symbol in brackets is skipped as text up to the first closing
                            // bracket: "[f(a)] 3 4" leaves the words "3" and "4". If nothing
                            // follows, the line is finished without a message.
                            if (command.startsWith(QLatin1Char('[')) && close > 0) {
                                command = command.mid(close + 1).simplified();
                                if (command.isEmpty())
                                    return {};
                                words = command.split(QLatin1Char(' '));
                            }
                        }
                        if (ok) {
                            // A used placeholder is removed so that a surplus value finds no
                            // place. Repeating ones and those of type Any stay.
                            if (!repeats && type != ValueType::Any)
                                tokens[i] = replacement;
                            accepted = true;
                            break;
                        }
                    }
                }
                if (!accepted) {
                    if (page.isEmpty())
                        return QStringLiteral("Incorrect command without url identified");
                    return page + QStringLiteral(" failed at: ") + command;
                }
                // The mark now stands behind the value, so the remaining tokens become the new
                // word list. Words already set by the bracket case above are kept.
                if (words.isEmpty()) {
                    while (parse.isToken(mark.get())) {
                        words << QString(parse.getToken(mark.get()));
                        parse.increment(mark.get());
                    }
                }
                if (words.isEmpty())
                    return {};
                backwards = false;
            }

            // The next word.
            if (words.isEmpty()) {
                // Words still pending at the end mean that no entry with an address came to claim
                // them. With none pending the line passes, even if it stopped at an entry without
                // an address.
                if (pending.isEmpty())
                    return {};
                if (!page.isEmpty())
                    return page;
                return QStringLiteral("Incorrect command without url identified");
            }
            word = words.takeFirst();
        }
    } catch (...) {
        // The end rules below decide the message.
    }
    // Reached after an exception or an empty word. Words left over show that the line was not
    // finished; an exception while a value is first tried finds the list already emptied and gives
    // no message.
    if (!terminal)
        return QStringLiteral("Terminal URL not found.");
    if (!words.isEmpty())
        return QStringLiteral("Caught exception.");
    return {};
}

} // namespace kelvorxd

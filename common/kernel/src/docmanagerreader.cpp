// The grammar markup reader: blocks, phrases, optional groups, lists, keyword conversion and
// the linking of references at the end of a source.
#include "kernel/src/docmanager.h"

#include "module/src/inputstack.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"

#include "base/src/build.h"

#include <QtCore/QChar>
#include <QtCore/QVector>

namespace kelvorxd {

namespace {

const QString readerSource = QStringLiteral("DocManager");

// The length test keeps a single "(" from passing as its own closing bracket, and it makes sure
// inner() has two characters to drop.
bool enclosed(const QString& token, QChar open, QChar close)
{
    return token.size() >= 2 && token.front() == open && token.back() == close;
}

// The text between the first and the last character.
QString inner(const QString& token)
{
    return token.mid(1, token.size() - 2);
}

} // namespace

// Takes one token from the current parser line and moves past it. It makes no check for the end of
// the line, so callers read the token count first and ask for no more than that.
QString DocManager::nextToken()
{
    const QString token = QString(parin_->getToken());
    parin_->increment();
    return token;
}

// A set slist_ takes precedence over fileLines_, so a file read must have slist_ null or it would
// walk the string list instead.
bool DocManager::isNextLine() const
{
    const QStringList& lines = slist_ ? *slist_ : fileLines_;
    return linenum_ < lines.size();
}

// Replaces whatever the parser still holds with the next source line. After the increment linenum_
// is the number of the loaded line counted from 1, which is the number the messages print. Past
// the end it loads an empty line and still counts up, so callers ask isNextLine() first.
QString DocManager::tokenizeNextLine()
{
    const QStringList& lines = slist_ ? *slist_ : fileLines_;
    QString line;
    if (linenum_ < lines.size())
        line = lines.at(linenum_).trimmed();
    ++linenum_;
    parin_->clear();
    parin_->addTokens(kelvor::InputLine(line, readerSource, uint32_t(linenum_), false, false));
    return line;
}

// Reads the current source from its first line to its last. The first token of a line decides what
// it defines, and the rest goes to importPhrase, which may itself take more lines when the phrase
// holds a list. So linenum_ can advance by more than one per round. A malformed [WHERE] or
// [DEFINE] header at this level ends the read, but what was read before it is still linked.
void DocManager::importAll()
{
    linenum_ = 0;
    bool stopped = false;
    while (isNextLine()) {
        tokenizeNextLine();
        const int count = parin_->getNumberOfTokens();
        if (count == 0)
            continue;
        const QString first = nextToken();
        if (first == QLatin1String("[WHERE]")) {
            stopped = !importWhere();
        } else if (first == QLatin1String("[DEFINE]")) {
            stopped = !importDefine(false);
        } else if (first == QLatin1String("[DEFINE_ONCE]")) {
            stopped = !importDefine(true);
        } else {
            // The command name is already consumed, so the phrase gets the remaining count - 1
            // tokens. A command may begin with an optional part, hence allowop is true.
            DocPhrase* phrase = importPhrase(count - 1, nullptr, true);
            addCommandObject(first, phrase);
        }
        if (stopped)
            break;
    }
    if (stopped)
        parin_->information("Stopped reading at line {}", linenum_);
    // References can name blocks that come later in the source, so linking waits until reading is
    // over. The [WHERE] list is emptied only afterwards, because linking looks names up in it;
    // this also keeps [WHERE] names local to one source.
    linkPhraseRefs();
    clearWhereList();
}

// Turns the next n tokens of the current parser line into the items of a phrase. With p null it
// makes a new phrase and adds it to phraseList_; otherwise it fills p, as importOptionalPhrases
// does for a subphrase made earlier. Problems are warned about and noted in bAnyError_, and the
// phrase is returned all the same.
DocPhrase* DocManager::importPhrase(int n, DocPhrase* p, bool allowop)
{
    DocPhrase* phrase = p;
    if (phrase) {
        phrase->setListSize(n);
    } else {
        // The phrase number is its position in phraseList_ counted from 1, so it has to be taken
        // just before the append: the first phrase gets 0 + 1 = 1.
        phrase = new DocPhrase(filename_, n, int(phraseList_.size()) + 1);
        phraseList_.append(phrase);
    }
    DocList* list = nullptr;
    for (int i = 0; i < n; ++i) {
        const QString token = nextToken();
        DocItem* item = nullptr;
        // List elements come from the lines after this one and a single pointer remembers which
        // list to fill, so a phrase can carry one list token.
        if (token == QLatin1String("[ONE]") || token == QLatin1String("[ANY]")) {
            if (list) {
                warn(build("CommandDoc: Bad phrase (2 lists tokens not allowed!) at line {}",
                           linenum_));
                bAnyError_ = true;
            }
            list = new DocList(token == QLatin1String("[ANY]"));
            item = list;
        } else if (token == QLatin1String("[...]")) {
            item = new DocRepeat();
        } else if (token.size() >= 2 && token.front() == QLatin1Char('<')) {
            if (bDebugParse_ && token.back() != QLatin1Char('>')) {
                warn(build("CommandDoc: Expected closing <> in optional phrase: {} at line {}",
                           token, linenum_));
                bAnyError_ = true;
            }
            auto* sub = new DocPhrase(filename_, inner(token), int(phraseList_.size()) + 1);
            phraseList_.append(sub);
            item = sub;
            // An optional part at the front is reported only where the caller forbids it and other
            // tokens follow. A phrase made of one optional part is accepted.
            if (i == 0 && !allowop && n != 1) {
                warn(build("CommandDoc: Optional tokens first in a sequence are not correctly "
                           "validated at line {}",
                           linenum_));
                bAnyError_ = true;
            }
        } else if (token.size() >= 2 && token.front() == QLatin1Char('(')) {
            if (bDebugParse_ && token.back() != QLatin1Char(')')) {
                warn(build("CommandDoc: Expected closing () in named object: {} at line {}",
                           token, linenum_));
                bAnyError_ = true;
            }
            // Holds just the name; linkPhraseRefs finds the target once the source has been read.
            item = new DocPhraseRef(inner(token));
        } else if (token.size() >= 2 && token.front() == QLatin1Char('/')) {
            if (bDebugParse_ && token.back() != QLatin1Char('/')) {
                warn(build("CommandDoc: Expected closing // in variable object: {} at line {}",
                           token, linenum_));
                bAnyError_ = true;
            }
            auto* data = new DocData(inner(token));
            if (bDebugParse_ && data->getDataType() == 0) {
                warn(build("CommandDoc: Data name has invalid type - none of {}: {} in line {}",
                           "{b,i,f,s,a}", data->getData(), linenum_));
                bAnyError_ = true;
            }
            item = data;
        } else {
            // The size tests above let a lone "<", "(" or "/" arrive here as a keyword, and
            // convertKeyword returns "/" unchanged.
            item = new DocKeyword(convertKeyword(token));
        }
        phrase->setTokenIndex(i, item);
    }
    // This must follow the token loop, since it clears the parser line, and precede the list
    // below, since a list inside an optional part takes its lines from the source before the list
    // of the enclosing phrase does.
    importOptionalPhrases(phrase);
    if (list) {
        const int firstLine = linenum_;
        if (list->isAnyList())
            importAnyList(list);
        else
            importOneList(list);
        // Conflicts can be judged only when all elements are in the list, so the message gives the
        // range from the line that opened it to the last line read.
        if (bDebugParse_ && list->testListNameConflicts(term_)) {
            warn(build("CommandDoc: Conflict on list between lines {} to {}", firstLine,
                       linenum_));
            bAnyError_ = true;
        }
    }
    return phrase;
}

// Parses the stored text of each optional subphrase into its own items. Nesting is handled by
// recursion: importPhrase calls back here for the subphrase, so "<a <b>>" is first opened to "a
// <b>" and then to "b".
bool DocManager::importOptionalPhrases(DocPhrase* phrase)
{
    for (int i = 0; i < phrase->getTokenCount(); ++i) {
        DocItem* item = phrase->getTokenIndex(i);
        if (!item || !item->isTokenSubphrase())
            continue;
        auto* sub = static_cast<DocPhrase*>(item);
        // Skipping the phrase itself prevents endless recursion.
        if (!sub->isOptional() || sub == phrase)
            continue;
        // The text takes the place of the parser line, but linenum_ is left alone, so messages
        // still point to the line that holds the optional part.
        parin_->clear();
        parin_->addTokens(
            kelvor::InputLine(sub->getOpPhrase(), readerSource, uint32_t(linenum_), false, false));
        importPhrase(parin_->getNumberOfTokens(), sub, false);
    }
    return true;
}

// Reads elements headed [1], [2], [3] and so on until [.]. An element with a list of its own is
// read by importPhrase down to that list's [.] before this loop goes on, so each terminator closes
// the innermost open list. importPhrase ignores the result; errors reach the caller of the read
// through bAnyError_.
bool DocManager::importOneList(DocList* list)
{
    int expected = 0;
    for (;;) {
        if (!isNextLine()) {
            if (!bDebugParse_)
                return true;
            warn("CommandDoc: [ONE] list had no [.] terminator");
            bAnyError_ = true;
            return false;
        }
        const QString text = tokenizeNextLine();
        const int count = parin_->getNumberOfTokens();
        if (count == 0)
            continue;
        const QString first = nextToken();
        // The shortest valid heads, "[.]" and "[1]", have three characters. A shorter one is an
        // error when bDebugParse_ is set and a skipped line otherwise.
        if (first.size() <= 2) {
            if (!bDebugParse_)
                continue;
            warn(IString("CommandDoc: Expected [ONE] index:" + text.toStdString()));
            bAnyError_ = true;
            return false;
        }
        if (first == QLatin1String("[.]"))
            return true;
        // A [WHERE] block may stand between elements and does not use up an index.
        if (first == QLatin1String("[WHERE]")) {
            if (!importWhere())
                return false;
            continue;
        }
        if (bDebugParse_ && !enclosed(first, QLatin1Char('['), QLatin1Char(']'))) {
            warn(IString("CommandDoc: Expected [ONE] index:" + text.toStdString()));
            bAnyError_ = true;
            return false;
        }
        // toInt() gives 0 for text that is no number, and expected is at least 1 when compared, so
        // "[x]" is reported as a mismatch as well. After [1], a head of [3] fails against 2.
        // Without bDebugParse_ the number is not compared and elements simply keep their reading
        // order.
        const int value = inner(first).toInt();
        ++expected;
        if (bDebugParse_ && value != expected) {
            warn(build("CommandDoc: [ONE] index mismatch - expected [[{}]] or [.]", expected));
            bAnyError_ = true;
            return false;
        }
        list->addListItem(importPhrase(count - 1, nullptr, false));
    }
}

// Works like importOneList, but elements are headed [+] and have no number to check. Without
// bDebugParse_ a first token other than [WHERE] and [.] also starts an element, and the token
// itself is dropped.
bool DocManager::importAnyList(DocList* list)
{
    for (;;) {
        if (!isNextLine()) {
            if (!bDebugParse_)
                return true;
            warn("CommandDoc: [ONE] list had no [.] terminator");
            bAnyError_ = true;
            return false;
        }
        const QString text = tokenizeNextLine();
        const int count = parin_->getNumberOfTokens();
        if (count == 0)
            continue;
        const QString first = nextToken();
        if (bDebugParse_ && first.size() < 3) {
            warn(IString("CommandDoc: Expected [ANY] list elements: [+] [.]:" + text.toStdString()));
            bAnyError_ = true;
            return false;
        }
        if (first == QLatin1String("[WHERE]")) {
            if (!importWhere())
                return false;
            continue;
        }
        if (first == QLatin1String("[.]"))
            return true;
        if (bDebugParse_ && first != QLatin1String("[+]")) {
            warn(IString("CommandDoc: Expected [ANY] [+] [.]:" + text.toStdString()));
            bAnyError_ = true;
            return false;
        }
        list->addListItem(importPhrase(count - 1, nullptr, false));
    }
}

// Expects [WHERE] to be consumed already. The token count still covers the whole line, so 1 means
// that nothing follows the marker. The result is false only for a malformed header, which makes
// importAll or the enclosing list stop; a repeated name is warned about and reading continues.
bool DocManager::importWhere()
{
    const int count = parin_->getNumberOfTokens();
    if (count == 1) {
        errorLine("[WHERE] expect name and keywords");
        return false;
    }
    const QString name = nextToken();
    if (name.size() < 3 || name.front() != QLatin1Char('(')) {
        errorLine("Expected [WHERE] name in ()");
        return false;
    }
    if (bDebugParse_ && name.back() != QLatin1Char(')')) {
        warn(build("CommandDoc: Expected closing () in [WHERE] name: {}", name));
        bAnyError_ = true;
        return false;
    }
    const QString where = inner(name);
    // Two tokens, the marker and the name, do not belong to the phrase.
    DocPhrase* phrase = importPhrase(count - 2, nullptr, false);
    if (!addWhereObject(where, phrase)) {
        warn(build("CommandDoc: [WHERE] name already exists: {}", where));
        bAnyError_ = true;
    }
    return true;
}

// Parses "[DEFINE] (name) phrase" after the marker has been taken. Unlike in importWhere, the
// closing bracket is required even without bDebugParse_. A name that already exists is no error,
// so the result of addDefineObject is not looked at.
bool DocManager::importDefine(bool onceonly)
{
    const int count = parin_->getNumberOfTokens();
    if (count == 1) {
        errorLine("[DEFINE] expect name and keywords");
        return false;
    }
    const QString name = nextToken();
    if (!enclosed(name, QLatin1Char('('), QLatin1Char(')'))) {
        errorLine("Expected [DEFINE] name in ()");
        return false;
    }
    DocPhrase* phrase = importPhrase(count - 2, nullptr, false);
    addDefineObject(inner(name), phrase, onceonly);
    return true;
}

// Gives a keyword in lower case with a caret after its leading capitals: "COORdinate" becomes
// "coor^dinate", and "READ" becomes "read^". With no capitals the caret goes to the end, so "read"
// also gives "read^". A caret already in the token is kept where it is.
QString DocManager::convertKeyword(const QString& tok)
{
    if (tok == QLatin1String(".") || tok == QLatin1String("/") || tok == QLatin1String("?"))
        return tok;
    if (tok.isEmpty())
        return QStringLiteral("^");
    if (tok.contains(QLatin1Char('^'))) {
        if (bDebugParse_ && tok.count(QLatin1Char('^')) > 1) {
            warn(build("CommandDoc: Keyword can have at most one caret {}, at line {}", tok,
                       linenum_));
            bAnyError_ = true;
        }
        return tok.toLower();
    }
    QString out;
    out.reserve(tok.size() + 1);
    bool capital = false;
    bool caret = false;
    bool bad = false;
    // Walking code points rather than QChar units keeps a character stored as a surrogate pair in
    // one piece.
    for (const uint c : tok.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Letter_Uppercase) {
            const uint lower = QChar::toLower(c);
            out += QString::fromUcs4(&lower, 1);
            capital = true;
            continue;
        }
        const bool good = category == QChar::Letter_Lowercase ||
                          category == QChar::Number_DecimalDigit || c == '_' || c == '-';
        // The caret goes before the first small letter, digit, underscore or hyphen that follows a
        // capital, and only once: "aBcDe" gives "ab^cde".
        if (good && capital && !caret) {
            out += QLatin1Char('^');
            caret = true;
        }
        // Other characters stay in the keyword and are merely reported; they do not trigger the
        // caret.
        if (!good)
            bad = true;
        out += QString::fromUcs4(&c, 1);
    }
    if (!caret)
        out += QLatin1Char('^');
    if (bad && bDebugParse_) {
        warn(build("CommandDoc: Keyword has one or more bad characters: '{}', at line {}", tok,
                   linenum_));
        bAnyError_ = true;
    }
    return out;
}

// Commands are looked up by converted keyword, so "READ" and "read" share the entry "read^". A
// further definition takes over the same slot of commandList_, which keeps the position stored in
// commandIndex_ valid.
void DocManager::addCommandObject(const QString& name, DocPhrase* p)
{
    const QString key = convertKeyword(name);
    auto* def = new DocDef(filename_, key, p);
    const int i = findCommandIndexByName(key);
    if (i < 0) {
        commandIndex_.insert(key, int(commandList_.size()));
        commandList_.append(def);
        return;
    }
    // The latest definition is tried first.
    def->setNextDef(commandList_.at(i));
    commandList_[i] = def;
}

// Adds a definition at the end of the chain for its name, so that alternatives stay in reading
// order. The head must not change, because linkPhraseRefs hands it to references, and those then
// reach definitions added by later sources too. Returns true only for a new name.
bool DocManager::addDefineObject(const QString& name, DocPhrase* p, bool onceonly)
{
    const int i = findDefineIndexByName(name);
    if (i < 0) {
        defineIndex_.insert(name, int(defineList_.size()));
        defineList_.append(new DocDef(filename_, name, p));
        return true;
    }
    if (onceonly)
        return false; // the phrase stays in the phrase list
    DocDef* last = defineList_.at(i);
    while (last->getNextDef())
        last = last->getNextDef();
    last->setNextDef(new DocDef(filename_, name, p));
    return false;
}

// The first block of a name wins; a second one is refused and the caller reports it.
bool DocManager::addWhereObject(const QString& name, DocPhrase* p)
{
    if (findWhereIndexByName(name) >= 0)
        return false;
    whereIndex_.insert(name, int(whereList_.size()));
    whereList_.append(new DocDef(filename_, name, p));
    return true;
}

int DocManager::findCommandIndexByName(const QString& name) const
{
    return commandIndex_.value(name, -1);
}

int DocManager::findDefineIndexByName(const QString& name) const
{
    return defineIndex_.value(name, -1);
}

int DocManager::findWhereIndexByName(const QString& name) const
{
    return whereIndex_.value(name, -1);
}

// Connects references by name after each source. It goes through the phrases of earlier sources
// too, so a reference left open then can still be met by a later [DEFINE]. Those already linked
// are skipped, which also keeps countref from counting them twice.
void DocManager::linkPhraseRefs()
{
    for (DocPhrase* p : phraseList_) {
        for (int i = 0; i < p->getTokenCount(); ++i) {
            DocItem* item = p->getTokenIndex(i);
            // The cast below relies on type 4 belonging to DocPhraseRef.
            if (!item || item->getTokenType() != 4)
                continue;
            auto* ref = static_cast<DocPhraseRef*>(item);
            if (ref->getRefPhrase() || ref->getRefPhraseDef())
                continue;
            const int w = findWhereIndexByName(ref->name());
            const int d = findDefineIndexByName(ref->name());
            // A [WHERE] block takes precedence over a [DEFINE] of the same name. The reference
            // gets the phrase itself, as the list of [WHERE] blocks is cleared straight after
            // linking.
            if (w >= 0) {
                if (d >= 0)
                    warn(build("CommandDoc: [WHERE] and [DEFINE] blocks exist with same "
                               "reference name {}",
                               ref->name()));
                DocDef* where = whereList_.at(w);
                ++where->countref;
                ref->setRefPhrase(where->getPhrase());
            } else if (d >= 0) {
                // The head of the chain is linked rather than one phrase, so all alternatives of
                // the name stay reachable.
                DocDef* head = defineList_.at(d);
                ++head->countref;
                ref->setRefPhraseDef(head);
            }
        }
    }
}

} // namespace kelvorxd

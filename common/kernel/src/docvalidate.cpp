// Checking command lines and whole texts against the grammar held by the documentation
// database, without executing anything. The matcher walks a phrase's items against the tokens
// of the checking parser; each item answers 1 (matched), 0 (stop here and accept the line) or
// -1 (mismatch). The parser position is never restored, so tokens a failed alternative took
// stay taken; and an alternative that fails after taking tokens fails its list or its chain of
// definitions: the alternatives start with distinct words, so no other can match where it
// began, and trying one further on would take the line's end (where a keyword answers "stop
// here") for a complete command when a required value is missing. An optional group still
// counts as matched when it fails.
// A script line ("@...") is valid whatever follows; an inline expression ("[...]") is valid
// when nothing follows it.
#include "kernel/src/docmanager.h"

#include "module/src/keyword.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"

#include "tavi/lang/language.h"

#include <cfloat>
#include <climits>
#include <memory>
#include <string>

namespace kelvorxd {

namespace {

using RetCode = kelvor::IParse::RetCode;

const QString checkSource = QStringLiteral("DocManager");

// More successful passes than this make an [ANY] list fail.
constexpr int anyPassLimit = 50;

std::string table(const QString& keyword)
{
    return keyword.toUtf8().toStdString();
}

QString dataExpect(int type, int k, int n)
{
    const char* name = nullptr;
    switch (type) {
    case 1:
        name = "bool";
        break;
    case 2:
        name = "int";
        break;
    case 3:
        name = "float";
        break;
    case 4:
        name = "QString";
        break;
    case 6:
        name = "Tavi";
        break;
    default:
        name = "Generic data";
        break;
    }
    return QStringLiteral("%1 (%2 of %3)").arg(QLatin1String(name)).arg(k).arg(n);
}

// A header as the engine's command loop knows one: "define" (shortened to "def" at most) or
// "-define" in full, or "tavi" in full and "define" or "operator", and a name. The parser
// stays where it was.
bool docOpensDefinition(kelvorxd::Parse& parse)
{
    const int name = parse.getTokenIndex();
    const std::string first = std::string(parse.getToken());
    int words = 0;
    if (kelvor::keyword::find("-define", first) != 0 ||
        kelvor::keyword::find("def^ine", first) != 0) {
        words = 1;
    } else if (kelvor::keyword::findFull("tavi", first) != 0 &&
               parse.getNumberOfTokens() > name + 1) {
        const std::unique_ptr<kelvor::IParse::IMark> mark(parse.createMark(name + 1));
        const int k = kelvor::keyword::find(kelvorxd::ParseTavi::taviKeywords,
                                            std::string(parse.getToken(mark.get())));
        if (k == 6 || k == 12)
            words = 2;
    }
    return words > 0 && parse.getNumberOfTokens() > name + words;
}

} // namespace

int DocManager::validatePhrase(DocPhrase* p)
{
    const int n = p->getTokenCount();
    for (int i = 0; i < n; ++i) {
        const int r = validatePhraseIndex(p, i);
        if (r < 1)
            return r;
    }
    return 1;
}

int DocManager::validatePhraseIndex(DocPhrase* p, int i)
{
    DocItem* item = p->getTokenIndex(i);
    const int type = item ? item->getTokenType() : 0;
    switch (type) {
    case 1: {
        const auto* kw = static_cast<DocKeyword*>(item);
        expect_ = QStringLiteral("Keyword");
        const RetCode rc = parcmd_->isKeyword(table(kw->getKey()));
        if (rc == kelvor::IParse::rcOK) {
            if (matchkeyword_.isEmpty())
                matchkeyword_ = kw->getKey();
            return 1;
        }
        return rc == kelvor::IParse::rcMiss ? 0 : -1;
    }
    case 2: {
        const auto* data = static_cast<DocData*>(item);
        const int n = data->getDataDim();
        const int kind = data->getDataType();
        for (int k = 1; k <= n; ++k) {
            // The expectation is set first, so that a line ending here says what was missing.
            expect_ = dataExpect(kind, k, n);
            const QString tok = parcmd_->isToken() ? QString(parcmd_->getToken()) : QString();
            if (tok.isEmpty())
                return -1;
            if (tok.at(0) == QLatin1Char('@')) {
                parcmd_->increment();
                continue;
            }
            RetCode rc = kelvor::IParse::rcBad;
            switch (kind) {
            case 1:
                rc = parcmd_->isBool(nullptr, nullptr, false);
                break;
            case 2:
                rc = parcmd_->isInt(nullptr, nullptr, INT_MIN, INT_MAX);
                break;
            case 3:
                rc = parcmd_->isDouble(nullptr, nullptr, -DBL_MAX, DBL_MAX);
                break;
            case 4:
                rc = parcmd_->isString(nullptr, nullptr, true);
                break;
            case 6:
                // Only script references, which the step above took.
                return -1;
            default:
                rc = parcmd_->isBool(nullptr, nullptr, false);
                if (rc == kelvor::IParse::rcBad)
                    rc = parcmd_->isInt(nullptr, nullptr, INT_MIN, INT_MAX);
                if (rc == kelvor::IParse::rcBad)
                    rc = parcmd_->isDouble(nullptr, nullptr, -DBL_MAX, DBL_MAX);
                if (rc == kelvor::IParse::rcBad)
                    rc = parcmd_->isString(nullptr, nullptr, true);
                break;
            }
            if (rc == kelvor::IParse::rcMiss)
                return 0;
            if (rc != kelvor::IParse::rcOK)
                return -1;
        }
        return 1;
    }
    case 3: {
        if (i == 0)
            return -1;
        // The repeat ends where its item no longer matches: an attempt that fails without
        // taking a token (at the line's end, or before a word of another item) ends it; one
        // that fails after taking a token fails it.
        for (;;) {
            const int before = parcmd_->getTokenIndex();
            const int r = validatePhraseIndex(p, i - 1);
            if (r == 0)
                return 0;
            if (r < 0)
                return parcmd_->getTokenIndex() == before ? 1 : -1;
            if (parcmd_->getTokenIndex() == before)
                return 1;
        }
    }
    case 4: {
        auto* ref = static_cast<DocPhraseRef*>(item);
        const int before = parcmd_->getTokenIndex();
        if (DocDef* def = ref->getRefPhraseDef()) {
            for (; def; def = def->getNextDef()) {
                DocPhrase* phrase = def->getPhrase();
                const int r = validatePhrase(phrase);
                if (r >= 0)
                    return r;
                if (phrase->isOptional())
                    return 1;
                if (parcmd_->getTokenIndex() != before)
                    return -1;
            }
            return -1;
        }
        DocPhrase* phrase = ref->getRefPhrase();
        if (!phrase)
            return -1;
        const int r = validatePhrase(phrase);
        if (r >= 0)
            return r;
        return phrase->isOptional() ? 1 : -1;
    }
    case 5: {
        auto* sub = static_cast<DocPhrase*>(item);
        const int r = validatePhrase(sub);
        if (r >= 0)
            return r;
        return sub->isOptional() ? 1 : -1;
    }
    case 6: {
        const auto* list = static_cast<DocList*>(item);
        const QList<DocPhrase*>& alts = list->getList();
        if (alts.isEmpty())
            return 1;
        if (!list->isAnyList()) {
            const int before = parcmd_->getTokenIndex();
            for (DocPhrase* alt : alts) {
                const int r = validatePhrase(alt);
                if (r >= 0)
                    return r;
                if (parcmd_->getTokenIndex() != before)
                    return -1;
            }
            return -1;
        }
        int count = 0;
        for (;;) {
            const int before = parcmd_->getTokenIndex();
            bool passed = false;
            int last = -1;
            for (DocPhrase* alt : alts) {
                last = validatePhrase(alt);
                if (last == 0)
                    return 0;
                if (last == 1) {
                    passed = true;
                    break;
                }
                if (parcmd_->getTokenIndex() != before)
                    return -1;
            }
            if (passed) {
                if (++count > anyPassLimit)
                    return -1;
                continue;
            }
            return count > 0 ? 1 : last;
        }
    }
    default:
        expect_ = QStringLiteral("Mystery!");
        return -1;
    }
}

bool DocManager::validate()
{
    matchcommand_.clear();
    matchkeyword_.clear();
    expect_ = QStringLiteral("tavi call");
    if (parcmd_->isToken()) {
        const QString first = parcmd_->getToken();
        if (first.startsWith(QLatin1Char('@')))
            return true;
        // An inline expression is the whole command, as the tavi command runs it.
        if (first.startsWith(QLatin1Char('['))) {
            parcmd_->increment();
            if (!parcmd_->isToken())
                return true;
            expect_ = QStringLiteral(" Expected <end-of-line> (Found ") +
                      QString(parcmd_->getToken()) + QLatin1Char(')');
            return false;
        }
    }
    expect_ = QStringLiteral("a command");
    for (DocDef* head : commandList_) {
        const RetCode rc = parcmd_->isKeyword(table(head->name()));
        if (rc == kelvor::IParse::rcMiss)
            return true;
        if (rc != kelvor::IParse::rcOK)
            continue;
        matchcommand_ = head->name();
        const int before = parcmd_->getTokenIndex();
        for (DocDef* def = head; def; def = def->getNextDef()) {
            const int r = validatePhrase(def->getPhrase());
            if (r == 0) {
                expect_.clear();
                return true;
            }
            if (r < 0) {
                if (parcmd_->getTokenIndex() != before)
                    break;
                continue;
            }
            expect_.clear();
            if (parcmd_->isToken()) {
                expect_ += QStringLiteral(" Expected <end-of-line> (Found ") +
                           QString(parcmd_->getToken()) + QLatin1Char(')');
                return false;
            }
            return true;
        }
        break;
    }
    if (parcmd_->isToken())
        expect_ += QStringLiteral(" (Found ") + QString(parcmd_->getToken()) + QLatin1Char(')');
    else
        expect_ += QStringLiteral(" (Found <EOL>)");
    return false;
}

int DocManager::validateLine(const QString& line, QString* errmsg)
{
    if (doSphinx_)
        return -1;
    parcmd_->clear();
    parcmd_->addTokens(kelvor::InputLine(line, checkSource, 0, false, false));
    int result = -1;
    if (!validate())
        result = parcmd_->isToken() ? parcmd_->getTokenExtent().x() : 0;
    *errmsg = expect_;
    return result;
}

int DocManager::validateText(const QString& text, QString* errmsg, QList<int>* errorlines)
{
    if (text.isEmpty() || doSphinx_)
        return 0;
    readfromfile_ = false;
    text_ = text;
    return validateText0(errmsg, errorlines);
}

int DocManager::validateTextFile(const QString& filename, QString* errmsg)
{
    if (filename.isEmpty()) {
        warn("CommandDoc: Empty file name.");
        return 0;
    }
    // The file is read whole, then served line by line.
    fileLines_.clear();
    file_.filename(IString(filename));
    file_.open(shared::IFile::Text);
    try {
        for (const std::string& line : file_.readAllLines())
            fileLines_.append(QString::fromUtf8(line.data(), int(line.size())));
    } catch (...) {
        file_.close();
        fileLines_.clear();
        throw;
    }
    file_.close();
    readfromfile_ = true;
    const int count = validateText0(errmsg, nullptr);
    readfromfile_ = false;
    fileLines_.clear();
    return count;
}

int DocManager::validateText0(QString* errmsg, QList<int>* errorlines)
{
    if (errorlines)
        errorlines->clear();
    linenum_ = 0;
    errmsg->clear();
    textstart_ = 0;
    textdone_ = false;
    int defineDepth = 0;  // "define" bodies open
    int sectionDepth = 0; // their "command" sections open
    int errors = 0;
    // Where a definition body ends, found as the engine finds it: its block words are counted,
    // so an "end" that closes an "if" or a "loop" does not end the body.
    tavi::lang::DefinitionGatherer body;
    while (isMoreText()) {
        expect_ = QStringLiteral("Command");
        parcmd_->clear();
        const int start = linenum_;
        expect_ = QStringLiteral("command");
        bool bodyEnds = false;
        while (isMoreText()) {
            line_ = getTextLine();
            if (errorlines)
                errorlines->append(0);
            if (defineDepth > 0 && body.addLine(line_))
                bodyEnds = true;
            if (!parcmd_->addTokens(
                    kelvor::InputLine(line_, checkSource, uint32_t(linenum_), false, false)))
                break;
        }
        if (parcmd_->isKeyword("tit^le,heading^") == kelvor::IParse::rcOK) {
            if (!parcmd_->isToken()) {
                // The title text is the next line.
                line_ = getTextLine();
                if (errorlines)
                    errorlines->append(0);
            }
            continue;
        }
        if (defineDepth > 0) {
            if (defineDepth > sectionDepth) {
                if (bodyEnds) {
                    // The line that ends the body is not checked.
                    --defineDepth;
                    continue;
                }
                if (parcmd_->isKeyword("command^") == kelvor::IParse::rcOK)
                    ++sectionDepth;
            } else if (parcmd_->isKeyword("endcommand,end_command") == kelvor::IParse::rcOK) {
                --sectionDepth;
            }
        }
        if (sectionDepth != defineDepth)
            continue;
        if (docOpensDefinition(*parcmd_)) {
            defineDepth = sectionDepth + 1;
            body = tavi::lang::DefinitionGatherer();
            continue;
        }
        if (!parcmd_->isToken())
            continue;
        if (validate())
            continue;
        const int row = start + parcmd_->getLineNumber();
        const int col = parcmd_->isToken() ? parcmd_->getTokenExtent().x() : 0;
        if (errorlines && row >= 0 && row < errorlines->size())
            (*errorlines)[row] = col + 1;
        *errmsg += QStringLiteral("Line: %1 (%2): Expected ").arg(row + 1).arg(col + 1) +
                   expect_ + QLatin1Char('\n');
        ++errors;
    }
    return errors;
}

QString DocManager::getTextLine()
{
    ++linenum_;
    if (readfromfile_) {
        if (textstart_ >= fileLines_.size())
            return QString();
        return fileLines_.at(textstart_++);
    }
    const int nl = text_.indexOf(QLatin1Char('\n'), textstart_);
    if (nl < 0) {
        const QString rest = text_.mid(textstart_);
        textstart_ = int(text_.size());
        textdone_ = true;
        return rest;
    }
    const QString line = text_.mid(textstart_, nl - textstart_);
    textstart_ = nl + 1;
    return line;
}

bool DocManager::isMoreText() const
{
    if (readfromfile_)
        return textstart_ < fileLines_.size();
    return !textdone_;
}

} // namespace kelvorxd

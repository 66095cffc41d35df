// The documentation database: its items and their texts, its lists and their owners, and the
// listings of what it has read.
#include "kernel/src/docmanager.h"

#include "module/src/inputstack.h"
#include "module/src/keyword.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"

#include "base/src/build.h"

namespace kelvorxd {

namespace {

// The flag needs static storage because validationSwitch_ keeps its address rather than its value.
// validationEnabled() reads through that pointer on each call, so a change to the flag pointed at
// shows at once.
const bool validationDefault = true;

} // namespace

// Set by the constructor, so the manager built last is the one instance() returns. Null before the
// first one exists and after the current one is destroyed.
DocManager* DocManager::global_ = nullptr;
const bool* DocManager::validationSwitch_ = &validationDefault;

// The list is built on the first call and kept for the life of the process, so callers may hold
// the reference. One domain entry is chosen at compile time by KELVOR_DIM.
const QStringList& DocManager::kernelGrammarNames()
{
    // Read in this order, so that a command's definition chain tries the command objects'
    // words in the order the kernel offers them a line (the last read is tried first).
    // The domain keywords and the gravity vector are the build's own.
    static const QStringList names = {
        QStringLiteral("kernel"),
        QStringLiteral("process"),
        QStringLiteral("module"),
#if KELVOR_DIM == 3
        QStringLiteral("domain3d"),
#else
        QStringLiteral("domain2d"),
#endif
        QStringLiteral("tavi"),
        QStringLiteral("history"),
        QStringLiteral("trace"),
        QStringLiteral("record"),
        QStringLiteral("table"),
        QStringLiteral("fos"),
        QStringLiteral("doc"),
        QStringLiteral("range"),
        QStringLiteral("udata"),
        QStringLiteral("label"),
        QStringLiteral("random"),
        QStringLiteral("mail")
    };
    return names;
}

// Items.

DocData::DocData(const QString& text) : data_(text)
{
    // The first character picks the kind and the second the count. "i3ids" gives type 2 and
    // dimension 3, while "fx" gives type 3 and keeps dimension 1. Empty text or an unlisted letter
    // leaves type 0.
    if (!text.isEmpty()) {
        switch (text.at(0).unicode()) {
        case 'b':
            type_ = 1;
            break;
        case 'i':
            type_ = 2;
            break;
        case 'f':
            type_ = 3;
            break;
        case 's':
            type_ = 4;
            break;
        case 'a':
            type_ = 5;
            break;
        case '@':
            type_ = 6;
            break;
        default:
            break;
        }
    }
    if (text.size() > 1) {
        // Only one digit is looked at, so a count runs from 1 to 9. A '0' or a letter here leaves
        // the default of 1.
        const ushort c = text.at(1).unicode();
        if (c >= '1' && c <= '9')
            dim_ = int(c - '0');
    }
}

QString DocPhraseRef::getInfo() const
{
    // The suffix shows how the name was linked, and a local phrase wins over a shared definition.
    // A name "pos" linked to a local phrase prints as " (pos_WHERE)", and one linked to nothing as
    // " (pos_BAD)". The target itself is not expanded, which keeps listings finite when references
    // form a cycle.
    QString out = QStringLiteral(" (") + phrasename_;
    if (refphrase_)
        out += QStringLiteral("_WHERE)");
    else if (refphrasedef_)
        out += QStringLiteral("_DEF)");
    else
        out += QStringLiteral("_BAD)");
    return out;
}

DocPhrase::DocPhrase(const QString& sourcename, int size, int index)
    : sourcename_(sourcename), phraseIndex_(index)
{
    setListSize(size);
}

// Makes an optional group that still holds its raw text. The size of -1 with no slot array marks
// it as not yet split into items. Loops over the slots then do nothing, and the listings print the
// raw text until setListSize gives it slots.
DocPhrase::DocPhrase(const QString& sourcename, const QString& opPhrase, int index)
    : sourcename_(sourcename), bOptional_(true), opPhrase_(opPhrase), listSize_(-1),
      phraseIndex_(index)
{
}

DocPhrase::~DocPhrase()
{
    clearList();
}

// The raw text has a meaning only for an optional group, so it is dropped when the flag goes off.
// The slots are left as they are.
void DocPhrase::setOptional(bool on)
{
    bOptional_ = on;
    if (!on)
        opPhrase_.clear();
}

void DocPhrase::setListSize(int n)
{
    // The old items must go first, since the new array replaces the only pointer to them.
    clearList();
    if (n < 1)
        return;
    // The trailing parentheses set every slot to null. clearList and the listings rely on this
    // when a phrase is only partly filled.
    tokenList_ = new DocItem*[size_t(n)]();
    listSize_ = n;
}

void DocPhrase::clearList()
{
    // The array is null for an unsplit group, whose size is -1, and for a phrase without slots.
    if (tokenList_) {
        for (int i = 0; i < listSize_; ++i) {
            DocItem* item = tokenList_[i];
            // Sub-phrases belong to the phrase list.
            if (item && !item->isTokenSubphrase())
                delete item;
        }
        delete[] tokenList_;
    }
    // Resetting both members lets clearList run again without harm, as when the destructor follows
    // an explicit call.
    tokenList_ = nullptr;
    listSize_ = 0;
}

DocItem* DocPhrase::getTokenIndex(int i) const
{
    // Also answers null for an unsplit group, because any index is at or above its size of -1.
    if (i < 0 || i >= listSize_ || !tokenList_)
        return nullptr;
    return tokenList_[i];
}

QString DocPhrase::getInfo() const
{
    // A group without slots has only its raw text to show. This covers both the unsplit size of -1
    // and an emptied list of 0.
    if (bOptional_ && getTokenCount() <= 0)
        return QStringLiteral(" <") + opPhrase_ + QLatin1Char('>');
    QString out = bOptional_ ? QStringLiteral(" <") : QString();
    for (int i = 0; i < listSize_; ++i) {
        const DocItem* item = tokenList_[i];
        out += item ? item->getInfo() : QStringLiteral(" [NULL?!]");
    }
    if (bOptional_)
        out += QStringLiteral(" >");
    return out;
}

// Unlike getInfo, this goes one level deep: an optional group appears as " (Phrase_7)", using its
// stored index, and lists print only the numbers of their phrases.
QString DocPhrase::getInfoSimple() const
{
    if (bOptional_ && getTokenCount() <= 0)
        return QStringLiteral(" <") + opPhrase_ + QLatin1Char('>');
    QString out = bOptional_ ? QStringLiteral(" <") : QString();
    for (int i = 0; i < listSize_; ++i) {
        const DocItem* item = tokenList_[i];
        if (!item)
            out += QStringLiteral(" [NULL?!]");
        else if (item->isTokenSubphrase())
            out += QStringLiteral(" (Phrase_%1)")
                       .arg(static_cast<const DocPhrase*>(item)->getPhraseIndex());
        else
            out += item->getInfoSimple();
    }
    if (bOptional_)
        out += QStringLiteral(" >");
    return out;
}

QString DocList::getInfo() const
{
    QString out = any_ ? QStringLiteral(" [ANY]: {\n") : QStringLiteral(" [ONE]: {\n");
    int n = 0;
    for (const DocPhrase* p : list_) {
        // Null entries are counted too, so the numbers of a [ONE] list agree with the list indices
        // in the warnings of testListNameConflicts.
        ++n;
        out += any_ ? QStringLiteral("[+] ") : QStringLiteral("[%1] ").arg(n);
        out += p ? p->getInfo() : QStringLiteral("[NULL?!]");
        out += QLatin1Char('\n');
    }
    out += QStringLiteral("[.]\n }\n");
    return out;
}

QString DocList::getInfoSimple() const
{
    QString out = any_ ? QStringLiteral(" [ANY]: {") : QStringLiteral(" [ONE]: {");
    for (const DocPhrase* p : list_)
        out += QStringLiteral(" (PHRASE_%1)").arg(p ? p->getPhraseIndex() : 0);
    out += QStringLiteral(" }");
    return out;
}

namespace {

// The stored keyword an item phrase begins with; empty when it begins with something else.
QString leadingKey(const DocPhrase* p)
{
    // The count is below 1 for an unsplit optional group as well, so such an item takes no part in
    // the clash test.
    if (!p || p->getTokenCount() < 1)
        return QString();
    const DocItem* first = p->getTokenIndex(0);
    if (!first || first->getTokenType() != 1)
        return QString();
    // Token type 1 belongs to DocKeyword, which is what makes this cast valid.
    return static_cast<const DocKeyword*>(first)->getKey();
}

// Whether the later key `kb` also selects the earlier `ka`: its shortest form lies inside ka,
// or kb ends with every character equal. A '^' of ka counts as a character.
bool clashes(const QString& ka, const QString& kb)
{
    // With ka "cre^ate" and kb "cr^op", the characters match up to j = 2, where kb has its '^'. As
    // 2 is less than the length of ka, they clash. Swapped, 'e' meets '^' at j = 2 and the answer
    // is false, so the order of the arguments matters. An empty kb would clash with everything,
    // and the caller filters it out.
    for (int j = 0;; ++j) {
        if (j == kb.size())
            return true;
        if (kb.at(j) == QLatin1Char('^'))
            return j < ka.size();
        if (j >= ka.size() || kb.at(j) != ka.at(j))
            return false;
    }
}

} // namespace

// Compares each item with the ones after it, since the test in clashes works in one direction. All
// pairs are visited even after a clash, so one call reports them all. With a null terminal the
// result is the same, without messages.
bool DocList::testListNameConflicts(Terminal* term) const
{
    bool any = false;
    for (int a = 0; a < list_.size(); ++a) {
        const QString ka = leadingKey(list_.at(a));
        if (ka.isEmpty())
            continue;
        for (int b = a + 1; b < list_.size(); ++b) {
            const QString kb = leadingKey(list_.at(b));
            if (kb.isEmpty() || !clashes(ka, kb))
                continue;
            any = true;
            if (term)
                term->warning(8, 1, IString("CommandDoc"),
                              "{} list has conflicting keyword abbreviations: List indices {} "
                              "and {}: ({}) vs ({})",
                              any_ ? "[ANY]" : "[ONE]", a + 1, b + 1, ka, kb);
        }
    }
    return any;
}

// The database.

DocManager::DocManager(Terminal* term) : term_(term)
{
    // A newer manager takes over as the global instance, and the destructor allows for that.
    global_ = this;
    // The checking parser first, then the reader's.
    stackcmd_ = new InputStack(term_);
    parcmd_ = new Parse(stackcmd_);
    stackin_ = new InputStack(term_);
    parin_ = new Parse(stackin_);
    // These settings apply to the markup parser only. The checking parser, parcmd_, is left here
    // as its constructor made it.
    parin_->setCommentChars(QStringLiteral("%"));
    parin_->setDelimiters(QStringLiteral(" =,\t"));
    parin_->setStringChars(QStringLiteral("\"\"''<>"));
    sourceList_.clear();
    clearCommandList();
    clearDefineList();
    clearWhereList();
    clearPhraseList();
}

DocManager::~DocManager()
{
    sourceList_.clear();
    clearCommandList();
    clearDefineList();
    // Local definitions exist only while a source is read; nothing to warn about here.
    for (DocDef* d : whereList_)
        delete d;
    whereList_.clear();
    whereIndex_.clear();
    clearPhraseList();
    // The parsers own their input stacks.
    delete parin_;
    delete parcmd_;
    // Another manager may have been built since, and its registration must survive this one.
    if (global_ == this)
        global_ = nullptr;
}

// Definitions and references hold bare pointers into the other lists, so they are emptied
// together. Unlike the destructor, this goes through clearWhereList and may therefore warn about
// unused local definitions. The manual index and the recorded load problems stay.
void DocManager::clear()
{
    sourceList_.clear();
    clearCommandList();
    clearDefineList();
    clearWhereList();
    clearPhraseList();
}

namespace {

// Each list entry is the head of a chain that holds all definitions of one name. The next pointer
// is read before the delete because it lives in the deleted object. The phrases pointed at are not
// touched, as the phrase list owns them.
void deleteChains(QList<DocDef*>& list)
{
    for (DocDef* d : list) {
        while (d) {
            DocDef* next = d->getNextDef();
            delete d;
            d = next;
        }
    }
    list.clear();
}

} // namespace

void DocManager::clearCommandList()
{
    deleteChains(commandList_);
    // The index maps names to positions in the list, so the two have to be emptied together.
    commandIndex_.clear();
}

void DocManager::clearDefineList()
{
    deleteChains(defineList_);
    defineIndex_.clear();
}

void DocManager::clearWhereList()
{
    for (DocDef* d : whereList_) {
        // The warning names the source in filename_, so the list should be cleared before that
        // member moves on to another source.
        if (d->countref == 0)
            warn(build("CommandDoc: [WHERE] ({}) local definition never used in source({})",
                       d->name(), filename_));
        delete d;
    }
    whereList_.clear();
    whereIndex_.clear();
}

void DocManager::clearPhraseList()
{
    for (DocPhrase* p : phraseList_)
        delete p;
    phraseList_.clear();
}

// The text is passed as an argument and not as the format, so braces in a name or a markup line
// are not taken for placeholders.
void DocManager::warn(const IString& message)
{
    if (term_)
        term_->warning(8, 1, IString("CommandDoc"), "{}", message);
}

void DocManager::errorLine(const char* message)
{
    // The error is recorded even when there is no terminal to show it.
    bAnyError_ = true;
    if (term_)
        term_->error(QString::fromUtf8(message), 0, QString(), false);
}

// Listings.

void DocManager::showSource()
{
    if (!term_)
        return;
    for (int i = 0; i < sourceList_.size(); ++i)
        *term_ << i << ". " << sourceList_.at(i) << "\n";
}

void DocManager::showCommands()
{
    if (commandList_.isEmpty()) {
        warn("CommandDoc: No commands defined");
        return;
    }
    for (int i = 0; i < commandList_.size(); ++i)
        showCommandByIndex(i);
}

void DocManager::showCommand(const QString& name)
{
    if (commandList_.isEmpty())
        warn("CommandDoc: No commands defined");
    for (int i = 0; i < commandList_.size(); ++i) {
        // The first entry that matches wins, so list order decides when a name fits several
        // commands. showDefine instead looks its name up through findDefineIndexByName.
        if (kelvor::match(commandList_.at(i)->name(), name)) {
            showCommandByIndex(i);
            return;
        }
    }
    if (term_)
        *term_ << "COMMAND NAME NOT FOUND: " << name << "\n";
}

// Prints all definitions of one name, numbered from 1, each with its own source and its phrase
// fully expanded. The heading gives the source of the chain's head.
void DocManager::showChain(DocDef* head, const char* kind)
{
    if (!term_ || !head)
        return;
    *term_ << " * * * [" << head->getSourceName() << "] * * *\n";
    int n = 0;
    for (DocDef* d = head; d; d = d->getNextDef()) {
        *term_ << ++n << kind << d->name() << " (Source '" << d->getSourceName() << "')\n";
        *term_ << (d->getPhrase() ? d->getPhrase()->getInfo() : QString()) << "\n";
    }
}

void DocManager::showCommandByIndex(int i)
{
    showChain(commandList_.at(i), ". COMMAND ");
}

void DocManager::showDefines()
{
    if (defineList_.isEmpty()) {
        warn("CommandDoc: No named Defines");
        return;
    }
    for (int i = 0; i < defineList_.size(); ++i)
        showDefineByIndex(i);
}

void DocManager::showDefine(const QString& name)
{
    if (defineList_.isEmpty())
        warn("CommandDoc: No named Defines");
    const int i = findDefineIndexByName(name);
    // A negative index means the name is unknown.
    if (i >= 0) {
        showDefineByIndex(i);
        return;
    }
    if (term_)
        *term_ << "DEFINE NAME NOT FOUND: " << name << "\n";
}

void DocManager::showDefineByIndex(int i)
{
    showChain(defineList_.at(i), ". DEFINE ");
}

void DocManager::showPhrases()
{
    if (phraseList_.isEmpty()) {
        warn("CommandDoc: No defined Phrases");
        return;
    }
    for (int i = 0; i < phraseList_.size(); ++i)
        showPhraseByIndex(i);
}

void DocManager::showPhraseByIndex(int i)
{
    // The number printed is the position plus one, while nested phrases print their stored index.
    // The two can be matched by eye only if phrases are given an index one above their position.
    if (term_)
        *term_ << " (PHRASE_" << i + 1 << ") = " << phraseList_.at(i)->getInfoSimple() << "\n";
}

void DocManager::showUndefinedPhraseRefs()
{
    if (!term_)
        return;
    *term_ << "Show unlinked names\n";
    int found = 0;
    // Looking at the direct slots is enough for optional groups, because each group is itself an
    // entry of the phrase list.
    for (DocPhrase* p : phraseList_) {
        for (int i = 0; i < p->getTokenCount(); ++i) {
            DocItem* item = p->getTokenIndex(i);
            // Token type 4 is DocPhraseRef, which the cast below depends on.
            if (!item || item->getTokenType() != 4)
                continue;
            auto* ref = static_cast<DocPhraseRef*>(item);
            // Either link counts as resolved. Before a source's references are linked, they would
            // be listed here as undefined.
            if (ref->getRefPhrase() || ref->getRefPhraseDef())
                continue;
            *term_ << found << ") Undefined: (" << ref->name() << ")\n";
            *term_ << " Referenced in (PHRASE_" << p->getPhraseIndex() << "): " << p->getInfo()
                   << "\n";
            *term_ << " Phrase defined in source (" << p->getSourceName() << ")\n";
            ++found;
            showPhraseSource(ref);
        }
    }
    if (found == 0)
        *term_ << "OK: No unlinked named objects\n";
}

void DocManager::showPhraseSource(DocPhraseRef* ref)
{
    if (!term_)
        return;
    bool any = false;
    for (DocDef* d : commandList_) {
        if (checkPhraseInSubphrase(ref, d->getPhrase())) {
            *term_ << " Used by cmd: " << d->name() << "\n";
            any = true;
        }
    }
    for (DocDef* d : defineList_) {
        if (checkPhraseInSubphrase(ref, d->getPhrase())) {
            *term_ << " Used by def: " << d->name() << "\n";
            any = true;
        }
    }
    // Printed when neither the command nor the shared definition search reached the reference.
    if (!any)
        *term_ << " Used in [WHERE] a definition\n";
}

// Compares the item's address and not its name, so another reference with the same name does not
// count. The search goes down through optional groups only; lists and references are compared but
// not entered.
bool DocManager::checkPhraseInSubphrase(DocPhraseRef* ref, DocPhrase* phrase) const
{
    if (!phrase)
        return false;
    for (int i = 0; i < phrase->getTokenCount(); ++i) {
        DocItem* item = phrase->getTokenIndex(i);
        if (item == ref)
            return true;
        // A phrase may hold itself only through references, which are not followed.
        if (item && item->isTokenSubphrase() && item != phrase &&
            checkPhraseInSubphrase(ref, static_cast<DocPhrase*>(item)))
            return true;
    }
    return false;
}

} // namespace kelvorxd

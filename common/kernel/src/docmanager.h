// DocManager: the documentation database. It holds the grammar of every command as a graph of
// documentation items read from grammar markup (docs/grammar.md): one definition chain per
// command name, per shared definition ("[DEFINE]") and, while a source is read, per local one
// ("[WHERE]"), each pointing at a phrase, an ordered row of items. Later checkers walk the
// graph; the listings print it for the people who write the markup.
//
// Ownership: the phrase list owns every phrase and deletes them all together; a phrase owns
// the items in its slots except sub-phrases (optional groups, which are phrases too); a list
// owns only its pointers; references own nothing. References may point back at the phrase that
// holds them, so the graph may have cycles; only the phrase list deletes phrases.
//
// Every reader message is a terminal warning with level 8, line 1 and source "CommandDoc".
#pragma once

#include "shared/src/file.h"

#include "kernel/interface/iparse.h"

#include "base/src/istring.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kelvorxd {

class DocDef;
class DocList;
class DocPhrase;
class DocPhraseRef;
class InputStack;
class Parse;
class ParseTavi;
class Terminal;

// The base the kernel knows the database by.
class DocManagerBase {
public:
    DocManagerBase() = default;
    virtual ~DocManagerBase() = default;
    DocManagerBase(const DocManagerBase&) = delete;
    DocManagerBase& operator=(const DocManagerBase&) = delete;
};

// One item of a phrase.
class DocItem {
public:
    virtual ~DocItem() = default;
    virtual int getTokenType() const = 0;
    virtual bool isTokenSubphrase() const { return false; }
    // The item written back in a markup-like form.
    virtual QString getInfo() const = 0;
    // The same, with sub-phrases and list items named by number instead of expanded.
    virtual QString getInfoSimple() const { return getInfo(); }
};

// A keyword, stored lower case with one '^' after its shortest accepted abbreviation.
class DocKeyword : public DocItem {
public:
    explicit DocKeyword(const QString& key) : key_(key) {}
    int getTokenType() const override { return 1; }
    QString getInfo() const override { return QStringLiteral(" ") + key_; }
    const QString& getKey() const { return key_; }

private:
    QString key_;
};

// A value slot "/kind[count]label/": kind b (1, boolean), i (2, integer), f (3, number),
// s (4, text), a (5, any of those), @ (6, script reference); 0 for any other kind.
class DocData : public DocItem {
public:
    explicit DocData(const QString& text);
    int getTokenType() const override { return 2; }
    QString getInfo() const override { return QStringLiteral(" /") + data_ + QLatin1Char('/'); }
    int getDataType() const { return type_; }
    int getDataDim() const { return dim_; }
    const QString& getData() const { return data_; }

private:
    QString data_;
    int type_ = 0;
    int dim_ = 1;
};

// "[...]": the item before it may repeat.
class DocRepeat : public DocItem {
public:
    int getTokenType() const override { return 3; }
    QString getInfo() const override { return QStringLiteral(" [...]"); }
};

// "(name)": a reference to a "[WHERE]" phrase or a "[DEFINE]" chain, linked once at the end of
// a source and never unlinked.
class DocPhraseRef : public DocItem {
public:
    explicit DocPhraseRef(const QString& name) : phrasename_(name) {}
    int getTokenType() const override { return 4; }
    QString getInfo() const override;
    virtual DocPhrase* getRefPhrase() const { return refphrase_; }
    virtual DocDef* getRefPhraseDef() const { return refphrasedef_; }
    virtual void setRefPhrase(DocPhrase* p) { refphrase_ = p; }
    virtual void setRefPhraseDef(DocDef* d) { refphrasedef_ = d; }
    virtual IString getName() const { return IString(phrasename_); }
    const QString& name() const { return phrasename_; }

private:
    QString phrasename_;
    DocDef* refphrasedef_ = nullptr;
    DocPhrase* refphrase_ = nullptr;
};

// A row of items: a whole markup line, or an optional group ("<...>").
class DocPhrase : public DocItem {
public:
    DocPhrase(const QString& sourcename, int size, int index);
    DocPhrase(const QString& sourcename, const QString& opPhrase, int index);
    ~DocPhrase() override;
    DocPhrase(const DocPhrase&) = delete;
    DocPhrase& operator=(const DocPhrase&) = delete;

    int getTokenType() const override { return 5; }
    bool isTokenSubphrase() const override { return true; }
    QString getInfo() const override;
    QString getInfoSimple() const override;

    virtual const QString& getSourceName() const { return sourcename_; }
    virtual bool isOptional() const { return bOptional_; }
    virtual void setOptional(bool on);
    virtual const QString& getOpPhrase() const { return opPhrase_; }
    // Replaces the slots by `n` empty ones (none for n <= 0).
    virtual void setListSize(int n);
    // Deletes the items of the slots that are not phrases, and the slots.
    virtual void clearList();
    virtual int getTokenCount() const { return listSize_; }
    // Null for an index outside the slots.
    virtual DocItem* getTokenIndex(int i) const;
    virtual void setTokenIndex(int i, DocItem* item) { tokenList_[i] = item; }
    virtual int getPhraseIndex() const { return phraseIndex_; }

private:
    QString sourcename_;
    bool bOptional_ = false;
    QString opPhrase_;
    int listSize_ = 0;
    int phraseIndex_ = 0;
    DocItem** tokenList_ = nullptr;
};

// "[ONE]" (exactly one item applies) or "[ANY]" (items in any order, repeatedly).
class DocList : public DocItem {
public:
    explicit DocList(bool any) : any_(any) {}
    int getTokenType() const override { return 6; }
    QString getInfo() const override;
    QString getInfoSimple() const override;
    bool isAnyList() const { return any_; }
    const QList<DocPhrase*>& getList() const { return list_; }
    void addListItem(DocPhrase* p) { list_.append(p); }
    // Warns about every pair of items whose leading keywords clash (a later item's shortest
    // form also selects an earlier item); true when any pair clashed.
    bool testListNameConflicts(Terminal* term) const;

private:
    bool any_;
    QList<DocPhrase*> list_;
};

// One definition of a name; the list entry is the head of the name's chain and owns it.
class DocDef {
public:
    DocDef(const QString& sourcename, const QString& name, DocPhrase* phrase)
        : sourcename_(sourcename), defphrase_(phrase), defname_(name)
    {
    }
    DocPhrase* getPhrase() const { return defphrase_; }
    IString getName() const { return IString(defname_); }
    const QString& name() const { return defname_; }
    const QString& getSourceName() const { return sourcename_; }
    DocDef* getNextDef() const { return nextDef_; }
    void setNextDef(DocDef* d) { nextDef_ = d; }

    int countref = 0;

private:
    QString sourcename_;
    DocPhrase* defphrase_;
    QString defname_;
    DocDef* nextDef_ = nullptr;
};

class DocManager : public DocManagerBase {
public:
    // One node of a manual index tree.
    struct Entry {
        Entry() = default;
        Entry(const QString& url, const QString& sig, const QString& fileName, bool usesRange)
            : url_(url), sig_(sig), fileName_(fileName), usesRange_(usesRange)
        {
        }
        QString url_;
        QString sig_;
        QString fileName_;
        QMap<QString, Entry> children_;
        bool usesRange_ = false;
    };
    using DocMap = QMap<QString, Entry>;

    explicit DocManager(Terminal* term);
    ~DocManager() override;

    static DocManager* global_;
    static DocManager* instance() { return global_; }

    // The names of the kernel's grammar texts (resource group "kernel"), in the order the
    // engine reads them at start-up.
    static const QStringList& kernelGrammarNames();
    // The process-wide switch that lets string-list sources through (the engine library's
    // exported `bEnableValidation`); true unless the library points it elsewhere.
    static bool validationEnabled() { return *validationSwitch_; }
    static void setValidationSwitch(const bool* flag) { validationSwitch_ = flag; }

    // Sources. A string list is read once per name, always unless the manual index is loaded,
    // the switch is off or the list is empty; `test` turns on full checking.
    virtual void addCommandDocStringList(const QString& refname, const QStringList& list,
                                         bool test);
    // A markup file through the preprocessor (a preprocessor error is raised; nothing of the
    // file is read then); the expanded text is read from memory under the name "temp.txt".
    void addCommandDocFile(const QString& filename, bool test);
    // A markup file as it is; the file layer raises an error when it cannot be read.
    void addCommandDocFile0(const QString& filename);
    // Every markup file named by a line of the list file.
    void addCommandDocFileList(const QString& filename, bool test);

    void clear();
    void clearCommandList();
    void clearDefineList();
    void clearWhereList();
    void clearPhraseList();

    const QList<DocDef*>& getCommandList() const { return commandList_; }
    const QList<DocDef*>& getDefineList() const { return defineList_; }
    const QList<DocPhrase*>& getPhraseList() const { return phraseList_; }
    const QStringList& getDocErrors() const { return docLoadErrors_; }
    bool getDoSphinx() const { return doSphinx_; }
    // The mode: manual while on. Switching on empties the command tree and the intrinsic name
    // map (clearSphinx).
    void setDoSphinx(bool on);

    // The manual index. clearSphinx empties the command tree and the intrinsic name map (the
    // intrinsic tree and the load problems stay) and forgets the range level. The loaders add
    // to what is there: addSphinxCommands reads command index lines ("path address
    // signature"; the first line for a path wins; a path without a dot other than "range"
    // records its address as a load problem, once) and recomputes the range level;
    // addSphinxTavi reads intrinsic index lines ("name address signature"). Lines of fewer
    // than two words and lines naming "adummycommand" are skipped.
    void clearSphinx();
    void addSphinxCommands(const QStringList& lines);
    void addSphinxTavi(const QStringList& lines);
    // Inline help for the text left of `cursor` (manual mode only; else an empty list): for a
    // command, "command", the title line ("command address") and one line per keyword, indented
    // by "&nbsp;" units, with the children of the keywords typed; for an intrinsic ("." in the
    // last word, or an unclosed "["), "tavi <path>", the word as typed and the members; with
    // `thinkTavi` otherwise the intrinsics that match. An index entry without signature whose
    // children have no address raises "There was a problem in the inline help getting a url.".
    QStringList getCommandInformation(const QString& line, int cursor, bool thinkTavi);
    // The texts of the program's help trees from the manual index, one line per entry:
    // indent (four blanks a level), the signature without markup in small letters (or the
    // entry's key), a TAB, the address ("noop" for none); an empty line after each top-level
    // entry. Commands that take the range phrase hold the "range" entry's lines among their
    // keywords. Empty texts without an index.
    QString outputCommands() const;
    QString outputTavi() const;
    void recursiveCommandLook(const QString& cl, const QString& sig, const QString& removeBegin,
                              const QString& rangeAlone, const Entry* e, int indent,
                              QString& result) const;
    void recursiveTaviLook(const QString& cl, const QString& sig, const Entry* e, int indent,
                           QString& result) const;
    // A command signature of the manual index (marked-up text) as signature tokens, one per
    // keyword group or value, in order; a token that may repeat ends with " ...".
    QStringList splitSignature(const QString& sig) const;
    // The cross-check of example lines against the manual index. testSphinx skips lines that
    // are no plain command (starting "-", "[" or "@"; holding "?", "valtest", "python", or
    // "plot", "item" and "create" together; "tavi define", "operator" or "structure") and
    // appends "line : message : source:line" ("keyboard" without a source) to
    // "testSphinxLog.txt" in the application folder when the walk refuses the line.
    // goThroughCommand walks the words (consumed) through the command tree and the signatures
    // of the entries matched, trying values at the signatures' placeholders; an empty text
    // when they agree, else what went wrong. unrollSymbol: whether the token at the mark names
    // a scripting symbol.
    void testSphinx(const QString& line, const QString& source, int lineNumber);
    QString goThroughCommand(QStringList& words);
    bool unrollSymbol(ParseTavi& parse, kelvor::IParse::IMark* mark);
    // The manual index written from what the engine holds (grammar mode, after start-up):
    // one command index line per documented keyword ("path address signature", the keywords
    // in their stored form, so that the index keeps their abbreviations; hidden words left
    // out; commands that take the range phrase end with "&lt;RANge&gt;", the phrase itself is
    // the entry "range"), one intrinsic index line per registered intrinsic, and the pages the
    // addresses name (page path relative to the folder of the index, HTML text). Every address
    // starts with `pagePrefix`: the way from the folder the program opens help pages in to the
    // index's folder ("" when they are one).
    struct ManualIndex {
        QString commands;
        QString tavi;
        QMap<QString, QString> pages;
    };
    ManualIndex manualIndexFromGrammar(const QString& pagePrefix) const;
    // The documentation folder handed on with every index entry: the application folder, "/"
    // and the folder the program reports.
    static QString docDirectoryString();
    // An intrinsic's signature as its tree entry keeps it: the first of joined signatures, the
    // call side of an assignment, the text after a return-type marker.
    static QString reduceTaviSignature(QString s);

    // The reader.
    void importAll();
    QString tokenizeNextLine();
    bool isNextLine() const;
    DocPhrase* importPhrase(int n, DocPhrase* p, bool allowop);
    bool importOptionalPhrases(DocPhrase* phrase);
    bool importOneList(DocList* list);
    bool importAnyList(DocList* list);
    bool importWhere();
    bool importDefine(bool onceonly);
    // The stored form of a keyword: lower case, one '^' after the shortest abbreviation (the
    // capitals of the markup, or a '^' written there; the whole word otherwise).
    QString convertKeyword(const QString& tok);
    void addCommandObject(const QString& name, DocPhrase* p);
    bool addDefineObject(const QString& name, DocPhrase* p, bool onceonly);
    bool addWhereObject(const QString& name, DocPhrase* p);
    void linkPhraseRefs();
    int findCommandIndexByName(const QString& name) const;
    int findDefineIndexByName(const QString& name) const;
    int findWhereIndexByName(const QString& name) const;

    // The listings, on the terminal's text stream.
    void showSource();
    void showCommands();
    void showCommand(const QString& name);
    void showCommandByIndex(int i);
    void showDefines();
    void showDefine(const QString& name);
    void showDefineByIndex(int i);
    void showPhrases();
    void showPhraseByIndex(int i);
    void showUndefinedPhraseRefs();
    void showPhraseSource(DocPhraseRef* ref);
    bool checkPhraseInSubphrase(DocPhraseRef* ref, DocPhrase* phrase) const;

    // Checking against the grammar. validateLine answers -1 for a valid line, else the start
    // column of the token where matching stopped (0 when none was left); the message receives
    // what was expected there. validateText and validateTextFile answer the number of failing
    // commands, with one "Line: ..." message line each; `errorlines` (may be null) gets one
    // entry per physical line, 0 or the failure's 1-based column. While the manual index is
    // loaded the line and in-memory checks answer at once.
    int validateLine(const QString& line, QString* errmsg);
    int validateText(const QString& text, QString* errmsg, QList<int>* errorlines);
    int validateTextFile(const QString& filename, QString* errmsg);
    int validateText0(QString* errmsg, QList<int>* errorlines);
    // Matches the tokens already in the checking parser; true for a valid line.
    bool validate();
    // Item `i` of `p`, and all items of `p`: 1 matched, 0 stop and accept, -1 mismatch.
    int validatePhraseIndex(DocPhrase* p, int i);
    int validatePhrase(DocPhrase* p);
    QString getTextLine();
    bool isMoreText() const;
    const QString& getExpect() const { return expect_; }

    // Keyword expansion: in grammar mode (command, first keyword) in full; in manual mode
    // ("xyzsphinx", manual address) of what is at the cursor, `outFileName` its directory.
    QPair<QString, QString> validateLineExpand(const QString& line, QString& outFileName,
                                               int cursor);
    // Keeps the word under or just before the cursor and what precedes it.
    static void chopToCursor(QString& line2, int cursor);
    // Reduces a script expression to the dotted intrinsic name it calls or assigns from.
    static void removeExtraneousTavi(QString& tok);
    // Walks the manual index with the words of `tmp` (consumed); answers the child map of the
    // last command page matched, null when none.
    DocMap* findFirstTerminalCommand(QStringList& tmp, QString& totalCommand,
                                     QString& terminalUrl, QString& fileName,
                                     QString& totalTotalCommand, QString& totalTerminalUrl,
                                     QString& theTotalCommand, QPair<bool, bool>& usesRange);
    // The manual index the expansion walks.
    DocMap& sphinxCommands() { return sphinxCommands_; }
    QMap<QString, QPair<QString, QString>>& sphinxTavi() { return sphinxTavi_; }
    DocMap& sphinxTaviSeparated() { return sphinxTaviSeparated_; }
    void setRangeEntry(DocMap* m) { rangeEntry_ = m; }
    DocMap* getRangeEntry() const { return rangeEntry_; }

private:
    // A reader warning (level 8, line 1, source "CommandDoc") with the text as it is.
    void warn(const IString& message);
    void errorLine(const char* message);
    void showChain(DocDef* head, const char* kind);
    // Reads lines held in memory as a file source named `sourceName`.
    void readLines(const QStringList& lines, const QString& sourceName);
    QString nextToken();

    QString filename_;
    Terminal* term_;
    shared::FileReadErr file_;
    int linenum_ = 0;
    QString line_;
    InputStack* stackin_ = nullptr;
    Parse* parin_ = nullptr;
    bool bDebugParse_ = false;
    bool bAnyError_ = false;
    const QStringList* slist_ = nullptr;
    QString text_;
    int textstart_ = 0;
    bool textdone_ = false;
    bool readfromfile_ = false;
    InputStack* stackcmd_ = nullptr;
    Parse* parcmd_ = nullptr;
    QString expect_;
    QString matchcommand_;
    QString matchkeyword_;
    QList<QString> sourceList_;
    QList<DocDef*> commandList_;
    QList<DocDef*> defineList_;
    QList<DocDef*> whereList_;
    QList<DocPhrase*> phraseList_;
    bool doSphinx_ = false;
    DocMap* rangeEntry_ = nullptr;
    DocMap sphinxCommands_;
    QMap<QString, QPair<QString, QString>> sphinxTavi_;
    DocMap sphinxTaviSeparated_;
    QStringList docLoadErrors_;

    // The lines of a file being read (files are read whole, then taken line by line).
    QStringList fileLines_;
    // Positions of the entries in the three definition lists by name.
    QHash<QString, int> commandIndex_;
    QHash<QString, int> defineIndex_;
    QHash<QString, int> whereIndex_;

    static const bool* validationSwitch_;
};

// `x` without its first '^'.
QString cleanCarat(QString x);

// The preprocessor of markup files. processFileWithPP gives the expanded text of a file (one
// output line per input line, each followed by "\n"), or an empty text when the file cannot be
// opened or uses no directive and no macro; errors are raised as Exception "(file:line) ...".
// `deflist` and `vallist` are the macro names and values (the build's first), extended by the
// file's "#define" lines.
QString processFileWithPP(const QString& filename, QList<QString>* deflist,
                          QList<QString>* vallist);
// One macro step on a line: an empty text when the line holds no '#', "*" for a failure,
// otherwise the line after one substitution.
QString processLineWithPP(const QString& line, QList<QString>* deflist, QList<QString>* vallist);

// The same step, telling a substitution that leaves an empty line from a line without macro.
enum class MacroStep { None, Done, Failed };
MacroStep macroStep(const QString& line, const QList<QString>& deflist,
                    const QList<QString>& vallist, QString* result);

// The build's predefined macros: "THREED" (empty) and "VEC" "/fx/ /fy/ /fz/" in 3D, "TWOD"
// and "VEC" "/fx/ /fy/" in 2D.
void predefinedMacros(QList<QString>* deflist, QList<QString>* vallist);

} // namespace kelvorxd

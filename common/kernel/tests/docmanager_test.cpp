// The documentation database and its markup reader: item texts, keyword conversion (and that
// the keyword matcher reads what it writes), lists, local and shared definitions, references
// linked across sources, the reader's warnings, ownership of cyclic graphs, and the listings.
#include "kernel/tests/docfixture.h"

#include "module/src/keyword.h"

namespace {

using doctest::DocFixture;
using kelvor::test::RecordingOutput;
using kelvorxd::DocData;
using kelvorxd::DocDef;
using kelvorxd::DocPhrase;

// The first character alone picks the kind code and the second gives the count when it is a digit,
// otherwise the count is 1. So "s3name" is kind 4 with count 3, while "fvalue" is kind 3 with
// count 1 because "v" is no digit. Case matters: "F" is unknown and gives 0, as do "x" and the
// empty text.
TEST(DocData, KindAndCountComeFromTheFirstTwoCharacters)
{
    struct Case {
        const char* text;
        int type;
        int dim;
    } cases[] = {
        {"b", 1, 1},     {"i0", 2, 1}, {"f9", 3, 9}, {"s3name", 4, 3}, {"a", 5, 1},
        {"@", 6, 1},     {"@2f", 6, 2}, {"x", 0, 1}, {"", 0, 1},      {"F", 0, 1},
        {"fvalue", 3, 1},
    };
    for (const Case& c : cases) {
        const DocData d(QString::fromUtf8(c.text));
        EXPECT_EQ(d.getDataType(), c.type) << c.text;
        EXPECT_EQ(d.getDataDim(), c.dim) << c.text;
        // The whole text is written back whatever the kind, so an unknown or empty text loses
        // nothing in a listing; the empty one prints as " //".
        EXPECT_EQ(d.getInfo(), QStringLiteral(" /") + c.text + "/");
    }
}

// A null from getTokenIndex can mean an index out of range, so callers cannot take it as a sign of
// where the list ends; getTokenCount is the bound to use.
TEST(DocPhrase, SlotsOutsideTheListAreNullAndEmptySlotsShow)
{
    // Two slots are made and none is filled, which is why getInfo prints the null mark twice.
    DocPhrase plain(QStringLiteral("s"), 2, 1);
    EXPECT_EQ(plain.getTokenIndex(-1), nullptr);
    EXPECT_EQ(plain.getTokenIndex(2), nullptr);
    EXPECT_EQ(plain.getInfo(), QStringLiteral(" [NULL?!] [NULL?!]"));
    plain.setListSize(0);
    EXPECT_EQ(plain.getTokenCount(), 0);
    EXPECT_EQ(plain.getTokenIndex(0), nullptr);

    // A phrase built from optional text keeps that text unsplit and reports a count of -1, which
    // sets it apart from a group that was read and has zero slots. Its text is printed as written,
    // between angle brackets, and setOptional(false) drops it.
    DocPhrase optional(QStringLiteral("s"), QStringLiteral("kw /fx/"), 1);
    EXPECT_EQ(optional.getTokenCount(), -1);
    EXPECT_EQ(optional.getInfo(), QStringLiteral(" <kw /fx/>"));
    optional.setOptional(false);
    EXPECT_EQ(optional.getOpPhrase(), QString());
}

// Keyword conversion, with full checking: the stored form, the warning it gives, and words the
// keyword matcher accepts and refuses for that stored form.
TEST_F(DocFixture, KeywordConversionWritesWhatTheMatcherReads)
{
    // The caret in the stored form ends the shortest word accepted. It goes after the first run of
    // capitals, so "X-Vel" becomes "x^-vel" and not "x-v^el"; with no capitals, or when the run
    // reaches the end, it goes last and only the full word matches. A caret already in the token
    // stays where it is. The rows that warn list no words, so the matcher is not asked about their
    // stored forms.
    struct Case {
        const char* token;
        const char* stored;
        const char* warning; // empty: none
        QStringList accepted;
        QStringList refused;
    } cases[] = {
        {"MODel", "mod^el", "", {"mod", "model", "MODE"}, {"mo", "models"}},
        {"Range", "r^ange", "", {"r", "ran", "RANGE"}, {"rx"}},
        {"range", "range^", "", {"range"}, {"rang"}},
        {"RANGE", "range^", "", {"range"}, {"ran"}},
        {"aBc", "ab^c", "", {"ab", "abc"}, {"a"}},
        {"X-Vel", "x^-vel", "", {"x", "x-", "x-vel"}, {"xv"}},
        {"ab^CD", "ab^cd", "", {"ab", "abcd"}, {"a"}},
        {"Ab^c^d", "ab^c^d",
         "CommandDoc: Keyword can have at most one caret Ab^c^d, at line 1", {}, {}},
        {"a.b", "a.b^", "CommandDoc: Keyword has one or more bad characters: 'a.b', at line 1",
         {}, {}},
        {"\xc3\x9c\x62\x65r", "\xc3\xbc^ber", "", {"\xc3\xbc", "\xc3\x9c\x62\x65r"}, {"u"}},
        {"_aB", "_ab^", "", {"_ab"}, {"_a"}},
    };
    // The database is emptied for each token, since the check below expects exactly one command
    // and front() must be the token just read.
    for (const Case& c : cases) {
        out_.clear();
        docs_->clear();
        const QString token = QString::fromUtf8(c.token);
        read({token}, token);
        // This holds for the malformed tokens too: they are warned about but still stored as
        // commands. It must stop the test on failure, because front() needs an element.
        ASSERT_EQ(commands().size(), 1) << c.token;
        const QString stored = commands().front();
        EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << c.token;
        EXPECT_EQ(warnings(), c.warning[0] ? QStringList{QString::fromUtf8(c.warning)}
                                           : QStringList())
            << c.token;
        // The stored form is the first argument and the typed word the second; the caret is read
        // only from the first.
        for (const QString& word : c.accepted)
            EXPECT_TRUE(kelvor::match(stored, word)) << c.token << " " << word.toStdString();
        for (const QString& word : c.refused)
            EXPECT_FALSE(kelvor::match(stored, word)) << c.token << " " << word.toStdString();
    }
    // The three one-character forms and the empty text.
    for (const char* t : {".", "/", "?"})
        EXPECT_EQ(docs_->convertKeyword(QString::fromLatin1(t)), QString::fromLatin1(t));
    // With no capitals the caret goes at the end, which for an empty text leaves the caret alone.
    EXPECT_EQ(docs_->convertKeyword(QString()), QStringLiteral("^"));
}

// The command's phrase names (p) before the line that defines it, so the expected "p_DEF" also
// shows that references are linked after the whole source has been read.
TEST_F(DocFixture, ItemTextsWriteThePhraseBack)
{
    // The command word becomes the key and is not a token of the phrase. [ONE] takes the lines
    // after it as items up to "[.]", after which the [DEFINE] is read as a block of its own.
    read({"cmd KEY /f3x/ [...] <opt /b/ <deep>> (p) [ONE]", "[1] a", "[2] (p) b", "[.]",
          "[DEFINE] (p) d"});
    ASSERT_EQ(commands(), QStringList{"cmd^"});
    // The full text expands groups and list items in place, while a named reference prints only
    // its name and how it was linked, so a definition that refers to itself cannot make the text
    // endless.
    EXPECT_EQ(commandInfo(0),
              " key^ /f3x/ [...] < opt^ /b/ < deep^ > > (p_DEF) [ONE]: {\n"
              "[1]  a^\n"
              "[2]  (p_DEF) b^\n"
              "[.]\n"
              " }\n");
    // Phrases by number: the command's (1), its groups (2, 3), the list items (4, 5), the
    // define (6).
    EXPECT_EQ(docs_->getCommandList().at(0)->getPhrase()->getInfoSimple(),
              " key^ /f3x/ [...] (Phrase_2) (p_DEF) [ONE]: { (PHRASE_4) (PHRASE_5) }");
    // The inner group counts as a phrase although the short text above does not show it: it is
    // phrase 3, reached only through phrase 2.
    EXPECT_EQ(docs_->getPhraseList().size(), 6);
    EXPECT_EQ(warnings(), QStringList());
    // An empty group has no slots.
    read({"e <>"}, "other");
    // The cast is unchecked and relies on "<>" being stored as a phrase in slot 0. The command is
    // at index 1 because the first read left "cmd^" at 0.
    const DocPhrase* empty =
        static_cast<const DocPhrase*>(docs_->getCommandList().at(1)->getPhrase()->getTokenIndex(0));
    EXPECT_EQ(empty->getTokenCount(), 0);
    EXPECT_EQ(empty->getInfo(), QStringLiteral(" <>"));
}

// Lists with and without full checking: what is read, what is warned, and where block reading
// takes over again.
TEST_F(DocFixture, ListsReadTheirItemLines)
{
    // The commands column shows which lines the list consumed. In "mismatch" the line "[3] b" ends
    // the list and is lost, and "x y" becomes a command. With checking off, "[3] b" is taken as
    // the second item, and the "x" after it gives neither an item nor a command. A blank line
    // inside a list is skipped.
    struct Case {
        const char* name;
        QStringList lines;
        bool test;
        QStringList warnings;
        QStringList commands;
        int items; // of the first command's list
    } cases[] = {
        {"numbered", {"c [ONE]", "[1] a", "[2] b", "[.]", "d"}, true, {}, {"c^", "d^"}, 2},
        {"mismatch",
         {"c [ONE]", "[1] a", "[3] b", "x y"},
         true,
         {"CommandDoc: [ONE] index mismatch - expected [[2]] or [.]"},
         {"c^", "x^"},
         1},
        {"mismatch unchecked", {"c [ONE]", "[1] a", "[3] b", "x", "[.]"}, false, {}, {"c^"}, 2},
        {"no index",
         {"c [ONE]", "a b"},
         true,
         {"CommandDoc: Expected [ONE] index:a b"},
         {"c^"},
         0},
        {"no terminator",
         {"c [ONE]", "[1] a"},
         true,
         {"CommandDoc: [ONE] list had no [.] terminator"},
         {"c^"},
         1},
        {"no terminator unchecked", {"c [ANY]", "[+] a"}, false, {}, {"c^"}, 1},
        {"any",
         {"c [ANY]", "", "[+] a /b/", "[+] b", "[.]"},
         true,
         {},
         {"c^"},
         2},
        {"any bad marker",
         {"c [ANY]", "[x] a", "z"},
         true,
         {"CommandDoc: Expected [ANY] [+] [.]:[x] a"},
         {"c^", "z^"},
         0},
        {"any short marker",
         {"c [ANY]", "ab c"},
         true,
         {"CommandDoc: Expected [ANY] list elements: [+] [.]:ab c"},
         {"c^"},
         0},
        {"two lists",
         {"c [ONE] [ANY]", "[+] a", "[.]"},
         true,
         {"CommandDoc: Bad phrase (2 lists tokens not allowed!) at line 1"},
         {"c^"},
         0},
    };
    for (const Case& c : cases) {
        out_.clear();
        docs_->clear();
        // The row's name is also the source name, which the information message checked below
        // carries.
        read(c.lines, QString::fromUtf8(c.name), c.test);
        EXPECT_EQ(warnings(), c.warnings) << c.name;
        EXPECT_EQ(commands(), c.commands) << c.name;
        const DocPhrase* phrase = docs_->getCommandList().at(0)->getPhrase();
        // The static cast checks nothing, so the null and type tests that follow have to pass
        // before getList is called.
        const auto* list = static_cast<const kelvorxd::DocList*>(phrase->getTokenIndex(0));
        ASSERT_NE(list, nullptr) << c.name;
        ASSERT_EQ(list->getTokenType(), 6) << c.name;
        EXPECT_EQ(list->getList().size(), c.items) << c.name;
        // Compared as a yes or no: the summary message must appear for each row with warnings and
        // must be absent for each row without them.
        EXPECT_EQ(texts(RecordingOutput::Information).contains(
                      QStringLiteral("Error(s) in StringList: ") + c.name),
                  !c.warnings.isEmpty())
            << c.name;
    }
    // Of two lists in a phrase, the second reads the items.
    out_.clear();
    docs_->clear();
    // The same lines as the last row, where only the first list was looked at and found empty.
    read({"c [ONE] [ANY]", "[+] a", "[.]"});
    const DocPhrase* phrase = docs_->getCommandList().at(0)->getPhrase();
    EXPECT_TRUE(static_cast<const kelvorxd::DocList*>(phrase->getTokenIndex(0))->getList().isEmpty());
    EXPECT_EQ(static_cast<const kelvorxd::DocList*>(phrase->getTokenIndex(1))->getList().size(), 1);
}

// The check runs one way. "MOve" shortens to "mo", which begins the earlier "model", so that order
// is reported. In the reverse order the later short form is "mod", which does not begin "move",
// and nothing is said.
TEST_F(DocFixture, ListClashesAreFoundOnlyWhenALaterShortFormSelectsAnEarlierItem)
{
    // The line range in the second warning runs from the command's own line to the closing "[.]",
    // here 1 to 4.
    read({"c [ONE]", "[1] MODel", "[2] MOve", "[.]"}, "clash");
    EXPECT_EQ(warnings(),
              (QStringList{"[ONE] list has conflicting keyword abbreviations: List indices 1 and "
                           "2: (mod^el) vs (mo^ve)",
                           "CommandDoc: Conflict on list between lines 1 to 4"}));
    out_.clear();
    // Indices count every item from 1, including the reference (ref), which takes number 3 without
    // being compared here. That makes "list" 4 and "li^ne" 5, and "li" begins "list".
    read({"c [ANY]", "[+] MOve", "[+] MODel", "[+] (ref)", "[+] list", "[+] li^ne", "[.]"},
         "order");
    EXPECT_EQ(warnings(), (QStringList{"[ANY] list has conflicting keyword abbreviations: List "
                                       "indices 4 and 5: (list^) vs (li^ne)",
                                       "CommandDoc: Conflict on list between lines 1 to 7"}));
    out_.clear();
    // These are the lines that clashed at first; the comparison belongs to full checking only.
    read({"c [ONE]", "[1] MODel", "[2] MOve", "[.]"}, "unchecked", false);
    EXPECT_EQ(warnings(), QStringList());
}

TEST_F(DocFixture, LocalDefinitionsLiveForTheirSource)
{
    // A missing or empty name is reported as an error and an unclosed one as a warning, yet all of
    // them stop the source. An unused, repeated or doubly defined name only warns, and reading
    // goes on to "c". In the last row a [WHERE] line between items is read as a definition without
    // ending the list, and its use by the item counts, so no unused warning comes.
    struct Case {
        const char* name;
        QStringList lines;
        QStringList warnings;
        QStringList errors;
        QStringList commands;
    } cases[] = {
        {"used", {"[WHERE] (w) x", "c (w)"}, {}, {}, {"c^"}},
        {"unused",
         {"[WHERE] (w) x", "c"},
         {"CommandDoc: [WHERE] (w) local definition never used in source(unused)"},
         {},
         {"c^"}},
        {"repeated",
         {"[WHERE] (w) x", "[WHERE] (w) y", "c (w)"},
         {"CommandDoc: [WHERE] name already exists: w"},
         {},
         {"c^"}},
        {"no name", {"[WHERE]", "c"}, {}, {"[WHERE] expect name and keywords"}, {}},
        {"empty name", {"[WHERE] () x", "c"}, {}, {"Expected [WHERE] name in ()"}, {}},
        {"unclosed name",
         {"[WHERE] (wx y", "c"},
         {"CommandDoc: Expected closing () in [WHERE] name: (wx"},
         {},
         {}},
        {"define no name", {"[DEFINE]", "c"}, {}, {"[DEFINE] expect name and keywords"}, {}},
        {"define bad name", {"[DEFINE] p x", "c"}, {}, {"Expected [DEFINE] name in ()"}, {}},
        {"both kinds",
         {"[DEFINE] (p) x", "[WHERE] (p) y", "c (p)"},
         {"CommandDoc: [WHERE] and [DEFINE] blocks exist with same reference name p"},
         {},
         {"c^"}},
        {"in a list",
         {"c [ANY]", "[WHERE] (w) q", "[+] a (w)", "[.]"},
         {},
         {},
         {"c^"}},
    };
    for (const Case& c : cases) {
        out_.clear();
        docs_->clear();
        read(c.lines, QString::fromUtf8(c.name));
        EXPECT_EQ(warnings(), c.warnings) << c.name;
        EXPECT_EQ(texts(RecordingOutput::Error), c.errors) << c.name;
        // An empty list here means that the "c" after the refused block was never read. The
        // refused blocks all stand on the first line, hence the fixed line number in the message
        // below.
        EXPECT_EQ(commands(), c.commands) << c.name;
        // A refused block stops the source where it stands.
        EXPECT_EQ(texts(RecordingOutput::Information)
                      .contains(QStringLiteral("Stopped reading at line 1")),
                  c.commands.isEmpty())
            << c.name;
    }
    // The local definition wins over the shared one of the same name.
    out_.clear();
    docs_->clear();
    read({"[DEFINE] (p) x", "[WHERE] (p) y", "c (p)"});
    // The suffix tells how a reference was linked: "_WHERE" to a local definition, "_DEF" to a
    // shared one, "_BAD" to none.
    EXPECT_EQ(commandInfo(0), QStringLiteral(" (p_WHERE)"));
}

TEST_F(DocFixture, SharedDefinitionsGrowAcrossSourcesAndReferencesLinkLater)
{
    // (w) is used before its [WHERE] line and still links, because linking waits for the end of
    // the source. (p) and (q) stay open without a warning, since a later source may define them.
    read({"c (p) (q) (w)", "[WHERE] (w) local"}, "one");
    EXPECT_EQ(commandInfo(0), QStringLiteral(" (p_BAD) (q_BAD) (w_WHERE)"));
    read({"[DEFINE] (p) a", "[DEFINE] (q) once"}, "two");
    // A plain [DEFINE] of a known name adds an alternative, while [DEFINE_ONCE] is dropped
    // silently when the name exists, whichever source gave it. So (p) gains "b" but not "c", and
    // (q) keeps only "once".
    read({"[DEFINE] (p) b", "[DEFINE_ONCE] (p) c", "[DEFINE_ONCE] (q) again"}, "three");
    EXPECT_EQ(commandInfo(0), QStringLiteral(" (p_DEF) (q_DEF) (w_WHERE)"));
    ASSERT_EQ(docs_->getDefineList().size(), 2);
    const DocDef* p = docs_->getDefineList().at(0);
    QStringList chain;
    // Alternatives of a shared definition are chained in reading order, oldest first, the opposite
    // of repeated commands.
    for (const DocDef* d = p; d; d = d->getNextDef())
        chain << d->getPhrase()->getInfo() + " from " + d->getSourceName();
    EXPECT_EQ(chain, (QStringList{" a^ from two", " b^ from three"}));
    // One reference is counted, the command's, however many alternatives hang on the name.
    EXPECT_EQ(p->countref, 1);
    EXPECT_EQ(docs_->getDefineList().at(1)->getNextDef(), nullptr);
    EXPECT_EQ(warnings(), QStringList());

    // A name defined as the empty name, and a define with no tokens.
    read({"[DEFINE] () x", "[DEFINE] (e)"}, "four");
    // Unlike [WHERE], [DEFINE] accepts an empty name. It takes index 2, after "p" and "q", and "e"
    // follows at 3.
    EXPECT_EQ(docs_->findDefineIndexByName(QString()), 2);
    EXPECT_EQ(docs_->getDefineList().at(3)->getPhrase()->getTokenCount(), 0);
}

TEST_F(DocFixture, ACommandReadAgainIsTriedFirst)
{
    read({"MODel first"}, "one");
    // Keys are compared as stored text, not by the matcher: "model^" and "mod^el" both accept
    // "model" but stay separate commands, and only "MODel second" joins the first one.
    read({"model^ other", "MODel second"}, "two");
    ASSERT_EQ(commands(), (QStringList{"mod^el", "model^"}));
    QStringList chain;
    for (const DocDef* d = docs_->getCommandList().at(0); d; d = d->getNextDef())
        chain << d->getPhrase()->getInfo();
    // The newer definition becomes the head of the chain but keeps the command's old place in the
    // list, so index 0 still finds it.
    EXPECT_EQ(chain, (QStringList{" second^", " first^"}));
}

TEST_F(DocFixture, LeadingOptionalGroupsWarnOutsideCommands)
{
    read({"c <kw /fx/> b", "[DEFINE] (p) <kw /fx/> b", "[DEFINE] (q) <kw>", "d <kw /fx/"},
         "opt");
    EXPECT_EQ(warnings(),
              (QStringList{"CommandDoc: Optional tokens first in a sequence are not correctly "
                           "validated at line 2",
                           "CommandDoc: Expected closing <> in optional phrase: <kw /fx/ at line 4",
                           "CommandDoc: Expected closing // in variable object: /fx at line 4"}));
    out_.clear();
    // The "x" between slashes has no known kind, the case that gives 0 for DocData; the command is
    // read on, so the open "/fy" after it is reported too.
    read({"e (p", "f /x/ /fy"}, "tokens");
    EXPECT_EQ(warnings(),
              (QStringList{"CommandDoc: Expected closing () in named object: (p at line 1",
                           "CommandDoc: Data name has invalid type - none of {b,i,f,s,a}: x in "
                           "line 2",
                           "CommandDoc: Expected closing // in variable object: /fy at line 2"}));
    // Without full checking only the leading group is reported.
    out_.clear();
    read({"g (p", "[DEFINE] (r) <kw> b"}, "quiet", false);
    EXPECT_EQ(warnings(), (QStringList{"CommandDoc: Optional tokens first in a sequence are not "
                                       "correctly validated at line 2"}));
}

TEST_F(DocFixture, SelfReferencesAreFreedOnce)
{
    // A shared and a local definition that use themselves, directly and inside a group.
    read({"[DEFINE] (p) a <(p)> [...]", "c (p)", "[WHERE] (w) x (w) <y (w)>", "d (w)"});
    EXPECT_EQ(warnings(), QStringList());
    // One reference comes from the group inside the definition itself and one from the command, so
    // the count does not reach zero by removing outside users alone.
    EXPECT_EQ(docs_->getDefineList().at(0)->countref, 2);
    // Freeing by following references would come back to the same phrase. No expectation can show
    // a double free; it would appear as a crash or in a memory checker.
    docs_->clear();
    EXPECT_TRUE(docs_->getPhraseList().isEmpty());
    read({"[DEFINE] (p) (p)", "c (p)"}, "again");
    // This has to be the last step, as docs_ is null afterwards.
    docs_.reset(); // the destructor frees the cycle as well
}

TEST_F(DocFixture, AStringListIsReadOncePerName)
{
    read({"a"}, "same");
    // The name alone decides: the content differs from the first read, yet the whole source is
    // dropped with a warning.
    read({"b"}, "same");
    EXPECT_EQ(commands(), QStringList{"a^"});
    EXPECT_EQ(warnings(), QStringList{"CommandDoc: Ignore repeated doc (same)"});
    // In manual mode lists are dropped silently, and not remembered as read.
    out_.clear();
    // Manual mode has to be switched off again before the second read of "later", which succeeds
    // only because the dropped one left no name behind.
    docs_->setDoSphinx(true);
    read({"c"}, "later");
    docs_->setDoSphinx(false);
    EXPECT_EQ(commands(), QStringList{"a^"});
    read({"c"}, "later");
    EXPECT_EQ(commands(), (QStringList{"a^", "c^"}));
    // An empty list is nothing, and not remembered either.
    read({}, "empty");
    read({"e"}, "empty");
    // The three are "a", "c" and "e"; the last got in because the empty read before it did not use
    // up the name.
    EXPECT_EQ(commands().size(), 3);
    EXPECT_EQ(warnings(), QStringList());
}

TEST_F(DocFixture, ListingsGolden)
{
    docs_->showSource();
    EXPECT_EQ(listing(), QString());
    // "gone" here and "missing" and "lost" in the next source are never defined, so that the
    // listing of unlinked names has entries from a definition, a command and a list item.
    read({"MODel x /fx/", "[DEFINE] (p) a", "[DEFINE] (p) b", "[WHERE] (w) q (gone)",
          "top (w)"},
         "one");
    read({"MODel <y> (p)", "other (missing) [ONE]", "[1] k (lost)", "[.]"}, "two");
    // All the listings append to one text, so the order of these calls is the order of the blocks
    // in the expected string.
    docs_->showSource();
    docs_->showCommand(QStringLiteral("mod"));
    // "mo" is shorter than the part of "mod^el" before the caret, so it finds nothing, while "mod"
    // finds both definitions, the one from "two" first.
    docs_->showCommand(QStringLiteral("mo"));
    docs_->showDefine(QStringLiteral("p"));
    // Definition names are compared with case and in full, unlike command words.
    docs_->showDefine(QStringLiteral("P"));
    docs_->showPhrases();
    docs_->showUndefinedPhraseRefs();
    EXPECT_EQ(listing(), QStringLiteral("0. one\n"
                                        "1. two\n"
                                        " * * * [two] * * *\n"
                                        "1. COMMAND mod^el (Source 'two')\n"
                                        " < y^ > (p_DEF)\n"
                                        "2. COMMAND mod^el (Source 'one')\n"
                                        " x^ /fx/\n"
                                        "COMMAND NAME NOT FOUND: mo\n"
                                        " * * * [one] * * *\n"
                                        "1. DEFINE p (Source 'one')\n"
                                        " a^\n"
                                        "2. DEFINE p (Source 'one')\n"
                                        " b^\n"
                                        "DEFINE NAME NOT FOUND: P\n"
                                        " (PHRASE_1) =  x^ /fx/\n"
                                        " (PHRASE_2) =  a^\n"
                                        " (PHRASE_3) =  b^\n"
                                        " (PHRASE_4) =  q^ (gone_BAD)\n"
                                        " (PHRASE_5) =  (w_WHERE)\n"
                                        " (PHRASE_6) =  (Phrase_7) (p_DEF)\n"
                                        " (PHRASE_7) =  < y^ >\n"
                                        " (PHRASE_8) =  (missing_BAD) [ONE]: { (PHRASE_9) }\n"
                                        " (PHRASE_9) =  k^ (lost_BAD)\n"
                                        "Show unlinked names\n"
                                        "0) Undefined: (gone)\n"
                                        " Referenced in (PHRASE_4):  q^ (gone_BAD)\n"
                                        " Phrase defined in source (one)\n"
                                        " Used in [WHERE] a definition\n"
                                        "1) Undefined: (missing)\n"
                                        " Referenced in (PHRASE_8):  (missing_BAD) [ONE]: {\n"
                                        "[1]  k^ (lost_BAD)\n"
                                        "[.]\n"
                                        " }\n"
                                        "\n"
                                        " Phrase defined in source (two)\n"
                                        " Used by cmd: other^\n"
                                        "2) Undefined: (lost)\n"
                                        " Referenced in (PHRASE_9):  k^ (lost_BAD)\n"
                                        " Phrase defined in source (two)\n"
                                        " Used in [WHERE] a definition\n"));
    out_.clear();
    // The recorded messages and the listing text are both emptied, so the checks below see only
    // what an empty database writes.
    out_.textOutput.text.clear();
    docs_->clear();
    docs_->showCommands();
    docs_->showDefines();
    docs_->showPhrases();
    docs_->showCommand(QStringLiteral("x"));
    docs_->showUndefinedPhraseRefs();
    // The second "No commands defined" comes from showCommand, which also writes its not-found
    // line to the listing. showUndefinedPhraseRefs gives no warning for an empty database and
    // reports through the listing alone.
    EXPECT_EQ(warnings(),
              (QStringList{"CommandDoc: No commands defined", "CommandDoc: No named Defines",
                           "CommandDoc: No defined Phrases", "CommandDoc: No commands defined"}));
    EXPECT_EQ(listing(), QStringLiteral("COMMAND NAME NOT FOUND: x\n"
                                        "Show unlinked names\n"
                                        "OK: No unlinked named objects\n"));
}

} // namespace

// The parser: readers and their bounds, positions and marks, error texts, help, file names,
// continuation lines and custom splitting rules.
#include "module/src/parse.h"

#include "base/src/baseexception.h"
#include "base/tests/errorof.h"
#include "module/src/keyword.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kelvor::test::errorOf;

using kelvor::InputLine;
using kelvor::IParse;
using kelvorxd::Parse;
using kelvorxd::ParseTavi;

// Wraps a text as an input line of "test.dat", numbered 1 unless told otherwise.
InputLine line(const QString& text, uint32_t n = 1)
{
    return InputLine(text, QStringLiteral("test.dat"), n, false, false);
}

// Each reader reports one of four results: read, out of range, not of this kind, or nothing there.
// Only a successful read moves the parser, so a command can try one reader after another on the
// same word.
TEST(Parse, ReadersRespectBoundsAndFailedReadsMoveNothing)
{
    struct Case {
        const char* text;
        IParse::RetCode rc;
    };
    Parse p;
    // Loads the one parser anew for each text, so every read starts at token 0. The index must
    // then be 1 after a success and 0 after any failure.
    auto check = [&](const char* text, auto read, IParse::RetCode expected) {
        p.clear();
        p.addTokens(line(QString::fromUtf8(text)));
        const IParse::RetCode rc = read();
        EXPECT_EQ(rc, expected) << text;
        EXPECT_EQ(p.getTokenIndex(), rc == IParse::rcOK ? 1 : 0) << text;
    };
    // The bounds 1 and 10 are included. A whole number outside them is a range error, while a
    // fraction, an exponent or a quoted digit is not an integer at all.
    int i = 0;
    for (const Case& c :
         {Case{"5", IParse::rcOK}, Case{"10", IParse::rcOK}, Case{"0", IParse::rcRange},
          Case{"11", IParse::rcRange}, Case{"x", IParse::rcBad}, Case{"1.5", IParse::rcBad},
          Case{"1e3", IParse::rcBad}, Case{"'5'", IParse::rcBad}, Case{"", IParse::rcMiss}})
        check(
            c.text, [&] { return p.isInt(&i, nullptr, 1, 10); }, c.rc);
    // A negative number is still a number, so "-1" is out of range rather than bad. 4294967295 is
    // the largest value that fits, and one more is out of range.
    uint32_t u = 0;
    check(
        "-1", [&] { return p.isUInt(&u); }, IParse::rcRange);
    check(
        "4294967295", [&] { return p.isUInt(&u); }, IParse::rcOK);
    check(
        "4294967296", [&] { return p.isUInt(&u); }, IParse::rcRange);
    // The lowest 64-bit value has to be read although its digits without the sign exceed the
    // largest positive one. A number too long for 64 bits is reported and not wrapped.
    int64_t l = 0;
    check(
        "-9223372036854775808", [&] { return p.isLong(&l); }, IParse::rcOK);
    check(
        "99999999999999999999", [&] { return p.isLong(&l); }, IParse::rcRange);
    // The largest unsigned 64-bit value passes when only a lower bound is given, so the default
    // upper bound must not be a signed maximum.
    uint64_t ul = 0;
    check(
        "18446744073709551615", [&] { return p.isULong(&ul, nullptr, 1); }, IParse::rcOK);
    EXPECT_EQ(ul, UINT64_MAX);
    check(
        "0", [&] { return p.isULong(&ul, nullptr, 1); }, IParse::rcRange);
    double d = 0;
    // A number may begin with its point or a plus sign, and the exponent letter may be of either
    // case.
    check(
        "-.5", [&] { return p.isDouble(&d, nullptr, -1, 1); }, IParse::rcOK);
    EXPECT_EQ(d, -0.5);
    check(
        "1e-3", [&] { return p.isDouble(&d); }, IParse::rcOK);
    check(
        "+2.5E2", [&] { return p.isDouble(&d); }, IParse::rcOK);
    EXPECT_EQ(d, 250.0);
    // Too large for a double is a range error. Too small, as in 1e-999 below, is accepted.
    check(
        "1e999", [&] { return p.isDouble(&d); }, IParse::rcRange);
    check(
        "1e-999", [&] { return p.isDouble(&d); }, IParse::rcOK);
    // The C library's strtod() takes "inf", "nan" and hexadecimal numbers. Here they are ordinary
    // words, and a reader built on that function would have to refuse them itself.
    check(
        "inf", [&] { return p.isDouble(&d); }, IParse::rcBad);
    check(
        "nan", [&] { return p.isDouble(&d); }, IParse::rcBad);
    check(
        "0x10", [&] { return p.isDouble(&d); }, IParse::rcBad);
    check(
        "2", [&] { return p.isDouble(&d, nullptr, 0, 1); }, IParse::rcRange);
    // Starts true so that "OFF" has to change it, and "yes" has to change it back. A lone "o"
    // begins both "on" and "off" and is refused.
    bool b = true;
    check(
        "OFF", [&] { return p.isBool(&b); }, IParse::rcOK);
    EXPECT_FALSE(b);
    check(
        "yes", [&] { return p.isBool(&b); }, IParse::rcOK);
    EXPECT_TRUE(b);
    check(
        "o", [&] { return p.isBool(&b); }, IParse::rcBad);
    // A name must be quoted and must not be empty. isString() is wider: it takes an empty quoted
    // text and, unless its third argument is false, a bare word too. The help word "?" and a quote
    // left open are no text for it.
    QString s;
    check(
        "'a b'", [&] { return p.isName(&s); }, IParse::rcOK);
    EXPECT_EQ(s, QStringLiteral("a b"));
    check(
        "bare", [&] { return p.isName(&s); }, IParse::rcBad);
    check(
        "''", [&] { return p.isName(&s); }, IParse::rcBad);
    check(
        "''", [&] { return p.isString(&s); }, IParse::rcOK);
    check(
        "'open", [&] { return p.isString(&s); }, IParse::rcBad);
    check(
        "bare", [&] { return p.isString(&s, nullptr, false); }, IParse::rcBad);
    check(
        "?", [&] { return p.isString(&s); }, IParse::rcBad);
}

// Texts as read: quotes removed, a backslash before a backslash or the text's own quote
// taken as an escape and any other kept, bare words as typed, texts beyond ASCII decoded.
TEST(Parse, TextsReadWithTheirEscapesResolved)
{
    struct Case {
        const char* line;
        const char* text; // UTF-8
    };
    // The C++ literals double each backslash. The line 'a\\b' and the line 'a\b' both read as a\b:
    // in the first the backslash escapes another, in the second it stands before a plain letter
    // and is kept. It is also kept before the other kind of quote.
    const Case cases[] = {
        {"'a b'", "a b"},
        {"\"it's\"", "it's"},
        {"'d\\'x'", "d'x"},
        {"\"x\\\"y\"", "x\"y"},
        {"'a\\\\b'", "a\\b"},
        {"'a\\b'", "a\\b"},
        {"'a\\\"b'", "a\\\"b"},
        {"'\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80'", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"},
        {"bare", "bare"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"''", ""},
        {"'; not a comment'", "; not a comment"},
    };
    for (const Case& c : cases) {
        Parse p;
        p.addTokens(line(QString::fromUtf8(c.line)));
        // Given a value beforehand, so that the case of the empty text shows the result being
        // written and not merely left empty.
        QString text = QStringLiteral("unchanged");
        EXPECT_EQ(p.isString(&text), IParse::rcOK) << c.line;
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.line;
        // The whole text was a single token, blanks and semicolon included.
        EXPECT_FALSE(p.isToken()) << c.line;
    }
}

TEST(Parse, MarksReadOnTheirOwn)
{
    Parse p(line(QStringLiteral("a 1 2")));
    // createMark() hands the mark over to the caller, who has to delete it.
    std::unique_ptr<IParse::IMark> m(p.createMark(1));
    // A read through a mark moves the mark from 1 to 2 and leaves the parser's own position at 0,
    // which lets a command look ahead.
    EXPECT_EQ(p.toInt(m.get()), 1);
    EXPECT_EQ(p.getTokenIndex(m.get()), 2);
    EXPECT_EQ(p.getTokenIndex(), 0);
    p.decrement(m.get());
    EXPECT_EQ(p.getToken(m.get()), "1");
    EXPECT_EQ(p.getToken(), "a");
}

TEST(Parse, KeywordsConsumeOnlyOnAMatch)
{
    Parse p(line(QStringLiteral("prog quit -gui x")));
    uint32_t index = 0;
    // "prog" is accepted as a short form of "program". Table entries are numbered from 1, which
    // leaves 0 free to mean no match.
    EXPECT_EQ(p.isKeyword("program", &index), IParse::rcOK);
    EXPECT_EQ(index, 1u);
    // Commas separate the entries, and the words between two commas share one number. "quit"
    // therefore gives 2.
    EXPECT_EQ(p.isKeyword("call,quit^ exit^ stop^", &index), IParse::rcOK);
    EXPECT_EQ(index, 2u);
    // A failed check stays on "-gui", so the next table is offered the same word.
    EXPECT_EQ(p.isKeyword("call,load", &index), IParse::rcBad);
    EXPECT_EQ(p.getToken(), "-gui");
    EXPECT_EQ(p.toKeyword(QStringLiteral("call,-gui")), 2u);
    // This form returns the number itself: 0 without moving when nothing matches, otherwise the
    // entry with the word consumed. After the match on "x" the line is used up, hence the rcMiss
    // below.
    EXPECT_EQ(p.keywordTestEnum("y,z"), 0u);
    EXPECT_EQ(p.keywordTestEnum("y,x"), 2u);
    EXPECT_EQ(p.isKeyword("x"), IParse::rcMiss);
}

// Commands offer the same words to table after table, by position and by mark, and the words
// change under them (script values, stripped parts, a new line): every answer is that of the
// word standing there at the call.
TEST(Parse, KeywordAnswersFollowTheWordAtThePosition)
{
    const char* table = "alpha,beta,gamma,delta,epsilon,zeta,eta,theta";
    Parse p(line(QStringLiteral("ALPHA beta Gamma delta EPSILON zeta")));
    // The words are visited from last to first and several times over, so an answer remembered for
    // one position would show if it were given for another. Word i of the line is entry i + 1 of
    // the table.
    for (int round = 0; round < 3; ++round) {
        for (int i = 5; i >= 0; --i) {
            std::unique_ptr<IParse::IMark> m(p.createMark(i));
            uint32_t index = 0;
            EXPECT_EQ(p.isKeyword(table, &index, m.get()), IParse::rcOK) << i;
            EXPECT_EQ(index, uint32_t(i + 1)) << i;
        }
    }
    uint32_t index = 0;
    // Position 0 has already answered 1 for "ALPHA". After the replacement it must answer 8.
    p.replaceToken(0, "theta");
    EXPECT_EQ(p.isKeyword(table, &index), IParse::rcOK);
    EXPECT_EQ(index, 8u);
    // The second mark is not part of what is stripped: from 1 up to 3 takes out "beta" and
    // "Gamma". "delta" moves to position 1, so the table answers 4 there.
    std::unique_ptr<IParse::IMark> first(p.createMark(1));
    std::unique_ptr<IParse::IMark> last(p.createMark(3));
    p.stripTokens(first.get(), last.get());
    std::unique_ptr<IParse::IMark> m(p.createMark(1));
    EXPECT_EQ(p.isKeyword(table, &index, m.get()), IParse::rcOK);
    EXPECT_EQ(index, 4u);
    // Position 0 last held "theta", entry 8. The new line puts "ETA" there, entry 7.
    p.clear();
    p.addTokens(line(QStringLiteral("ETA")));
    EXPECT_EQ(p.isKeyword(table, &index), IParse::rcOK);
    EXPECT_EQ(index, 7u);
}

// A table whose answers are kept per word answers as the table itself does, word after word
// and with the synonym switch turned between, and leaves the same record for errors and help.
TEST(Parse, KeptKeywordAnswersAreTheTables)
{
    constexpr std::string_view table = "data,model,plot,program,project,-test";
    // Whole words, short forms that fit one or several entries, and words that can match none,
    // such as quoted, bracketed and help words. "model" comes twice, so that it is also asked
    // again within one pass.
    const char* words[] = {"model", "MOD", "pl", "pro", "prog", "program", "-test", "test",
                           "p",     "d",   "'model'", "?", "[model]", "zebra", "model"};
    // Declared outside the loops, so what is learned in one pass is used by the parsers of the
    // next ones.
    kelvor::keyword::WordMemo<int> known;
    for (int pass = 0; pass < 4; ++pass) {
        // The switch changes with each pass while the kept answers stay, so an answer found with
        // synonyms allowed must not be given when they are not, nor the other way round.
        kelvor::matchSynonymsAllowed(pass % 2 == 0);
        for (const char* word : words) {
            SCOPED_TRACE(std::string(word) + (pass % 2 ? " (no synonyms)" : ""));
            Parse plain(line(QString::fromLatin1(word) + QStringLiteral(" x")));
            Parse kept(line(QString::fromLatin1(word) + QStringLiteral(" x")));
            uint32_t a = 0;
            uint32_t b = 0;
            EXPECT_EQ(kept.isKeyword(table, known, &b), plain.isKeyword(table, &a));
            EXPECT_EQ(b, a);
            EXPECT_EQ(kept.getTokenIndex(), plain.getTokenIndex());
            // The error text is built from the record of checks. Equal texts show that a kept
            // answer leaves the same record as a real look at the table.
            EXPECT_EQ(errorOf([&] { kept.checkError(IParse::rcBad); }),
                      errorOf([&] { plain.checkError(IParse::rcBad); }));
        }
    }
    // The switch applies to every parser, so it is turned on again for the tests that follow.
    kelvor::matchSynonymsAllowed(true);
}

// The toX() readers throw at once, while the isX() readers only leave a record that checkError()
// turns into a text. Both ways must lead to the same wording.
TEST(Parse, StandardErrorTexts)
{
    struct Case {
        const char* text;
        std::function<void(const Parse&)> read;
        const char* message;
    };
    // A bound equal to the type's limit is not mentioned: from 1 to 2147483647 reads as "at least
    // 1", from 1 to 10 names both ends. When the word is missing, the text names the one before
    // it, if there is one.
    const Case cases[] = {
        {"call line 0",
         [](const Parse& p) {
             p.increment();
             p.increment();
             p.toInt(nullptr, 1, 2147483647);
         },
         "Value \"0\" is out of range: expected an integer of at least 1."},
        {"x 11",
         [](const Parse& p) {
             p.increment();
             p.toInt(nullptr, 1, 10);
         },
         "Value \"11\" is out of range: expected an integer from 1 to 10."},
        {"call line",
         [](const Parse& p) {
             p.increment();
             p.increment();
             p.toInt();
         },
         "Missing integer after \"line\"."},
        {"line x",
         [](const Parse& p) {
             p.increment();
             p.toInt();
         },
         "\"x\" is not a valid integer."},
        // A quote or bracket that is not closed is no text.
        {"title \"abc",
         [](const Parse& p) {
             p.increment();
             p.toString();
         },
         "\"\"abc\" is not a valid text."},
        {"title [a",
         [](const Parse& p) {
             p.increment();
             p.toString();
         },
         "\"[a\" is not a valid text."},
        {"foo",
         [](const Parse& p) {
             p.isKeyword("model,program");
             p.checkError(IParse::rcBad);
         },
         "Unrecognized keyword \"foo\"."},
        {"model qqq",
         [](const Parse& p) {
             p.increment();
             p.checkError(IParse::rcExtra);
         },
         "Unexpected word \"qqq\"."},
        {"model",
         [](const Parse& p) {
             p.increment();
             p.toKeyword("new,save");
         },
         "Missing keyword after \"model\"."},
        {"", [](const Parse& p) { p.toKeyword("new,save"); }, "Missing keyword."},
        {"echo maybe x",
         [](const Parse& p) {
             p.increment();
             p.toDVect3();
         },
         "\"maybe\" is not a valid vector (x,y,z)."},
        // A vector of the other dimension's size is refused at its first component.
        {"vector (1,2)",
         [](const Parse& p) {
             p.increment();
             p.toDVect3();
         },
         "\"1\" is not a valid vector (x,y,z)."},
        {"vector (1,2,3)",
         [](const Parse& p) {
             p.increment();
             p.toDVect2();
         },
         "\"1\" is not a valid vector (x,y)."},
        // A component beyond the double range is named, not the vector's first.
        {"vector (1, 2, 1e309)",
         [](const Parse& p) {
             p.increment();
             p.toDVect3();
         },
         "Value \"1e309\" is out of range: expected a vector (x,y,z)."},
        {"vector (-1e400,2)",
         [](const Parse& p) {
             p.increment();
             p.toDVect2();
         },
         "Value \"-1e400\" is out of range: expected a vector (x,y)."},
        {"model gravity 5 junk",
         [](const Parse& p) {
             p.increment();
             p.increment();
             p.toDouble();
             p.requireEnd();
         },
         "Unexpected word \"junk\"."},
        {"call",
         [](const Parse& p) {
             p.increment();
             p.toFilename("dat");
         },
         "Missing file name after \"call\"."},
    };
    // A new parser for each case, so no record of an earlier check can enter the text.
    for (const Case& c : cases) {
        Parse p(line(QString::fromUtf8(c.text)));
        EXPECT_EQ(errorOf<Exception>([&] { c.read(p); }), c.message) << c.text;
    }
    // The text is passed on as it is. Neither "{}" nor "%1" may be taken for a place to fill in.
    Parse p(line(QStringLiteral("x")));
    EXPECT_EQ(errorOf<Exception>([&] { p.throwError(QStringLiteral("As {} is: %1")); }),
              "As {} is: %1");
}

// The dispatch records the failed keyword checks of the command objects it passes over in bulk
// (expectKeywords); errors and help read the record as if each check had been made in turn,
// and the record keeps at most 64 checks per position, the bulk ones counted in.
TEST(Parse, FailedChecksRecordedInBulkReadAsMadeInTurn)
{
    using Read = std::function<void(const Parse&)>;
    // This check names its bounds in the error text, which tells it apart from the keyword checks
    // recorded in bulk.
    const Read intTo10 = [](const Parse& p) {
        int v = 0;
        p.isInt(&v, nullptr, 1, 10);
    };
    // Null is passed because only the record of the check matters here, not the vector.
    const Read vector = [](const Parse& p) { p.isDVect3(nullptr); };
    const Read table = [](const Parse& p) { p.isKeyword("new,save"); };
    struct Case {
        const char* text;
        int before; // bulk checks before the read
        const Read* read;
        int after; // bulk checks after it
        IParse::RetCode code;
        const char* message;
    };
    // The count decides which check comes last. With 63 before it the integer check is the 64th
    // and is named; with 64 it is dropped and the text falls back to the keyword one. For 40, 1
    // and 40 the limit is reached inside the second bulk, so a keyword check is last. Bulk checks
    // add no words to the help, as they carry no table.
    const Case cases[] = {
        {"x 11", 3, &intTo10, 0, IParse::rcRange,
         "Value \"11\" is out of range: expected an integer from 1 to 10."},
        {"x 11", 3, &intTo10, 0, IParse::rcBad,
         "Value \"11\" is out of range: expected an integer from 1 to 10."},
        // The last check made decides.
        {"x 11", 0, &intTo10, 3, IParse::rcRange, "Value \"11\" is out of range."},
        {"x y", 0, &intTo10, 2, IParse::rcBad, "Unrecognized keyword \"y\"."},
        {"x y", 63, &intTo10, 0, IParse::rcBad, "\"y\" is not a valid integer."},
        // Past the limit a check is not recorded.
        {"x y", 64, &intTo10, 0, IParse::rcBad, "Unrecognized keyword \"y\"."},
        {"x y", 40, &intTo10, 40, IParse::rcBad, "Unrecognized keyword \"y\"."},
        {"x (1, 2, 1e309)", 2, &vector, 0, IParse::rcRange,
         "Value \"1e309\" is out of range: expected a vector (x,y,z)."},
        {"x ?", 5, &table, 3, IParse::rcBad, "helpExpected here:\n    keyword: new, save"},
        {"x ?", 63, &table, 30, IParse::rcBad, "helpExpected here:\n    keyword: new, save"},
        {"x ?", 64, &table, 0, IParse::rcBad, "helpNothing further is expected here."},
        {"x ?", 70, nullptr, 0, IParse::rcBad, "helpNothing further is expected here."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.before) + "/" +
                     std::to_string(c.after));
        Parse p(line(QString::fromUtf8(c.text)));
        // Past the first word, so that all checks of a case are recorded at the position of the
        // second.
        p.increment();
        p.expectKeywords(c.before);
        if (c.read)
            (*c.read)(p);
        p.expectKeywords(c.after);
        EXPECT_EQ(errorOf<Exception>([&] { p.checkError(c.code); }), c.message);
        // A new command starts a new record.
        p.clear();
        // Even a record that was full must be empty after clear().
        p.addTokens(line(QStringLiteral("x y")));
        p.increment();
        EXPECT_EQ(errorOf<Exception>([&] { p.checkError(IParse::rcBad); }),
                  "Unrecognized keyword \"y\".");
    }
}

// Asking for help uses the normal route: the command makes its checks, all fail on "?", and
// checkError() lists what they looked for in the order they were made.
TEST(Parse, HelpWordListsWhatWasLookedFor)
{
    Parse p(line(QStringLiteral("model ?")));
    p.increment();
    EXPECT_TRUE(p.hasHelpToken());
    EXPECT_TRUE(p.isHelp());
    // "-moo" can be typed but is missing from the list below: a word with a leading minus is not
    // shown in the help.
    EXPECT_NE(p.isKeyword("new,save,-moo"), IParse::rcOK);
    int i = 0;
    EXPECT_NE(p.isInt(&i, nullptr, 1, 5), IParse::rcOK);
    p.addHelp(QStringLiteral("TAVI symbol"));
    const std::string message = errorOf<Exception>([&] { p.checkError(IParse::rcBad); });
    EXPECT_EQ(message, "helpExpected here:\n    keyword: new, save\n    an integer from 1 to 5\n"
                       "    TAVI symbol");
    // Quoted, the question mark is a text and asks for nothing.
    Parse q(line(QStringLiteral("model '?'")));
    q.increment();
    EXPECT_FALSE(q.hasHelpToken());
}

TEST(Parse, FileNamesGetTheirDefaultExtension)
{
    // Reading looks at which files exist, so the test works in a directory of its own that holds
    // nothing but run.edat.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Kept so that the process can leave the temporary directory before that is removed at the end
    // of the test.
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QFile f(QStringLiteral("run.edat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        const char* text;
        bool forReading;
        const char* name;
    };
    // For writing, the first extension is added. For reading, the extensions are tried against the
    // disk: run.edat exists and run.dat does not, so "run" becomes run.edat, while "gone" matches
    // no file and gets the first one. An extension already given is kept, and the dot in
    // "dir.d/run" belongs to the directory.
    const Case cases[] = {
        {"run", false, "run.dat"},
        {"run", true, "run.edat"},
        {"run.txt", true, "run.txt"},
        {"'my file'", false, "my file.dat"},
        {"dir.d/run", false, "dir.d/run.dat"},
        {"gone", true, "gone.dat"},
    };
    for (const Case& c : cases) {
        Parse p(line(QString::fromUtf8(c.text)));
        EXPECT_EQ(p.toFilename("dat edat", c.forReading), QString::fromUtf8(c.name)) << c.text;
    }
    Parse p(line(QStringLiteral("x")));
    // With no extension to add, the name stays as typed.
    EXPECT_EQ(p.toFilename(""), QStringLiteral("x"));
    QDir::setCurrent(old);
}

TEST(Parse, ContinuedLinesJoinIntoOneCommand)
{
    Parse p;
    // True asks for another line. The "&" counts as the last thing on its line even with a comment
    // after it.
    EXPECT_TRUE(p.addTokens(line(QStringLiteral("model gravity &  ; first"), 7)));
    EXPECT_FALSE(p.addTokens(line(QStringLiteral("   (0,0,-10) x"), 8)));
    ASSERT_EQ(p.getOriginalInput().size(), 2);
    EXPECT_EQ(p.getOriginalInput()[1].text_, QStringLiteral("   (0,0,-10) x"));
    // model, gravity, 0, 0, -10 and x. The "&", the comment and the vector's punctuation are no
    // tokens.
    EXPECT_EQ(p.getNumberOfTokens(), 6);
    EXPECT_EQ(p.getLine(), 7);
    p.increment();
    p.increment();
    // Line and extent belong to the current token, not to the command as a whole. The first
    // component stands in the second input line (index 1, numbered 8), at column 4 behind three
    // blanks and the parenthesis.
    EXPECT_EQ(p.getLineNumber(), 1);
    EXPECT_EQ(p.getLine(), 8);
    EXPECT_EQ(p.getTokenExtent(), IVect2(4, 4));
    EXPECT_EQ(p.toDVect3(), DVect3(0, 0, -10));
    EXPECT_EQ(p.getTokenExtent(), IVect2(13, 13));
    EXPECT_EQ(p.getSource(), QStringLiteral("test.dat"));
    QString text;
    p.clear();
    // The optional text receives the line without its comment and the blank before it. The
    // semicolon inside the quotes starts no comment.
    EXPECT_FALSE(p.addTokens(line(QStringLiteral("a 'b;c' ; d")), &text));
    EXPECT_EQ(text, QStringLiteral("a 'b;c'"));
    EXPECT_EQ(p.getNumberOfTokens(), 2);
    EXPECT_EQ(p.getLine(), 1);
}

// A parser cleared between commands holds each command's input lines and no others, whatever
// the commands before it held; a copy of the lines taken before a clear keeps them.
TEST(Parse, EachCommandHoldsItsOwnInputLines)
{
    struct Case {
        QStringList texts; // the command's lines, continued all but the last
        bool copied;       // a copy of the lines is kept past the clear
    };
    const Case cases[] = {
        {{"model title 'a'"}, false},
        {{"model title 'b'"}, true},
        {{"model gravity &", "(0,0,-10)"}, false},
        {{"model title 'c'"}, false},
        {{"model title 'd'"}, true},
        {{"model gravity &", "(0,0,-1)"}, true},
        {{"model title 'e'"}, false},
    };
    // One parser for all commands, cleared between them as a command loop would do, so anything
    // left over from one would show in the next.
    ParseTavi p;
    std::vector<QList<InputLine>> copies;
    std::vector<QStringList> copied;
    uint32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join('|').toStdString());
        const uint32_t first = n + 1;
        for (const QString& text : c.texts)
            p.addTokens(InputLine(text, QStringLiteral("s%1.dat").arg(first), ++n, false, false));
        const QList<InputLine>& lines = p.getOriginalInput();
        ASSERT_EQ(lines.size(), c.texts.size());
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text_, c.texts[i]);
            EXPECT_EQ(lines[i].line_, first + uint32_t(i));
            EXPECT_EQ(lines[i].source_, QStringLiteral("s%1.dat").arg(first));
        }
        EXPECT_EQ(p.getLine(), int(first));
        if (c.copied) {
            // A QList copy shares its data with the original until one of them changes. The
            // clear() below must therefore not reach into this copy.
            copies.push_back(lines);
            copied.push_back(c.texts);
        }
        p.clear();
        EXPECT_TRUE(p.getOriginalInput().isEmpty());
    }
    // Checked only after every command has been read, when the parser has had all chances to reuse
    // its storage.
    for (size_t k = 0; k < copies.size(); ++k) {
        QStringList texts;
        for (const InputLine& l : copies[k])
            texts << l.text_;
        EXPECT_EQ(texts, copied[k]);
    }
}

// A token replaced by a text reads as if the line had held the text there: a vector's
// delimiters still mark it as one, a quoted text is one token, nothing is split again.
TEST(Parse, ReplacedTokensReadAsIfTyped)
{
    Parse p;
    p.addTokens(line(QStringLiteral("model gravity @g x")));
    // One token becomes three, so the count goes from 4 to 6.
    p.replaceToken(2, "(0,0,-10)");
    EXPECT_EQ(p.getNumberOfTokens(), 6);
    p.increment();
    p.increment();
    // The extent is still that of "@g" in the line as typed, columns 14 and 15, and the original
    // input is unchanged. A message can thus point at what the user wrote.
    EXPECT_EQ(p.getTokenExtent(), IVect2(14, 15));
    EXPECT_EQ(p.toDVect3(), DVect3(0, 0, -10));
    EXPECT_EQ(p.getToken(), IString("x"));
    EXPECT_EQ(p.getOriginalInput()[0].text_, QStringLiteral("model gravity @g x"));

    Parse q;
    q.addTokens(line(QStringLiteral("model title [t]")));
    // The semicolon comes with the replacement and is not searched for comments again.
    q.replaceToken(2, "'a ; b'");
    q.increment();
    q.increment();
    EXPECT_EQ(q.toString(), QStringLiteral("a ; b"));
    EXPECT_FALSE(q.isToken());
    // A value that is no token at all leaves its delimiters only.
    Parse r;
    r.addTokens(line(QStringLiteral("a @e b")));
    // The token disappears, and the blanks that stood on either side of it now both precede "b".
    r.replaceToken(1, "");
    EXPECT_EQ(r.getNumberOfTokens(), 2);
    r.increment();
    EXPECT_EQ(r.getSkipped(), std::string("  "));
}

// The secret of a "program mail password" command is masked in the line that holds it,
// whichever line of a continued command that is.
TEST(Parse, MaskedLinesHideTheMailPassword)
{
    struct Case {
        std::vector<const char*> lines;
        std::vector<const char*> shown;
    };
    // The word is replaced by eight asterisks whatever its length, a quoted one together with its
    // quotes. The command counts with or without "program" in front, but not after another word
    // such as "model". The lines of a definition are shown unchanged, since they are not commands
    // of their own.
    const Case cases[] = {
        {{"program mail password secret"}, {"program mail password ********"}},
        {{"program &", "mail &", "password secret3"}, {"program &", "mail &", "password ********"}},
        {{"mail password &", "  'a b' ; x"}, {"mail password &", "  ******** ; x"}},
        {{"program mail list"}, {"program mail list"}},
        {{"model mail password x"}, {"model mail password x"}},
        {{"define password a", "mail password x", "end"},
         {"define password a", "mail password x", "end"}},
    };
    for (const Case& c : cases) {
        ParseTavi p;
        // The lines are added one by one, as the parser must follow the command across its
        // continued lines to know which word to hide.
        for (const char* text : c.lines)
            p.addTokens(line(QString::fromUtf8(text)));
        std::vector<std::string> shown;
        for (int i = 0; i < int(p.getOriginalInput().size()); ++i)
            shown.push_back(p.maskedLine(i).toStdString());
        EXPECT_EQ(shown, std::vector<std::string>(c.shown.begin(), c.shown.end())) << c.lines[0];
    }
}

// A definition is gathered whole by the script-aware parser: each case lists its lines, and
// the number of lines after which the command is complete (0: still open at the end).
TEST(Parse, ScriptParserGathersADefinitionUpToItsEnd)
{
    struct Case {
        QStringList lines;
        int complete;
        int tokens; // of the command's header
    };
    // The token count covers the header only: "define f a b" has 4 however long the body is. "def"
    // is the shortest form taken for "define", so "de f" is complete after one line. After "x = 1
    // + &" the word "end" continues the statement, and the last line of that case closes the
    // definition.
    const Case cases[] = {
        {{"define f a b", "  x = a", "END ; done", "model x"}, 3, 4},
        {{"-define f", "end"}, 2, 2},
        {{"def f", "end"}, 2, 2},
        {{"DEFIN f", "end"}, 2, 2},
        {{"tavi define f a", "end"}, 2, 4},
        {{"tavi operator plus(a, b)", "end"}, 2, 5},
        {{"tavi op plus(a)", "end"}, 2, 4},
        {{"TAVI Def f", "end"}, 2, 3},
        // an "end" in a command section, after a continued line, or quoted does not close it
        {{"define f", "command", "  end", "END_COMMAND", "end"}, 5, 2},
        {{"define f", "x = 1 + &", "end", "'end'", "end"}, 5, 2},
        {{"define f &", "  a", "return a", "end"}, 4, 3},
        // no name, or a word that opens nothing: one line is the whole command
        {{"define", "end"}, 1, 1},
        {{"tavi list", "end"}, 1, 2},
        {{"defines f", "end"}, 1, 2},
        {{"de f", "end"}, 1, 2},
        {{"d f", "end"}, 1, 2},
        // "tavi" only in full, as the command loop takes it: "t" and "ta" are other commands
        {{"t define f", "end"}, 1, 3},
        {{"ta op plus(a)", "end"}, 1, 4},
        {{"define f", "  return 1"}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        ParseTavi p;
        int complete = 0;
        // Stops at the first line after which the parser wants no more, so "model x" in the first
        // case is not given to it.
        for (int i = 0; i < c.lines.size() && complete == 0; ++i) {
            if (!p.addTokens(line(c.lines[i], uint32_t(i + 1))))
                complete = i + 1;
        }
        EXPECT_EQ(complete, c.complete);
        // A definition still open has kept every line given so far.
        EXPECT_EQ(p.getOriginalInput().size(), complete ? complete : c.lines.size());
        EXPECT_EQ(p.getNumberOfTokens(), c.tokens);
        EXPECT_EQ(p.getLine(), 1);
        EXPECT_EQ(p.inDefinition(), complete == 0);
        // Clearing also gives up a definition that is still open. The "end" below must then be a
        // command of its own, complete in one line.
        p.clear();
        EXPECT_FALSE(p.inDefinition());
        EXPECT_FALSE(p.addTokens(line(QStringLiteral("end"))));
    }
    // The plain parser gathers nothing.
    Parse plain;
    // False at once: to this parser the header is a complete command.
    EXPECT_FALSE(plain.addTokens(line(QStringLiteral("define f a"))));
}

TEST(Parse, CommentCharactersOfItsOwn)
{
    Parse p;
    // The new set replaces the default one, so ";" is now an ordinary word.
    p.setCommentChars(QStringLiteral("%"));
    // The characters are read in pairs of opening and closing, which adds "<" with ">" to the two
    // usual quotes. The token read below keeps its delimiters.
    p.setStringChars(QStringLiteral("\"\"''<>"));
    p.addTokens(line(QStringLiteral("a ; <b c> % rest")));
    ASSERT_EQ(p.getNumberOfTokens(), 3);
    p.increment();
    EXPECT_EQ(p.getToken(), ";");
    p.increment();
    EXPECT_EQ(p.getToken(), "<b c>");
}

TEST(Parse, VectorsNeedTheirParentheses)
{
    Parse p(line(QStringLiteral("(1,2,3) (4, 5) 1 2 3 (1,2,3 x) (1,2")));
    DVect3 v3;
    DVect2 v2;
    EXPECT_EQ(p.isDVect3(&v3), IParse::rcOK);
    EXPECT_EQ(v3, DVect3(1, 2, 3));
    // The next group has two components. The failed read must leave the position at its start so
    // that isDVect2() can take it.
    EXPECT_EQ(p.isDVect3(&v3), IParse::rcBad);
    EXPECT_EQ(p.isDVect2(&v2), IParse::rcOK);
    EXPECT_EQ(v2, DVect2(4, 5));
    // Three numbers without parentheses do not make a vector, though their count is right.
    EXPECT_EQ(p.isDVect3(&v3), IParse::rcBad);
    p.increment();
    p.increment();
    p.increment();
    // The parenthesis closes only after "x" and not after the third component, so this is no
    // vector either.
    EXPECT_EQ(p.isDVect3(&v3), IParse::rcBad);
    p.increment();
    p.increment();
    p.increment();
    p.increment();
    EXPECT_EQ(p.isDVect2(&v2), IParse::rcBad); // no closing parenthesis
    // Tokens 0 to 4 were read as vectors, the three bare numbers moved the position to 8, and the
    // group with "x" moved it to 12. The failed read leaves it there.
    EXPECT_EQ(p.getTokenIndex(), 12);
}

TEST(Parse, VariantsBooleansAndTheTokenToolkit)
{
    Parse p(line(QStringLiteral("5 2.5 (1,2,3) abc 'q' check a windows b")));
    // The type follows from the look of the word: whole number, number with a point, vector in
    // parentheses, and otherwise text.
    EXPECT_EQ(p.toVariant(), QVariant(5));
    EXPECT_EQ(p.toVariant(), QVariant(2.5));
    EXPECT_EQ(p.toVariant().value<DVect3>(), DVect3(1, 2, 3));
    EXPECT_EQ(p.toVariant(), QVariant(QStringLiteral("abc")));
    // "'q'" is no boolean, so the given default is returned and the word stays for the next
    // reader.
    EXPECT_EQ(p.toBool(nullptr, true), true);
    EXPECT_EQ(p.getToken(), "'q'");
    EXPECT_EQ(p.toString(), QStringLiteral("q"));
    // The result is an index into the whole line, not a distance from the current position. The
    // vector counts as three tokens, which puts "windows" at 9.
    const int w = p.findKeyword("windows");
    EXPECT_EQ(w, 9);
    std::unique_ptr<IParse::IMark> m1(p.createMark(w));
    std::unique_ptr<IParse::IMark> m2(p.createMark(w + 1));
    // The end mark is excluded, so exactly one token goes and 11 become 10.
    p.stripTokens(m1.get(), m2.get());
    EXPECT_EQ(p.getNumberOfTokens(), 10);
    EXPECT_EQ(p.findKeyword("windows"), -1);
    QList<QPair<int, int>> extents;
    QStringList words;
    // tokenize() works on the text it is given and not on the parser's line. The extent, columns 2
    // to 6, includes the quotes, while the word comes without them.
    p.tokenize(QStringLiteral("a 'b c'"), &extents, &words);
    EXPECT_EQ(words, (QStringList{QStringLiteral("a"), QStringLiteral("b c")}));
    EXPECT_EQ(extents[1], qMakePair(2, 6));
    EXPECT_EQ(Parse::convertToDelimited("a b"), "\"a b\"");
}

// A parser without any token must still be able to say where it stands, as an error on an empty
// line needs a source and a line number.
TEST(Parse, EmptyLineHasItsPositionAndTypes)
{
    kelvorxd::ParseTavi p(InputLine(QString(), QStringLiteral("Command Line"), 1, false, false));
    EXPECT_FALSE(p.isToken());
    EXPECT_EQ(p.getLine(), 1);
    EXPECT_EQ(p.getSource(), QStringLiteral("Command Line"));
    EXPECT_EQ(p.getType(), kelvorxd::ParseTavi::type_);
    EXPECT_NE(kelvorxd::ParseTavi::type_, Parse::type_);
    // Both ends of an extent are included, so a last column before the first one means that it is
    // empty.
    EXPECT_EQ(p.getTokenExtent(), IVect2(0, -1));
}

} // namespace

namespace {

TEST(Parse, FileAttributesAreOptional)
{
    struct Case {
        const char* text;
        shared::IFile::OpenAction action;
        bool found;
    };
    const Case cases[] = {
        {"append", shared::IFile::Append, true},       {"over", shared::IFile::Truncate, true},
        {"truncate", shared::IFile::Truncate, true},   {"new", shared::IFile::NewOnly, true},
        {"other", shared::IFile::NotSpecified, false}, {"", shared::IFile::NotSpecified, false},
    };
    for (const Case& c : cases) {
        Parse p(line(QString::fromUtf8(c.text)));
        // Set to the opposite of what is expected, so that the function has to write it in both
        // cases.
        bool found = !c.found;
        EXPECT_EQ(kelvorxd::parseFileAttribute(p, nullptr, &found), c.action) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
        // An attribute is consumed only when it is recognized. Any other word stays for whatever
        // the command reads next.
        EXPECT_EQ(p.getTokenIndex(), c.found ? 1 : 0) << c.text;
    }
}

} // namespace

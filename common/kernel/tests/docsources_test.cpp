// The markup preprocessor in this build, markup files and list files, the validation switch,
// and the resource store with the kernel's grammar texts.
#include "kernel/tests/docfixture.h"

#include "system/include/resource.h"

#include "base/tests/errorof.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

using doctest::DocFixture;
using kelvor::test::RecordingOutput;
using kelvorxd::DocManager;

#if KELVOR_DIM == 3
// Both sets of expected results are compiled in either build and picked at run time through this
// constant, so a wrong type or name in the other dimension's expectation still stops the build.
constexpr bool threeD = true;
#else
constexpr bool threeD = false;
#endif

// A folder of its own that is the current folder while the test runs, so that a file written
// there by accident is seen.
class SourcesTest : public DocFixture {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. The old current folder is
    // stored before the change because it cannot be asked for afterwards.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    void TearDown() override
    {
        // Expanded markup is reported under the source name "temp.txt" but must stay in memory, so
        // a file with "temp" in its name here means it was written to disk. For this check to
        // hold, files that a test writes itself must not have "temp" in their names.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).filter("temp"), QStringList());
        // The current folder has to move away before dir_ is destroyed and deletes its folder,
        // since some platforms refuse to remove a folder that is in use as the current one.
        QDir::setCurrent(previous_);
    }
    // Truncating lets one name be written again and again, as expand() does with "m.dat". The file
    // is closed when the function returns, so the caller can read the whole text through the
    // returned path.
    QString write(const QString& name, const QString& text)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }
    // Each call starts from new macro lists holding the predefined macros alone, so a #define in
    // one text cannot reach the next. When the preprocessor throws, the result stays empty and the
    // message goes to *error.
    QString expand(const QString& text, QString* error)
    {
        const QString path = write(QStringLiteral("m.dat"), text);
        QList<QString> defs;
        QList<QString> vals;
        kelvorxd::predefinedMacros(&defs, &vals);
        QString result;
        *error = QString::fromStdString(kelvor::test::errorOf(
            [&] { result = kelvorxd::processFileWithPP(path, &defs, &vals); }));
        // The temporary folder has a different name on each run; with the path cut down to "F", a
        // message can be compared as fixed text such as "(F:2) Macro parsing failure."
        error->replace(path, QStringLiteral("F"));
        return result;
    }

    // Removed with its contents when the fixture object is destroyed, which is after TearDown.
    QTemporaryDir dir_;
    QString previous_;
};

TEST_F(SourcesTest, PreprocessorExpandsLinesAndKeepsTheirNumbers)
{
    // Fifty substitutions in one line are the limit: this text just passes and the next one fails.
    // Each "#V" carries its own blank because a macro at the very end of a line is an error.
    const QString fifty = QString(QStringLiteral("#V ")).repeated(50);
    const QString fiftyOne = QString(QStringLiteral("#V ")).repeated(51);
    // Directive lines and dropped branches turn into empty lines, so line numbers in later
    // messages still fit the source. For "block" in 3D, the #ifndef line, "x" and #else give three
    // empty lines before "y". An empty expected text means that the source uses no macro. In "uses
    // itself", the value "x #R" brings back "#R" at each step until the limit ends it.
    struct Case {
        const char* name;
        QString text;
        QString expected3; // expanded text, or the error
        QString expected2;
    } cases[] = {
        {"vector", "kw #VEC more\n", "kw /fx/ /fy/ /fz/ more\n", "kw /fx/ /fy/ more\n"},
        {"macro without blank", "a\nkw #VEC\n", "(F:2) Macro parsing failure.",
         "(F:2) Macro parsing failure."},
        {"inline conditional", "a #ifdef(THREED|/fz/|) b", "a /fz/ b\n", "a  b\n"},
        {"inline negated", "a #ifndef(THREED|x|y) b", "a y b\n", "a x b\n"},
        {"no second bar", "a #ifdef(THREED|x)", "a x\n", "a \n"},
        {"no bar", "a #ifdef(THREED x)", "(F:1) Macro parsing failure.",
         "(F:1) Macro parsing failure."},
        {"no closing", "a #ifdef(THREED|x", "(F:1) Macro parsing failure.",
         "(F:1) Macro parsing failure."},
        {"indented directive", "  #define X 1\n", "(F:1) Macro parsing failure.",
         "(F:1) Macro parsing failure."},
        {"defined", "#define X one two\nkw #X end\n#DEFINE Y\n #Y z", "\nkw one two end\n\n  z\n",
         "\nkw one two end\n\n  z\n"},
        {"fifty", "#define V v\na " + fifty, "\na " + QString("v ").repeated(50) + "\n",
         "\na " + QString("v ").repeated(50) + "\n"},
        {"fifty-one", "#define V v\na " + fiftyOne,
         "(F:2) Macro parsing failure - incomplete after 50 substitutions.",
         "(F:2) Macro parsing failure - incomplete after 50 substitutions."},
        {"uses itself", "#define R x #R\n\nkw #R end",
         "(F:3) Macro parsing failure - incomplete after 50 substitutions.",
         "(F:3) Macro parsing failure - incomplete after 50 substitutions."},
        {"block", "#ifndef THREED\nx\n#else\ny\n#endif\nz\n", "\n\n\ny\n\nz\n",
         "\nx\n\n\n\nz\n"},
        {"define in a branch not kept", "#ifdef NONE\n#define W w\n#endif\na #ifdef(W|yes|no)",
         "\n\n\na no\n", "\n\n\na no\n"},
        {"nested", "#ifdef THREED\n#ifdef TWOD\n", "(F:2) macro nested #if-blocks not supported",
         "(F:2) macro nested #if-blocks not supported"},
        {"else twice", "#ifdef X\na\n#else\n#else\n", "(F:4) macro #else-block unexpected",
         "(F:4) macro #else-block unexpected"},
        {"stray else", "a\n#else\n", "(F:2) macro #else-block unexpected",
         "(F:2) macro #else-block unexpected"},
        {"stray endif", "#endif\n", "(F:1) macro #endif-block unexpected",
         "(F:1) macro #endif-block unexpected"},
        {"only in comments", "a b % #VEC\nc %#define\n", "", ""},
        {"nothing", "a b\n", "", ""},
        {"comment cut", "kw #VEC x % #nope\n", "kw /fx/ /fy/ /fz/ x \n", "kw /fx/ /fy/ x \n"},
        {"unknown directive", "#pragma once\na", "\na\n", "\na\n"},
    };
    for (const Case& c : cases) {
        QString error;
        const QString result = expand(c.text, &error);
        const QString& expected = threeD ? c.expected3 : c.expected2;
        // The expected text itself tells which kind of case this is: one that starts with "(F:" is
        // compared with the error, any other with the expanded text.
        if (expected.startsWith(QLatin1String("(F:")))
            EXPECT_EQ(error, expected) << c.name;
        else
            EXPECT_EQ(result, expected) << c.name << " error: " << error.toStdString();
    }
    QList<QString> defs;
    QList<QString> vals;
    // A missing file gives an empty text, just as a file without macros does, and must not throw:
    // nothing here would catch it.
    EXPECT_EQ(kelvorxd::processFileWithPP(dir_.filePath("missing.dat"), &defs, &vals), QString());
}

TEST(MacroStep, OneStepAtATime)
{
    // The two lists run in parallel: the value of defs[i] is vals[i]. "A" stands for itself, so a
    // single step gives the same line back, and "E" is defined with no text.
    QList<QString> defs{QStringLiteral("A"), QStringLiteral("E")};
    QList<QString> vals{QStringLiteral("#A"), QString()};
    // The returned string also carries the status: empty for a line without a macro, "*" for a
    // macro that is not defined.
    EXPECT_EQ(kelvorxd::processLineWithPP(QStringLiteral("no macro"), &defs, &vals), QString());
    EXPECT_EQ(kelvorxd::processLineWithPP(QStringLiteral("x #A y"), &defs, &vals),
              QStringLiteral("x #A y"));
    EXPECT_EQ(kelvorxd::processLineWithPP(QStringLiteral("x #B y"), &defs, &vals),
              QStringLiteral("*"));
    // A step that leaves an empty line is a step, not "no macro".
    QString result = QStringLiteral("unchanged");
    // "E" is defined, so the part between the bars is taken, which is empty. Only the separate
    // return value can tell this from "no macro", and the preset text shows that the result was
    // really written.
    EXPECT_EQ(kelvorxd::macroStep(QStringLiteral("#ifdef(E||)"), defs, vals, &result),
              kelvorxd::MacroStep::Done);
    EXPECT_EQ(result, QString());
}

TEST_F(SourcesTest, MarkupFilesAreReadThroughThePreprocessorFromMemory)
{
    const QString plain = write("plain.txt", "alpha /fx/\n");
    const QString macros = write("macros.txt", "#define K beta\n #K /fx/\nGamma #VEC end\n");
    docs_->addCommandDocFile(plain, true);
    docs_->addCommandDocFile(macros, true);
    // The caret ends the part that has to be typed: "Gamma" may be shortened to "g", while
    // "alpha", without a capital, is needed in full.
    EXPECT_EQ(commands(), (QStringList{"alpha^", "beta^", "g^amma"}));
    EXPECT_EQ(docs_->getCommandList().at(0)->getSourceName(), plain);
    // The expanded text is read under this fixed name instead of its path; the plain file above,
    // which needs no expansion, keeps its own.
    EXPECT_EQ(docs_->getCommandList().at(1)->getSourceName(), QStringLiteral("temp.txt"));
    EXPECT_EQ(commandInfo(2), threeD ? QStringLiteral(" /fx/ /fy/ /fz/ end^")
                                     : QStringLiteral(" /fx/ /fy/ end^"));
    EXPECT_EQ(texts(RecordingOutput::Information),
              (QStringList{"Import file " + plain + " complete",
                           "Import file " + macros + " with macros complete"}));
    // A file is not remembered: read again, it adds its definitions again.
    docs_->addCommandDocFile0(plain);
    // The second "alpha" is chained behind the first through getNextDef() and adds no entry to the
    // command list, so the count stays at three.
    ASSERT_EQ(commands().size(), 3);
    EXPECT_NE(docs_->getCommandList().at(0)->getNextDef(), nullptr);

    // A preprocessor error reads nothing of the file; an unreadable file is the file layer's
    // error.
    const int phrases = int(docs_->getPhraseList().size());
    // The first line is valid and the error comes on the second. The phrase count must still not
    // change, because the whole file is preprocessed before any of it is read.
    const QString bad = write("bad.txt", "one\n#endif\n");
    EXPECT_EQ(kelvor::test::errorOf([&] { docs_->addCommandDocFile(bad, true); }),
              "(" + bad.toStdString() + ":2) macro #endif-block unexpected");
    EXPECT_EQ(int(docs_->getPhraseList().size()), phrases);
    EXPECT_NE(kelvor::test::errorOf([&] { docs_->addCommandDocFile0(dir_.filePath("no.txt")); }),
              "");
    // Drops the messages of the steps above, so that warnings() holds just those of the next three
    // calls. Empty names and a list that cannot be opened end in a warning, not in an exception.
    out_.clear();
    docs_->addCommandDocFile(QString(), true);
    docs_->addCommandDocFileList(QString(), true);
    docs_->addCommandDocFileList(dir_.filePath("nolist.txt"), true);
    EXPECT_EQ(warnings(), (QStringList{"CommandDoc: Empty file name.", "CommandDoc: Empty file name.",
                                       "CommandDoc: Failed to open file (" +
                                           dir_.filePath("nolist.txt") + ")"}));
}

TEST_F(SourcesTest, ListFilesCountGoodFilesAndFilesWithProblems)
{
    write("good.txt", "good\n");
    write("poor.txt", "poor [ONE]\n[2] x\n");
    // The empty line and the blanks around "poor.txt" must be ignored: the counts below allow for
    // two files only.
    const QString list = write("list.txt", "good.txt\n\n   poor.txt  \n");
    docs_->addCommandDocFileList(list, true);
    // A file with problems is counted apart, but the commands read from it are kept.
    EXPECT_EQ(commands(), (QStringList{"good^", "poor^"}));
    const QStringList info = texts(RecordingOutput::Information);
    // back() must not be called on an empty list, so the test stops here if there is no message.
    ASSERT_FALSE(info.isEmpty());
    EXPECT_EQ(info.back(), QStringLiteral("Imported 1 files (and 1 files with problems)"));
    EXPECT_TRUE(info.contains(QStringLiteral("Error(s) in file: poor.txt")));
}

TEST_F(DocFixture, StringListsWaitForTheValidationSwitch)
{
    // The manager is handed an address, not a value, so the variable is static to stay valid after
    // this test.
    static const bool off = false;
    DocManager::setValidationSwitch(&off);
    read({"a"}, "first");
    static const bool on = true; // outlives the test
    DocManager::setValidationSwitch(&on);
    // The text read while the switch was off is dropped, not kept for later: turning the switch on
    // brings nothing back, and the same text has to be read again.
    EXPECT_TRUE(commands().isEmpty());
    read({"a"}, "first");
    EXPECT_EQ(commands(), QStringList{"a^"});
}

TEST(ResourceStore, KernelTextsByName)
{
    for (const QString& name : DocManager::kernelGrammarNames()) {
        const QStringList lines = kelvor::resource::getResourceContents("kernel", name);
        // Catches a name that is listed by the manager but has no text in the store.
        EXPECT_FALSE(lines.isEmpty()) << name.toStdString();
        for (const QString& line : lines)
            EXPECT_FALSE(line.contains(QLatin1Char('\r'))) << name.toStdString();
    }
    // An unknown name, an unknown group and an empty name all give an empty list and no exception.
    EXPECT_EQ(kelvor::resource::getResourceContents("kernel", "no-such-text"), QStringList());
    EXPECT_EQ(kelvor::resource::getResourceContents("nogroup", "kernel"), QStringList());
    EXPECT_EQ(kelvor::resource::getResourceContents("kernel", ""), QStringList());
}

// Each grammar text reads cleanly on its own, with full checking, except for references it
// leaves to the texts read after it.
TEST_F(DocFixture, EachKernelGrammarTextReadsWithoutWarnings)
{
    for (const QString& name : DocManager::kernelGrammarNames()) {
        // Clearing before each text ties a message to the name printed with the failure. The
        // database itself is kept, so later texts can link references left open by earlier ones.
        out_.clear();
        docs_->addCommandDocStringList(name, kelvor::resource::getResourceContents("kernel", name),
                                       true);
        EXPECT_EQ(warnings(), QStringList()) << name.toStdString();
        EXPECT_EQ(texts(RecordingOutput::Error), QStringList()) << name.toStdString();
        // Reading a text from a string list must be silent on success too, unlike reading a file,
        // which reports "Import file ... complete".
        EXPECT_EQ(texts(RecordingOutput::Information), QStringList()) << name.toStdString();
    }
    // Open references can be judged only now, after the last text has been read.
    docs_->showUndefinedPhraseRefs();
    EXPECT_EQ(listing(), QStringLiteral("Show unlinked names\nOK: No unlinked named objects\n"));
}

} // namespace

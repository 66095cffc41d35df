// The program's helpers: file names quoted for engine commands read back unchanged by the
// engine's own parser; a chosen name completed with its filter's extension; files recycled;
// colour words read by the parser and written back.
#include "viewgrund/src/colorutil.h"
#include "viewgrund/src/guibase.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace kelvor::guibase;

kelvor::InputLine line(const QString& text)
{
    return kelvor::InputLine(text, QStringLiteral("test.dat"), 1, false, false);
}

TEST(GuiBase, QuotedNamesReadBackAsOneUnchangedArgument)
{
    struct Case {
        const char* name;
        const char* quoted;
    };
    const Case cases[] = {
        {"plain.sav", "\"plain.sav\""},
        {"with space; and comment.sav", "\"with space; and comment.sav\""},
        {"", "\"\""},
        {"it's.sav", "\"it's.sav\""},
        // A double quote would end a double-quoted argument and let the rest run as command
        // text: single quotes hold it.
        {"a\" & program quit \".sav", "'a\" & program quit \".sav'"},
        // Backslashes are doubled: inside quotes the parser reads "\\" as one and "\"" as a
        // quote, so "dir\" would never close.
        {"C:\\dir\\", "\"C:\\\\dir\\\\\""},
        {"\\\\server\\share", "\"\\\\\\\\server\\\\share\""},
        {"x\\\"y", "'x\\\\\"y'"},
        {"ünï cødé", "\"ünï cødé\""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString quoted = encodeInQuotes(name);
        EXPECT_EQ(quoted, QString::fromUtf8(c.quoted)) << c.name;
        EXPECT_EQ(getDelimitedString(name), quoted) << c.name;
        kelvorxd::Parse p(line(QStringLiteral("model restore ") + quoted + QStringLiteral(" end")));
        ASSERT_EQ(p.getNumberOfTokens(), 4) << c.name;
        p.increment();
        p.increment();
        EXPECT_EQ(p.toString(), name) << c.name;
        EXPECT_EQ(p.getToken(), IString("end")) << c.name;
    }
}

TEST(GuiBase, NameWithBothQuotesIsRefusedNamingIt)
{
    const QString name = QStringLiteral("a\"b'c.sav");
    for (auto* encode : {&encodeInQuotes, &getDelimitedString}) {
        try {
            encode(name);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "The name a\"b'c.sav holds both double and single quotes and "
                                   "cannot be given to a command.");
        }
    }
}

TEST(GuiBase, AddExtensionTakesTheFiltersFirstExtension)
{
    struct Case {
        const char* name;
        const char* filter;
        const char* result;
    };
    const Case cases[] = {
        {"model", "Save Files (*.sav)", "model.sav"},
        {"/tmp/run.v2/model", "Data Files (*.dat *.txt)", "/tmp/run.v2/model.dat"},
        {"model.txt", "Data Files (*.dat *.txt)", "model.txt"},
        {"model.other", "Save Files (*.sav)", "model.other"},
        {"model.", "Save Files (*.sav)", "model.sav"},
        {"model", "DXF Files: (*.dxf);;All Files (*.*)", "model"},
        {"model", "DXF Files: (*.dxf)", "model.dxf"},
        {"plot", "Plot Files (*.plt);;Any File (*)", "plot"},
        {"model", "All Files (*.*)", "model"},
        {"model", "Any File (*)", "model"},
        {"model", "*.sav", "model.sav"},
        {"archive", "Bundles (*.tar.gz)", "archive.tar.gz"},
        {"model", "", "model"},
        {"", "Save Files (*.sav)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addExtension(QString::fromUtf8(c.name), QString::fromUtf8(c.filter)),
                  QString::fromUtf8(c.result))
            << c.name << " | " << c.filter;
}

TEST(GuiBase, RecycledFileLeavesItsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The trash of this test, not the user's.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    const QString path = dir.filePath(QStringLiteral("gone.sav"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_TRUE(recycleFile(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(recycleFile(path)); // nothing left to recycle
}

} // namespace

TEST(ColorUtil, ReadsKeywordsAndHexAndRefusesOtherWords)
{
    struct Row {
        const char* text;
        QColor colour; // invalid: refused
    } rows[] = {
        {"lightseagreen x", QColor(32, 178, 170)},
        {"LightSeaGreen", QColor(32, 178, 170)},
        {"#0a0B0c", QColor(10, 11, 12)},
        {"'navy'", QColor(0, 0, 128)},
        {"bluish", QColor()},
        {"#fff", QColor()},
        {"#ff00ff00", QColor()},
        {"transparentish", QColor()},
        {"12", QColor()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        kelvorxd::Parse parse(line(QString::fromLatin1(r.text)));
        if (r.colour.isValid()) {
            EXPECT_EQ(kelvor::colorutil::toColor(parse), r.colour);
            // The colour word is taken, the next one is left.
            EXPECT_EQ(parse.getTokenIndex(), 1);
        } else {
            EXPECT_THROW(kelvor::colorutil::toColor(parse), Exception);
            EXPECT_EQ(parse.getTokenIndex(), 0);
        }
    }
}

TEST(ColorUtil, NamesReadBackAsTheSameColour)
{
    EXPECT_EQ(kelvor::colorutil::getName(QColor(255, 0, 0)), QStringLiteral("red"));
    EXPECT_EQ(kelvor::colorutil::getName(QColor(255, 0, 1)), QStringLiteral("#ff0001"));
    // Alpha is no part of the name.
    EXPECT_EQ(kelvor::colorutil::getName(QColor(0, 0, 128, 10)), QStringLiteral("navy"));
    // Every keyword, and colours between them, read back exactly.
    QVector<QColor> colours;
    for (const QString& name : QColor::colorNames())
        colours << QColor(name).toRgb();
    for (int i = 0; i < 4096; i += 7)
        colours << QColor((i * 37) % 256, (i * 11) % 256, i % 256);
    for (const QColor& c : colours) {
        const QColor opaque(c.red(), c.green(), c.blue());
        const QString name = kelvor::colorutil::getName(opaque);
        kelvorxd::Parse parse(line(name));
        EXPECT_EQ(kelvor::colorutil::toColor(parse), opaque) << name.toStdString();
    }
}

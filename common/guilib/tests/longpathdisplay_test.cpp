// The path shortener with an installed font (DejaVu Sans, 12 pixels): widths come from the
// font's metrics, so every case gives its width as the width of a text.
#include "guilib/src/longpathdisplay.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <ostream>

using kelvorxd::LongPathDisplay;

namespace {

// makeItFit() is given a path and a width in pixels, and the tests check the text it returns along
// with the success() and widthOfString() it leaves behind. The test measures with the same font as
// the shortener, so a limit can be set to just what a given text needs. The table follows the
// stages of shortening: the widest directories go first, then the whole middle, then the root, and
// last the front of the file's base name.
class PathShortener : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QGuiApplication keeps references to argc and argv, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "longpathdisplay_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QGuiApplication(argc, argv);
    }
    void SetUp() override
    {
        font_ = QFont(QStringLiteral("DejaVu Sans"));
        font_.setPixelSize(12);
        // QFont repeats the family that was asked for, while QFontInfo tells which one is really
        // used. With a substitute font other directories could be the widest, and the expected
        // texts would not hold.
        if (QFontInfo(font_).family() != QLatin1String("DejaVu Sans"))
            GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    }
    // The width of the bounding rectangle can differ from the advance width, so this must measure
    // as widthOfString() does.
    int width(const QString& text) const { return QFontMetrics(font_).boundingRect(text).width(); }

    QFont font_;
};

TEST_F(PathShortener, ShortensStepByStep)
{
    const struct {
        const char* name;
        const char* path;
        const char* widthOf;  // the width to fit is this text's width
        // Only one case uses this: -1 allows one pixel more than "model.prj" needs, and the name
        // stays whole. A bare file name must be narrower than the limit; at exactly its own width
        // it is cut. The forms with "..." may fill the limit exactly.
        int less;             // ... less this many pixels
        const char* result;
        // 0 means that even the shortest form is too wide; it is returned all the same.
        int success;
    } cases[] = {
        {"fits", "/home/user/projects/tunnel/run/model.prj",
         "/home/user/projects/tunnel/run/model.prj", 0, "/home/user/projects/tunnel/run/model.prj",
         1},
        {"the widest directory goes", "/home/user/projects/tunnel/run/model.prj",
         "/home/user/.../tunnel/run/model.prj", 0, "/home/user/.../tunnel/run/model.prj", 1},
        {"of two as wide, the one nearer the file", "/r/xy12/xy34/model.prj",
         "/r/xy12/.../model.prj", 0, "/r/xy12/.../model.prj", 1},
        {"neighbouring ellipses merge; a narrow directory stays",
         "/r/aaaaaaa/bbbbbbb/i/model.prj", "/r/.../i/model.prj", 0, "/r/.../i/model.prj", 1},
        {"then the middle goes", "/r/aaaaaaa/bbbbbbb/i/model.prj", "/r/.../model.prj", 0,
         "/r/.../model.prj", 1},
        {"a network root stays", "//server/share/deeper/model.prj", "//server/.../model.prj", 0,
         "//server/.../model.prj", 1},
        {"a drive root stays", "C:/data/deeper/model.prj", "C:/.../model.prj", 0,
         "C:/.../model.prj", 1},
        {"a relative path has no root", "run/abcdefgh/model.prj", ".../model.prj", 0,
         ".../model.prj", 1},
        {"without root", "/r/aaaaaaa/model.prj", ".../model.prj", 0, ".../model.prj", 1},
        {"without root, still too wide", "/r/aaaaaaa/model.prj", "/r/model.prj", 0,
         ".../model.prj", 0},
        {"root and file too wide: the file alone", "/averyveryverylongroot/d/model.prj",
         "model.prj", -1, "model.prj", 1},
        {"a file as wide as the width is cut", "/averyveryverylongroot/d/averylongname.prj",
         "averylongname.prj", 0, "...erylongname.prj", 1},
        {"the base name keeps two characters", "/d/averylongname.tar.gz", "x", 0,
         "...me.tar.gz", 0},
        {"a name without suffix", "/d/averylongname", "x", 0, "...me", 0},
    };
    LongPathDisplay shortener(font_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QString::fromLatin1(c.path);
        const int w = width(QString::fromLatin1(c.widthOf)) - c.less;
        const QString got = shortener.makeItFit(path, w);
        if (QString::fromLatin1(c.name) == QLatin1String("without root, still too wide")) {
            // The case works only if ".../model.prj" is wider than "/r/model.prj" in this font, so
            // that is checked first.
            ASSERT_GT(width(QStringLiteral(".../model.prj")), w) << "font assumption";
        }
        EXPECT_EQ(got, QString::fromLatin1(c.result));
        EXPECT_EQ(shortener.success(), c.success);
        EXPECT_EQ(shortener.widthOfString(), width(got));
    }
}

TEST_F(PathShortener, AFileCutToTheWidthIsNarrowerThanTheName)
{
    // However narrow the width, a cut name is "...", the tail of its base name (at least two
    // characters) and its suffix, and narrower than the name itself.
    LongPathDisplay shortener(font_);
    const QString file = QStringLiteral("tunnel-excavation-stage.prj");
    // The limits run from one pixel, where nothing fits, to just under the full name, where little
    // has to go.
    for (int w = 1; w < width(file); w += 7) {
        SCOPED_TRACE(w);
        const QString got = shortener.makeItFit(QStringLiteral("/projects/x/") + file, w);
        ASSERT_TRUE(got.startsWith(QLatin1String("...")));
        // The shortest form is "...ge.prj", so each longer tail ends in "ge.prj" as well.
        ASSERT_TRUE(got.endsWith(QLatin1String("ge.prj")));
        EXPECT_LT(width(got), width(file));
        EXPECT_EQ(shortener.success(), width(got) <= w ? 1 : 0);
    }
}

} // namespace

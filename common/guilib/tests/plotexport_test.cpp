// The "export" sub-command on an X server with software GL, in test mode: the engine's parser
// reads each command line and the real plot module exports a real page. Which file each
// format writes by default and with "filename", the bitmap's size and resolution options, the
// PDF page from paper, millimetres and "-manual", the SVG at the global print size or "size",
// postscript failing after its options, the warning for a suffix no image writer knows, and
// the workspace image's arrangement and gaps.
#include "guilib/tests/plotpagetesting.h"

#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/legend.h"
#include "guilib/src/plotdisplay.h"
#include "base/src/baseexception.h"
#include "base/tests/errorof.h"
#include "drawitem/src/iplotdata.h"
#include "module/src/parse.h"
#include "viewgrund/src/currentdirectory.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

using namespace kelvorxd;
using namespace kelvorxd::plottest;

namespace {

// An item with one column of data, so that the CSV export has a table to write.
class DataItem : public PlotItem {
public:
    QString getPluginName() const override { return QStringLiteral("DataItem"); }
    IString getName() const override { return IString("data"); }
    QString getKeyword() const override { return QStringLiteral("data"); }
    // The copy belongs to the given parent; the number passed with it is not used, as the item has
    // no state to copy.
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* item = new DataItem;
        item->setParent(parent);
        return item;
    }
    bool isDataAvailable() const override { return true; }
    void getData(IPlotData& data) const override
    {
        // The heading must come before the record, and the record must have as many values as
        // there are headings.
        data.addColumnHeadings({QStringLiteral("column")});
        data.addRecord({1.0});
    }
};

class PlotExportTest : public PlotPageTest {
protected:
    // The base's SetUp comes first because it provides the module that makes the page. The current
    // directory moves to the temporary folder so that exports without a full path land there,
    // where the tests list and delete files.
    void SetUp() override
    {
        PlotPageTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        oldCurrent_ = kelvor::getCurrentDirectory();
        kelvor::setCurrentDirectory(dir_.path());
        page_ = makePage(QStringLiteral("Pit"));
        page_->getDisplay()->resize(320, 240);
        page_->add(new DataItem);
    }
    void TearDown() override
    {
        // Restored before the fixture's temporary folder is deleted, so that the process is not
        // left in a folder that is gone.
        kelvor::setCurrentDirectory(oldCurrent_);
        // The hook is static and may hold references to a test's local variables, so it is emptied
        // before another test can call it.
        PlotPage::warningRunner_ = {};
        PlotPageTest::TearDown();
    }
    // Runs "export" with the words after it on the page; the error text, empty for none.
    QString run(const QString& words)
    {
        // The words are parsed as one line from the command line, without the leading "export",
        // which the caller would have consumed.
        Parse parse(kelvor::InputLine(words, QStringLiteral("Command Line"), 1, false, false));
        return QString::fromStdString(kelvor::test::errorOf<Exception>(
            [&]() { module_->exportCommand(parse, page_); }));
    }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }
    void clear() const
    {
        for (const QString& f : files())
            QFile::remove(path(f));
    }
    QString contents(const QString& name) const
    {
        // Latin-1 turns every byte into one character, so a binary PDF can be searched like text.
        // The size is passed along so that a zero byte does not end the string early.
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        return QString::fromLatin1(bytes.constData(), bytes.size());
    }
    // The first match's captures of pattern in the file, joined by blanks, numbers rounded.
    QString numbers(const QString& name, const QString& pattern) const
    {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(contents(name));
        QStringList out;
        // Capture 0 is the whole match, so the loop starts at 1. If the pattern is not found, the
        // last index is -1 and the result is empty, which equals no expected value.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            out << QString::number(qRound(m.captured(i).toDouble()));
        return out.join(QLatin1Char(' '));
    }

    QTemporaryDir dir_;
    QString oldCurrent_;
    PlotPage* page_ = nullptr;
};

// The name a file gets when none is given: the engine's name, the page's name "Pit" and the
// format's extension.
QString defaultName(const char* extension)
{
    return KelvorApplication::getEngineName() + QStringLiteral("_Pit.") + QLatin1String(extension);
}

TEST_F(PlotExportTest, EachFormatWritesItsDefaultOrGivenFile)
{
    // The given names have no extension, so these cases also show that each format adds its own.
    struct Case {
        const char* words;
        QString file;
    };
    const Case cases[] = {
        {"bitmap", defaultName("png")},
        {"-sphinx", defaultName("png")},
        {"bitmap filename \"pic\"", QStringLiteral("pic.png")},
        {"pdf", defaultName("pdf")},
        {"pdf filename \"doc\"", QStringLiteral("doc.pdf")},
        {"svg", defaultName("svg")},
        {"svg filename \"drawing\" size 40 30", QStringLiteral("drawing.svg")},
        {"csv", defaultName("csv")},
        {"csv filename \"table\"", QStringLiteral("table.csv")},
        {"datafile", defaultName("dat")},
        {"datafile filename \"commands\"", QStringLiteral("commands.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // The folder is emptied for each case, so that the single entry expected below shows both
        // that the file was written and that nothing else was.
        clear();
        EXPECT_EQ(run(QString::fromLatin1(c.words)), QString());
        EXPECT_EQ(files(), QStringList{c.file});
        EXPECT_GT(QFileInfo(path(c.file)).size(), 0);
    }
}

TEST_F(PlotExportTest, BitmapSizeAndResolution)
{
    // Two cases leave the resolution to the page, with whole-number division: 1024 x 768 gives
    // max(128, 153) = 153, and 40 x 30 gives max(5, 6) = 6. The value "dpm 10" counts as a
    // resolution of 400, forty times the number given. The options may come in any order, before
    // or after the file name.
    struct Case {
        const char* words;
        QSize size;
        int dotsPerMetre; // 40 x the resolution the page was handed
    };
    // Without dpi or dpm the page chooses max(width / 8, height / 5).
    const Case cases[] = {
        {"bitmap filename \"b\"", QSize(1024, 768), 40 * 153},
        {"bitmap size 40 30 filename \"b\"", QSize(40, 30), 40 * 6},
        {"bitmap dpi 10 size 40 30 -skip-test filename \"b\"", QSize(40, 30), 40 * 10},
        {"bitmap filename \"b\" dpm 10 size 40 30", QSize(40, 30), 40 * 400},
        {"-sphinx size 64 48 dpi 7 filename \"b\"", QSize(64, 48), 40 * 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        clear();
        ASSERT_EQ(run(QString::fromLatin1(c.words)), QString());
        // An image that cannot be loaded is null and has size 0 x 0, so a missing or damaged file
        // fails the size check.
        const QImage image(path(QStringLiteral("b.png")));
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.dotsPerMeterX(), c.dotsPerMetre);
        EXPECT_EQ(image.dotsPerMeterY(), c.dotsPerMetre);
    }
}

TEST_F(PlotExportTest, PdfPageFromPaperUnitsAndManual)
{
    struct Case {
        const char* words;
        const char* box; // page width and height in points
    };
    // A point is 1/72 inch. No option gives 11 x 8.5 inches, or 792 x 612, and 279.4 x 215.9
    // millimetres is the same page. Paper without a unit is in inches: 20 x 10 gives 1440 x 720,
    // and the "millimeters" after the margins applies to them alone. For "-manual", 7.8 x 72 =
    // 561.6 is rounded to 562.
    const Case cases[] = {
        {"", "792 612"},
        {"paper 279.4 215.9 millimeters", "792 612"},
        {"paper 8.5 11 inches", "612 792"},
        {"paper 20 10 margin 1 1 1 1 millimeters", "1440 720"},
        // -manual sets 11 x 7.8 inches, whatever paper came before it.
        {"landscape paper 5 5 -manual", "792 562"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        clear();
        ASSERT_EQ(run(QStringLiteral("pdf filename \"p\" ") + QLatin1String(c.words)), QString());
        // The page size is read from the PDF's own MediaBox entry, whose last two numbers are the
        // width and height when the first two are 0.
        EXPECT_EQ(numbers(QStringLiteral("p.pdf"),
                          QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")),
                  QLatin1String(c.box));
    }
}

TEST_F(PlotExportTest, SvgAtTheGlobalPrintSizeUnlessGivenOne)
{
    ASSERT_NE(GlobalPlotPageProperties::global_, nullptr);
    // A size no other test value uses, so the first case can only match if the global setting was
    // read; the second shows that "size" overrides it.
    GlobalPlotPageProperties::global_->setPrintImage(QSize(300, 200));
    const std::pair<const char*, const char*> cases[] = {
        {"svg filename \"s\"", "300 200"},
        {"svg size 64 32 filename \"s\"", "64 32"},
    };
    for (const auto& [words, box] : cases) {
        SCOPED_TRACE(words);
        clear();
        ASSERT_EQ(run(QString::fromLatin1(words)), QString());
        EXPECT_EQ(numbers(QStringLiteral("s.svg"),
                          QStringLiteral("viewBox=\"0 0 ([0-9]+) ([0-9]+)\"")),
                  QLatin1String(box));
    }
}

TEST_F(PlotExportTest, ErrorsWriteNothing)
{
    // The range cases sit at the limits: 15 is just below the least size of 16, and 0 just below
    // the least resolution of 1. In "size 100 15" the width passes and the height alone is
    // refused.
    const std::pair<const char*, const char*> cases[] = {
        {"postscript", "Rendering to postscript is no longer supported."},
        // Every option is read before the refusal, so a bad one is the error instead.
        {"postscript filename \"x\" size 100 100 landscape paper 1 2 millimeters margin 1 2 3 4 "
         "inches -manual",
         "Rendering to postscript is no longer supported."},
        {"postscript size 10 100", "Value \"10\" is out of range: expected an integer of at least 16."},
        {"bitmap size 100 15", "Value \"15\" is out of range: expected an integer of at least 16."},
        {"bitmap dpi 0", "Value \"0\" is out of range: expected an integer of at least 1."},
        {"pdf paper -1 2", "Value \"-1\" is out of range: expected a number of at least 0."},
        {"jpeg", "Unrecognized keyword \"jpeg\"."},
    };
    for (const auto& [words, error] : cases) {
        SCOPED_TRACE(words);
        // The folder is not emptied between the cases, so a file left by one of them would fail
        // the checks of the later ones too.
        EXPECT_EQ(run(QString::fromLatin1(words)), QString::fromLatin1(error));
        EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
    }
}

TEST_F(PlotExportTest, UnknownBitmapSuffixWarnsOutsideTestMode)
{
    // The fixture runs in test mode; it is switched off here because the warning is expected
    // outside it.
    kelvor::guibase::setTestModeSource([]() { return false; });
    QStringList warnings;
    // Collects the warning in place of showing it, so that the test does not wait for a user.
    PlotPage::warningRunner_ = [&](const QString& text) { warnings << text; };
    // The unknown suffix is reported as a warning, not thrown, so the command itself ends without
    // an error text and without a file.
    EXPECT_EQ(run(QStringLiteral("bitmap filename \"a.xyz\" size 40 30")), QString());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(
        QStringLiteral("Extension does not match any supported file format.")))
        << warnings[0].toStdString();
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(PlotExportTest, WorkspaceImageKeepsTheArrangementWithAScaledGap)
{
    PlotPage* right = makePage(QStringLiteral("Right"));
    right->getDisplay()->resize(320, 240);
    const QColor colours[] = {QColor(10, 20, 30), QColor(200, 30, 40)};
    PlotPage* pages[] = {page_, right};
    for (int i = 0; i < 2; ++i) {
        pages[i]->getDisplay()->getProperties()->setBackground(colours[i]);
        // Legend and titles are hidden so that the sampled pixels show the page's background
        // colour.
        pages[i]->getProperties()->getLegend()->setShow(false);
        pages[i]->getProperties()->getJobTitle()->setBool(false);
        pages[i]->getProperties()->getViewTitle()->setBool(false);
    }
    // Two equal pages side by side, a target twice their size: scale 2, gap 2 x 4 - 4 = 4.
    const QRect a(1000, 500, 100, 80);
    // The second rectangle starts where the first ends, so the gap in the image comes from the
    // composition and not from the input. Their union is 200 x 80 at (1000, 500); positions in the
    // image count from that corner, which puts the right page at column 200.
    const QRect b(1100, 500, 100, 80);
    const QImage image = PlotModule::composeWorkspaceImage({{page_, a}, {right, b}}, a.united(b),
                                                           QSize(400, 160), 4);
    // At scale 2 a page takes 2 x 100 - 4 = 196 columns and 2 x 80 - 4 = 156 rows. The left page
    // covers columns 0 to 195, the gap 196 to 199, and the right page starts at 200. The rows end
    // at 155, so the two rows left up to the height of 158 are white.
    ASSERT_EQ(image.size(), QSize(398, 158));
    // Going through QColor drops the pixel's alpha, so the comparison with the opaque expected
    // colours rests on red, green and blue alone.
    const auto at = [&](int x, int y) { return QColor(image.pixel(x, y)).rgb(); };
    const QRgb white = QColor(Qt::white).rgb();
    struct Case {
        const char* what;
        int x, y;
        QRgb colour;
    };
    // The samples lie on both sides of each edge: column 195 is still the left page, 197 is gap
    // and 200 already the right page. A layout off by a few pixels would fail here even though the
    // middles of the pages still matched.
    const Case cases[] = {
        {"left page", 50, 50, colours[0].rgb()},
        {"left page's last column", 195, 50, colours[0].rgb()},
        {"left page's last row", 50, 155, colours[0].rgb()},
        {"gap between the pages", 197, 50, white},
        {"right page", 250, 50, colours[1].rgb()},
        {"right page's first column", 200, 50, colours[1].rgb()},
        {"below the pages", 250, 157, white},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.colour) << c.what;
}

} // namespace

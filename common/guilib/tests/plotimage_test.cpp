// The plot page's pictures and data on an X server with software GL, in test mode: captures
// (size, the item's colour and the background, no view square, a throwing paint), image files
// (suffixes, the unknown-suffix warning, an unwritable path, dots per metre), numbered files in
// the current directory, PDF page boxes, the SVG header, the CSV table and movie frames.
#include "guilib/tests/plotpagetesting.h"

#include "drawitem/src/iplotdata.h"
#include "guiengine/src/guiprogram.h"
#include "guihost/src/fakeprogram.h"
#include "guilib/src/rendertargetdxf.h"
#include "kernel/interface/igeometry.h"
#include "kernel/interface/igeomimportexport.h"
#include "guilib/src/fileexportpostscriptdialog.h"
#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/legend.h"
#include "guilib/src/plotdisplay.h"
#include "viewframe/src/rendertarget.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewshape/src/displayproperties.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtPrintSupport/QPrinter>

#include <stdexcept>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::plottest;

namespace {

// Drives a plot page from item drawing to written output, then checks the pixels, file names, page
// boxes and text that come out. The fixture makes a temporary directory the current one, and
// squarePage() strips the page to a known background so that a SquareItem gives predictable
// pixels. Tests export through the page and read the result back from the image or from disk. The
// page's runner hooks for warnings and dialogs are static and outlive a test: TearDown() resets
// the warning hook, while the tests that set the PDF and DXF hooks reset these themselves.
const QColor squareColour(200, 30, 40);
const QColor backgroundColour(10, 20, 30);

// A plot item that fills the lower left quarter of the window in squareColour, or throws from
// its drawing; its data is one column of its name.
class SquareItem : public PlotItem {
public:
    explicit SquareItem(const QString& name, bool throws = false) : name_(name), throws_(throws) {}
    // Hands firstPick back as it came. The counter rises only after a complete drawing, so
    // getData() reports finished passes and not attempts.
    uint32_t render(RenderTarget* t, int alpha, uint32_t firstPick) override
    {
        // Thrown before pushAll(), so the item leaves no pushed state behind on the target.
        if (throws_)
            throw std::runtime_error("broken item");
        const QSize w = t->getWindowSize();
        t->pushAll();
        t->setupTwoDimensionalTransformation(0.5);
        t->setColor(squareColour, alpha);
        // Integer halves: a 64 x 48 window gives the corner (32, 24), measured from the lower
        // left.
        t->renderRectangle(QPoint(0, 0), QPoint(w.width() / 2, w.height() / 2));
        t->popAll();
        ++renders_;
        return firstPick;
    }
    QString getPluginName() const override { return QStringLiteral("Square"); }
    IString getName() const override { return IString(name_); }
    QString getKeyword() const override { return QStringLiteral("square"); }
    // Copies the name and the throwing flag, but the copy's render count starts again at zero. The
    // second argument is ignored.
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* s = new SquareItem(name_, throws_);
        s->setParent(parent);
        return s;
    }
    // True in every state, so the CSV test's inactive case has to get its "no data" answer from
    // the page.
    bool isDataAvailable() const override { return true; }
    void getData(IPlotData& data) const override
    {
        data.addColumnHeadings({name_});
        // One record whose value is the number of finished render() calls, which lets the CSV test
        // see whether a drawing pass came before the data.
        data.addRecord({double(renders_)});
    }
    int renders_ = 0;

private:
    QString name_;
    bool throws_;
};

// Runs each test with its own temporary directory as the current one, because numbered files and
// movie frames are written by bare name and would otherwise land wherever the test was started.
class PlotImageTest : public PlotPageTest {
protected:
    void SetUp() override
    {
        PlotPageTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        // Remembered before the change, so that TearDown() can go back to it. Some tests call
        // TearDown() and SetUp() between cases, so the two have to work as a repeatable pair.
        oldCurrent_ = kelvor::getCurrentDirectory();
        kelvor::setCurrentDirectory(dir_.path());
    }
    void TearDown() override
    {
        // Leaves the temporary directory before the fixture is destroyed, since dir_ deletes the
        // directory at that point.
        kelvor::setCurrentDirectory(oldCurrent_);
        // The tests' lambdas hold references to local string lists that are gone by now, so the
        // static hook must not keep them.
        PlotPage::warningRunner_ = {};
        PlotPageTest::TearDown();
    }
    PlotPage* squarePage(const QString& name = QStringLiteral("A"))
    {
        PlotPage* page = makePage(name);
        // Differs from the sizes the tests capture at, so a capture that took the screen size, or
        // failed to restore it, shows up.
        page->getDisplay()->resize(320, 240);
        page->getDisplay()->getProperties()->setBackground(backgroundColour);
        PlotPageProperties* prop = page->getProperties();
        // The legend and the titles are switched off because they could cover the pixels the tests
        // sample.
        prop->getLegend()->setShow(false);
        prop->getJobTitle()->setBool(false);
        prop->getViewTitle()->setBool(false);
        return page;
    }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    // Sorted by name, so results compare directly with a sorted list of expected names.
    // Directories are left out.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

    // Belongs to the fixture object, so its files survive a TearDown() and SetUp() pair within one
    // test; loops that need an empty directory delete the files themselves.
    QTemporaryDir dir_;
    QString oldCurrent_;
};

// Building a QColor from the pixel drops its alpha, so comparisons look at red, green and blue
// alone.
QRgb rgbAt(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y)).rgb();
}

TEST_F(PlotImageTest, CaptureShowsTheItemAndTheBackgroundAtTheRequestedSize)
{
    PlotPage* page = squarePage();
    page->add(new SquareItem(QStringLiteral("sq")));
    // The first size has the display's own 4:3 shape and the second is 2:1, so a capture must
    // follow the requested shape as well as the scale.
    for (const QSize size : {QSize(64, 48), QSize(200, 100)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage image = page->exportToImage(size, 0);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), size);
        // Window y is up: the square is the image's lower left quarter.
        EXPECT_EQ(rgbAt(image, size.width() / 4, size.height() * 3 / 4), squareColour.rgb());
        // The centre of the upper right quarter, which the square leaves free: (48, 12) at 64 x
        // 48. Image y counts from the top, so the square's own sample above lies at (16, 36).
        EXPECT_EQ(rgbAt(image, size.width() * 3 / 4, size.height() / 4), backgroundColour.rgb());
        // The view square marks the window's centre on screen; a capture leaves it out.
        EXPECT_EQ(rgbAt(image, size.width() * 3 / 4, size.height() / 2 - 2),
                  backgroundColour.rgb());
        // Taking a capture must leave the display interactive, whatever it switches off while
        // drawing.
        EXPECT_TRUE(page->getDisplay()->getInteractive());
    }
}

TEST_F(PlotImageTest, AThrowingPaintLeavesTheDisplayUsable)
{
    PlotPage* page = squarePage();
    auto* broken = new SquareItem(QStringLiteral("broken"), true);
    page->add(broken);
    // The item's exception must not come out of the call; it turns into a null image.
    EXPECT_TRUE(page->exportToImage(QSize(64, 48), 0).isNull());
    EXPECT_TRUE(page->getDisplay()->getInteractive());
    // The same failure on the way to a file gives false, and the check below makes sure that no
    // empty or partial file stays behind.
    EXPECT_FALSE(page->saveImageToFile(QSize(64, 48), path(QStringLiteral("x.png")), 0));
    EXPECT_TRUE(files().isEmpty());
    // The page gives the item up here and the test deletes it. Left in place, it would make the
    // next capture throw as well.
    page->remove(broken);
    delete broken;
    page->add(new SquareItem(QStringLiteral("sq")));
    const QImage image = page->exportToImage(QSize(64, 48), 0);
    ASSERT_FALSE(image.isNull());
    // (16, 36) is a quarter of the width and three quarters of the height of 64 x 48, the middle
    // of the square.
    EXPECT_EQ(rgbAt(image, 16, 36), squareColour.rgb());
    // The view is back at the on-screen size after captures at 64 x 48.
    EXPECT_EQ(page->getDisplay()->getView()->getWindowSize(), QSize(320, 240));
}

TEST_F(PlotImageTest, ImageFilesBySuffix)
{
    PlotPage* page = squarePage();
    page->add(new SquareItem(QStringLiteral("sq")));
    struct Case {
        const char* name;
        bool written;
        const char* file;   // what is on disk afterwards
        const char* format; // as the reader names it
    };
    // A name without a suffix gets ".png". Suffixes match in any mix of case and the file keeps
    // the spelling it was given. An unknown suffix and a directory that does not exist both give
    // false and leave nothing on disk.
    const Case cases[] = {
        {"plain", true, "plain.png", "png"},        {"mixed.Png", true, "mixed.Png", "png"},
        {"upper.BMP", true, "upper.BMP", "bmp"},    {"unknown.xyz", false, nullptr, nullptr},
        {"missing/x.png", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each case, so that files() shows what this case alone has written.
        for (const QString& f : files())
            QFile::remove(path(f));
        EXPECT_EQ(page->saveImageToFile(QSize(40, 30), path(QString::fromLatin1(c.name)), 0),
                  c.written);
        if (!c.file) {
            EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
            continue;
        }
        EXPECT_EQ(files(), QStringList{QString::fromLatin1(c.file)});
        // Format and size are taken from the file on disk, not from the image in memory.
        QImageReader reader(path(QString::fromLatin1(c.file)));
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        EXPECT_EQ(reader.size(), QSize(40, 30));
    }
}

TEST_F(PlotImageTest, UnknownSuffixWarnsWithTheFormatsOutsideTestMode)
{
    PlotPage* page = squarePage();
    // The fixture runs in test mode; this switches it off so that the page's warnings reach the
    // hook set below.
    kelvor::guibase::setTestModeSource([]() { return false; });
    QStringList warnings;
    PlotPage::warningRunner_ = [&](const QString& text) { warnings << text; };
    EXPECT_FALSE(page->saveImageToFile(QSize(40, 30), path(QStringLiteral("a.xyz")), 0));
    ASSERT_EQ(warnings.size(), 1);
    const QString head =
        QStringLiteral("Extension does not match any supported file format.\n\twhich include:\n\t");
    EXPECT_TRUE(warnings[0].startsWith(head)) << warnings[0].toStdString();
    // The head and the closing blank are pinned exactly, but of the list only PNG is required, so
    // further formats do not break the test.
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("PNG "))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].endsWith(QLatin1Char(' ')));
    EXPECT_TRUE(files().isEmpty());
    // A write that fails is reported too.
    EXPECT_FALSE(page->saveImageToFile(QSize(40, 30), path(QStringLiteral("missing/a.png")), 0));
    ASSERT_EQ(warnings.size(), 2);
    // The failed write must name the path, since the suffix itself is fine here and gives the user
    // no clue.
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("missing/a.png"))) << warnings[1].toStdString();
}

TEST_F(PlotImageTest, DotsPerMetre)
{
    PlotPage* page = squarePage();
    // The expected value is 40 times the dots per inch: 96 gives 3840 and 1 gives 40. With dpi 0
    // the values equal 40 times a fifth of the pixel height: 1000 / 5 = 200 gives 8000, 60 / 5 =
    // 12 gives 480 and 300 / 5 = 60 gives 2400.
    struct Case {
        QSize size;
        int dpi;
        int dotsPerMetre;
    };
    for (const Case& c : {Case{QSize(1600, 1000), 0, 8000}, Case{QSize(10, 5), 0, 40},
                          Case{QSize(80, 60), 0, 480}, Case{QSize(40, 300), 0, 2400},
                          Case{QSize(64, 48), 96, 3840}, Case{QSize(64, 48), 1, 40}}) {
        SCOPED_TRACE(testing::Message()
                     << c.size.width() << "x" << c.size.height() << " dpi " << c.dpi);
        const QImage image = page->exportToImage(c.size, c.dpi);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.dotsPerMeterX(), c.dotsPerMetre);
        // Both axes carry the same value even for the narrow 40 x 300 image, so pixels stay
        // square.
        EXPECT_EQ(image.dotsPerMeterY(), c.dotsPerMetre);
    }
    // The value reaches the file.
    ASSERT_TRUE(page->saveImageToFile(QSize(1600, 1000), path(QStringLiteral("d.png")), 0));
    // PNG stores its density as whole pixels per metre, so the value can be compared exactly after
    // reading.
    EXPECT_EQ(QImage(path(QStringLiteral("d.png"))).dotsPerMeterX(), 8000);
}

TEST_F(PlotImageTest, NumberedFilesCountFromOneAndSkipExistingOnes)
{
    struct Case {
        const char* plot;
        QStringList existing;
        const char* written;
    };
    // The first free number is taken, not the one after the highest: with 1, 2 and 4 present the
    // file is number 3. Slashes in a plot name become underscores, so "up/../B" stays a plain file
    // name in the current directory.
    const Case cases[] = {
        {"A", {}, "A0001.png"},
        {"A", {"A0001.png", "A0002.png", "A0004.png"}, "A0003.png"},
        {"up/../B", {}, "up_.._B0001.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plot);
        for (const QString& f : files())
            QFile::remove(path(f));
        for (const QString& f : c.existing) {
            // Empty files are enough, because it is the existence of a name that makes the page
            // skip it.
            QFile file(path(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        PlotPage* page = squarePage(QStringLiteral("P"));
        page->rename(QString::fromLatin1(c.plot), true);
        // The page itself keeps the name with its slashes; the replacement happens only when the
        // file name is built.
        ASSERT_EQ(page->getName(), QString::fromLatin1(c.plot));
        page->saveImage(PlotPage::FileAuto);
        // The existing files stay in the expected list, so the check also fails if one of them
        // disappears.
        QStringList expected = c.existing;
        expected << QString::fromLatin1(c.written);
        expected.sort();
        EXPECT_EQ(files(), expected);
        // Checked separately because files() does not list directories.
        EXPECT_FALSE(QFileInfo::exists(QDir(dir_.path()).absoluteFilePath(QStringLiteral("up"))));
        // Sets the fixture up anew for the next case. The directory is the same one, hence the
        // clearing at the top of the loop.
        TearDown();
        SetUp();
    }
}

// The page box of a PDF as "width height" in points.
QString mediaBox(const QString& file)
{
    QFile f(file);
    // An unreadable file or a missing box gives an empty string, which fails the caller's
    // comparison instead of stopping the test program.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // Latin-1 maps every byte to one character, and the explicit length keeps zero bytes in the
    // PDF's binary parts from cutting the text short.
    const QString text = QString::fromLatin1(bytes.constData(), bytes.size());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(text);
    if (!m.hasMatch())
        return {};
    // Rounded to whole points because paper given in inches rarely lands on one: A4 is 8.27 x 72 =
    // 595.44 by 11.69 x 72 = 841.68, which reads "595 842".
    return QString::number(qRound(m.captured(1).toDouble())) + QLatin1Char(' ') +
           QString::number(qRound(m.captured(2).toDouble()));
}

TEST_F(PlotImageTest, PdfPageFollowsPaperAndOrientation)
{
    PlotPage* page = squarePage();
    page->add(new SquareItem(QStringLiteral("sq")));
    // The paper arrives already turned, so the landscape flag must not turn it a second time: 11 x
    // 72 = 792 by 8.5 x 72 = 612 has to come out as "792 612".
    struct Case {
        const char* file;
        bool landscape;
        DVect2 paper;
        const char* box;
    };
    // The menu's paper: (11, 8.5) for landscape, (8.5, 11) for portrait; both are letter pages.
    const Case cases[] = {
        {"portrait.pdf", false, DVect2(8.5, 11.0), "612 792"},
        {"landscape.pdf", true, DVect2(11.0, 8.5), "792 612"},
        {"a4.pdf", false, DVect2(8.27, 11.69), "595 842"},
    };
    const DExtent2 margins(DVect2(0.25, 0.25), DVect2(0.25, 0.25));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The bitmap is 330 x 255 in all three cases, landscape shaped even for the portrait
        // pages, so the page box has to come from the paper and not from the picture.
        page->renderToPDF(QSize(330, 255), path(QString::fromLatin1(c.file)), c.landscape, c.paper,
                          margins);
        EXPECT_EQ(mediaBox(path(QString::fromLatin1(c.file))), QString::fromLatin1(c.box));
    }
}

TEST_F(PlotImageTest, PdfMenuPathGivesALetterPageInTheChosenOrientation)
{
    PlotPage* page = squarePage();
    page->add(new SquareItem(QStringLiteral("sq")));
    struct Case {
        const char* file; // as typed, without the extension
        bool landscape;
        const char* box;
    };
    for (const Case& c :
         {Case{"menu-portrait", false, "612 792"}, Case{"menu-landscape", true, "792 612"}}) {
        SCOPED_TRACE(c.file);
        QSize bitmap;
        // Starts at zero, which differs from the expected 0.25, so a margin the dialog fails to
        // fill in is noticed.
        double margins[4] = {0, 0, 0, 0};
        // Stands in for the user: it runs inside exportToPDF(), checks what the dialog offers at
        // first, then makes the choices. It writes to this pass's locals by reference, so a new
        // one is installed for each case.
        PlotPage::pdfDialogRunner_ = [&](FileExportPostscriptDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export to PDF"));
            EXPECT_FALSE(dialog.getLandscape());
            bitmap = dialog.getBitmapSize();
            dialog.getMargins(margins[0], margins[1], margins[2], margins[3]);
            dialog.setLandscape(c.landscape);
            // Chosen without an extension; the box is later read from the name with ".pdf" added,
            // so the export has to append it.
            dialog.selectFile(path(QString::fromLatin1(c.file)));
            return int(QDialog::Accepted);
        };
        page->exportToPDF();
        EXPECT_EQ(bitmap, GlobalPlotPageProperties::global_->getPrintImageSize());
        for (double m : margins)
            EXPECT_EQ(m, 0.25);
        EXPECT_EQ(mediaBox(path(QString::fromLatin1(c.file) + QStringLiteral(".pdf"))),
                  QString::fromLatin1(c.box));
    }
    // Cancelled: nothing written.
    PlotPage::pdfDialogRunner_ = [&](FileExportPostscriptDialog& dialog) {
        // A file is chosen even though the dialog is rejected, so it must be the dialog's result
        // that stops the export.
        dialog.selectFile(path(QStringLiteral("cancelled.pdf")));
        return int(QDialog::Rejected);
    };
    page->exportToPDF();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("cancelled.pdf"))));
    // The hook is static and still refers to this test's locals, so it is cleared before they go.
    PlotPage::pdfDialogRunner_ = {};
}

TEST_F(PlotImageTest, APageWithoutRoomPrintsNothing)
{
    PlotPage* page = squarePage();
    kelvor::guibase::setTestModeSource([]() { return false; });
    QStringList warnings;
    PlotPage::warningRunner_ = [&](const QString& text) { warnings << text; };
    struct Case {
        const char* file;
        QMarginsF margins; // inches, on a 1 x 1 inch page
        bool printed;
    };
    // The margins are left, top, right and bottom. On the one inch page 0.5 + 0.5 leaves no width
    // in the first case and no height in the second, while 0.1 on each side leaves 0.8 x 0.8
    // inches to print on.
    for (const Case& c : {Case{"none.pdf", QMarginsF(0.5, 0.1, 0.5, 0.1), false},
                          Case{"flat.pdf", QMarginsF(0.1, 0.5, 0.1, 0.5), false},
                          Case{"room.pdf", QMarginsF(0.1, 0.1, 0.1, 0.1), true}}) {
        SCOPED_TRACE(c.file);
        warnings.clear();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(QString::fromLatin1(c.file)));
        printer.setPageSize(QPageSize(QSizeF(1.0, 1.0), QPageSize::Inch));
        printer.setPageMargins(c.margins, QPageLayout::Inch);
        page->renderToPrinter(printer, QSize(100, 100));
        // Exactly one of the two must happen: a warning without a file, or a file without a
        // warning.
        EXPECT_EQ(warnings.isEmpty(), c.printed) << warnings.join(' ').toStdString();
        EXPECT_EQ(QFileInfo::exists(path(QString::fromLatin1(c.file))), c.printed);
    }
}

TEST_F(PlotImageTest, SvgCarriesTitleDescriptionAndViewBox)
{
    PlotPage* page = squarePage(QStringLiteral("Stress"));
    // squarePage() switched the view title off; it is wanted here so that the page has a title
    // that differs from its name.
    page->getProperties()->getViewTitle()->setBool(true);
    page->setPageTitle(QStringLiteral("Zone view"));
    page->renderToSVG(QSize(300, 200), path(QStringLiteral("s.svg")));
    QFile f(path(QStringLiteral("s.svg")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 300 200\"")))
        << svg.left(600).toStdString();
    // The title element carries the page's name "Stress", not the page title "Zone view".
    EXPECT_TRUE(svg.contains(QStringLiteral("<title>Stress</title>")));
    EXPECT_TRUE(svg.contains(QStringLiteral("<desc>An SVG drawing created by ") +
                             kelvor::Application::getDialogTitle() + QStringLiteral("</desc>")));
    // The plot goes into the drawing as an embedded picture.
    EXPECT_TRUE(svg.contains(QStringLiteral("<image")));
}

TEST_F(PlotImageTest, PixmapIsTransparent)
{
    PlotPage* page = squarePage();
    // The page has an opaque background colour but no item, so an alpha of zero near the middle
    // shows that the background was left out.
    const QImage image = page->renderToPixmap(QSize(8, 6)).toImage();
    EXPECT_EQ(image.size(), QSize(8, 6));
    EXPECT_EQ(image.pixelColor(3, 3).alpha(), 0);
}

TEST_F(PlotImageTest, CsvHoldsTheActiveItemsDataAfterADrawingPass)
{
    struct Case {
        const char* what;
        bool active;
        bool available;
        const char* table; // the first line, trimmed
    };
    for (const Case& c : {Case{"active", true, true, "sq"}, Case{"inactive", false, false, ""}}) {
        SCOPED_TRACE(c.what);
        PlotPage* page = squarePage();
        auto* item = new SquareItem(QStringLiteral("sq"));
        page->add(item);
        item->setActive(c.active);
        EXPECT_EQ(page->isDataAvailable(), c.available);
        // Succeeds for the inactive item too; having no data gives an empty table, not a failure.
        ASSERT_TRUE(page->exportToCSV(path(QStringLiteral("t.csv"))));
        QFile f(path(QStringLiteral("t.csv")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0).trimmed(), QString::fromLatin1(c.table));
        if (c.active) { // the item drew once on the dummy target before it was asked
            EXPECT_EQ(lines.value(1).trimmed().toDouble(), 1.0);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PlotImageTest, MovieFrames)
{
    GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
    ASSERT_TRUE(global);
    PlotPage* page = squarePage(QStringLiteral("Plot01"));
    page->add(new SquareItem(QStringLiteral("sq")));
    global->setMovieImageSize(QSize(64, 48));
    PlotPageProperties* prop = page->getProperties();
    struct Case {
        int index;
        const char* extension;
        const char* written; // null: nothing
        int next;
    };
    // A name is the prefix, the plot name and the index in four digits: "movie_" + "Plot01" +
    // "0012". Index 12 is used three times, and the later frames get _2 and _3 instead of
    // overwriting. After 9999 the index wraps to 0. An unknown extension writes nothing and leaves
    // the index at 5.
    const Case cases[] = {
        {12, "png", "movie_Plot010012.png", 13},   {12, "png", "movie_Plot010012_2.png", 13},
        {12, "png", "movie_Plot010012_3.png", 13}, {9999, "png", "movie_Plot019999.png", 0},
        {0, "png", "movie_Plot010000.png", 1},     {5, "xyz", nullptr, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.extension);
        global->setMovieFileExtension(QString::fromLatin1(c.extension));
        prop->setNextMovieIndex(c.index);
        // Files pile up over the cases, so the expected list is what was there before plus at most
        // one new name.
        const QStringList before = files();
        page->createMovieImage();
        QStringList expected = before;
        if (c.written)
            expected << QString::fromLatin1(c.written);
        expected.sort();
        EXPECT_EQ(files(), expected);
        EXPECT_EQ(prop->getNextMovieIndex(), c.next);
    }
    // A frame that cannot be written keeps the index.
    global->setMovieFileExtension(QStringLiteral("png"));
    // Points into a directory that does not exist, so the write fails although the extension is
    // valid.
    global->setMovieFilePrefix(QStringLiteral("missing/"));
    prop->setNextMovieIndex(7);
    page->createMovieImage();
    EXPECT_EQ(prop->getNextMovieIndex(), 7);
    // The properties are global, so the prefix goes back to the value the names above rely on.
    global->setMovieFilePrefix(QStringLiteral("movie_"));
}

TEST_F(PlotImageTest, MovieFrameNamesKeepPlotNamesInTheDirectory)
{
    PlotPage* page = squarePage(QStringLiteral("a/b"));
    page->getProperties()->setNextMovieIndex(3);
    QString name;
    // The name comes back through the second argument. The given directory keeps its slash while
    // the one in the plot name "a/b" becomes an underscore, and index 3 is padded to 0003.
    page->buildMovieFileName(QStringLiteral("out/"), name, QStringLiteral("jpg"));
    EXPECT_EQ(name, QStringLiteral("out/movie_a_b0003.jpg"));
}

TEST_F(PlotImageTest, LargestPageCountsHiddenPagesAsOne)
{
    PlotPage* small = squarePage(QStringLiteral("S"));
    PlotPage* large = squarePage(QStringLiteral("L"));
    // Both hidden: equal areas, the first in the module's order wins.
    EXPECT_EQ(PlotPage::findLargest(), module_->getByIndex(0));
    small->resize(100, 100);
    large->resize(300, 200);
    small->show();
    // The large page is still hidden and counts as 1 despite its 300 x 200, so the visible 100 x
    // 100 = 10000 wins. Once shown, the large page has 60000.
    EXPECT_EQ(PlotPage::findLargest(), small);
    large->show();
    EXPECT_EQ(PlotPage::findLargest(), large);
}

// A "dxf" filter that writes one line a point and its item count; exportStart fails for a
// file name that holds "refuse".
class LineFilter final : public IGeomImportExport {
public:
    bool exportStart(const QString& fileName, quint64 count, const QString&) override
    {
        // Refused before the file is opened, so a failed start leaves nothing on disk.
        if (fileName.contains(QLatin1String("refuse")))
            return false;
        file_.setFileName(fileName);
        if (!file_.open(QIODevice::WriteOnly))
            return false;
        file_.write(QByteArray::number(count) + '\n');
        return true;
    }
    bool exportNodesNeeded() const override { return false; }
    bool exportEdgesNeeded() const override { return false; }
    void setDefaultLayerName(const QString&) override {}
    void exportPoint(const DVect3&, quint64) override { file_.write("point\n"); }
    void exportLine(const DVect3&, const DVect3&, quint64, quint64, quint64) override {}
    void exportPolygon(const kelvor::FArray<DVect3, 32>&, const kelvor::FArray<quint64, 32>&,
                       const kelvor::FArray<quint64, 32>&, quint32) override
    {
    }
    void exportEnd() override { file_.close(); }
    // The destructor is private, so code outside the class must end a filter through this call,
    // which is why a filter has to come from new.
    void destroy() override { delete this; }

private:
    ~LineFilter() = default;
    QFile file_;
};

class LineGeometry final : public IGeometry {
public:
    IGeomImportExport* matchImportExport(const QString& keyword) override
    {
        // Each match gives a new filter that the receiver has to end with destroy(); other
        // keywords give null.
        return keyword == QLatin1String("dxf") ? new LineFilter : nullptr;
    }
};

TEST_F(PlotImageTest, DxfThroughTheFilterAndItsWarningDialog)
{
    test::FakeProgram program;
    LineGeometry geometry;
    // Registered under the type's run-time name, the key by which the geometry interface is found
    // in the program.
    program.registerInterface(QString::fromLatin1(typeid(IGeometry).name()), &geometry, true);
    // Kept for the end of the test: program and geometry are locals, so the global must not point
    // to them once the test returns.
    kelvor::IProgram* old = GuiProgram::global_->getProgram();
    GuiProgram::global_->setProgram(&program);
    GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
    ASSERT_TRUE(global);
    global->setDXFWarning(true);
    PlotPage* page = squarePage();
    page->add(new SquareItem(QStringLiteral("sq")));
    int shown = 0;
    // The second dialog is closed with "Do not show this again".
    PlotPage::dxfWarningRunner_ = [&](DXFWarningDialog& dialog) {
        if (++shown == 2)
            dialog.turnOff(true);
    };
    struct Case {
        const char* file;
        bool warn;
        bool result;
        int shownAfter;
    };
    // Traced through the count: a shows the first dialog, b asks for no warning, c shows the
    // second, which turns the warning off, so d shows none although it asks for one. The last
    // export fails in the filter's exportStart().
    const Case cases[] = {
        {"a.dxf", true, true, 1}, {"b.dxf", false, true, 1},      {"c.dxf", true, true, 2},
        {"d.dxf", true, true, 2}, {"refuse.dxf", true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(page->exportToDXF(path(QString::fromLatin1(c.file)), c.warn), c.result);
        EXPECT_EQ(QFileInfo::exists(path(QString::fromLatin1(c.file))), c.result);
        EXPECT_EQ(shown, c.shownAfter);
    }
    // The choice made in the dialog has reached the global setting.
    EXPECT_FALSE(global->getDXFWarning());
    // Without the engine's geometry: false, and the display still captures.
    GuiProgram::global_->setProgram(nullptr);
    EXPECT_FALSE(page->exportToDXF(path(QStringLiteral("e.dxf")), true));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("e.dxf"))));
    const QImage image = page->exportToImage(QSize(64, 48), 0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(rgbAt(image, 16, 36), squareColour.rgb());
    GuiProgram::global_->setProgram(old);
    PlotPage::dxfWarningRunner_ = {};
    // Switched on again because the second dialog left the global setting off.
    global->setDXFWarning(true);
}

} // namespace

// The "export" sub-command of the "plot" command: one plot page to a printer, a bitmap, a PDF,
// an SVG drawing, a DXF or CSV file or a file of commands. The command reads the format and
// its options; the page draws and writes.
#include "guilib/src/plotmodule.h"

#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/src/saveimagedlg.h"

#include "base/src/baseexception.h"
#include "base/src/extent.h"
#include "base/src/vect.h"
#include "kernel/interface/iparse.h"
#include "viewgrund/src/currentdirectory.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtWidgets/QDialog>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

namespace kelvorxd {

using kelvor::IParse;

namespace {

// One inch is 25.4 millimetres, so a length of 279.4 becomes 11.0.
constexpr double inchesPerMillimetre = 0.0393700787;

// Keyword tables and lists of these values are paired by position, so a word added to a table
// needs its value at the same place in the list.
enum class ExportOption { Filename, Size, SkipTest, Dpi, Dpm, Landscape, Paper, Margin, Manual };

// What the options of one export set, starting from the defaults.
struct ExportSettings {
    QString file;
    QSize size;
    // Stays 0 unless dpi or dpm is given; only the bitmap formats pass it on to the page.
    int resolution = 0;
    bool landscape = false;
    DVect2 paper{11.0, 8.5};
    DExtent2 margins{DVect2(0.25, 0.25), DVect2(0.25, 0.25)};
};

// The lengths after "paper" or "margin" into values, converted to inches when "millimeters"
// follows.
void readLengths(const IParse& par, double* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = par.toDouble(nullptr, 0.0);
    // The unit follows the numbers and holds for all of them; without a unit word they are inches.
    // Lengths of 279.4 and 215.9 with "millimeters" become 11.0 and 8.5.
    uint32_t unit = 0;
    if (par.isKeyword("inches,millimeters", &unit) == IParse::rcOK && unit == 2)
        for (int i = 0; i < count; ++i)
            values[i] *= inchesPerMillimetre;
}

// Reads the options of keyword table (options names them in the table's order), each
// optional and in any order, until none follows.
void readOptions(const IParse& par, const char* table, std::initializer_list<ExportOption> options,
                 const char* extension, ExportSettings& s)
{
    uint32_t index = 0;
    while (par.isKeyword(table, &index) == IParse::rcOK) {
        // isKeyword counts the table's words from 1: in "filename,size" the word size gives index
        // 2 and so the list's entry 1. An option given twice is read twice, and the later value
        // stays.
        switch (options.begin()[index - 1]) {
        case ExportOption::Filename:
            s.file = par.toFilename(extension, false);
            break;
        case ExportOption::Size: {
            // The width is read in a statement of its own because C++ does not fix the order in
            // which arguments are evaluated; two reads inside one call could swap width and
            // height.
            const int width = par.toInt(nullptr, 16, 2147483647);
            s.size = QSize(width, par.toInt(nullptr, 16, 2147483647));
            break;
        }
        // The word is accepted but changes no setting.
        case ExportOption::SkipTest:
            break;
        case ExportOption::Dpi:
            s.resolution = par.toInt(nullptr, 1, 2147483647);
            break;
        // The upper limit of 2147483647 / 40 = 53687091 keeps the product, at most 2147483640,
        // within an int.
        case ExportOption::Dpm:
            // The page's resolution is written as 40 dots per metre for each unit; dpm hands
            // it 40 times its value.
            s.resolution = 40 * par.toInt(nullptr, 1, 2147483647 / 40);
            break;
        case ExportOption::Landscape:
            s.landscape = true;
            break;
        case ExportOption::Paper: {
            double v[2];
            readLengths(par, v, 2);
            s.paper = DVect2(v[0], v[1]);
            break;
        }
        case ExportOption::Margin: {
            // left, right, bottom, top
            double v[4];
            readLengths(par, v, 4);
            // The numbers come in pairs per axis, while the extent takes a lower-left and an
            // upper-right pair: margins 1 2 3 4 become (1, 3) and (2, 4). They are edge widths,
            // not corner positions.
            s.margins = DExtent2(DVect2(v[0], v[2]), DVect2(v[1], v[3]));
            break;
        }
        // Replaces paper, margins and orientation together, so it overrides such options given
        // before it, while those given after it still apply.
        case ExportOption::Manual:
            s.paper = DVect2(11.0, 7.8);
            s.margins = DExtent2(DVect2(0.0, 0.0), DVect2(0.0, 0.0));
            s.landscape = false;
            break;
        }
    }
}

// The size of PDF and SVG documents: the global print size.
QSize documentExportSize()
{
    if (const GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_)
        return global->getPrintImageSize();
    // Used when the global page properties do not exist.
    return {1659, 1239};
}

} // namespace

void PlotModule::exportCommand(const IParse& par, PlotPage* plot)
{
    using O = ExportOption;
    const uint32_t format = par.toKeyword(
        "print,bitmap,postscript,dxf     ,svg     ,csv  ,pdf   ,-sphinx   ,datafile");
    // The extensions stand in the order of the keywords above, so format 2, bitmap, finds "png" at
    // index 1. The range check below has to come before that lookup.
    static const char* const extensions[] = {"", "png", "ps", "dxf", "svg", "csv", "pdf", "png", "dat"};
    if (format < 1 || format > 9)
        return;
    const char* extension = extensions[format - 1];
    const PlotPageProperties* p = plot->getProperties();
    ExportSettings s;
    // The default name joins engine name, underscore, page name and extension; a filename option
    // replaces it. Without properties the page name is left empty.
    s.file = KelvorApplication::getEngineName() + QLatin1Char('_') +
             (p ? QString(p->getName()) : QString()) + QLatin1Char('.') +
             QLatin1String(extension);
    const char* const documentTable = "filename,size,landscape,paper,margin,-manual";
    const std::initializer_list<O> documentOptions = {O::Filename, O::Size,   O::Landscape,
                                                      O::Paper,    O::Margin, O::Manual};
    switch (format) {
    case 1:
        plot->executePrint(par.interactiveSource());
        break;
    case 2:
    case 8:
        // The default is set before the options are read, so that a size option can replace it;
        // the PDF and SVG cases depend on the same order.
        s.size = QSize(1024, 768);
        readOptions(par, "filename,size,-skip-test,dpi,dpm",
                    {O::Filename, O::Size, O::SkipTest, O::Dpi, O::Dpm}, extension, s);
        plot->regenerateAll();
        plot->saveImageToFile(s.size, s.file, s.resolution);
        break;
    case 3:
        // The options are still read, but the export then ends in an exception and no file is
        // written.
        readOptions(par, documentTable, documentOptions, extension, s);
        throw Exception("Rendering to postscript is no longer supported.");
    case 5:
        s.size = documentExportSize();
        readOptions(par, "filename,size", {O::Filename, O::Size}, extension, s);
        plot->renderToSVG(s.size, s.file);
        break;
    case 7:
        s.size = documentExportSize();
        readOptions(par, documentTable, documentOptions, extension, s);
        plot->renderToPDF(s.size, s.file, s.landscape, s.paper, s.margins);
        break;
    default:
        // dxf, csv and the command file take at most a file name.
        if (par.isKeyword("filename") == IParse::rcOK)
            s.file = par.toFilename(extension, false);
        if (format == 4)
            plot->exportToDXF(s.file, par.interactiveSource());
        else if (format == 6)
            plot->exportToCSV(s.file);
        else
            plot->exportCommandsToFile(s.file);
        break;
    }
}

// When set, this runs in place of the dialog's exec in exportAllPlotsToBitmap; it must return a
// QDialog result code, and only Accepted goes on to write the image.
std::function<int(SaveImageDlg&)> PlotModule::workspaceDialogRunner_;

// Rebuilds the on-screen arrangement of the pages as one image: a single scale s turns screen
// pixels into image pixels, each page is rendered at its scaled size, and the results are pasted
// at their scaled positions on white. No pages give a null image.
QImage PlotModule::composeWorkspaceImage(const QList<QPair<PlotPage*, QRect>>& pages,
                                         const QRect& bounds, const QSize& target, int offset)
{
    if (pages.isEmpty())
        return {};
    int minX = 10000000;
    int minY = 10000000;
    for (const auto& [page, rect] : pages) {
        minX = std::min(minX, rect.x());
        minY = std::min(minY, rect.y());
    }
    double s = 0.0;
    // The larger ratio is taken, so the shape of the workspace is kept and the target may be
    // exceeded in one direction: bounds of 1000 x 500 and a target of 2000 x 1500 give max(2, 3) =
    // 3. Empty bounds leave s at 0 and avoid a division by zero.
    if (bounds.width() > 0 && bounds.height() > 0)
        s = std::max(double(target.width()) / bounds.width(),
                     double(target.height()) / bounds.height());
    // With s = 2, an offset of 5 gives a gap of 6, and each page is rendered 6 pixels smaller both
    // ways, which leaves a white strip. An offset of 2 gives 0, and an offset of 1 gives -2:
    // border is then 0 and the pages are stretched below.
    const int gap = int(offset * s - 4.0);
    const int border = std::max(gap, 0);
    struct Placed {
        QImage image;
        QRect rect; // shifted so that the smallest x and y are 0
        int right;
        int bottom;
    };
    QList<Placed> placed;
    int largestRight = INT_MIN;
    int largestBottom = INT_MIN;
    for (const auto& [page, rect] : pages) {
        const int w = int(std::lround(rect.width() * s));
        const int h = int(std::lround(rect.height() * s));
        QImage image = page->exportToImage(QSize(w - border, h - border), 0);
        if (!image.isNull()) {
            // A one-pixel frame in the page's corner colour closes the page's edges.
            const QRgb edge = image.pixel(0, 0);
            for (int y = 0; y < image.height(); ++y)
                image.setPixel(image.width() - 1, y, edge);
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, image.height() - 1, edge);
        }
        // A page whose image is null is kept in the list and counts for the largest edges, but is
        // skipped when painting. right and bottom stay unshifted, as they are compared with
        // largestRight and largestBottom, which are unshifted too.
        placed.append({image, rect.translated(-minX, -minY), rect.right(), rect.bottom()});
        largestRight = std::max(largestRight, rect.right());
        largestBottom = std::max(largestBottom, rect.bottom());
    }
    // QRect's right is left + width - 1, so bounds 1000 wide at s = 3 give 999 * 3 = 2997 columns.
    QImage result(int(std::lround((bounds.right() - bounds.left()) * s)),
                  int(std::lround((bounds.bottom() - bounds.top()) * s)),
                  QImage::Format_RGBA8888);
    result.fill(Qt::white);
    QPainter painter(&result);
    for (const Placed& p : placed) {
        if (p.image.isNull())
            continue;
        const QPoint at(int(p.rect.x() * s), int(p.rect.y() * s));
        QSize size = p.image.size();
        // At s = 2 the stretch is 8 pixels. Pages that reach the largest right or bottom edge are
        // not stretched in that direction, since no neighbour follows there.
        if (gap < 0) {
            // Without a gap the pages close up: each one not at the far edge is stretched over
            // the seam.
            if (p.right != largestRight)
                size.rwidth() += int(4 * s);
            if (p.bottom != largestBottom)
                size.rheight() += int(4 * s);
        }
        painter.drawImage(QRect(at, size), p.image);
    }
    return result;
}

// Collects the visible pages with their screen rectangles, asks for file and size, and writes the
// composed image. The directory chosen last is remembered between calls until the current
// directory changes; a cancelled dialog leaves it as it was.
void PlotModule::exportAllPlotsToBitmap()
{
    static QString lastDirectory;
    static QString lastCurrent;
    QList<QPair<PlotPage*, QRect>> pages;
    QRect bounds;
    for (int i = 0; i < count(); ++i) {
        PlotPage* page = getByIndex(i);
        if (!page || !page->isVisible())
            continue;
        const QRect rect(page->mapToGlobal(page->pos()), page->size());
        pages.append({page, rect});
        // Uniting with the initial null rectangle yields the other one, so bounds starts as the
        // first visible page's rectangle.
        bounds = bounds.united(rect);
    }
    const QString current = kelvor::getCurrentDirectory();
    if (current != lastCurrent) {
        lastCurrent = current;
        lastDirectory = current;
    }
    SaveImageDlg dialog(bounds.size(), nullptr, true);
    dialog.setDirectory(lastDirectory);
    const int result = workspaceDialogRunner_ ? workspaceDialogRunner_(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    lastDirectory = dialog.directory().absolutePath();
    // Without a visible page there is no image to write.
    if (pages.isEmpty())
        return;
    const QImage image =
        composeWorkspaceImage(pages, bounds, dialog.sizeFromSettings(), dialog.getOffset());
    const QString file = dialog.getFile();
    const QString suffix = QFileInfo(file).suffix();
    // An empty format stands for a suffix that cannot be written. Warnings go through the first
    // page, which exists because an empty list has returned above.
    const QByteArray format = PlotPage::imageWriterFormat(suffix);
    PlotPage* first = pages.first().first;
    if (format.isEmpty()) {
        first->exportWarning(PlotPage::unsupportedImageFormatText());
        return;
    }
    QImageWriter writer(file, format);
    if (!writer.write(image))
        first->exportWarning(
            QStringLiteral("Failed to write image %1:\n%2").arg(file, writer.errorString()));
}

} // namespace kelvorxd

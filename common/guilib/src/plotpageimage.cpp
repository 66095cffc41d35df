// The plot page's pictures: off-screen captures, image files and the clipboard, printing, PDF
// and SVG documents.
#include "guilib/src/plotpage.h"

#include "guilib/src/fileexportpostscriptdialog.h"
#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/generatemoviesdlg.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/saveimagedlg.h"

#include "base/src/baseexception.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtSvg/QSvgGenerator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace kelvorxd {

// Turns the page into pictures and documents. The image, print, PDF and SVG routes start from
// renderToImage(), which captures the scene as an opaque image; a painter on the image, printer or
// SVG generator then draws the 2D layer over it with initializePainter() and renderDevice(). Image
// files and the clipboard share exportToImage(), while PDF is a print to a file through
// renderToPrinter(). The folders chosen in the file dialogs are kept in file-level variables for
// the next time. The runner hooks, when set, take the place of a modal box.
std::function<void(const QString&)> PlotPage::warningRunner_;
// Given the PDF dialog in place of exec(); its result is read as a dialog code, so it must return
// QDialog::Accepted for the export to go on.
std::function<int(FileExportPostscriptDialog&)> PlotPage::pdfDialogRunner_;

namespace {

// The directories the picture dialogs start in, for the life of the program.
QString lastImageDirectory_;
QString lastSVGDirectory_;
QString lastPDFDirectory_;
// The name filter, not a folder, of the last accepted PDF dialog; it is selected again next time.
QString lastPDFFilter_;

// dpi 0: one dot per inch for every 8 pixels of width or 5 of height, whichever is more.
int pictureDpi(const QSize& size, int dpi)
{
    // Integer division: 1650 by 1238 gives 206 and 247, so 247 dpi. Tiny pictures can come to 0
    // here, which the return raises to 1.
    if (dpi == 0)
        dpi = std::max(size.width() / 8, size.height() / 5);
    return dpi < 2 ? 1 : dpi;
}

// The "(*.png)" of a filter such as "PNG Files (*.png)" as ".png"; empty when it names none.
QString filterExtension(const QString& filter)
{
    // For "JPEG (*.jpg *.jpeg)" the text after the bracket is cut to start at the first dot, then
    // to end before the closing bracket and before the first space, leaving ".jpg". Where no space
    // is found, left() gets -1 and returns the whole text.
    const int open = filter.indexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    QString rest = filter.mid(open + 1);
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    rest = rest.mid(dot);
    rest = rest.left(rest.indexOf(QLatin1Char(')')));
    return rest.left(rest.indexOf(QLatin1Char(' ')));
}

} // namespace

PlotPage::ExportWaitCursor::ExportWaitCursor()
{
    // Override cursors stack, so waits may nest as long as each is restored once; the destructor
    // does this on early returns and exceptions too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

PlotPage::ExportWaitCursor::~ExportWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void PlotPage::exportWarning(const QString& text)
{
    // Test mode is checked before the hook, so neither the hook nor the box gets the text then.
    if (kelvor::guibase::isTestMode())
        return;
    if (warningRunner_) {
        warningRunner_(text);
        return;
    }
    QMessageBox::warning(this, kelvor::Application::getDialogTitle(), text);
}

QString PlotPage::fileNamePart(const QString& name)
{
    // The movie frames' replacement of separators and reserved characters, and control
    // characters too.
    QString out = GenerateMoviesDlg::acceptableFileName(name);
    for (QChar& c : out)
        if (c.unicode() < 0x20)
            c = QLatin1Char('_');
    // "." and ".." alone name directories.
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out.fill(QLatin1Char('_'));
    return out;
}

QSize PlotPage::documentSize() const
{
    // The fixed size below serves when either the page's or the global properties are missing.
    if (prop_ && GlobalPlotPageProperties::global_)
        return GlobalPlotPageProperties::global_->getPrintImageSize();
    return {1650, 1238};
}

// Captures at the given size with the display set non-interactive. A null image means no display
// or a failed capture, and callers must test for it before drawing.
QImage PlotPage::renderToImage(const QSize& size)
{
    if (!display_)
        return {};
    PlotDisplay* display = display_.data();
    display->setInteractive(false);
    // Its destructor switches interactive mode back on at every exit, including an exception from
    // the capture.
    struct Interactive {
        PlotDisplay* d;
        ~Interactive() { d->setInteractive(true); }
    } again{display};
    const QImage captured = display->renderToImage(size);
    if (captured.isNull())
        return {};
    // Alpha is dropped while the channel order of RGBA captures is kept; other formats become
    // RGB32.
    const QImage::Format opaque = (captured.format() == QImage::Format_RGBA8888 ||
                                   captured.format() == QImage::Format_RGBA8888_Premultiplied)
                                      ? QImage::Format_RGBX8888
                                      : QImage::Format_RGB32;
    QImage image = captured.convertToFormat(opaque);
    // convertToFormat() returns shared pixels when the format already matches; detaching gives the
    // caller a buffer of its own to paint on.
    image.detach();
    return image;
}

QImage PlotPage::exportToImage(const QSize& size, int dpi)
{
    ExportWaitCursor wait;
    try {
        QImage image = renderToImage(size);
        if (image.isNull())
            return {};
        {
            // The block ends the painter before the image's resolution is changed and the image
            // returned. display_ is set here, since renderToImage() gives a null image without it.
            QPainter painter(&image);
            display_->initializePainter(painter, image.size(), nullptr);
            renderDevice(painter, display_->getRenderTarget(), 0);
        }
        // A metre is taken as 40 inches: 247 dpi becomes 9880 dots per metre.
        const int dotsPerMetre = pictureDpi(image.size(), dpi) * 40;
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    } catch (const std::runtime_error& e) {
        exportWarning(QStringLiteral("Error generating image:\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        exportWarning(QStringLiteral("Error generating image."));
    }
    return {};
}

// Matches without regard to case and returns the writer's own spelling; an empty result means Qt
// cannot write the format.
QByteArray PlotPage::imageWriterFormat(const QString& suffix)
{
    QByteArray format;
    for (const QByteArray& f : QImageWriter::supportedImageFormats())
        if (QString::fromLatin1(f).compare(suffix, Qt::CaseInsensitive) == 0)
            format = f;
    return format;
}

QString PlotPage::unsupportedImageFormatText()
{
    QString text =
        QStringLiteral("Extension does not match any supported file format.\n\twhich include:\n\t");
    for (const QByteArray& f : QImageWriter::supportedImageFormats())
        text += QString::fromLatin1(f).toUpper() + QLatin1Char(' ');
    return text;
}

bool PlotPage::saveImageToFile(const QSize& size, const QString& filenameIn, int dpi)
{
    QString fileName = filenameIn;
    // Only the text after the last dot counts: plot becomes plot.png, but run.2 has the suffix 2
    // and is refused as an unknown format.
    QString suffix = QFileInfo(fileName).suffix().toUpper();
    if (suffix.isEmpty()) {
        fileName += QStringLiteral(".png");
        suffix = QStringLiteral("PNG");
    }
    // Checked before the rendering, so a bad extension costs no capture.
    const QByteArray format = imageWriterFormat(suffix);
    if (format.isEmpty()) {
        exportWarning(unsupportedImageFormatText());
        return false;
    }
    const QImage image = exportToImage(size, dpi);
    if (image.isNull())
        return false;
    QImageWriter writer(fileName, format);
    writer.setQuality(-1);
    if (!writer.write(image)) {
        exportWarning(
            QStringLiteral("Failed to write image %1:\n%2").arg(fileName, writer.errorString()));
        return false;
    }
    return true;
}

bool PlotPage::saveImageToClipboard(const QSize& size)
{
    const QImage image = exportToImage(size, 0);
    if (image.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

void PlotPage::saveImage(ImageDest dest)
{
    if (!display_)
        return;
    SaveImageDlg dialog(display_->getWindowSize(), this, false);
    const QSize size = dialog.sizeFromSettings();
    switch (dest) {
    case Clipboard:
        saveImageToClipboard(size);
        return;
    // The dialog is not shown here; it only supplies the size and its selected filter's extension.
    case FileAuto: {
        const QString extension = filterExtension(dialog.selectedNameFilter());
        const QDir current = kelvor::getCurrentDirectoryObject();
        const QString base = fileNamePart(getName());
        QString name;
        // The search starts at 0001 each time, so it fills gaps: with 0001 and 0003 present it
        // takes 0002.
        for (int counter = 1;; ++counter) {
            name = base + QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0')) + extension;
            if (!QFileInfo::exists(current.absoluteFilePath(name)))
                break;
        }
        saveImageToFile(size, current.absoluteFilePath(name), 0);
        return;
    }
    case FileSelect:
        dialog.setDirectory(lastImageDirectory_);
        if (dialog.exec() != QDialog::Accepted)
            return;
        lastImageDirectory_ = dialog.directory().absolutePath();
        saveImageToFile(size, dialog.getFile(), 0);
        return;
    }
}

PlotPage* PlotPage::findLargest()
{
    PlotModule* module = PlotModule::instance();
    if (!module)
        return nullptr;
    PlotPage* largest = nullptr;
    qint64 largestArea = 0;
    for (int i = 0; i < module->count(); ++i) {
        PlotPage* page = module->getByIndex(i);
        if (!page)
            continue;
        // A hidden page counts as 1, so a visible page of any ordinary size beats it. The cast
        // comes before the product so that it is computed in 64 bits.
        const qint64 area = page->isVisible() ? qint64(page->width()) * page->height() : 1;
        // The first page is taken whatever its area, and ties keep the earlier one.
        if (!largest || area > largestArea) {
            largest = page;
            largestArea = area;
        }
    }
    return largest;
}

void PlotPage::print()
{
    executePrint(true);
}

// Without interaction the page goes straight to the default printer, in landscape.
void PlotPage::executePrint(bool interactive)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (interactive) {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    renderToPrinter(printer, documentSize());
}

void PlotPage::renderToPrinter(QPrinter& printer, const QSize& sizeIn)
{
    ExportWaitCursor wait;
    const QRect paintRect = printer.pageLayout().paintRectPixels(printer.resolution());
    const int pageW = paintRect.width();
    const int pageH = paintRect.height();
    if (pageW <= 0 || pageH <= 0) {
        exportWarning(QStringLiteral("The printer's page has no room to print on."));
        return;
    }
    // The width is kept and the height follows the page's shape; the given height is not used. A
    // width of 1650 on a printable area of 3300 by 2550 gives 1650 * 2550 / 3300 = 1275.
    const QSize size(sizeIn.width(), int(float(sizeIn.width()) * float(pageH) / float(pageW)));
    const QImage image = renderToImage(size);
    if (image.isNull() || !display_)
        return;
    // The painter starts the print job, so it is created only once there is an image; the early
    // returns above send nothing.
    QPainter painter(&printer);
    // The origin is the corner of the printable area, as the printer's margins already lie outside
    // it.
    const QRect target(0, 0, pageW - 1, pageH - 1);
    painter.setClipRect(target);
    painter.drawImage(target, image, image.rect());
    display_->initializePainter(painter, image.size(), nullptr);
    renderDevice(painter, display_->getRenderTarget(), 0);
}

// The paper is given in inches as seen in the chosen orientation. The margins are distances from
// the edges, also in inches: left and bottom in the lower bound, right and top in the upper bound.
void PlotPage::renderToPDF(const QSize& size, const QString& file, bool landscape,
                           const DVect2& paper, const DExtent2& margins)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // QPageSize describes the upright sheet and the orientation turns it, so landscape paper of 11
    // by 8.5 goes back to 8.5 by 11 here.
    const QSizeF inches = landscape ? QSizeF(paper.y(), paper.x()) : QSizeF(paper.x(), paper.y());
    printer.setPageSize(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::FuzzyMatch));
    printer.setPageMargins(QMarginsF(margins.lowerBound().x(), margins.upperBound().y(),
                                     margins.upperBound().x(), margins.lowerBound().y()),
                           QPageLayout::Inch);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    renderToPrinter(printer, size);
}

void PlotPage::renderToSVG(const QSize& size, const QString& fileName)
{
    ExportWaitCursor wait;
    const QImage image = renderToImage(size);
    if (image.isNull() || !display_)
        return;
    QSvgGenerator generator;
    generator.setFileName(fileName);
    generator.setSize(size);
    // The view box equals the size, so one drawing unit is one pixel of the captured image. These
    // settings must come before the painter, which begins the output.
    generator.setViewBox(QRect(0, 0, size.width(), size.height()));
    generator.setTitle(getName());
    generator.setDescription(QStringLiteral("An SVG drawing created by ") +
                             kelvor::Application::getDialogTitle());
    QPainter painter(&generator);
    painter.drawImage(QRect(0, 0, size.width(), size.height()), image, image.rect());
    display_->initializePainter(painter, image.size(), nullptr);
    renderDevice(painter, display_->getRenderTarget(), 0);
}

QPixmap PlotPage::renderToPixmap(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void PlotPage::exportToPDF()
{
    // The current directory is only the first starting point; an accepted dialog replaces it with
    // the chosen file's folder.
    if (lastPDFDirectory_.isEmpty())
        lastPDFDirectory_ = kelvor::getCurrentDirectory();
    const QSize size = documentSize();
    FileExportPostscriptDialog dialog(
        size.width(), size.height(), kelvor::Application::getCenterWidget(),
        QStringLiteral("Export to PDF"), lastPDFDirectory_,
        QStringLiteral("Portable Document Files (*.pdf);;All Files (*.*)"), false, 8.5, 11.0, 0.25,
        0.25, 0.25, 0.25);
    if (!lastPDFFilter_.isEmpty())
        dialog.selectNameFilter(lastPDFFilter_);
    const int result = pdfDialogRunner_ ? pdfDialogRunner_(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    lastPDFFilter_ = dialog.selectedNameFilter();
    const QString file =
        kelvor::guibase::addExtension(dialog.selectedFiles().first(), lastPDFFilter_);
    lastPDFDirectory_ = QFileInfo(file).absolutePath();
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    dialog.getMargins(left, top, right, bottom);
    const bool landscape = dialog.getLandscape();
    // The page is 8.5 by 11 inches in the chosen orientation.
    const DVect2 paper = landscape ? DVect2(11.0, 8.5) : DVect2(8.5, 11.0);
    renderToPDF(dialog.getBitmapSize(), file, landscape, paper,
                DExtent2(DVect2(left, bottom), DVect2(right, top)));
}

void PlotPage::exportToSVG()
{
    if (lastSVGDirectory_.isEmpty())
        lastSVGDirectory_ = kelvor::getCurrentDirectory();
    const QString filter = QStringLiteral("Scalable Vector Graphics Files (*.svg)");
    QString selected = filter;
    QString file = kelvor::KelvorFileDialog::getSaveFileName(kelvor::Application::getCenterWidget(),
                                                             kelvor::Application::getDialogTitle(),
                                                             lastSVGDirectory_, filter, &selected);
    if (file.isEmpty())
        return;
    file = kelvor::guibase::addExtension(file, selected);
    lastSVGDirectory_ = QFileInfo(file).absolutePath();
    renderToSVG(documentSize(), file);
}

void PlotPage::exportToPostscript()
{
    // The request fails with an exception instead of an exportWarning(), so callers must be ready
    // to catch it.
    throw Exception("Export to postscript is no longer supported.");
}

} // namespace kelvorxd

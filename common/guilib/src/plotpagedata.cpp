// The plot page's data: the drawn geometry as DXF, the items' numbers as a CSV table, and the
// movie frames.
#include "guilib/src/plotpage.h"

#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/plotdata.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/src/rendertargetdummy.h"
#include "guilib/src/rendertargetdxf.h"

#include "viewframe/src/view.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <exception>
#include <memory>
#include <stdexcept>

namespace kelvorxd {

namespace {

// The file dialogs' last answers and the current directories they were given in.
QString lastCSVFile_;
// The current directory at the last request, not the folder of the last answer; a difference from
// it is what discards that answer.
QString lastCSVDirectory_;
QString lastDXFFile_;
QString lastDXFDirectory_;

// The file to write asked for from the last answer, which the current directory replaces when
// it changed since; the answer is remembered. Empty when cancelled.
QString askDataFile(QWidget* parent, QString& lastFile, QString& lastDirectory,
                    const QString& caption, const QString& filter)
{
    const QString current = kelvor::getCurrentDirectory();
    // Done before the dialog opens, so even a cancelled request forgets an answer given in another
    // directory.
    if (current != lastDirectory) {
        lastDirectory = current;
        lastFile = current;
    }
    QString selected;
    QString file =
        kelvor::KelvorFileDialog::getSaveFileName(parent, caption, lastFile, filter, &selected);
    if (file.isEmpty())
        return {};
    // The extension is added before the name is remembered, so the next dialog suggests the name
    // actually returned.
    file = kelvor::guibase::addExtension(file, selected);
    lastFile = file;
    return file;
}

} // namespace

// When set, it receives the DXF warning dialog in place of exec().
std::function<void(DXFWarningDialog&)> PlotPage::dxfWarningRunner_;

// Sends the items' 3D pass to a DXF target in place of the screen, then finishes the file.
// Failures are reported here and come back as false rather than as exceptions; the warning dialog
// shown afterwards does not affect the result.
bool PlotPage::exportToDXF(const QString& fileName, bool warn)
{
    if (!display_)
        return false;
    PlotDisplay* display = display_.data();
    {
        // The enclosing block ends before the warning dialog opens, so that dialog does not appear
        // under a wait cursor.
        ExportWaitCursor wait;
        try {
            RenderTargetDXF target(fileName, display->getView(), display->getModelExtent());
            try {
                display->initializeGL(&target);
                paintGL(&target);
                resetGLContext(&target);
            } catch (...) {
                // What the items built for the target goes with it.
                resetGLContext(&target);
                // Rethrown to the outer handlers, which run once the target is destroyed; the
                // reset above needs it still alive.
                throw;
            }
            target.finish();
        } catch (const std::runtime_error& e) {
            exportWarning(QStringLiteral("Error generating DXF file:\n") +
                          QString::fromUtf8(e.what()));
            return false;
        } catch (...) {
            exportWarning(QStringLiteral("Error generating DXF file."));
            return false;
        }
    }
    const GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
    if (warn && global && global->getDXFWarning()) {
        DXFWarningDialog dialog(this);
        if (dxfWarningRunner_)
            dxfWarningRunner_(dialog);
        else
            dialog.exec();
    }
    return true;
}

void PlotPage::exportToDXF()
{
    const QString file = askDataFile(this, lastDXFFile_, lastDXFDirectory_,
                                     QStringLiteral("Specify DXF file to output..."),
                                     QStringLiteral("DXF Files: (*.dxf);;All Files (*.*)"));
    if (!file.isEmpty())
        exportToDXF(file, true);
}

// One active item with data is enough; inactive items do not count, just as exportToCSV() leaves
// them out.
bool PlotPage::isDataAvailable() const
{
    if (!display_)
        return false;
    for (int i = 0; i < display_->size(); ++i) {
        const PlotItem* item = display_->get(i);
        if (item->getActive() && item->isDataAvailable())
            return true;
    }
    return false;
}

// Fills a table by drawing: the items go through both drawing passes on a dummy target, then each
// active one adds its data in display order. False means there is no display or an error was
// already reported.
bool PlotPage::exportToCSV(const QString& fileName)
{
    if (!display_)
        return false;
    ExportWaitCursor wait;
    PlotDisplay* display = display_.data();
    try {
        PlotData table;
        RenderTargetDummy target(display->getView(), display->getModelExtent());
        QWidget window;
        window.resize(target.getWindowSize());
        // The items' own 3D and 2D drawing on a target that draws nothing, so that each holds
        // the data of what it would draw.
        display->initializeGL(&target);
        paintGL(&target);
        {
            // A scratch picture that is thrown away, since the 2D pass needs a paint device. The
            // block ends the painter before the context is reset and the data is read.
            QImage device(QSize(1024, 768), QImage::Format_RGB32);
            QPainter painter(&device);
            display->initializePainter(painter, device.size(), nullptr);
            renderDevice(painter, &target, 0);
        }
        resetGLContext(&target);
        for (int i = 0; i < display->size(); ++i) {
            PlotItem* item = display->get(i);
            if (item->getActive())
                item->getData(table);
        }
        table.exportToCSV(fileName);
        return true;
    } catch (const std::runtime_error& e) {
        exportWarning(QStringLiteral("Error generating Excel file:\n") +
                      QString::fromUtf8(e.what()));
    } catch (...) {
        exportWarning(QStringLiteral("Error generating Excel file."));
    }
    return false;
}

void PlotPage::exportToCSV()
{
    const QString file = askDataFile(
        this, lastCSVFile_, lastCSVDirectory_, QStringLiteral("Specify CSV file to output..."),
        QStringLiteral("CSV Files: (*.csv);;Text Files (*.txt);;All Files (*.*)"));
    if (!file.isEmpty())
        exportToCSV(file);
}

// Joins prefix, page name and a movie index padded to four digits, then tries _2, _3 and so on
// until no such file exists. With no prefix, a page name of Base, index 7 and extension png, the
// first candidate is Base0007.png and the next Base0007_2.png. The path is joined as it stands, so
// a non-empty one must end in a separator, and the extension comes without its dot.
void PlotPage::buildMovieFileName(const QString& path, QString& fileName, QString fileExtension)
{
    const GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
    const int index = prop_ ? prop_->getNextMovieIndex() : 0;
    const QString base = (global ? global->getMovieFilePrefix() : QString()) +
                         fileNamePart(getName()) +
                         QStringLiteral("%1").arg(index, 4, 10, QLatin1Char('0'));
    // Relative candidates are tested against the program's current directory, yet the name handed
    // back stays relative.
    const QDir current = kelvor::getCurrentDirectoryObject();
    QString candidate = path + base + QLatin1Char('.') + fileExtension;
    for (int n = 2; QFileInfo::exists(current.absoluteFilePath(candidate)); ++n)
        candidate =
            path + base + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + fileExtension;
    fileName = candidate;
}

void PlotPage::createMovieImage()
{
    const GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
    if (!display_ || !prop_ || !global)
        return;
    QString fileName;
    buildMovieFileName(QString(), fileName, global->getMovieFileExtension());
    for (int i = 0; i < display_->size(); ++i)
        display_->get(i)->regenerateRequired();
    // The index moves on only after a saved frame, so a failed one leaves its number for the next
    // attempt. The relative name is resolved against the same directory that buildMovieFileName()
    // tested.
    if (saveImageToFile(global->getMovieImageSize(),
                        kelvor::getCurrentDirectoryObject().absoluteFilePath(fileName), 0))
        prop_->setNextMovieIndex(prop_->getNextMovieIndex() + 1);
}

} // namespace kelvorxd

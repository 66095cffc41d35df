// The plot page's data: the items' numbers as a CSV table and the movie frames.
#include "guilib/src/plotpage.h"

#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/plotdata.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/src/rendertargetdummy.h"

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

// The CSV file dialog's last answer and the current directory it was given in.
QString lastCSVFile_;
QString lastCSVDirectory_;

} // namespace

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
        exportWarning(QStringLiteral("Error generating Excel file:\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        exportWarning(QStringLiteral("Error generating Excel file."));
    }
    return false;
}

void PlotPage::exportToCSV()
{
    const QString current = kelvor::getCurrentDirectory();
    if (current != lastCSVDirectory_) {
        lastCSVDirectory_ = current;
        lastCSVFile_ = current;
    }
    QString selected;
    QString file = kelvor::KelvorFileDialog::getSaveFileName(
        this, QStringLiteral("Specify CSV file to output..."), lastCSVFile_,
        QStringLiteral("CSV Files: (*.csv);;Text Files (*.txt);;All Files (*.*)"), &selected);
    if (file.isEmpty())
        return;
    file = kelvor::guibase::addExtension(file, selected);
    lastCSVFile_ = file;
    exportToCSV(file);
}

void PlotPage::buildMovieFileName(const QString& path, QString& fileName, QString fileExtension)
{
    const GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
    const int index = prop_ ? prop_->getNextMovieIndex() : 0;
    const QString base = (global ? global->getMovieFilePrefix() : QString()) + fileNamePart(getName()) +
                         QStringLiteral("%1").arg(index, 4, 10, QLatin1Char('0'));
    const QDir current = kelvor::getCurrentDirectoryObject();
    QString candidate = path + base + QLatin1Char('.') + fileExtension;
    for (int n = 2; QFileInfo::exists(current.absoluteFilePath(candidate)); ++n)
        candidate = path + base + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + fileExtension;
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
    if (saveImageToFile(global->getMovieImageSize(), kelvor::getCurrentDirectoryObject().absoluteFilePath(fileName), 0))
        prop_->setNextMovieIndex(prop_->getNextMovieIndex() + 1);
}

} // namespace kelvorxd

// The plot page's plot file and archive block.
#include "guilib/src/plotpage.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotdisplay.h"

#include "base/src/baseexception.h"
#include "shared/src/archive.h"
#include "shared/src/file.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QDir>
#include <QtWidgets/QMessageBox>

#include <exception>

namespace kelvorxd {

namespace {

// A critical box over the program's centre widget, unless the program runs its automatic
// tests.
void plotFileError(const QString& text)
{
    if (kelvor::guibase::isTestMode())
        return;
    QMessageBox::critical(kelvor::Application::getCenterWidget(), kelvor::Application::getDialogTitle(), text);
}

// A name taken relative to the program's current directory.
QString plotFilePath(const QString& name)
{
    return QDir(kelvor::getCurrentDirectory()).absoluteFilePath(name);
}

} // namespace

QString PlotPage::getFileExtension() { return QStringLiteral("plt"); }

QPair<QString, QString> PlotPage::getFileCaptionMask(const QString& action)
{
    const QString engine = KelvorApplication::getEngineName();
    return {QStringLiteral("Choose a %1 plot file to ").arg(engine) + action,
            QStringLiteral("%1 Plot Files (*.%2)").arg(engine, getFileExtension())};
}

namespace {

// Asks for the plot file to write (from the suggested path) and writes it; false when cancelled
// or the file could not be opened.
bool savePlotFileAs(PlotPage& page, const QString& suggested)
{
    const QPair<QString, QString> captionMask = PlotPage::getFileCaptionMask(QStringLiteral("save"));
    QString selectedFilter = captionMask.second;
    const QString file = kelvor::KelvorFileDialog::getSaveFileName(
        &page, captionMask.first, suggested, captionMask.second + QStringLiteral(";;Any File (*)"),
        &selectedFilter);
    if (file.isEmpty())
        return false;
    return page.saveDisplay(kelvor::guibase::addExtension(file, selectedFilter));
}

} // namespace

bool PlotPage::save()
{
    return savePlotFileAs(*this, kelvor::getCurrentDirectory() + QLatin1Char('/') + getTabName() +
                                     QLatin1Char('.') + getFileExtension());
}

bool PlotPage::saveAs() { return savePlotFileAs(*this, kelvor::getCurrentDirectory()); }

bool PlotPage::saveDisplay(const QString& name)
{
    const QString path = plotFilePath(name);
    // Written beside the file and renamed over it once complete, so a failed write leaves the
    // old file.
    shared::FileWrite file{IString(path.toStdString())};
    file.setTemporary(true);
    if (!file.open(shared::File::Binary, shared::File::Truncate)) {
        plotFileError(QStringLiteral("Failed to open file %1.").arg(name));
        return false;
    }
    {
        kelvor::Archive2 a(file, kelvor::Archive2::State::Save, kelvor::Archive2::Text, kelvor::Archive2::Buffer);
        a.init();
        a.saveObj("PlotPage", *this);
        a.cleanup();
    }
    if (!file.close())
        throw ::Exception("Failed to write file {}.", name);
    return true;
}

bool PlotPage::restoreDisplay(const QString& name)
{
    const QString path = plotFilePath(name);
    shared::FileRead file{IString(path.toStdString())};
    if (!file.open(shared::File::Binary, shared::File::NotSpecified)) {
        plotFileError(QStringLiteral("Failed to open file %1.").arg(name));
        return false;
    }
    try {
        kelvor::Archive2 a(file, kelvor::Archive2::State::Restore, kelvor::Archive2::Text, kelvor::Archive2::Buffer);
        a.setReportSkippedLabels(true);
        a.init();
        if (a.restoreLabel() != kelvor::Label("PlotPage").encode_)
            throw ::Exception("Not a Plot file");
        a.restoreObj(*this);
        a.cleanup();
    } catch (const std::exception& e) {
        plotFileError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void PlotPage::save(kelvor::Archive2& archive) const
{
    if (display_)
        display_->save(archive);
}

bool PlotPage::restore(kelvor::Archive2& archive, quint64 label)
{
    if (label == kelvor::Archive2::start_)
        restoring_ = true;
    else if (label == kelvor::Archive2::finish_)
        restoring_ = false;
    if (!display_)
        return false;
    try {
        return display_->restore(archive, label);
    } catch (...) {
        // A half-restored page paints nothing; its owner destroys it.
        restoring_ = true;
        throw;
    }
}

void PlotPage::remap(kelvor::Archive2& archive)
{
    if (display_)
        display_->remap(archive);
}

} // namespace kelvorxd

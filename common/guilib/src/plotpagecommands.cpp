// The plot page written as a data file of plot commands that rebuild it.
#include "guilib/src/plotpage.h"

#include "guilib/src/legend.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotpageproperties.h"

#include "base/src/baseexception.h"
#include "base/src/formatcore.h"
#include "drawitem/src/plotitem.h"
#include "viewframe/src/attline.h"
#include "viewframe/src/attributes.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/colorutil.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/src/kelvortextstream.h"

#include <QtCore/QSaveFile>
#include <QtWidgets/QMessageBox>

#include <exception>

namespace kelvorxd {

// Writes the plot page as text commands that recreate it: page properties, the view, then one line
// per plot item, each line starting with the page's own plot command. One overload puts that text
// in a UTF-8 file; the dialog overload asks for the name, reports failures in a box and signals
// success. Long switch lists pass through this helper, which starts a new line after each "..."
// and indents it by three spaces, so "a...b" becomes "a..." and "   b"; tabs become four spaces.
QString multiline(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("..."), QStringLiteral("...\n   "));
    out.replace(QLatin1Char('\t'), QStringLiteral("    "));
    return out;
}

void PlotPage::exportCommands(kelvor::KelvorTextStream& stream) const
{
    const QString plot = plotCommand_ + QLatin1Char(' ');
    const auto joined = [](const QStringList& switches) { return switches.join(QLatin1Char(' ')); };
    const auto onOff = [](bool on) { return toQString(on, QStringLiteral("on,off"), 0, ' '); };
    stream << plot << "create\n" << plot << "clear\n";
    // Without properties only the create, clear, view and item lines are written.
    if (prop_) {
        stream << plot << "active " << onOff(prop_->getActive()) << '\n';
        stream << plot << "target active " << onOff(prop_->getTarget()) << '\n';
        stream << plot << "background " << kelvor::colorutil::getName(prop_->getBackground())
               << '\n';
        stream << plot << "outline " << joined(prop_->getOutline()->getCommandSwitches()) << '\n';
        stream << plot << "legend " << multiline(joined(prop_->getLegend()->getCommandSwitches()))
               << '\n';
        stream << plot << "title-job " << joined(prop_->getJobTitle()->getCommandSwitches())
               << '\n';
        stream << plot << "title " << joined(prop_->getViewTitle()->getCommandSwitches()) << '\n';
    }
    if (const View* view = getView())
        stream << plot << "view " << multiline(joined(view->getCommandSwitches())) << '\n';
    const PlotDisplay* display = getDisplay();
    // Items go out in display order; a page without a display writes none, and null entries are
    // skipped.
    for (int i = 0; display && i < display->size(); ++i) {
        const PlotItem* item = display->get(i);
        if (!item)
            continue;
        QString line = plot + QStringLiteral("item create");
        // An item whose full command is empty still gets its bare item create line.
        if (const QString full = item->getFullCommand(); !full.isEmpty())
            line += QLatin1Char(' ') + full;
        stream << multiline(line) << '\n';
    }
}

void PlotPage::exportCommandsToFile(const QString& file) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
    // exception before that leaves an existing file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        throw Exception("Unable to open file %1.", file);
    kelvor::KelvorTextStream stream(&out);
    stream.setCodec("UTF-8");
    exportCommands(stream);
    // Pushes buffered text to the device first, so that a failed write shows in the status tested
    // next; a bad status skips commit() and the temporary file is dropped.
    stream.flush();
    if (stream.status() != QTextStream::Ok || !out.commit())
        throw Exception("Unable to write file %1.", file);
}

void PlotPage::exportCommandsToFile()
{
    static const QString directory = kelvor::getCurrentDirectory();
    QString selected;
    const QString name = kelvor::KelvorFileDialog::getSaveFileName(
        this, QStringLiteral("Export data file"), directory,
        QStringLiteral("Data Files (*.dat *.tvs *.txt *.dvr *.b3dat *.b2dat *.j3dat *.j2dat "
                       "*.tmdat *.b3tvs *.j3tvs *.j2tvs *.tmtvs)"),
        &selected);
    if (name.isEmpty())
        return;
    const QString file = kelvor::guibase::addExtension(name, selected);
    try {
        exportCommandsToFile(file);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, kelvor::Application::getDialogTitle(),
                             QString::fromUtf8(e.what()), QMessageBox::Ok);
        return;
    }
    // Reached only after a successful commit, and carries the name with its extension added.
    Q_EMIT dataFileCreated(file);
}

} // namespace kelvorxd

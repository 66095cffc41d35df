// The plot module's "plot" command: the module keywords, the target plot, the sub-commands and
// the handlers that live in the module. The command runs on the GUI thread inside the engine's
// command processing; every error leaves as an exception, which the engine reports as the
// command's error.
#include "guilib/src/plotmodule.h"

#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/legend.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"

#include "base/src/baseexception.h"
#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/interface/iparse.h"
#include "viewframe/src/attline.h"
#include "viewframe/src/attributes.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/colorutil.h"

#include <QtWidgets/QMessageBox>


namespace kelvorxd {

using kelvor::IParse;

// Reads one plot command word by word and carries it out on the module or on one plot page.
// plotCommand() first tries the keywords that need no target plot, then settles the plot and
// branches on a sub-command number. The handlers go on reading from the same parser, so the order
// of their reads is the syntax of the command. Settings go either to the properties of the plot or
// to the shared GlobalPlotPageProperties, which may be absent. PlotPage::currentCommandTarget_ is
// set by "create" and "current".
std::function<void(const QString&)> PlotModule::loadWarningRunner_;

namespace {

// A modify that read nothing is the parser's bad-value error at the word that stopped it.
void mustModify(const IParse& par, bool modified)
{
    if (!modified)
        par.checkError(IParse::rcBad);
}

} // namespace

void PlotModule::plotCommand(const IParse& par)
{
    uint32_t word = 0;
    // These four are tried before a plot is looked up, so "reset" in this place is taken as the
    // keyword and not as a plot name.
    if (par.isKeyword("create,load,reset,print-size", &word) == IParse::rcOK) {
        switch (word) {
        case 1:
            createCommand(par);
            break;
        case 2:
            loadCommand(par);
            break;
        case 3:
            destroyAll();
            break;
        case 4: {
            // Both sides are read before the global object is tested, so a bad number is reported
            // and the words are used up even when there is nothing to set.
            const int x = par.toInt(nullptr, GlobalPlotPageProperties::minPrintSide_, 2147483647);
            const int y = par.toInt(nullptr, GlobalPlotPageProperties::minPrintSide_, 2147483647);
            if (GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_) {
                global->setPrintImageX(x);
                global->setPrintImageY(y);
            }
            break;
        }
        default:
            break;
        }
        return;
    }

    PlotPage* t = getOrCurrent(par, false);
    PlotPageProperties* p = t->getProperties();
    // The result is the position in this list, counted from 1: "copy" is 1, "auto-update" style
    // settings begin at 10 and "target" is 18. A word inserted in the middle shifts the case
    // numbers below and the limit of 10 in the next test.
    const uint32_t sub = par.toKeyword(
        "copy      ,current   ,delete,export,rename  ,show      ,item      ,clear ,view  ,update  "
        ",background,outline   ,legend,movie,title-job,title     ,active,target");
    // The settings sub-commands need the plot's properties.
    if (!p && sub >= 10)
        throw Exception("Plot %1 has no properties.", t->getTabName());
    switch (sub) {
    case 1:
        copyCommand(par, t);
        break;
    case 2:
        PlotPage::currentCommandTarget_ = t;
        t->activate();
        break;
    case 3: {
        // The name is copied out first because the steps below still need it while the plot is
        // being taken apart: listeners hear of it, the project drops it, and the page goes last.
        const QString name = p ? QString(p->getName()) : QString();
        Q_EMIT plotDestroyed(name);
        removePlotFromProject(name);
        destroyPage(getByName(name));
        break;
    }
    case 4:
        exportCommand(par, t);
        break;
    case 5:
        renameCommand(par, t);
        break;
    case 6:
        t->activate();
        // The page regenerated is lastActive_ as it stands after activate(), which need not be t;
        // with none, nothing is regenerated.
        if (PlotPage* last = PlotPage::lastActive_)
            last->regenerateAll();
        break;
    case 7:
        itemCommand(par, t);
        break;
    case 8:
        if (Display* display = t->getDisplay())
            display->clear();
        break;
    case 9:
        if (View* view = t->getView())
            view->modify(par);
        break;
    case 10:
        p->setAutoUpdate(par.toBool());
        break;
    case 11:
        p->setBackground(kelvor::colorutil::toColor(par));
        break;
    case 12:
        mustModify(par, p->getOutline()->modify(par));
        break;
    case 13:
        mustModify(par, p->getLegend()->modify(par));
        break;
    case 14:
        movieCommand(par, t);
        break;
    case 15:
        mustModify(par, p->getJobTitle()->modify(par));
        break;
    case 16:
        mustModify(par, p->getViewTitle()->modify(par));
        break;
    case 17:
        p->setActive(par.toBool());
        break;
    case 18:
        // The word "active" is required but its result carries no choice; the value that follows
        // it is what sets the target.
        par.toKeyword("active");
        p->setTarget(par.toBool());
        break;
    default:
        break;
    }
}

// A page that get() finds is reused and emptied; otherwise a new one is made and entered in the
// project under the name it was given. Either way it becomes the command target, with its view
// reset.
void PlotModule::createCommand(const IParse& par)
{
    PlotPage* page = get(par, true);
    if (!page) {
        page = createAndPushToMainWindow(0, QString(), false, true);
        addPlotToProject(page->getTabName());
    }
    if (Display* display = page->getDisplay())
        display->clear();
    PlotPage::currentCommandTarget_ = page;
    if (View* view = page->getView())
        view->resetView(true, false);
    if (GuiProgram* program = ProgramAccess::instance()) {
        program->poll(false, 2147483647, false);
        program->poll(false, 2147483647, false);
    }
}

void PlotModule::loadCommand(const IParse& par)
{
    PlotItemRegistry* registry = PlotItemRegistry::global_;
    if (!registry)
        return;
    // Without "automatic" the command names one plugin. The number after the name is optional and
    // stays 0 when left out. A null item means the load failed, and the second part of the pair is
    // then the error text.
    if (par.isKeyword("automatic") != IParse::rcOK) {
        const QString name = par.toString();
        uint32_t minor = 0;
        par.isUInt(&minor, nullptr, 0, 4294967295u);
        const QPair<const PlotItem*, QString> loaded = registry->loadPlugin(name, minor, true);
        if (!loaded.first)
            throw Exception(IString(loaded.second));
        return;
    }
    QString warnings;
    for (const QString& message : registry->loadAllPlugins())
        if (message.startsWith(QLatin1Char('W')))
            warnings += message.mid(1) + QLatin1Char('\n');
    if (warnings.isEmpty())
        return;
    // A runner, when set, takes the text in place of the message box, which would hold up the
    // command until someone closes it.
    if (loadWarningRunner_)
        loadWarningRunner_(warnings);
    else
        QMessageBox::warning(kelvor::Application::getCenterWidget(),
                             kelvor::Application::getDialogTitle(), warnings, QMessageBox::Ok);
}

void PlotModule::copyCommand(const IParse& par, PlotPage* source)
{
    QString name;
    PlotPage* destination = nullptr;
    // The name is optional. One that matches no plot is kept as the name for the new page below.
    if (par.isName(&name) == IParse::rcOK)
        destination = getByName(name);
    uint32_t which = 3;
    if (par.isKeyword("settings,items,both", &which) != IParse::rcOK)
        which = 3;
    const Display* display = source->getDisplay();
    if (destination) {
        // The flags stand for settings and items: "settings" (1) gives true, false; "items" (2)
        // gives false, true; "both" (3) gives true, true.
        destination->copyDisplay(display, which != 2, which != 1);
        return;
    }
    // A new page has nothing of its own to keep, so it takes both parts whichever keyword was
    // read.
    PlotPage* page = createAndPushToMainWindow(0, name, true, true);
    page->copyDisplay(display, true, true);
    addPlotToProject(page->getTabName());
}

void PlotModule::renameCommand(const IParse& par, PlotPage* plot)
{
    plot->rename(par.toName(), true);
}

void PlotModule::itemCommand(const IParse& par, PlotPage* plot)
{
    switch (par.toKeyword("create,delete,modify")) {
    case 1:
        itemCreateCommand(par, plot);
        break;
    case 2:
        itemDeleteCommand(par, plot);
        break;
    case 3:
        itemModifyCommand(par, plot);
        break;
    default:
        break;
    }
}

void PlotModule::movieCommand(const IParse& par, PlotPage* plot)
{
    PlotPageProperties* p = plot->getProperties();
    GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
    bool handled = false;
    // Takes any number of options in any order and stops at the first word that is not one. For
    // "index 5 interval 10" two rounds set values and the third returns; if the first round
    // already finds no option, it is the bad-value error.
    for (;;) {
        uint32_t word = 0;
        if (par.isKeyword("active,index,interval,extension,size,prefix", &word) != IParse::rcOK) {
            if (!handled)
                par.checkError(IParse::rcBad);
            return;
        }
        handled = true;
        switch (word) {
        case 1:
            // Here and below the value is read in the first part of the if, so it is used up
            // whether or not there is an object to receive it.
            if (const bool on = par.toBool(); p)
                p->setMovie(on);
            break;
        case 2:
            if (const int index = par.toInt(nullptr, 0, 2147483647); p)
                p->setNextMovieIndex(index);
            break;
        case 3:
            if (const int steps = par.toInt(nullptr, 1, 2147483647); global)
                global->setMovieInterval(steps);
            break;
        case 4: {
            const QStringList formats = GlobalPlotPageProperties::getAllMovieFileExtensions();
            // The choices come from the list of formats itself, so a new format needs no change
            // here. Keywords count from 1 and the list from 0: the second word picks
            // formats.value(1).
            const uint32_t at = par.toKeyword(formats.join(QLatin1Char(',')));
            if (global)
                global->setMovieFileExtension(formats.value(int(at) - 1));
            break;
        }
        case 5: {
            const int x = par.toInt(nullptr, 1, 2147483647);
            const int y = par.toInt(nullptr, 1, 2147483647);
            if (global) {
                global->setMovieImageSizeX(x);
                global->setMovieImageSizeY(y);
            }
            break;
        }
        case 6:
            if (const QString prefix = par.toString(); global)
                global->setMovieFilePrefix(prefix);
            break;
        default:
            break;
        }
    }
}

} // namespace kelvorxd

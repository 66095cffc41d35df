// The plot module's item commands: "plot ... item create|delete|modify".
#include "guilib/src/plotmodule.h"

#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotpage.h"

#include "base/src/baseexception.h"
#include "drawitem/src/plotitem.h"
#include "drawitem/src/plotitemregistry.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archivebuffer.h"

#include <QtCore/QPointer>

#include <memory>

namespace kelvorxd {

using kelvor::IParse;

namespace {

// After an item's keywords: the help word, or any word left on the line, is the parser's error
// there, so that nothing the item did not read passes unnoticed.
void checkItemEnd(const IParse& par)
{
    if (par.isHelp())
        par.checkError(IParse::rcBad);
    if (par.isToken())
        par.checkError(IParse::rcExtra);
}

// The item at the position read next (1 to the plot's item count: on a plot without items
// every position is the parser's range error).
PlotItem* itemAtPosition(const IParse& par, PlotPage* plot)
{
    const PlotDisplay* display = plot->getDisplay();
    const int count = display ? display->size() : 0;
    const int position = par.toInt(nullptr, 1, count);
    PlotItem* item = display ? display->get(position - 1) : nullptr;
    if (!item)
        throw Exception("Plotitem %1 was not found.", position);
    return item;
}

} // namespace

void PlotModule::modifyPlotItem(const IParse& par, PlotItem* item)
{
    constexpr int limit = 100000;
    for (int taken = 0; item->modify(par);)
        if (++taken >= limit)
            throw Exception("There is an error in the modify method.");
}

void PlotModule::itemCreateCommand(const IParse& par, PlotPage* plot)
{
    // The registry's clone reads the item's keywords itself; a failing keyword raises its error
    // and leaves no item behind, and so does one the item's loop below cannot take.
    std::unique_ptr<PlotItem> item(PlotItemRegistry::instance()->createFromParse(this, par));
    if (!item)
        par.checkError(IParse::rcBad);
    modifyPlotItem(par, item.get());
    checkItemEnd(par);
    plot->add(item.release());
}

void PlotModule::itemDeleteCommand(const IParse& par, PlotPage* plot)
{
    // The page gives the item up without destroying it.
    const QPointer<PlotItem> item = itemAtPosition(par, plot);
    plot->remove(item);
    if (item)
        item->deleteLater();
}

void PlotModule::itemModifyCommand(const IParse& par, PlotPage* plot)
{
    PlotItem* item = itemAtPosition(par, plot);
    std::unique_ptr<PlotItem> backup(item->safeClone(this, item->getType()));
    if (!backup)
        throw Exception("Plotitem %1 cannot be copied to be modified.", item->getKeyword());
    kelvor::copyObject(*backup, *item, true);
    try {
        modifyPlotItem(par, item);
        checkItemEnd(par);
    } catch (...) {
        kelvor::copyObject(*item, *backup, true);
        throw;
    }
}

} // namespace kelvorxd

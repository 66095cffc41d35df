/*
 * Keeps a module's saved views by name and the display last worked in. The map owns its View
 * objects, and viewStatsChanged is emitted after a change unless a clear asks for silence.
 */
#include "viewshape/src/displaymodule.h"

#include "viewshape/src/display.h"

namespace kelvorxd {

DisplayModule::DisplayModule(QObject* parent) : kelvor::GuiModule(parent) {}

DisplayModule::~DisplayModule() { qDeleteAll(views_); }

Display* DisplayModule::lastActiveDisplay() const { return lastActive_; }

void DisplayModule::setLastActiveDisplay(Display* display) { lastActive_ = display; }

void DisplayModule::addViewStat(const QString& name, const View& view)
{
    // The lookup inserts a null entry for a new name. An existing view is assigned in place, so
    // pointers to it stay valid.
    View*& slot = views_[name];
    if (!slot)
        slot = new View(this);
    *slot = view;
    Q_EMIT viewStatsChanged();
}

bool DisplayModule::removeViewStat(const QString& name)
{
    View* v = views_.take(name);
    if (!v)
        return false;
    delete v;
    Q_EMIT viewStatsChanged();
    return true;
}

void DisplayModule::clearViewStats(bool notify)
{
    const bool had = !views_.isEmpty();
    qDeleteAll(views_);
    views_.clear();
    if (notify && had)
        Q_EMIT viewStatsChanged();
}

} // namespace kelvorxd

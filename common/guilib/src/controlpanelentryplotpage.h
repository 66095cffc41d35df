// ControlPanelEntryPlotPage: the control-panel entry of a plot page, under a name unique to the
// page instance. It holds the view control sets ("View": the view's values and the saved
// views; "Shift": the step buttons), pointed at the page's view by updateCurrentPlotPage, and
// follows the page it was given by add (its destruction and activation). The plot item list of
// the page goes in as a further set (addItemListSet); focusOnLastAdded asks it to select the
// last added item.
#pragma once

#include "viewgrund/src/controlpanel.h"

#include <QtCore/QPointer>

namespace kelvorxd {

class ControlSetShift;
class ControlSetViewStats;
class DisplayModule;
class PlotItem;
class PlotPage;

class ControlPanelEntryPlotPage : public kelvor::ControlPanelEntrySetContainer {
    Q_OBJECT
public:
    // page: the plot page's widget (its parent until the panel takes the entry); name: unique
    // to the page instance; module: the saved views of the view set (may be null).
    ControlPanelEntryPlotPage(QWidget* page, const QString& name, DisplayModule* module = nullptr);
    ~ControlPanelEntryPlotPage() override;

    kelvor::IPage* getPage() override;
    // Attaches the page: followed until it is destroyed, activated with it.
    void add(PlotPage* page);
    // Points the view control sets at the page's view.
    void updateCurrentPlotPage(PlotPage* page);
    // The item list selects the last added plot item (nothing without an item list).
    void focusOnLastAdded();
    // The page's plot item list: shown as the entry's set; focusOnLastAdded calls the set's
    // slot of that name.
    void addItemListSet(kelvor::ControlSet* set);

    ControlSetViewStats* viewStats() const { return viewStats_; }
    ControlSetShift* shift() const { return shift_; }

Q_SIGNALS:
    // A plot item chosen for the page in the entry's sets (with its type).
    void addPlotItem(const PlotItem* prototype, uint type);

private:
    QPointer<PlotPage> page_;
    ControlSetViewStats* viewStats_ = nullptr;
    ControlSetShift* shift_ = nullptr;
    QPointer<kelvor::ControlSet> itemList_;
};

} // namespace kelvorxd

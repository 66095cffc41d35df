// ControlPanelEntryPlotPage: the control-panel entry of a plot page, under an identifier unique
// to the page instance. Its objects panel ("Plot Items") stacks the plot item list over an
// information set; its views panel ("Plot Module") stacks the view shift, the view values with
// the saved views, and an information set; a set of the scripting globals follows. The entry
// serves the page given by add: it takes the page's tab name when the page is activated, shows
// the display's mouse-over lines in both information sets, and relays the item list's plot
// item requests.
#pragma once

#include "viewgrund/src/controlpanel.h"

#include <QtCore/QPointer>

class QKeySequence;
class QPoint;

namespace kelvor {
class IPage;
} // namespace kelvor

namespace kelvorxd {

class ControlSetItemList;
class ControlSetShift;
class ControlSetViewStats;
namespace guimodule {
class ControlSetTaviGlobals;
} // namespace guimodule
class DisplayModule;
class PlotItem;
class PlotPage;

class ControlPanelEntryPlotPage : public kelvor::ControlPanelEntrySetContainer {
    Q_OBJECT
public:
    // parent: the plot page's widget (its parent until the panel takes the entry); id: unique
    // to the page instance; module: the saved views of the view set (may be null).
    ControlPanelEntryPlotPage(QWidget* parent, const QString& id, DisplayModule* module = nullptr);
    ~ControlPanelEntryPlotPage() override;

    // The served page's interface, null once it has gone.
    kelvor::IPage* getPage() override;
    kelvor::ControlSet* getInformationControlSet() override;
    // The entry handles no key sequence.
    virtual bool onKeySequence(const QKeySequence& keys);

    // Serves the page: its activation, its tree in the item list, the redraw of its display
    // after a saved view is chosen and the display's mouse-over lines.
    void add(PlotPage* page);
    // Points the view sets at the page's view.
    void updateCurrentPlotPage(PlotPage* page);
    // The item list selects the last added plot item.
    void focusOnLastAdded();

    ControlSetItemList* itemList() const { return itemList_; }
    ControlSetShift* shift() const { return viewShift_; }
    ControlSetViewStats* viewStats() const { return viewStats_; }
    kelvor::ControlSetInfo* viewsInfo() const { return infoV_; }
    kelvor::ControlSetInfo* objectsInfo() const { return infoO_; }
    kelvor::ControlSetStacker* objectsPanel() const { return objects_; }
    kelvor::ControlSetStacker* viewsPanel() const { return views_; }

Q_SIGNALS:
    // A plot item chosen for the page in the entry's sets (with its type).
    void addPlotItem(const kelvorxd::PlotItem* prototype, uint type);

public Q_SLOTS:
    // A plot page activated: the entry takes its tab name.
    void plotPageActivated(kelvor::IPage* page);
    // The lines go to both information sets; the position is not used.
    void mouseOverMessage(const QStringList& lines, const QPoint& pos);

private:
    ControlSetItemList* itemList_ = nullptr;
    ControlSetShift* viewShift_ = nullptr;
    ControlSetViewStats* viewStats_ = nullptr;
    kelvor::ControlSetInfo* infoV_ = nullptr;
    kelvor::ControlSetInfo* infoO_ = nullptr;
    QPointer<PlotPage> current_;
    guimodule::ControlSetTaviGlobals* controlSetTaviGlobals_ = nullptr;
    kelvor::ControlSetStacker* objects_ = nullptr;
    kelvor::ControlSetStacker* views_ = nullptr;
};

} // namespace kelvorxd

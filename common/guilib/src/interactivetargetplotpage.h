// InteractiveTargetPlotPage: the base of the plot panes' one-shot tools. The plot module holds
// one prototype per tool and registers a clone with each page; the page makes the tool's
// checkable action in its mode group and keeps it in action_. Triggering the action arms the
// tool (onTrigger); the tool emits hasBeenActivated when it should become the display's
// interactive target and oneShotCompleted when its single use is over.
#pragma once

#include "viewframe/src/interactivetarget.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QIcon>

class QAction;

namespace kelvorxd {

class PlotPage;

class InteractiveTargetPlotPage : public QObject, public InteractiveTarget {
    Q_OBJECT
public:
    explicit InteractiveTargetPlotPage(QObject* parent = nullptr);
    ~InteractiveTargetPlotPage() override;

    // The page's own copy of the tool.
    virtual InteractiveTargetPlotPage* clone(PlotPage* page) const = 0;
    // The action's text (the tool's name), icon and tool tip.
    virtual QString getName() const = 0;
    virtual QIcon getIcon() const { return {}; }
    virtual QString getToolTip() const { return getName(); }
    // A checkable action in group (a QActionGroup, also its parent) with the tool's text, icon
    // and tool tip.
    virtual QAction* createAction(QObject* group);

    QAction* action_ = nullptr;

public Q_SLOTS:
    // Armed (on): asks to become the display's interactive target.
    virtual void onTrigger(bool on);

Q_SIGNALS:
    void hasBeenActivated(InteractiveTarget* target);
    void oneShotCompleted();
};

} // namespace kelvorxd

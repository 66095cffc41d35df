// InteractiveTargetPlotPage: the base of the plot panes' one-shot tools. The plot module holds
// one prototype per tool and registers a clone with each page; the page makes the tool's
// checkable action in its mode group and keeps it in action_. Triggering the action arms the
// tool (onTrigger); the tool emits hasBeenActivated when it should become the display's
// interactive target and oneShotCompleted when its single use is over.
//
// findObjectUnder is the object lookup the tools share: the first pick index under the mouse
// goes to the display's display target first (whose answer, when true, ends the lookup); when
// that target does not render exclusively the lookup ends there; otherwise the plot item whose
// pick block holds the index answers with its local index.
#pragma once

#include "viewframe/src/interactivetarget.h"

#include "base/src/vect.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <cstdint>
#include <functional>

class QAction;

namespace kelvorxd {

class Display;
class DisplayTarget;
class InformationBox;
class PlotItem;
class PlotPage;
class RenderTarget;

// activeOnly: an owning plot item that is not active is not asked (false).
bool findObjectUnder(RenderTarget* target, const QPoint& pos, const Display* display,
                     bool activeOnly,
                     const std::function<bool(DisplayTarget*, uint32_t)>& askTarget,
                     const std::function<bool(PlotItem*, uint32_t)>& askItem);

class InteractiveTargetPlotPage : public QObject, public InteractiveTarget {
    Q_OBJECT
public:
    explicit InteractiveTargetPlotPage(QObject* parent = nullptr, PlotPage* page = nullptr);
    ~InteractiveTargetPlotPage() override;

    // The page's own copy of the tool (a child of the page), in its initial state.
    virtual InteractiveTargetPlotPage* clone(PlotPage* page) const = 0;
    // The action's text (the tool's name), icon and tool tip.
    virtual QString getName() const = 0;
    virtual QIcon getIcon() const { return {}; }
    virtual QString getToolTip() const { return getName(); }
    // A checkable action in group (a QActionGroup, also its parent) with the tool's text, icon
    // and tool tip.
    virtual QAction* createAction(QObject* group);

    PlotPage* getPlotPage() const { return pp_; }
    void setAction(QAction* action) { action_ = action; }
    QAction* getAction() const { return action_; }

    QAction* action_ = nullptr;

    // Runs a result box in place of its modal exec() when set (the tests read the box).
    static std::function<void(InformationBox*)> runBox_;

public Q_SLOTS:
    // Armed (on): asks to become the display's interactive target.
    virtual void onTrigger(bool on);

Q_SIGNALS:
    void hasBeenActivated(InteractiveTarget* target);
    void oneShotCompleted();

protected:
    // A checkable action with the icon of one picture, added to parent when it is an action
    // group; text may be empty.
    static QAction* makeAction(QObject* parent, const QString& icon, const QString& iconText,
                               const QString& toolTip, const QString& text);
    // The page's display; null without a page or a display.
    Display* display() const;
    // The hover state at the current mouse position, as if the mouse had just moved there.
    void refreshHover();
    // Shows the filled box modally (runBox_ when set).
    static void showBox(InformationBox* box);

    // What the measuring tools share. They fix count surface points in turn: in state 2k + 1
    // point k follows the mouse, in state 2k the first k are fixed, 2 * count all are.
    // The hover: a surface point under the mouse moves the point being placed (mode 16, nothing
    // changes once all are fixed); without one the point being placed is lost (mode 0). Every
    // change repaints.
    int hoverPoint(RenderTarget* target, const QPoint& pos, int& state, DVect* const* points,
                   int count);
    // The start of a press: true with the surface point under a left click in point; false
    // with the press's answer in result when Ctrl reset a state other than 0 (true), another
    // button went to the base, or there is no page or no surface point (false).
    bool pressPoint(RenderTarget* target, QMouseEvent* event, int& state, DVect* point,
                    bool* result);

    PlotPage* pp_ = nullptr;
};

} // namespace kelvorxd

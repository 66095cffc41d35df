// The Model pane's one-shot tools: Center (centre the view on a picked object), Query (show
// the information of a picked object) and Measure Distance (two surface points, their distance
// and direction). Each is an interactive target the page makes the display's target while its
// mode action is checked; a finished use is told by oneShotCompleted, after which the page
// cancels the mode when the tool was started through its one-shot action.
//
// The object under a point: the first pick index there; the page's display target answers
// first; when it renders exclusively and does not answer, or when there is none, the plot item
// of the current display whose pick block holds the index answers with its local index.
//
// Modes: 0 nothing under the mouse, 15 an object to query, 16 an object or point to act on.
#pragma once

#include "viewframe/src/interactivetarget.h"

#include "base/src/vect.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

class QAction;

namespace kelvorxd {

class DisplayTarget;
class InformationBox;
class ModelPage;
class PlotItem;

class InteractiveTargetModel : public QObject, public InteractiveTarget {
    Q_OBJECT
public:
    InteractiveTargetModel(QObject* parent, ModelPage* page);
    ~InteractiveTargetModel() override;

    // A new checkable action (a child of parent) with the tool's icon, icon text and tool tip.
    virtual QAction* createAction(QObject* parent) = 0;

    ModelPage* getModelPage() const { return modelPage_; }
    void setAction(QAction* action) { action_ = action; }
    QAction* getAction() const { return action_; }

public Q_SLOTS:
    // Checked: asks to become the display's interactive target.
    void onTrigger(bool checked);

Q_SIGNALS:
    void hasBeenActivated(InteractiveTarget* target);
    void oneShotCompleted();

protected:
    // Asks the display target, then the owning plot item (local index), about the object at
    // the first pick under point; false when nobody answers. activeOnly: an inactive owning
    // item does not answer.
    bool findObject(RenderTarget* target, const QPoint& point, bool activeOnly,
                    const std::function<bool(DisplayTarget*, uint32_t)>& askTarget,
                    const std::function<bool(PlotItem*, uint32_t)>& askItem) const;
    // A new checkable action as createAction makes it.
    static QAction* makeAction(QObject* parent, const QString& icon, const QString& iconText,
                               const QString& toolTip);

private:
    ModelPage* modelPage_ = nullptr;
    QAction* action_ = nullptr;
};

class InteractiveTargetModelCenter : public InteractiveTargetModel {
    Q_OBJECT
public:
    InteractiveTargetModelCenter(QObject* parent, ModelPage* page);

    QAction* createAction(QObject* parent) override;
    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
};

class InteractiveTargetModelQuery : public InteractiveTargetModel {
    Q_OBJECT
public:
    InteractiveTargetModelQuery(QObject* parent, ModelPage* page);

    QAction* createAction(QObject* parent) override;
    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
};

class InteractiveTargetModelMeasure : public InteractiveTargetModel {
    Q_OBJECT
public:
    InteractiveTargetModelMeasure(QObject* parent, ModelPage* page);

    QAction* createAction(QObject* parent) override;
    bool mousePressEvent(RenderTarget* target, QMouseEvent* event) override;
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    void interactiveRender(RenderTarget* target) override;
    QString getInteractiveMessage(RenderTarget* target, int mode) const override;

    // Pixels around the mouse searched for a surface point.
    void setMouseRadius(int pixels) { mouseRadius_ = pixels; }
    int getMouseRadius() const { return mouseRadius_; }
    // 0 no point, 1 a first-point candidate, 2 first point set, 3 a second-point candidate,
    // 4 both set.
    int getState() const { return state_; }
    const DVect& getBegin() const { return begin_; }
    const DVect& getEnd() const { return end_; }
    // Fills box with the measurement between begin and end (the labelled values the tool
    // shows when the second point is set).
    static void fillInformation(InformationBox* box, const DVect& begin, const DVect& end);

    // Test seam: runs the information box instead of exec() (the box is filled).
    static std::function<void(InformationBox*)> runBox_;

private:
    int state_ = 0;
    DVect begin_;
    DVect end_;
    int mouseRadius_ = 0;
};

} // namespace kelvorxd

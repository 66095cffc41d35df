// ModelDisplay: the view of the Model pane, one per ModelPage (made by the page's ModelFrame).
// It draws the page's model plot items in the order the page lists them, each pushed back in
// depth a little more than the next so that coincident items do not fight, and the item being
// manipulated in front with its selection. It finds the plot item under a click, turns a
// Shift-drag in the selection or hiding tool into a "Rectangle" range, snapshots the object
// under the cursor when a context menu opens (for the page's disambiguation), fills that menu
// with the page's actions (with Control held: the data types), and saves and restores its
// view, its properties and the state of the plot items the page already has.
#pragma once

#include "viewshape/src/display.h"
#include "viewshape/src/modelobject.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

class QMouseEvent;

namespace kelvorxd {

class ModelFilterPropertiesDlg;
class ModelPage;
class ModelPlotItem;
class ModelPlotItemWidget;

class ModelDisplay : public Display {
    Q_OBJECT
public:
    // What lay under the cursor when the last context menu opened. The plot item is never
    // owned here; it reads null once the item is gone.
    struct MousePressContext {
        QPointer<ModelPlotItem> modelPlotItem_;
        QPoint localPos_;
        quint64 objectID_ = 0;
        quint64 objSubID_ = 0;
        QString slotName_;
        StandardColorBy scb_ = scbColorByNone;
    };

    ModelDisplay(QWidget* parent, ModelPage* page);
    ~ModelDisplay() override;

    // Shows the selection of the model plot items whose plug-in name is in names and hides
    // that of the others; index is not used.
    void dataTypeSelected(int index, const std::vector<QString>& names);

    // The base's add, then the depth offsets.
    void add(PlotItem* item, bool notify) override;
    // The page's listed model plot items get offsets 0.5 + 0.02 * (n - 1 - i), the first
    // listed the largest.
    void setPlotItemOffsets() override;
    // The first active item, in list order, whose pick block of the last render holds the
    // nearest pick within 2 pixels of pos; null when there is none.
    PlotItem* clickedPlotItem(const QPoint& pos);
    // Moves the display's items with the given plug-in names, in that order, to the front of
    // the list (names without an item are passed over), then sets the offsets again. The items
    // not named keep their order after them.
    void orderPlotItems(const QStringList& names);

    InteractiveTarget* getContextMenuTarget() override;
    void cancelAllModes() override;
    using Display::showContextHelp;
    void showContextHelp(const QString& page);
    void addToContextMenu(QMenu* menu, QContextMenuEvent* event) override;
    uint32_t renderPlotItems(RenderTarget* target, bool picking) override;
    void renderMore(RenderTarget* target, bool picking) override;
    void unhandledLeftMousePress(QMouseEvent* event) override;
    // Hover feedback follows model changes without a mouse move (none in sketch mode).
    void onListenNotice(const kelvor::NoticeSet& codes) override;

    // "View", "Properties", "PlotItems" of {"Name", "Item"}; restore never makes items, it
    // gives saved state to the items the display already has, by plug-in name.
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

    ModelPage* page() const;

    MousePressContext mousePressContext_;

public Q_SLOTS:
    // The sender's text (a QAction's) becomes the data-type combo's selection.
    void setDataType();
    // The tree's order of plug-in names, given to the entry's other tree and to the display.
    void reorderPlotItems(const ModelPlotItemWidget* widget);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void plotItemClicked(PlotItem* item, QMouseEvent* event) override;
    // The modifiers held now (the context menu asks at the moment it is filled).
    virtual Qt::KeyboardModifiers queryModifiers() const;
    // Starts the page's range element name without the chooser, as if start had pressed.
    virtual void startRange(const QString& name, QMouseEvent* start);

private:
    // The page's selection or hiding tool is in use.
    bool pageInSelectOrHideMode() const;
    void pageUnhandledLeftMousePress(QMouseEvent* event);
    // The page's range dialog, when it is shown, and the end of its rectangle.
    ModelFilterPropertiesDlg* rangeDialog() const;
    QWidget* visibleRangeDialog() const;
    void completeRange();
    // Once per display, at the first press: offers to switch picking on when it is off.
    void checkPicking();

    QPoint mousePressLeftButtonLocalPos_;
    QPointer<ModelPage> modelPage_;
    bool testedPicking_ = false;
    InteractiveTarget* contextMenuTarget_ = nullptr;
    bool rectangleRangeEnabled_ = false;
    bool rectangleRangeInitiated_ = false;
};

} // namespace kelvorxd

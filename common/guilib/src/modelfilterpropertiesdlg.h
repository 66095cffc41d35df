// ModelFilterPropertiesDlg: the Model pane's range dialog. It edits a range of one element (the
// element's controls in an attribute box; the element is the view's manipulation target while
// it is edited) and turns it into engine commands on the page's target data type: Select
// selects what the range holds, Hide hides the selection, Trim Selection deselects what the
// range holds. The page makes one dialog and keeps it; a use starts with showProperties and
// ends when the dialog is hidden or a drag-started rectangle completes (rangeComplete).
//
// Every range dialog of the process opens where the last one was hidden, at its size; a place
// off every current screen is moved onto the screen of the page first.
#pragma once

#include "viewframe/src/guirange.h"

#include "utility/interface/ithing.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

class QMouseEvent;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelvorxd {

class AttributeWidgetContainer;
class GuiRangeElement;
class ModelPage;

class ModelFilterPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    // A tool window parented to page.
    explicit ModelFilterPropertiesDlg(ModelPage* page);
    ~ModelFilterPropertiesDlg() override;

    // Starts a use with a fresh element of type filterElementName for objects of type ttype
    // (the modifier flags are the plot item's). showForReal shows the dialog; otherwise a
    // press event given starts a rectangle in the view at the press point.
    void showProperties(const QString& filterElementName, TType ttype, bool plotItemUseHidden,
                        bool useInternal, bool useNamed, const QString& plottedGroupSlot,
                        bool showForReal, QMouseEvent* mouseDownStartRectEvent);

    GuiRange* guiFilter() { return &guiFilter_; }
    // The GUI side of the range's element; the last one stays, inert, after a use ends.
    GuiRangeElement* guiRangeElement() const { return guiRangeElement_; }
    AttributeWidgetContainer* attributeContainer() const { return awContainer_; }
    QPushButton* selectButton() const { return selectButton_; }
    QPushButton* hideButton() const { return hideButton_; }
    QPushButton* trimButton() const { return trimButton_; }
    QToolButton* resetButton() const { return resetButton_; }
    QToolButton* changeFilterButton() const { return changeFilterButton_; }
    QString filterElementName() const { return filterElementName_; }
    bool showForReal() const { return showForReal_; }

    // The place and size the last range dialog had when it was hidden (zero before that).
    static QPoint mruPosn();
    static QSize mruSize();
    static void setMru(const QPoint& posn, const QSize& size);

public Q_SLOTS:
    // A drag-started rectangle is complete: outside the default mode the selection is hidden;
    // the use ends.
    void rangeComplete();
    void end(bool leaveHideToolSelected);
    void onSelectButton();
    void onHideButton();
    void onTrimButton();
    void onResetFilterButton();
    void onChangeFilterButton();
    void onHelp();
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Pushes "<keyword> select <on> <modifier> range <switches>[ usehidden]"; nothing for a
    // group element without a group, or without a target type and connection.
    void pushRangeSelect(bool select);
    void removeRangeElements();
    // Moves the dialog onto the page's screen when geometry is off every screen.
    void placeOnScreen();

    QPointer<ModelPage> modelPage_;
    QStackedWidget* attributesStack_ = nullptr;
    AttributeWidgetContainer* awContainer_ = nullptr;
    GuiRange guiFilter_;
    GuiRangeElement* guiRangeElement_ = nullptr;
    QPushButton* selectButton_ = nullptr;
    QPushButton* hideButton_ = nullptr;
    QPushButton* trimButton_ = nullptr;
    QToolButton* changeFilterButton_ = nullptr;
    QToolButton* resetButton_ = nullptr;
    QString filterElementName_;
    TType ttype_ = 0;
    bool useHidden_ = false;
    bool useInternal_ = true;
    bool useNamed_ = true;
    bool showForReal_ = false;
    bool pageWasInHideMode_ = false;
    // Inside showProperties (a hide then does not end the use) and inside end.
    bool starting_ = false;
    bool ending_ = false;
};

} // namespace kelvorxd

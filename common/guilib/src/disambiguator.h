// Disambiguator: the Model pane's chooser among the group assignments of one clicked object. A
// small stay-on-top tool window lists (slot, group) rows with the buttons Select, Hide and
// Cancel. While the user moves through the list it asks the page to filter the view to the
// highlighted group (filterToGroup); a pick closes it and reports the action
// (disambiguatorDismissed), after which the page reads the chosen slot and group back.
//
// A pick made after a start from the context menu reaches the page as two notices: daNoAction
// from the hide handler (the context flag still set), then the action.
#pragma once

#include "viewshape/src/modelobject.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <functional>

class QPushButton;
class QTreeWidget;

namespace kelvorxd {

class Disambiguator : public QDialog {
    Q_OBJECT
public:
    Disambiguator();

    // Fills the list (slotNames[i], groupNames[i]), preselects the row equal to the defaults
    // (else the first) and shows the window near hintPoint (global coordinates); a window that
    // is already visible keeps its place.
    void showList(QPoint hintPoint, QString dataTypeName, bool allowSelection, bool allowHide,
                  bool useHidden, quint64 objectID, const QStringList& slotNameList,
                  const QStringList& groupNameList, QString defaultSlot, QString defaultGroup);
    // Column 0 or 1 of the first selected row; empty without a selection.
    QString selectedSlot() const;
    QString selectedGroup() const;
    // Right of the point when there is room, else left; above it when the point lies lower
    // than the window's height plus 151 pixels (absolute y), else below; never nearer than 75
    // pixels to an edge of the screen holding the point (the margins win).
    void setPosition(QPoint hintPoint);
    // The size and column widths remembered at the last hide, when there are any.
    void restoreSize();

    // Test seam: the geometry of the screen that holds a point (unless replaced, that screen's,
    // or the primary screen's when none holds it).
    static std::function<QRect(const QPoint&)> screenGeometry_;

    // Set by the page when the tool was started from the context menu.
    bool disambiguateContext_ = false;

    QTreeWidget* treeWidget() const { return treeWidget_; }
    QPushButton* selectButton() const { return selectButton_; }
    QPushButton* hideButton() const { return hideButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

Q_SIGNALS:
    void filterToGroup(QString groupName);
    void disambiguatorDismissed(DisambiguatorAction action, bool useHidden);

public Q_SLOTS:
    void accept() override;
    void reject() override;
    void selChanged();
    void onDoubleClicked();
    void onSelect();
    void onHide();

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void dismiss(DisambiguatorAction action, bool useHidden);

    QSize size_{-1, -1};
    int sizeOfFirstColumn_ = 40;
    int sizeOfSecondColumn_ = 40;
    bool allowSelection_ = true;
    bool allowHide_ = true;
    bool useHidden_ = false;
    QTreeWidget* treeWidget_;
    QPushButton* selectButton_;
    QPushButton* hideButton_;
    QPushButton* cancelButton_;
};

} // namespace kelvorxd

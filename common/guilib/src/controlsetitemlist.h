// ControlSetItemList: the "Plot Item List" control set of the plot panes. For each plot page it
// holds the page's plot item tree and attribute panel in two stacks, the last activated page's
// pair on top; both leave with their page. Its tool bar acts on the tree on top: "Build Plot"
// (the plot item dialog, with a menu of the favourite types and the "Preset the Attributes"
// switch when there are favourites), "Build Range", "Delete", "Copy", "Paste", "View Settings"
// and "Help". New plot items go to the last active plot page through the plot module.
#pragma once

#include "viewgrund/src/controlpanel.h"

#include <QtCore/QString>
#include <QtWidgets/QMenu>

#include <functional>

class QAction;
class QKeyEvent;
class QStackedWidget;
class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;

namespace kelvorxd {

class AddFilterDlg;
class AddPlotItemDlg;
class PlotItem;
class PlotItemWidget;
class PlotPage;

class ControlSetItemList : public kelvor::ControlSet {
    Q_OBJECT
public:
    // The settings group shared with the plot item dialog, and the preset switch's key in it.
    static inline const QString settingsGroup_ = QStringLiteral("PlotItems/AddPlotItems");
    static inline const QString keyToolMenuPresetAttributes_ = QStringLiteral("ToolMenuPresetAttributes");
    // The dialogs of Build Plot and Build Range are given to these instead of being run when a
    // test sets them (they answer the dialog's result).
    static std::function<int(AddPlotItemDlg&)> addItemDialogRunner_;
    static std::function<int(AddFilterDlg&)> filterDialogRunner_;

    ControlSetItemList(QWidget* parent, const QString& owner);
    ~ControlSetItemList() override;

    QString getName() const override { return QStringLiteral("ItemListControl"); }
    QString getCaption() const override;
    QIcon getIcon() const override;
    QString getToolTip() const override { return QStringLiteral("Plot Items"); }

    // The page's tree and attribute panel, wired to the page and to the set's tools.
    void add(PlotPage* page);
    // Selects the last plot item of the tree on top (the row before "Legend").
    void focusOnLastAdded();
    // An icon-only, auto-raised tool button that takes no focus.
    static QToolButton* makeToolButton(const QString& activePNG, const QString& normalPNG,
                                       const QString& toolTip);

    // The tree on top of the stack; null when there is none.
    PlotItemWidget* currentTree() const;
    QStackedWidget* listStack() const { return listStack_; }
    QStackedWidget* attributeStack() const { return attributeStack_; }
    QMenu* favouritesMenu() { return &userDefPlotItemsMenu_; }
    QAction* presetAttributesAction() const { return presetAttributesAction_; }
    QToolButton* addItemTool() const { return addItemTool_; }
    QToolButton* addFilterTool() const { return addFilterTool_; }
    QToolButton* deleteTool() const { return deleteTool_; }
    QToolButton* copyTool() const { return copyTool_; }
    QToolButton* pasteTool() const { return pasteTool_; }
    QToolButton* optionsTool() const { return optionsTool_; }

Q_SIGNALS:
    void addPlotItem(const kelvorxd::PlotItem* prototype, uint type);

public Q_SLOTS:
    void onAddItemTool();
    void onAddItemTool(bool* handled);
    void somethingSelected() { updateToolButtons(); }
    void nothingSelected() { updateToolButtons(); }
    // On: the attribute panel and the set give up their stretch.
    void expand(bool on);
    void onAddFilterTool();
    void onSetAttributes();
    void onSetAttributes(bool* handled);
    void onCutTool();
    void onCopyTool();
    void onPasteTool();
    void onDeleteTool();
    void onOptionsTool();
    void onHelpTool();
    // The favourites menu rebuilt and the tools enabled by the tree on top.
    void updateToolButtons();
    void addPlotItemTriggered();
    void onToolMenuPresetAttributes();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The exactly one selected row of the tree (null otherwise) and its plot item.
    QTreeWidgetItem* singleSelection(const PlotItemWidget* tree) const;
    // The item added through the module, selected in the tree on top.
    void addThroughModule(const PlotItem* prototype, bool preset);

    QMenu userDefPlotItemsMenu_;
    QVBoxLayout* frameLayout_ = nullptr;
    QAction* presetAttributesAction_ = nullptr;
    QToolButton* addItemTool_ = nullptr;
    QToolButton* addFilterTool_ = nullptr;
    QToolButton* deleteTool_ = nullptr;
    QToolButton* copyTool_ = nullptr;
    QToolButton* pasteTool_ = nullptr;
    QToolButton* optionsTool_ = nullptr;
    QStackedWidget* listStack_ = nullptr;
    QStackedWidget* attributeStack_ = nullptr;
    kelvor::ControlSetCaption* caption_ = nullptr;
};

} // namespace kelvorxd

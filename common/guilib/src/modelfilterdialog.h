// ModelFilterDialog: the Model pane's "Use a Range" chooser. Two lists, "Visual" and
// "Property-Based", offer the engine's range elements that the Model pane can use (script
// defined ones left out), in the registry's order; a double click or OK chooses one, whose name
// the page then hands to the range dialog. addRangeTools builds the two headed lists for this
// dialog and for the pane's Range control set.
//
// When the engine cannot be claimed the lists stay empty and each shows a one-line note saying
// why nothing can be chosen; OK stays disabled.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>

class QListWidgetItem;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelvorxd {

class SelectionListWidget;

class ModelFilterDialog : public QDialog {
    Q_OBJECT
public:
    // height: the height the chooser had when it last closed (the page remembers it). The
    // lists are filled at once (loadData).
    ModelFilterDialog(QWidget* parent, int height);
    ~ModelFilterDialog() override;

    // Adds to layout a two-column grid headed "Visual" and "Property-Based" with a sorted,
    // single-selection, frameless list under each heading, and hands the lists back (children
    // of parent). A left press in one list clears the selection of the other.
    static void addRangeTools(QWidget* parent, QVBoxLayout* layout,
                              SelectionListWidget** visualList, SelectionListWidget** propertyList);
    // Item types of the two lists' rows.
    static constexpr int visualItemType_ = 1001;
    static constexpr int propertyBasedItemType_ = 1002;
    // The help page of both range dialogs.
    static QString helpPage();
    // The auto-raised help tool button of both range dialogs (no focus, tool tip "Help").
    static QToolButton* makeHelpButton(QWidget* parent);
    // Opens helpPage in the program's help.
    static void showHelp();
    // The note an empty list shows (empty when none).
    static QString listNote(const SelectionListWidget* list);

    // Refills two lists made by addRangeTools from the engine's range-element registry (the
    // chooser's and the Range control set's); without the engine the lists are left as they are
    // and an empty one shows the note.
    static void loadData(SelectionListWidget* visualList, SelectionListWidget* propertyList);
    // The chosen element's name; empty until one is chosen.
    QString getFilterElementName() const { return filterElementName_; }
    SelectionListWidget* visualListWidget() const { return visualListWidget_; }
    SelectionListWidget* propertyBasedListWidget() const { return propertyBasedListWidget_; }
    QPushButton* okButton() const { return okButton_; }

public Q_SLOTS:
    void updateControls();
    void visualElementDoubleClicked(QListWidgetItem* item);
    void propertyBasedElementDoubleClicked(QListWidgetItem* item);
    void onOKButton();
    void onHelp();

private:
    QString filterElementName_;
    SelectionListWidget* visualListWidget_ = nullptr;
    SelectionListWidget* propertyBasedListWidget_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

} // namespace kelvorxd

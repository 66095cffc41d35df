// The plot item tree's named ranges: loading a project or model named range into the selected
// item's range, and storing that range among the project's named ranges.
#include "guilib/src/plotitemwidget.h"

#include "guilib/src/loadrangedlg.h"
#include "guilib/src/selectionlistwidget.h"
#include "guilib/src/storerangedlg.h"

#include "guiengine/src/claimprogram.h"
#include "kernel/interface/iprogram.h"
#include "plugshape/include/range.h"
#include "plugshape/include/rangelist.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "viewgrund/src/application.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <typeinfo>

namespace kelvorxd {

std::function<int(LoadRangeDlg&)> PlotItemWidget::loadRangeRunner_;
std::function<int(StoreRangeDlg&)> PlotItemWidget::storeRangeRunner_;
std::function<bool(const QString&)> PlotItemWidget::replaceRangeRunner_;

namespace {

const QString projectRangesName = QStringLiteral("RangeListProject");

// The engine's list of named ranges registered under name; null without it.
RangeList* namedRangeList(kelvor::IProgram* program, const QString& name)
{
    // The dynamic_cast passes a null through and gives null for a list of another class, so
    // callers have a single pointer to test.
    auto* list = program ? static_cast<IRangeList*>(program->findInterface(name)) : nullptr;
    return dynamic_cast<RangeList*>(list);
}

// The trimmed text of the list's one selected row; empty unless exactly one is selected.
QString chosenRangeName(const QListWidget* list)
{
    // Two or more selected rows count as no choice, the same as none.
    const QList<QListWidgetItem*> selected = list ? list->selectedItems() : QList<QListWidgetItem*>();
    return selected.size() == 1 ? selected.first()->text().trimmed() : QString();
}

// Set while a load or a store runs, for every tree: a second call meanwhile returns at once.
struct RangeDialogGuard {
    // The destructor clears the flag on every return path of the caller. Copying is deleted
    // because a copy's destructor would clear the flag while the first guard still stands.
    explicit RangeDialogGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~RangeDialogGuard() { flag_ = false; }
    RangeDialogGuard(const RangeDialogGuard&) = delete;
    RangeDialogGuard& operator=(const RangeDialogGuard&) = delete;
    bool& flag_;
};

bool loadingRange = false;
bool storingRange = false;

} // namespace

void PlotItemWidget::loadRange()
{
    // The dialog runs its own event loop, so a second request can arrive here while the first is
    // still open.
    if (loadingRange)
        return;
    const RangeDialogGuard guard(loadingRange);
    const QList<QTreeWidgetItem*> selected = selectedItems();
    kelvorxd::PlotItem* item = selected.size() == 1 ? plotItemOf(selected.first()) : nullptr;
    if (!item || !item->usesRange())
        return;
    LoadRangeDlg dialog(QApplication::activeWindow());
    const int result = loadRangeRunner_ ? loadRangeRunner_(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // The project list is asked first. The model list counts only when the project list has no
    // single selection, and the answer also decides which engine list is searched below.
    QString name = chosenRangeName(dialog.plotRangeList_);
    const bool project = !name.isEmpty();
    if (!project)
        name = chosenRangeName(dialog.modelRangesList_);
    if (name.isEmpty())
        return;
    // The program is claimed after the dialog has closed, so it is not held while the user
    // decides. The name is looked up afresh, and a range that has gone in the meantime ends the
    // load without a change.
    const ClaimProgram claim;
    GuiRange* range = item->getRange();
    if (!claim || !GuiRangeElementRegistry::global_ || !range)
        return;
    const RangeList* list = namedRangeList(
        claim.program(), project ? projectRangesName : QString::fromLatin1(typeid(IRangeList).name()));
    const kelvorxd::Range* found = list ? list->findRangeWithName(name) : nullptr;
    if (!found)
        return;
    // The contents are copied into the item's existing range, so the GuiRange and its engine range
    // stay the same objects for whoever points at them.
    range->getIRange()->copy(*found);
    // The range's counterparts follow at their next use; the tree and the item follow this.
    Q_EMIT range->elementListChanged(range->getNumberOfElements());
}

void PlotItemWidget::storeRange()
{
    if (storingRange)
        return;
    const RangeDialogGuard guard(storingRange);
    const QList<QTreeWidgetItem*> selected = selectedItems();
    kelvorxd::PlotItem* item = selected.size() == 1 ? plotItemOf(selected.first()) : nullptr;
    if (!item || !item->usesRange() || !item->getRange())
        return;
    GuiRange* range = item->getRange();
    QStringList names;
    {
        // This claim ends with its block, before the dialog opens. The names are a copy taken at
        // that moment and serve only to decide whether to ask about replacing.
        const ClaimProgram claim;
        if (const RangeList* list = namedRangeList(claim.program(), projectRangesName))
            names = list->getAllNames();
    }
    StoreRangeDlg dialog(QApplication::activeWindow());
    const int result = storeRangeRunner_ ? storeRangeRunner_(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    const QString name = dialog.resultName();
    if (name.isEmpty())
        return;
    if (names.contains(name)) {
        bool replace = false;
        if (replaceRangeRunner_) {
            replace = replaceRangeRunner_(name);
        } else {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Save Project Range"),
                            QStringLiteral("A filter named \"%1\" already exists.\nReplace it?").arg(name),
                            QMessageBox::NoButton, QApplication::activeWindow());
            QPushButton* yes = box.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
            box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
            box.exec();
            // Cancelling or closing the box leaves another clicked button or none, so nothing but
            // the Replace button overwrites.
            replace = box.clickedButton() == yes;
        }
        if (!replace)
            return;
    }
    const ClaimProgram claim;
    RangeList* list = namedRangeList(claim.program(), projectRangesName);
    if (!list)
        return;
    // A range that names itself through a named element would never end its evaluation.
    if (range->getIRange()->recursionCheck(name)) {
        QMessageBox::warning(QApplication::activeWindow(), kelvor::Application::getDialogTitle(),
                             QStringLiteral("This would create a recursively named range!\nRemove "
                                            "the named range element causing recursion,\nor "
                                            "rename the range."));
        return;
    }
    // The range is allocated after the last early return, so no path leaks it. The name is set
    // again after the copy, so the stored range carries the chosen name whatever the copy brought
    // along. The old holder of the name leaves the list before the new one enters, which keeps the
    // name single.
    auto* stored = new kelvorxd::Range(name);
    stored->copy(*range->getIRange());
    stored->setName(name);
    if (kelvorxd::Range* old = list->findRangeWithName(name))
        list->erase(old);
    list->push_back(stored);
}

} // namespace kelvorxd

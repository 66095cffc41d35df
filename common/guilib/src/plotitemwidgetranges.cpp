// The plot item tree's named ranges: loading a named range into the selected item's range and
// storing that range in the project's named ranges.
#include "guilib/src/plotitemwidget.h"

#include "guilib/src/loadrangedlg.h"
#include "guilib/src/selectionlistwidget.h"
#include "guilib/src/storerangedlg.h"

#include "guiengine/src/claimprogram.h"
#include "kernel/interface/iprogram.h"
#include "kernel/interface/irangelist.h"
#include "plugshape/include/range.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "viewgrund/src/application.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <exception>

namespace kelvorxd {

namespace {

// Shared by every tree: a request while one is answered is ignored.
bool loadingNamedRange = false;
bool storingNamedRange = false;

// Raises the flag for the object's lifetime, so every return and every exception in loadRange or
// storeRange lowers it again. It does not test the flag itself: the caller must do that first,
// because a second Busy on the same flag would lower it while the first is still alive.
class Busy {
public:
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& flag_;
};

// Null in gives null out, so storeRange can pass on the program of a claim without testing the
// claim first.
IRangeList* projectRanges(kelvor::IProgram* program)
{
    return program ? static_cast<IRangeList*>(program->findInterface(QStringLiteral("RangeListProject")))
                   : nullptr;
}

// The static_cast holds because convertToType is asked for Range::type_; the type asked for and
// the type cast to must stay the same. A null range gives null.
const Range* asRange(const IRange* range)
{
    return range ? static_cast<const Range*>(range->getIThing()->convertToType(Range::type_)) : nullptr;
}

// The single selected row's text, trimmed; empty without exactly one.
QString selectedName(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.size() == 1 ? selected.first()->text().trimmed() : QString();
}

} // namespace

void PlotItemWidget::loadRange()
{
    if (loadingNamedRange)
        return;
    Busy busy(loadingNamedRange);
    const QList<QTreeWidgetItem*> entries = selectedItems();
    kelvorxd::PlotItem* item = entries.size() == 1 ? plotItemOf(entries.first()) : nullptr;
    if (!item || !item->usesRange())
        return;
    // The dialog runs its own event loop, in which the item can be deleted. The guard then turns
    // null and the request ends after the dialog, before the item is touched.
    QPointer<kelvorxd::PlotItem> guarded(item);
    QPointer<LoadRangeDlg> dialog = new LoadRangeDlg(QApplication::activeWindow());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    QString projectName;
    QString modelName;
    if (dialog) {
        // The project list wins: the model list is read only when no project row is selected, so
        // at most one of the two names is filled. That tells the lookup below which list to
        // search.
        projectName = selectedName(dialog->plotRangeList_);
        if (projectName.isEmpty())
            modelName = selectedName(dialog->modelRangesList_);
        delete dialog;
    }
    if (!accepted || !guarded || (projectName.isEmpty() && modelName.isEmpty()))
        return;
    // Claimed after the dialog has closed, so the program is not held while the user chooses. The
    // lookup and the copy both run under this claim.
    ClaimProgram claim(0xFFFFFFFF);
    GuiRange* range = guarded->getRange();
    if (!claim || !GuiRangeElementRegistry::global_ || !range || !range->getIRange())
        return;
    const IRangeList* list = projectName.isEmpty() ? kelvor::findInterface<IRangeList>(claim.program())
                                                   : projectRanges(claim.program());
    const kelvorxd::Range* named = list ? asRange(list->findRangeWithName(projectName.isEmpty() ? modelName : projectName))
                              : nullptr;
    // An unknown name, or a range that is already the item's own, leaves the plot untouched and
    // saves a regeneration.
    if (!named || named == range->getIRange())
        return;
    // The contents are copied into the item's existing range object, so the item keeps its range
    // and later edits do not reach the named one.
    range->getIRange()->copy(*named);
    range->setName(named->getRangeName());
    guarded->regenerateRequired();
    regenerate();
}

void PlotItemWidget::storeRange()
{
    if (storingNamedRange)
        return;
    Busy busy(storingNamedRange);
    const QList<QTreeWidgetItem*> entries = selectedItems();
    kelvorxd::PlotItem* item = entries.size() == 1 ? plotItemOf(entries.first()) : nullptr;
    if (!item || !item->usesRange() || !item->getRange())
        return;
    // Guarded because two dialogs follow, and the range can be deleted during either; it is tested
    // again after each.
    QPointer<GuiRange> range(item->getRange());
    QStringList names;
    {
        // This claim ends with the block, before the dialog opens. The names are therefore a
        // snapshot, used for the replace question only.
        ClaimProgram claim(0xFFFFFFFF);
        if (const IRangeList* list = projectRanges(claim.program()))
            names = list->getAllNames(true);
    }
    QPointer<StoreRangeDlg> dialog = new StoreRangeDlg(QApplication::activeWindow());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QString name = dialog ? dialog->resultName() : QString();
    delete dialog;
    if (!accepted || name.isEmpty() || !range)
        return;
    // The list replaces a range of the name in any letters' case, so the question does too.
    if (names.contains(name, Qt::CaseInsensitive)) {
        QMessageBox question(QMessageBox::Warning, QStringLiteral("Save Project Range"),
                             QStringLiteral("A filter named \"%1\" already exists.\nReplace it?").arg(name),
                             QMessageBox::NoButton, QApplication::activeWindow());
        QPushButton* replace = question.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
        question.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        question.exec();
        // Closing the box in some other way than by its button counts as a refusal, since the
        // clicked button is compared with Replace.
        if (question.clickedButton() != replace || !range)
            return;
    }
    // The list is looked up again under a new claim, as nothing obtained under the first one was
    // kept.
    ClaimProgram claim(0xFFFFFFFF);
    IRangeList* list = projectRanges(claim.program());
    kelvorxd::Range* engineRange = range->getIRange();
    if (!list || !engineRange)
        return;
    const QString former = range->getName();
    // A range that names itself, directly or through other named ranges, cannot be stored.
    if (engineRange->recursionCheck(name)) {
        QMessageBox::warning(QApplication::activeWindow(), kelvor::Application::getDialogTitle(),
                             QStringLiteral("This would create a recursively named range!\nRemove the named "
                                            "range element causing recursion,\nor rename the range."));
        return;
    }
    // The range bears the typed name just while it is added, so that the list stores it under that
    // name. The former name comes back below, after a success and after a refusal alike, and the
    // plot's own range stays as it was.
    range->setName(name);
    QString refused;
    try {
        list->add(*engineRange);
    } catch (const std::exception& e) {
        // The engine's name rules: its own message, nothing stored.
        refused = QString::fromUtf8(e.what());
    }
    range->setName(former);
    if (!refused.isEmpty())
        QMessageBox::warning(QApplication::activeWindow(), kelvor::Application::getDialogTitle(), refused);
}

} // namespace kelvorxd

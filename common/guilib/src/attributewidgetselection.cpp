/*
 * Builds panels of sources in which pressing a plus reports one source's ID. A shared template
 * refills a panel from an engine list under a program claim and ties the list's change notice to
 * the panel's regenerateList, which runs the same refill again. The panel's own plus and those of
 * the rows all end in itemSelected, which tells them apart by index.
 */
#include "guilib/src/attributewidgetselection.h"

#include "guiengine/src/claimprogram.h"
#include "guiengine/src/listen.h"

#include "kernel/interface/ihistorylist.h"
#include "kernel/interface/iprogram.h"
#include "kernel/interface/itablelist.h"

#include <QtCore/QVariant>
#include <QtWidgets/QLineEdit>

namespace kelvorxd {

namespace {

const char* idProperty = "selectionId";

QIcon plusIcon() { return QIcon(QStringLiteral(":/PlotItem/Icons/plus.png")); }

// Lists the engine list's entries from the first on; the first time the list is found the
// panel follows its change notice.
template <class List, class Panel>
void fillFromList(Panel& panel, bool& connected)
{
    // Clearing comes before the claim, so a panel whose program or list cannot be had ends up
    // empty instead of showing old entries.
    panel.clearItems();
    ClaimProgram claim;
    if (!claim)
        return;
    const List* list = kelvor::findInterface<List>(claim.program());
    if (!list)
        return;
    // The flag is set only after registering, so later refills do not register twice, and a refill
    // without a listener leaves it to the next one. The slot is named by a string, which must
    // follow any renaming of regenerateList.
    if (!connected && Listen::global_) {
        Listen::global_->registerNotice(list->getNotice(), &panel, "regenerateList");
        connected = true;
    }
    for (auto* entry = list->getFirst(); entry; entry = entry->getNext())
        panel.addItem(entry->getLabel(), entry->getName().toString());
}

} // namespace

AttributeWidgetSelection::AttributeWidgetSelection(const QString& caption, QWidget* parent)
    : AttributeWidget(caption, parent)
{
    // Rows count from 0, so -1 tells itemSelected to take the typed ID.
    setIndex(-1);
    addButtonTool(plusIcon());
    addStringTool(QString());
    gen_id_ = lastString();
    addStretchTool(1);
    setOpen(true);
    connect(this, &AttributeWidget::buttonPressed, this, &AttributeWidgetSelection::itemSelected);
}

void AttributeWidgetSelection::clearItems() { clearContentWidgets(); }

void AttributeWidgetSelection::addItem(const QString& label, const QString& id)
{
    auto* sub = new AttributeWidget(id, this);
    // The row is not yet among the content widgets, so their count is its position: 0 for the
    // first row, 2 for the third.
    sub->setIndex(int(getContentWidgets().size()));
    sub->setWhatsThis(QStringLiteral("Press the plus sign to designate a source to be used for this item"));
    sub->addButtonTool(plusIcon());
    sub->addStringTool(label, true);
    sub->setProperty(idProperty, id);
    connect(sub, &AttributeWidget::buttonPressed, this, &AttributeWidgetSelection::itemSelected);
    addContentWidget(sub);
}

void AttributeWidgetSelection::itemSelected(int index)
{
    QString text;
    if (index < 0) {
        text = gen_id_->text();
    } else {
        const QList<QWidget*> items = getContentWidgets();
        if (index >= items.size())
            return;
        text = items[index]->property(idProperty).toString();
    }
    Q_EMIT selected(text);
}

AttributeWidgetHistory::AttributeWidgetHistory(QWidget* parent)
    : AttributeWidgetSelection(QStringLiteral("Histories"), parent)
{
    setWhatsThis(QStringLiteral("adds the history with the ID number shown \n when the plus icon is pressed."));
    regenerateList();
}

void AttributeWidgetHistory::regenerateList() { fillFromList<IHistoryList>(*this, connected_); }

AttributeWidgetTable::AttributeWidgetTable(QWidget* parent) : AttributeWidgetSelection(QStringLiteral("Tables"), parent)
{
    regenerateList();
}

void AttributeWidgetTable::regenerateList() { fillFromList<kelvor::ITableList>(*this, connected_); }

} // namespace kelvorxd

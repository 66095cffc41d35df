// The object tree's node.
#include "guilib/src/projecttreeitem.h"

#include <algorithm>

namespace kelvor {

ProjectTreeItem::ProjectTreeItem(const QVector<QVariant>& data, ProjectTreeItem* parent)
    : itemData_(data), parentItem_(parent)
{
}

// Deletes the whole subtree, as each child deletes its own children in turn. The parent's list is
// not touched, so a node has to be taken out of it before it is deleted.
ProjectTreeItem::~ProjectTreeItem()
{
    qDeleteAll(childItems_);
}

ProjectTreeItem* ProjectTreeItem::child(int row) const
{
    if (row < 0 || row >= childItems_.size())
        return nullptr;
    return childItems_[row];
}

QVariant ProjectTreeItem::data(int column) const
{
    if (column < 0 || column >= itemData_.size())
        return {};
    return itemData_[column];
}

// Searches the parent's list for this pointer, so the cost grows with the number of siblings.
int ProjectTreeItem::childNumber() const
{
    if (!parentItem_)
        return 0;
    return parentItem_->childItems_.indexOf(const_cast<ProjectTreeItem*>(this));
}

bool ProjectTreeItem::isBelow(const ProjectTreeItem* ancestor) const
{
    for (const ProjectTreeItem* p = parentItem_; p; p = p->parent())
        if (p == ancestor)
            return true;
    return false;
}

ProjectTreeItem* ProjectTreeItem::insertChild(int position, int columns)
{
    if (position < 0 || position > childItems_.size())
        return nullptr;
    int order = 0;
    if (!childItems_.isEmpty()) {
        // Neither the position nor the count gives the next ordinal once children were sorted or
        // removed: the ordinals 0, 4, 2 make the new one 5.
        int largest = childItems_.front()->orderEntered_;
        for (const ProjectTreeItem* c : childItems_)
            largest = std::max(largest, c->orderEntered_);
        order = largest + 1;
    }
    auto* item = new ProjectTreeItem(QVector<QVariant>(std::max(columns, 0)), this);
    item->orderEntered_ = order;
    childItems_.insert(position, item);
    return item;
}

QList<ProjectTreeItem*> ProjectTreeItem::insertChildren(int position, int count, int columns)
{
    QList<ProjectTreeItem*> made;
    if (position < 0 || position > childItems_.size())
        return made;
    for (int i = 0; i < count; ++i) {
        auto* item = new ProjectTreeItem(QVector<QVariant>(std::max(columns, 0)), this);
        childItems_.insert(position, item);
        made << item;
    }
    return made;
}

bool ProjectTreeItem::removeChildren(int position, int count)
{
    if (position < 0 || count < 0 || position + count > childItems_.size())
        return false;
    // takeAt moves the later children down, so the same position names the next one to delete.
    for (int i = 0; i < count; ++i)
        delete childItems_.takeAt(position);
    return true;
}

bool ProjectTreeItem::removeChild(int row)
{
    if (row < 0 || row >= childItems_.size())
        return false;
    delete childItems_.takeAt(row);
    return true;
}

bool ProjectTreeItem::setData(int column, const QVariant& value, bool expand)
{
    if (column < 0)
        return false;
    if (column >= itemData_.size()) {
        if (!expand)
            return false;
        // Columns made on the way hold invalid values: with two columns, storing into column 4
        // makes five and leaves 2 and 3 invalid.
        itemData_.resize(column + 1);
    }
    itemData_[column] = value;
    return true;
}

// Stops at the first larger name, so the answer is a sorted place if the rows are already in that
// order: "B" among "a" and "c" gives 1.
int ProjectTreeItem::findAlphaRow(const QString& name) const
{
    const QString lower = name.toLower();
    for (int i = 0; i < childItems_.size(); ++i)
        if (childItems_[i]->data(0).toString().toLower() > lower)
            return i;
    return int(childItems_.size());
}

QString ProjectTreeItem::name() const
{
    const QString text = data(0).toString();
    const int at = text.indexOf(QLatin1String(" :  "));
    return at < 0 ? text : text.left(at);
}

} // namespace kelvor

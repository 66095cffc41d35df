// ProjectTreeItem: a node of the object tree: its column values (column 0 the display text,
// column 1 the "Data" column, further columns extra values), its children, which it owns, the
// ordinal it was entered with among its siblings, its sort mode, its bold mark and the entries
// that were not given nodes because it had too many children.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVector>

namespace kelvor {

class ProjectTreeItem {
public:
    explicit ProjectTreeItem(const QVector<QVariant>& data, ProjectTreeItem* parent = nullptr);
    ~ProjectTreeItem();
    ProjectTreeItem(const ProjectTreeItem&) = delete;
    ProjectTreeItem& operator=(const ProjectTreeItem&) = delete;

    // The child at row, or null outside 0..childCount()-1.
    ProjectTreeItem* child(int row) const;
    int childCount() const { return int(childItems_.size()); }
    int dataCount() const { return int(itemData_.size()); }
    // The column's value; invalid outside 0..dataCount()-1.
    QVariant data(int column) const;
    ProjectTreeItem* parent() const { return parentItem_; }
    // Whether the node lies below ancestor (false for a null ancestor).
    bool isBelow(const ProjectTreeItem* ancestor) const;
    // The row in the parent: 0 without a parent, -1 when the parent does not hold the node.
    int childNumber() const;
    int row() const { return childNumber(); }

    // A new child of `columns` invalid values at position (0..childCount()), entered after
    // every existing child (its ordinal the largest one plus 1); null for another position.
    ProjectTreeItem* insertChild(int position, int columns);
    // `count` new children, each inserted at position (so the last made comes first), ordinals
    // 0, in the order made; empty for a position outside 0..childCount().
    QList<ProjectTreeItem*> insertChildren(int position, int count, int columns);
    bool removeChildren(int position, int count);
    bool removeChild(int row);
    // Stores the value; a column past the end is made only with expand.
    bool setData(int column, const QVariant& value, bool expand = false);
    // The first row whose column 0, lower-cased, sorts after the lower-cased name; childCount()
    // when none does, so an equal name goes after its equals.
    int findAlphaRow(const QString& name) const;
    QVector<QVariant> itemData() const { return itemData_; }
    // The column-0 text up to the first name separator (" :  "), the whole text without one.
    QString name() const;

    int orderEntered() const { return orderEntered_; }
    void orderEntered(int order) { orderEntered_ = order; }
    bool sortOrder() const { return sortOrder_; }
    void sortOrder(bool entryOrder) { sortOrder_ = entryOrder; }
    bool showBold() const { return showBold_; }
    void showBold(bool bold) { showBold_ = bold; }
    const QVector<QStringList>& overflow() const { return overflow_; }
    void overflow(const QVector<QStringList>& entries) { overflow_ = entries; }

private:
    QVector<ProjectTreeItem*> childItems_;
    QVector<QVariant> itemData_;
    ProjectTreeItem* parentItem_;
    int orderEntered_ = 0;
    bool sortOrder_ = true;
    bool showBold_ = false;
    QVector<QStringList> overflow_;
};

} // namespace kelvor

// The check list.
#include "guilib/src/checklist.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyledItemDelegate>

#include <algorithm>

namespace kelvorxd {

namespace {

constexpr int dataRole = Qt::UserRole + 1;

// Paints rows as the standard delegate does, without the highlight over the check box.
class CheckListStyledItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        o.showDecorationSelected = false;
        QStyledItemDelegate::paint(painter, o, index);
    }
};

// Consumes every key press of the open list. A key's shortcut check comes first, and on it
// the popup would already act (Return and Enter choose the current row, F4 closes the list):
// that check is taken too, accepted, so that no shortcut of the program fires either.
class FilterKeyPress : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

CheckList::CheckList(const QString& name, QWidget* parent)
    : QComboBox(parent), model_(new QStandardItemModel(this)), name_(name)
{
    setModel(model_);
    setItemDelegate(new CheckListStyledItemDelegate(this));
    connect(view(), &QAbstractItemView::pressed, this, &CheckList::itemPressed);
    connect(model_, &QStandardItemModel::dataChanged, this, &CheckList::modelDataChanged);
    auto* title = new QStandardItem(name_);
    title->setFlags(title->flags() & ~Qt::ItemIsEnabled);
    model_->appendRow(title);
    view()->installEventFilter(new FilterKeyPress(this));
}

CheckList::~CheckList() = default;

QStandardItem* CheckList::addCheckItem(const QString& text, const QVariant& data,
                                       Qt::CheckState state)
{
    auto* item = new QStandardItem(text);
    item->setCheckState(state);
    item->setData(data, dataRole);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    model_->appendRow(item);
    setMinimumWidth(std::max(minimumWidth(), fontMetrics().horizontalAdvance(text)) + 15);
    return item;
}

QStringList CheckList::checked() const
{
    QStringList out;
    for (int r = 1; r < model_->rowCount(); ++r)
        if (model_->item(r)->checkState() == Qt::Checked)
            out << model_->item(r)->data(dataRole).toString();
    return out;
}

QStringList CheckList::all() const
{
    QStringList out;
    for (int r = 1; r < model_->rowCount(); ++r)
        out << model_->item(r)->data(dataRole).toString();
    return out;
}

int CheckList::globalCheckState() const
{
    int on = 0;
    int off = 0;
    for (int r = 1; r < model_->rowCount(); ++r) {
        const Qt::CheckState s = model_->item(r)->checkState();
        if (s == Qt::PartiallyChecked)
            return 3;
        (s == Qt::Checked ? on : off)++;
    }
    if (on + off == 0)
        return 3;
    return off == 0 ? 2 : on == 0 ? 0 : 1;
}

void CheckList::itemPressed(const QModelIndex& index)
{
    QStandardItem* item = model_->itemFromIndex(index);
    if (!item || index.row() == 0)
        return;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void CheckList::modelDataChanged()
{
    Q_EMIT globalCheckStateChanged(globalCheckState());
}

void CheckList::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

} // namespace kelvorxd

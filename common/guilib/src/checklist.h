// CheckList: a combo box whose drop-down list is a column of check boxes under a title row
// that names the list and cannot be chosen. Each check row carries a text, a check state and a
// data string (role Qt::UserRole + 1). globalCheckStateChanged goes out on every change of a
// check state; pressing a row toggles it, keys in the open list do nothing, and the wheel never
// changes the current row.
#pragma once

#include <QtWidgets/QComboBox>

class QStandardItem;
class QStandardItemModel;

namespace kelvorxd {

class CheckList : public QComboBox {
    Q_OBJECT
public:
    CheckList(const QString& name, QWidget* parent);
    ~CheckList() override;

    QStandardItem* addCheckItem(const QString& text, const QVariant& data, Qt::CheckState state);
    // The data of the checked rows, in row order.
    virtual QStringList checked() const;
    // The data of every check row, in row order (row i + 1 of the model is entry i).
    QStringList all() const;
    // 2 all checked, 0 none, 1 both kinds, 3 a partly checked row or no rows.
    int globalCheckState() const;
    QStandardItemModel* checkModel() const { return model_; }

Q_SIGNALS:
    void globalCheckStateChanged(int state);

public Q_SLOTS:
    void itemPressed(const QModelIndex& index);
    void modelDataChanged();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QStandardItemModel* model_;
    QString name_;
};

} // namespace kelvorxd

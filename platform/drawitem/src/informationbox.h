// InformationBox: the query window of a picked object: rows of a title and a value in a grid
// (both selectable, so a user can copy them), in the order added, above a row of buttons that
// ends with Close. Derived boxes put their own buttons at the start of that row
// (getButtonLayout()). Numbers are written in the general format with `precision_` significant
// digits; vectors as "(x,y[,z])".
#pragma once

#include "viewframe/src/pickobject.h"

#include "base/src/matrix.h"
#include "base/src/symtensor.h"
#include "base/src/vect.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QDialog>

#include <cstdint>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace kelvorxd {

class InformationBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int precision_ = 6;

    explicit InformationBox(QWidget* parent = nullptr);
    ~InformationBox() override;

    virtual PickObject getPickObject() const;
    virtual void setPickObject(const PickObject& pick);
    // Removes every row; the title and the pick stay.
    virtual void clear();
    // Ends a filling: the rows are laid out and the box takes its size.
    virtual void finish();
    virtual void setTitle(const QString& title);
    virtual void addGeneral(const QString& title, const QString& value);
    virtual void addGeneral(const QString& title, int value);
    virtual void addGeneral(const QString& title, uint64_t value);
    virtual void addGeneral(const QString& title, double value);
    virtual void addGeneral(const QString& title, bool value);
    virtual void addEntry(const QString& title, const QString& value);
    virtual void addEntry(const QString& title, double value);
    // A variant as its text (numbers as addGeneral writes them).
    virtual void addVariant(const QString& title, const QVariant& value);
    virtual void addVector(const QString& title, const DVect3& value);
    virtual void addVector(const QString& title, const DVect2& value);
    // A matrix row by row, "((xx,xy,xz),(yx,yy,yz),(zx,zy,zz))".
    virtual void addMatrix(const QString& title, const DMatrix<3, 3>& value);
    virtual void addMatrix(const QString& title, const SymTensor& value);

    QHBoxLayout* getButtonLayout() const { return buttons_; }
    int rowCount() const { return rows_; }
    // The title and value of row i (empty out of range).
    QString rowTitle(int i) const;
    QString rowValue(int i) const;

    static QString numberText(double value);

private:
    void addRow(const QString& title, const QString& value);
    QGridLayout* grid_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QPushButton* close_ = nullptr;
    PickObject pick_;
    int rows_ = 0;
};

} // namespace kelvorxd

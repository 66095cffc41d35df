/*
 * Fills and reads back a dialog that shows a picked object as rows of text. Every add function
 * turns its value into a string and ends in addRow, which puts two labels in the grid and advances
 * rows_, the counter that also bounds rowTitle and rowValue. A refill runs clear, then the add
 * calls, then finish; without clear the new rows land below the old ones.
 */
#include "drawitem/src/informationbox.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

namespace {
QLabel* selectableLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps Qt from detecting rich text, so a value such as "<b>a</b>" shows its
    // characters as they are.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QString vectorText(std::initializer_list<double> values)
{
    // The values 1, 2.5 and 0 give "(1,2.5,0)".
    QStringList parts;
    for (double v : values)
        parts << InformationBox::numberText(v);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}
} // namespace

InformationBox::InformationBox(QWidget* parent) : QDialog(parent)
{
    auto* outer = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    outer->addLayout(grid_);
    buttons_ = new QHBoxLayout;
    // The stretch comes before the buttons, so it takes the spare width and keeps them together at
    // the end of the row.
    buttons_->addStretch(1);
    close_ = new QPushButton(tr("Close"), this);
    close_->setDefault(true);
    buttons_->addWidget(close_);
    outer->addLayout(buttons_);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

InformationBox::~InformationBox() = default;

PickObject InformationBox::getPickObject() const
{
    return pick_;
}

void InformationBox::setPickObject(const PickObject& pick)
{
    pick_ = pick;
}

void InformationBox::clear()
{
    // takeAt only unhooks an item from the layout, so the label and the item are both deleted
    // here. It answers null once the grid is empty, which ends the loop.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_ = 0;
}

void InformationBox::finish()
{
    grid_->setColumnStretch(1, 1);
    adjustSize();
}

void InformationBox::setTitle(const QString& title)
{
    setWindowTitle(title);
}

void InformationBox::addGeneral(const QString& title, const QString& value)
{
    addRow(title, value);
}

void InformationBox::addGeneral(const QString& title, int value)
{
    addRow(title, QString::number(value));
}

void InformationBox::addGeneral(const QString& title, uint64_t value)
{
    addRow(title, QString::number(qulonglong(value)));
}

void InformationBox::addGeneral(const QString& title, double value)
{
    addRow(title, numberText(value));
}

void InformationBox::addGeneral(const QString& title, bool value)
{
    addRow(title, value ? tr("true") : tr("false"));
}

void InformationBox::addEntry(const QString& title, const QString& value)
{
    addRow(title, value);
}

void InformationBox::addEntry(const QString& title, double value)
{
    addRow(title, numberText(value));
}

void InformationBox::addVariant(const QString& title, const QVariant& value)
{
    // Floating types go through numberText to get the same digits as other rows, and bools through
    // addGeneral to get the translated words; everything else relies on QVariant's own text.
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
        addRow(title, numberText(value.toDouble()));
        break;
    case QMetaType::Bool:
        addGeneral(title, value.toBool());
        break;
    default:
        addRow(title, value.toString());
    }
}

void InformationBox::addVector(const QString& title, const DVect3& v)
{
    addRow(title, vectorText({v.x(), v.y(), v.z()}));
}

void InformationBox::addVector(const QString& title, const DVect2& v)
{
    addRow(title, vectorText({v.x(), v.y()}));
}

void InformationBox::addMatrix(const QString& title, const DMatrix<3, 3>& m)
{
    // The identity matrix gives "((1,0,0),(0,1,0),(0,0,1))".
    QStringList rows;
    for (size_t r = 0; r < 3; ++r)
        rows << vectorText({m(r, 0), m(r, 1), m(r, 2)});
    addRow(title, QLatin1Char('(') + rows.join(QLatin1Char(',')) + QLatin1Char(')'));
}

void InformationBox::addMatrix(const QString& title, const SymTensor& t)
{
    DMatrix<3, 3> m;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c)
            m(r, c) = t(r, c);
    addMatrix(title, m);
}

QString InformationBox::rowTitle(int i) const
{
    // The range test uses rows_, so a negative or too large index ends as an empty string.
    QLayoutItem* item = (i >= 0 && i < rows_) ? grid_->itemAtPosition(i, 0) : nullptr;
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

QString InformationBox::rowValue(int i) const
{
    QLayoutItem* item = (i >= 0 && i < rows_) ? grid_->itemAtPosition(i, 1) : nullptr;
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

QString InformationBox::numberText(double value)
{
    // With six digits 0.5 stays "0.5", while 1234567 becomes "1.23457e+06".
    return QString::number(value, 'g', precision_);
}

void InformationBox::addRow(const QString& title, const QString& value)
{
    grid_->addWidget(selectableLabel(title, this), rows_, 0);
    grid_->addWidget(selectableLabel(value, this), rows_, 1);
    ++rows_;
}

} // namespace kelvorxd

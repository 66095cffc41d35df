/*
 * Builds editable attribute panels: a title row of tools over indented content that an arrow shows
 * or hides. Number and vector fields keep the last accepted value beside their text and signal
 * only when that value changes, which is what ends the loop when a field and an object are
 * connected both ways. Tools and content widgets are held by guarded pointers, so one deleted
 * elsewhere reads as null and lookups pass over it. Panels stack in a column inside a scroll area,
 * and the text list reports its whole contents after a change.
 */
#include "viewframe/src/attributewidget.h"

#include "viewframe/src/viewtext.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvorxd {

// ---- DoubleEdit, DVectEdit

DoubleEdit::DoubleEdit(double value, double min, double max, QWidget* parent)
    : QLineEdit(parent), value_(std::clamp(value, min, max)), min_(min), max_(max)
{
    setText(viewtext::number(value_));
    connect(this, &QLineEdit::editingFinished, this, &DoubleEdit::take);
}

// Text that is refused gives way to the last accepted value, so text and value_ agree again: with
// bounds 0 to 10 and value 3, typing "12" or "abc" brings back 3 without a signal.
void DoubleEdit::take()
{
    bool ok = false;
    const double v = text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < min_ || v > max_) {
        setText(viewtext::number(value_));
        return;
    }
    // editingFinished also comes when the focus leaves an unedited field; an equal value must not
    // count as a change.
    if (v == value_)
        return;
    // Stored before the signal, so that a slot calling setDouble with the same value finds nothing
    // to do.
    value_ = v;
    setText(viewtext::number(value_));
    Q_EMIT doubleChanged(value_);
}

// A value out of bounds is clamped here, not refused as typed text is: with bounds 0 to 10, 12
// becomes 10, and 10 is what the signal carries.
void DoubleEdit::setDouble(const double& value)
{
    const double v = std::clamp(value, min_, max_);
    // Compared by text, not by value: half-typed text may differ while value_ is already right.
    // Equal text is left alone because setText would move the cursor.
    if (text() != viewtext::number(v))
        setText(viewtext::number(v));
    if (v == value_)
        return;
    value_ = v;
    Q_EMIT doubleChanged(value_);
}

DVectEdit::DVectEdit(const DVect& value, double min, double max, QWidget* parent) : QWidget(parent), value_(value)
{
    // Under the name the signal's text uses, for connections by text and queued ones.
    qRegisterMetaType<DVect>("DVect");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (unsigned i = 0; i < DVect::size(); ++i) {
        auto* e = new DoubleEdit(value[i], min, max, this);
        row->addWidget(e);
        edits_.push_back(e);
        // i is captured by value, as the lambda outlives the loop. Editing one component sends the
        // whole vector, the others as they stand.
        connect(e, &DoubleEdit::doubleChanged, this, [this, i](const double& v) {
            if (value_[i] == v)
                return;
            value_[i] = v;
            Q_EMIT dvectChanged(value_);
        });
    }
}

void DVectEdit::setDVect(const DVect& value)
{
    // Components first, then one signal for the whole vector.
    const DVect before = value_;
    for (unsigned i = 0; i < DVect::size(); ++i) {
        // Unblocked, each field would send the vector half updated: going from (1, 2) to (3, 4)
        // would first report (3, 2).
        const QSignalBlocker block(edits_[i]);
        edits_[i]->setDouble(value[i]);
        // Read back from the field because setDouble may have clamped it: with a maximum of 10,
        // (12, 4) is kept as (10, 4).
        value_[i] = edits_[i]->getDouble();
    }
    if (!(value_ == before))
        Q_EMIT dvectChanged(value_);
}

// ---- AttributeWidget

AttributeWidget::AttributeWidget(const QString& title, QWidget* parent)
    : QWidget(parent), arrow_(new QToolButton(this)), title_(new QLabel(title, this)), content_(new QWidget(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(1);
    tools_row_ = new QHBoxLayout;
    tools_row_->setContentsMargins(0, 0, 0, 0);
    tools_row_->setSpacing(3);
    arrow_->setAutoRaise(true);
    arrow_->setArrowType(Qt::DownArrow);
    arrow_->setVisible(false);
    connect(arrow_, &QToolButton::clicked, this, [this] { setOpen(!open_); });
    tools_row_->addWidget(arrow_);
    tools_row_->addWidget(title_);
    title_->setVisible(!title.isEmpty());
    outer->addLayout(tools_row_);
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(AttributeWidgetLayout::left_, 0, 0, 0);
    contentLayout_->setSpacing(1);
    // Hidden although open_ starts true: an empty panel shows neither arrow nor content until
    // updateArrow finds a widget.
    content_->setVisible(false);
    outer->addWidget(content_);
}

AttributeWidget::~AttributeWidget() = default;

QString AttributeWidget::getTitle() const { return title_->text(); }

void AttributeWidget::setOpen(bool open)
{
    if (open == open_)
        return;
    // Must be set before updateArrow, which derives the arrow's direction and the content's
    // visibility from it.
    open_ = open;
    updateArrow();
    Q_EMIT openChanged(open_);
}

// A panel without content hides its arrow but keeps open_, so content added to a closed panel
// stays hidden until the panel is opened.
void AttributeWidget::updateArrow()
{
    const bool any = !getContentWidgets().isEmpty();
    arrow_->setVisible(any);
    arrow_->setArrowType(open_ ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(any && open_);
}

void AttributeWidget::setWhatsThis(const QString& text)
{
    QWidget::setWhatsThis(text);
    title_->setWhatsThis(text);
}

// The index is the position in tools_, from which nothing is erased: the other indices hold when a
// tool is deleted, and getTool then gives null for that one.
int AttributeWidget::addTool(QWidget* tool, int stretch)
{
    tools_row_->addWidget(tool, stretch);
    tools_.push_back(tool);
    return int(tools_.size()) - 1;
}

int AttributeWidget::addBoolTool(bool value, const QString& text)
{
    auto* box = new QCheckBox(text, this);
    box->setChecked(value);
    return addTool(box);
}

int AttributeWidget::addIntTool(int value, int min, int max)
{
    auto* spin = new QSpinBox(this);
    spin->setRange(min, max);
    spin->setValue(value);
    return addTool(spin);
}

int AttributeWidget::addDoubleTool(double value, double min, double max)
{
    return addTool(new DoubleEdit(value, min, max, this), 1);
}

int AttributeWidget::addDVectTool(const DVect& value, double min, double max)
{
    return addTool(new DVectEdit(value, min, max, this), 1);
}

int AttributeWidget::addStringTool(const QString& value, bool readOnly)
{
    auto* edit = new QLineEdit(value, this);
    edit->setReadOnly(readOnly);
    return addTool(edit, 1);
}

int AttributeWidget::addListTool(const QStringList& items, int current)
{
    auto* list = new QComboBox(this);
    list->addItems(items);
    list->setCurrentIndex(current);
    return addTool(list);
}

int AttributeWidget::addColorTool(const QColor& value) { return addTool(new kelvor::ColorButton(value, this)); }

int AttributeWidget::addLabelTool(const QString& text) { return addTool(new QLabel(text, this)); }

int AttributeWidget::addStretchTool(int stretch)
{
    // A spacer widget, so that the stretch has a tool index like every other tool.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return addTool(spacer, stretch);
}

int AttributeWidget::addButtonTool(const QIcon& icon, int index, const QString& toolTip)
{
    auto* button = new QToolButton(this);
    button->setIcon(icon);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // index is fixed when the button is made, but index_ is read at the click, so a later setIndex
    // still takes effect.
    connect(button, &QToolButton::clicked, this, [this, index] { Q_EMIT buttonPressed(index >= 0 ? index : index_); });
    return addTool(button);
}

QWidget* AttributeWidget::getTool(int tool) const
{
    return (tool >= 0 && tool < int(tools_.size())) ? tools_[size_t(tool)].data() : nullptr;
}

// Takes the first check box from the left, whereas the connect operations take the last. The box
// cannot govern itself: once switched off it would be disabled and could not be switched on again.
void AttributeWidget::boolEnabled(int tool, bool whenOff)
{
    QWidget* w = getTool(tool);
    QCheckBox* box = nullptr;
    for (const auto& t : tools_) {
        if ((box = qobject_cast<QCheckBox*>(t.data())))
            break;
    }
    if (!w || !box || w == box)
        return;
    // Set once by hand, since toggled reports only later changes. A checked box with whenOff true
    // gives true != true, so the tool is disabled.
    w->setEnabled(box->isChecked() != whenOff);
    connect(box, &QCheckBox::toggled, w, [w, whenOff](bool on) { w->setEnabled(on != whenOff); });
}

// DoubleEdit is a QLineEdit too, so the plain last<QLineEdit>() could answer a number field; those
// are skipped here.
QLineEdit* AttributeWidget::lastString() const
{
    for (auto it = tools_.rbegin(); it != tools_.rend(); ++it) {
        auto* e = qobject_cast<QLineEdit*>(it->data());
        if (e && !qobject_cast<DoubleEdit*>(e))
            return e;
    }
    return nullptr;
}

kelvor::ColorButton* AttributeWidget::lastColor() const { return last<kelvor::ColorButton>(); }

void AttributeWidget::boolConnect(QObject* object, const char* slot, const char* signal)
{
    if (QCheckBox* box = lastBool(); box && object) {
        connect(box, SIGNAL(toggled(bool)), object, slot);
        // The way back ends here: setChecked emits toggled only when the state changes.
        connect(object, signal, box, SLOT(setChecked(bool)));
    }
}

void AttributeWidget::doubleConnect(QObject* object, const char* slot, const char* signal)
{
    if (DoubleEdit* edit = lastDouble(); edit && object) {
        // Qt drops const and & when it normalizes a signature, so "double" matches the signal
        // declared with const double&.
        connect(edit, SIGNAL(doubleChanged(double)), object, slot);
        connect(object, signal, edit, SLOT(setDouble(double)));
    }
}

void AttributeWidget::dvectConnect(QObject* object, const char* slot, const char* signal)
{
    if (DVectEdit* edit = lastDVect(); edit && object) {
        connect(edit, SIGNAL(dvectChanged(DVect)), object, slot);
        connect(object, signal, edit, SLOT(setDVect(DVect)));
    }
}

void AttributeWidget::addAttributeWidget(AttributeWidget* child) { addContentWidget(child); }

void AttributeWidget::addContentWidget(QWidget* widget)
{
    if (!widget)
        return;
    contentLayout_->addWidget(widget);
    // A widget made without a parent would stay hidden in its new one; one hidden on purpose
    // stays so.
    if (!(widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden)))
        widget->show();
    contents_.append(widget);
    // Must follow the append, because updateArrow looks in contents_; the first widget added makes
    // the arrow appear.
    updateArrow();
}

QList<QWidget*> AttributeWidget::getContentWidgets() const
{
    QList<QWidget*> out;
    for (const auto& w : contents_) {
        if (w)
            out.append(w.data());
    }
    return out;
}

void AttributeWidget::clearContentWidgets()
{
    // Runs over a copy of the list, while each delete turns the matching entry of contents_ to
    // null. Pointers callers still hold to these widgets dangle afterwards.
    for (QWidget* w : getContentWidgets())
        delete w;
    contents_.clear();
    updateArrow();
}

// ---- AttributeWidgetBox, AttributeWidgetContainer

AttributeWidgetBox::AttributeWidgetBox(QWidget* parent) : QWidget(parent), content_(new QWidget(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    layout_ = new QVBoxLayout(content_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    outer->addWidget(content_);
    // The stretch belongs to the outer layout, so panels later appended to layout_ stay above it,
    // packed at the top.
    outer->addStretch(1);
}

void AttributeWidgetBox::addAttributeWidgets(const QList<AttributeWidget*>& widgets)
{
    for (AttributeWidget* w : widgets) {
        if (w)
            layout_->addWidget(w);
    }
}

void AttributeWidgetBox::clearAttributeWidgets()
{
    for (AttributeWidget* w : getAttributeWidgets())
        delete w;
}

// Answers the direct children of content_, so a panel created with getContentWidget() as parent
// counts even before it is added. Panels nested in another panel are left out, and
// clearAttributeWidgets leaves their deletion to their parent.
QList<AttributeWidget*> AttributeWidgetBox::getAttributeWidgets() const
{
    return content_->findChildren<AttributeWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

AttributeWidgetContainer::AttributeWidgetContainer(QWidget* parent)
    : QScrollArea(parent), box_(new AttributeWidgetBox)
{
    setWidgetResizable(true);
    // The scroll area takes ownership of the box, which is why it is made without a parent.
    setWidget(box_);
}

// ---- TextList

TextList::TextList(QWidget* parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemChanged, this, [this] { Q_EMIT textsChanged(getTexts()); });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Q_EMIT textPressed(item->text()); });
}

void TextList::setTexts(const QStringList& texts)
{
    {
        // Holds back the signal addText sends for each text. The blocker inside addText restores
        // the blocked state on leaving, so it does not end this one early.
        const QSignalBlocker block(this);
        clear();
        for (const QString& t : texts)
            addText(t);
    }
    Q_EMIT textsChanged(getTexts());
}

QStringList TextList::getTexts() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void TextList::addText(const QString& text)
{
    auto* it = new QListWidgetItem(text);
    // List items are not editable by default; the flag lets the user change the text in place,
    // which itemChanged then reports.
    it->setFlags(it->flags() | Qt::ItemIsEditable);
    {
        const QSignalBlocker block(this);
        addItem(it);
    }
    Q_EMIT textsChanged(getTexts());
}

void TextList::removeText(int row)
{
    if (row < 0 || row >= count())
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete takeItem(row);
    Q_EMIT textsChanged(getTexts());
}

void TextList::editText(int row, const QString& text)
{
    if (row < 0 || row >= count() || item(row)->text() == text)
        return;
    item(row)->setText(text); // itemChanged reports it
}

} // namespace kelvorxd

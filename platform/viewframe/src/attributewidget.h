// Attribute panels: AttributeWidget is a collapsible panel (a title row with its tools, left to
// right, and below it the content: child panels and content widgets); each tool answers its
// index, and the connect operations join the last tool of a kind both ways to an object's
// setter and change signal. AttributeWidgetContainer scrolls an AttributeWidgetBox, the column
// of panels an item's addControls returns. TextList is a list of texts to add, remove and edit.
#pragma once

#include "base/src/vect.h"

#include "viewgrund/src/colorbutton.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QWidget>

#include <cfloat>
#include <vector>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelvorxd {

struct AttributeWidgetLayout {
    // The left indent of the panels' content, in pixels.
    static inline int left_ = 16;
};

// A number field: the text is read when editing ends; a text that is no number within the
// bounds is put back to the value.
class DoubleEdit : public QLineEdit {
    Q_OBJECT
public:
    DoubleEdit(double value, double min, double max, QWidget* parent = nullptr);
    double getDouble() const { return value_; }
public Q_SLOTS:
    void setDouble(const double& value);
Q_SIGNALS:
    void doubleChanged(const double& value);

private:
    void take();
    double value_;
    double min_;
    double max_;
};

// A vector field of two or three number fields, each bounded.
class DVectEdit : public QWidget {
    Q_OBJECT
public:
    DVectEdit(const DVect& value, double min, double max, QWidget* parent = nullptr);
    DVect getDVect() const { return value_; }
    DoubleEdit* component(int i) const { return edits_[size_t(i)]; }
public Q_SLOTS:
    void setDVect(const DVect& value);
Q_SIGNALS:
    void dvectChanged(const DVect& value);

private:
    DVect value_;
    std::vector<DoubleEdit*> edits_;
};

class AttributeWidget : public QWidget {
    Q_OBJECT
public:
    explicit AttributeWidget(const QString& title, QWidget* parent = nullptr);
    ~AttributeWidget() override;

    QString getTitle() const;
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    // The help of the panel and of its title row.
    void setWhatsThis(const QString& text);
    int getIndex() const { return index_; }
    void setIndex(int index) { index_ = index; }

    // Tools, left to right; each answers its tool index.
    int addBoolTool(bool value, const QString& text = QString());
    int addIntTool(int value, int min, int max);
    int addDoubleTool(double value, double min = -DBL_MAX, double max = DBL_MAX);
    int addDVectTool(const DVect& value, double min = -DBL_MAX, double max = DBL_MAX);
    int addStringTool(const QString& value, bool readOnly = false);
    int addListTool(const QStringList& items, int current);
    int addColorTool(const QColor& value);
    int addLabelTool(const QString& text);
    int addStretchTool(int stretch);
    // A button; pressing it emits buttonPressed with the index given, or the panel's own
    // index when none (-1) is.
    int addButtonTool(const QIcon& icon, int index = -1, const QString& toolTip = QString());
    QWidget* getTool(int tool) const;
    int toolCount() const { return int(tools_.size()); }
    // While the panel's first check box is on (with whenOff, off) the tool is enabled.
    void boolEnabled(int tool, bool whenOff = false);

    // The last tool of the kind, joined both ways: its change calls the setter, the object's
    // signal sets the tool. Null object or no tool: nothing.
    template <class O, class V>
    void boolConnect(O* object, void (O::*setter)(V), void (O::*signal)(V));
    template <class O, class V>
    void intConnect(O* object, void (O::*setter)(V), void (O::*signal)(V));
    template <class O, class V>
    void doubleConnect(O* object, void (O::*setter)(V), void (O::*signal)(V));
    template <class O, class V>
    void dvectConnect(O* object, void (O::*setter)(V), void (O::*signal)(V));
    template <class O, class V>
    void stringConnect(O* object, void (O::*setter)(V), void (O::*signal)(V));
    template <class O, class V>
    void listConnect(O* object, void (O::*setter)(V), void (O::*signal)(V));
    template <class O, class V>
    void colorConnect(O* object, void (O::*setter)(V), void (O::*signal)(V));
    // The same with slot and signal texts (SLOT(...), SIGNAL(...)).
    void boolConnect(QObject* object, const char* slot, const char* signal);
    void doubleConnect(QObject* object, const char* slot, const char* signal);
    void dvectConnect(QObject* object, const char* slot, const char* signal);

    // Content below the title row (indented): child panels and other widgets, in order.
    void addAttributeWidget(AttributeWidget* child);
    void addContentWidget(QWidget* widget);
    QList<QWidget*> getContentWidgets() const;
    void clearContentWidgets();

    QCheckBox* lastBool() const { return last<QCheckBox>(); }
    QSpinBox* lastInt() const { return last<QSpinBox>(); }
    DoubleEdit* lastDouble() const { return last<DoubleEdit>(); }
    DVectEdit* lastDVect() const { return last<DVectEdit>(); }
    QLineEdit* lastString() const;
    QComboBox* lastList() const { return last<QComboBox>(); }
    kelvor::ColorButton* lastColor() const;

Q_SIGNALS:
    void buttonPressed(int index);
    void openChanged(bool open);

private:
    template <class T>
    T* last() const
    {
        for (auto it = tools_.rbegin(); it != tools_.rend(); ++it) {
            if (auto* t = qobject_cast<T*>(it->data()))
                return t;
        }
        return nullptr;
    }
    int addTool(QWidget* tool, int stretch = 0);
    void updateArrow();

    bool open_ = true;
    int index_ = -1;
    QToolButton* arrow_;
    QLabel* title_;
    QHBoxLayout* tools_row_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
    std::vector<QPointer<QWidget>> tools_;
    QList<QPointer<QWidget>> contents_;
};

template <class O, class V>
void AttributeWidget::boolConnect(O* object, void (O::*setter)(V), void (O::*signal)(V))
{
    QCheckBox* box = lastBool();
    if (!object || !box)
        return;
    connect(box, &QCheckBox::toggled, object, setter);
    connect(object, signal, box, &QCheckBox::setChecked);
}

template <class O, class V>
void AttributeWidget::intConnect(O* object, void (O::*setter)(V), void (O::*signal)(V))
{
    QSpinBox* spin = lastInt();
    if (!object || !spin)
        return;
    connect(spin, qOverload<int>(&QSpinBox::valueChanged), object, setter);
    connect(object, signal, spin, &QSpinBox::setValue);
}

template <class O, class V>
void AttributeWidget::doubleConnect(O* object, void (O::*setter)(V), void (O::*signal)(V))
{
    DoubleEdit* edit = lastDouble();
    if (!object || !edit)
        return;
    connect(edit, &DoubleEdit::doubleChanged, object, setter);
    connect(object, signal, edit, &DoubleEdit::setDouble);
}

template <class O, class V>
void AttributeWidget::dvectConnect(O* object, void (O::*setter)(V), void (O::*signal)(V))
{
    DVectEdit* edit = lastDVect();
    if (!object || !edit)
        return;
    connect(edit, &DVectEdit::dvectChanged, object, setter);
    connect(object, signal, edit, &DVectEdit::setDVect);
}

template <class O, class V>
void AttributeWidget::stringConnect(O* object, void (O::*setter)(V), void (O::*signal)(V))
{
    QLineEdit* edit = lastString();
    if (!object || !edit)
        return;
    connect(edit, &QLineEdit::editingFinished, object, [object, setter, edit] { (object->*setter)(edit->text()); });
    connect(object, signal, edit, [edit](const QString& text) {
        if (edit->text() != text)
            edit->setText(text);
    });
}

template <class O, class V>
void AttributeWidget::colorConnect(O* object, void (O::*setter)(V), void (O::*signal)(V))
{
    kelvor::ColorButton* button = lastColor();
    if (!object || !button)
        return;
    connect(button, &kelvor::ColorButton::colorChanged, object, setter);
    connect(object, signal, button, &kelvor::ColorButton::setColor);
}

template <class O, class V>
void AttributeWidget::listConnect(O* object, void (O::*setter)(V), void (O::*signal)(V))
{
    QComboBox* list = lastList();
    if (!object || !list)
        return;
    connect(list, qOverload<int>(&QComboBox::currentIndexChanged), object, setter);
    connect(object, signal, list, &QComboBox::setCurrentIndex);
}

// The list of panels an addControls returns, put into a scrolling column.
class AttributeWidgetBox : public QWidget {
    Q_OBJECT
public:
    explicit AttributeWidgetBox(QWidget* parent = nullptr);
    // The panels go below those there (the box becomes their parent).
    void addAttributeWidgets(const QList<AttributeWidget*>& widgets);
    // Deletes the panels shown.
    void clearAttributeWidgets();
    QList<AttributeWidget*> getAttributeWidgets() const;
    // The widget addControls is given as parent.
    QWidget* getContentWidget() const { return content_; }

private:
    QWidget* content_;
    QVBoxLayout* layout_;
};

class AttributeWidgetContainer : public QScrollArea {
    Q_OBJECT
public:
    explicit AttributeWidgetContainer(QWidget* parent = nullptr);
    AttributeWidgetBox* getBox() const { return box_; }

private:
    AttributeWidgetBox* box_;
};

// Texts in a list: added at the end, removed by row, edited in place.
class TextList : public QListWidget {
    Q_OBJECT
public:
    explicit TextList(QWidget* parent = nullptr);
    void setTexts(const QStringList& texts);
    QStringList getTexts() const;
    void addText(const QString& text);
    void removeText(int row);
    void editText(int row, const QString& text);
Q_SIGNALS:
    void textsChanged(const QStringList& texts);
    // A row was clicked.
    void textPressed(const QString& text);
};

} // namespace kelvorxd

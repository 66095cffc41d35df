// The attributes' panels. Every tool sets the attribute through its clamping setter, and the
// attribute's changed() puts its value back into the tool, so the two stay in step whichever
// side changes.
#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributes.h"
#include "viewframe/src/attributewidget.h"

#include <QtCore/QSignalBlocker>

#include <climits>
#include <functional>

namespace kelvorxd {

namespace {

// Runs refresh whenever the attribute changes, while the tool lives.
template <class A, class W, class F>
void attFollow(A* a, W* tool, F refresh)
{
    // The tool is the context object, so Qt drops this connection when the tool is destroyed and
    // refresh is not run on a dead widget. The connection also ends with the attribute, which is
    // the sender.
    QObject::connect(a, &Entity::changed, tool, [tool, refresh] {
        // Putting a value into a tool makes most tools emit their own change signal, which would
        // call the setter again from inside changed(). The blocker stops that and restores the
        // earlier blocking state when the lambda returns.
        const QSignalBlocker block(tool);
        refresh(tool);
    });
}

// std::invoke lets get and set be either member function pointers or lambdas that take the
// attribute pointer, which is why the callers below can mix both.
template <class A, class Get, class Set>
void attBool(AttributeWidget* w, A* a, Get get, Set set, const QString& text = QString())
{
    w->addBoolTool(std::invoke(get, a), text);
    // The tool is fetched as the last one of its kind, so this line must directly follow the call
    // that adds it; the same holds in the helpers below.
    QCheckBox* box = w->lastBool();
    // The attribute is the context object here, the reverse of attFollow: when it dies first, the
    // tool stays but its signal no longer reaches the captured pointer.
    QObject::connect(box, &QCheckBox::toggled, a, [a, set](bool on) { std::invoke(set, a, on); });
    attFollow(a, box, [a, get](QCheckBox* b) { b->setChecked(std::invoke(get, a)); });
}

template <class A, class Get, class Set>
void attInt(AttributeWidget* w, A* a, Get get, Set set, int min, int max)
{
    // The cast lets a getter that returns float, such as AttLine::getWidth, fill an integer tool.
    w->addIntTool(int(std::invoke(get, a)), min, max);
    QSpinBox* spin = w->lastInt();
    QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), a, [a, set](int v) { std::invoke(set, a, v); });
    attFollow(a, spin, [a, get](QSpinBox* s) { s->setValue(int(std::invoke(get, a))); });
}

template <class A, class Get, class Set>
void attDouble(AttributeWidget* w, A* a, Get get, Set set, double min, double max)
{
    // The bounds go to the tool alone. What the attribute accepts is decided by its setter, so
    // callers pass bounds that agree with that setter.
    w->addDoubleTool(std::invoke(get, a), min, max);
    DoubleEdit* edit = w->lastDouble();
    QObject::connect(edit, &DoubleEdit::doubleChanged, a, [a, set](const double& v) { std::invoke(set, a, v); });
    attFollow(a, edit, [a, get](DoubleEdit* e) { e->setDouble(std::invoke(get, a)); });
}

template <class A, class Get, class Set>
void attColor(AttributeWidget* w, A* a, Get get, Set set)
{
    w->addColorTool(std::invoke(get, a));
    kelvor::ColorButton* button = w->lastColor();
    QObject::connect(button, &kelvor::ColorButton::colorChanged, a, [a, set](const QColor& c) { std::invoke(set, a, c); });
    attFollow(a, button, [a, get](kelvor::ColorButton* b) { b->setColor(std::invoke(get, a)); });
}

template <class A, class Get, class Set>
void attString(AttributeWidget* w, A* a, Get get, Set set)
{
    w->addStringTool(std::invoke(get, a));
    QLineEdit* edit = w->lastString();
    // editingFinished comes on Return or loss of focus, so the attribute gets the whole text once
    // instead of a change per keystroke. The signal carries no text, hence the captured edit.
    QObject::connect(edit, &QLineEdit::editingFinished, a, [a, set, edit] { std::invoke(set, a, edit->text()); });
    attFollow(a, edit, [a, get](QLineEdit* e) {
        // QLineEdit::setText moves the cursor to the end and drops the undo history, so text that
        // is already equal is left alone. This matters because changed() also arrives when some
        // other value of the attribute was set.
        if (e->text() != std::invoke(get, a))
            e->setText(std::invoke(get, a));
    });
}

// A list tool of the words; its index is the value.
template <class A, class Get, class Set>
void attList(AttributeWidget* w, A* a, const QStringList& items, Get get, Set set)
{
    // Because the row number is the value, items must stand in the order of the enum or number
    // that get returns; inserting a word in the middle would shift the meaning of those after it.
    w->addListTool(items, int(std::invoke(get, a)));
    QComboBox* list = w->lastList();
    // A combo box reports -1 when it has no current row. The setters passed in here clamp, so -1
    // ends as value 0.
    QObject::connect(list, qOverload<int>(&QComboBox::currentIndexChanged), a, [a, set](int i) { std::invoke(set, a, i); });
    attFollow(a, list, [a, get](QComboBox* l) { l->setCurrentIndex(int(std::invoke(get, a))); });
}

template <class A, class Get, class Set>
void attDVect(AttributeWidget* w, A* a, Get get, Set set)
{
    w->addDVectTool(std::invoke(get, a));
    DVectEdit* edit = w->lastDVect();
    QObject::connect(edit, &DVectEdit::dvectChanged, a, [a, set](const DVect& v) { std::invoke(set, a, v); });
    attFollow(a, edit, [a, get](DVectEdit* e) { e->setDVect(std::invoke(get, a)); });
}

AttributeWidget* attPanel(QWidget* parent, const QString& title, const QString& explanation)
{
    auto* w = new AttributeWidget(title, parent);
    // An empty explanation sets no help on the panel.
    if (!explanation.isEmpty())
        w->setWhatsThis(explanation);
    return w;
}

} // namespace

// The uses flags are read once, while the panel is built, and decide which tools exist in it. A
// flag switched later has no effect on a panel that is already open.
QList<AttributeWidget*> AttText::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    if (usesBool_)
        attBool(w, this, &AttText::getBool, &AttText::setBool);
    if (usesText_)
        attString(w, this, &AttText::getText, &AttText::setText);
    if (usesColor_)
        attColor(w, this, &AttText::getColor, &AttText::setColor);
    // The nested font panel is made when at least one of its three tools is wanted, so that no
    // empty "Font" page appears.
    if (usesFamily_ || usesSize_ || usesStyle_) {
        auto* font = new AttributeWidget(QStringLiteral("Font"), w);
        if (usesFamily_)
            attString(font, this, &AttText::getFamily, &AttText::setFamily);
        if (usesSize_)
            attInt(font, this, &AttText::getSize, &AttText::setSize, 1, maxSize_);
        // The words stand in the same order as those that modify() reads, normal, bold, italic,
        // bold-italic, so row 3 is bold italic in both. The lambda is needed because the list
        // hands over an int and setStyle takes a Style.
        if (usesStyle_)
            attList(font, this, {QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Bold Italic")},
                    &AttText::getStyle, [](AttText* t, int s) { t->setStyle(Style(s)); });
        w->addAttributeWidget(font);
    }
    w->addStretchTool(1);
    return {w};
}

QList<AttributeWidget*> AttLine::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    attBool(w, this, &AttLine::getBool, &AttLine::setBool);
    attColor(w, this, &AttLine::getColor, &AttLine::setColor);
    // Width is a float at the interface but holds whole numbers, since setWidth rounds; casting it
    // to int for the spin box therefore loses nothing.
    attInt(w, this, &AttLine::getWidth, [](AttLine* l, int v) { l->setWidth(float(v)); }, 1, maxWidth_);
    // The attribute stores a stipple pattern, not the row. getStyle looks the pattern up again,
    // and one that belongs to no style shows as row 0, "Solid".
    attList(w, this, {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"), QStringLiteral("Dash-Dot")},
            &AttLine::getStyle, [](AttLine* l, int s) { l->setStyle(Style(s)); });
    w->addStretchTool(1);
    return {w};
}

QList<AttributeWidget*> AttMark::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    // The rows follow the type words of AttMark::modify, from 0 for none to 7 for plus. setType
    // takes an int, so no converting lambda is needed.
    attList(w, this,
            {QStringLiteral("None"), QStringLiteral("Point"), QStringLiteral("Circle"), QStringLiteral("Square"),
             QStringLiteral("Triangle"), QStringLiteral("Diamond"), QStringLiteral("Cross"), QStringLiteral("Plus")},
            &AttMark::getType, &AttMark::setType);
    attInt(w, this, &AttMark::getSize, &AttMark::setSize, 1, maxSize_);
    attBool(w, this, &AttMark::getFill, &AttMark::setFill, QStringLiteral("Fill"));
    w->addStretchTool(1);
    return {w};
}

QList<AttributeWidget*> AttScale::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    attBool(w, this, &AttScale::getScaleAuto, &AttScale::setScaleAuto, QStringLiteral("auto"));
    // DBL_MIN is the smallest positive normal double, not the most negative one. It keeps zero and
    // negative numbers out of the tool, as setScale takes only finite values above zero.
    attDouble(w, this, &AttScale::getScale, &AttScale::setScale, DBL_MIN, DBL_MAX);
    w->boolEnabled(1, true);
    return {w};
}

QList<AttributeWidget*> AttExponent::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    attBool(w, this, &AttExponent::getAutoExponent, &AttExponent::setAutoExponent, QStringLiteral("auto"));
    // These are the bounds that setExponent clamps to; change them together.
    attInt(w, this, &AttExponent::getFixedExponent, &AttExponent::setExponent, -maxExponent_, maxExponent_);
    w->boolEnabled(1, true);
    w->addStretchTool(1);
    return {w};
}

QList<AttributeWidget*> AttExtraIndex::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    // The user counts from 1 while the stored index counts from 0, so the tool is bound to the
    // user index and starts at 1.
    attInt(w, this, &AttExtraIndex::getUserIndex, &AttExtraIndex::setUserIndex, 1, INT_MAX);
    w->addStretchTool(1);
    return {w};
}

QList<AttributeWidget*> AttGroupSlot::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    // An emptied field is stored as "any", because setSlotName replaces an empty name by that
    // word.
    attString(w, this, &AttGroupSlot::getSlotName, &AttGroupSlot::setSlotName);
    return {w};
}

QList<AttributeWidget*> AttMap::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    attBool(w, this, &AttMap::getBool, &AttMap::setBool);
    w->addStretchTool(1);
    auto* scale = new AttributeWidget(QStringLiteral("Scale"), w);
    // The nested panels have no link to each other: each tool edits its whole vector on the one
    // shared attribute, and a change made in either refreshes both.
    attDVect(scale, this, &AttMap::getScale, &AttMap::setScale);
    auto* translate = new AttributeWidget(QStringLiteral("Translate"), w);
    attDVect(translate, this, &AttMap::getTranslate, &AttMap::setTranslate);
    w->addAttributeWidget(scale);
    w->addAttributeWidget(translate);
    return {w};
}

QList<AttributeWidget*> AttSeries::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    attBool(w, this, &AttSeries::getBool, &AttSeries::setBool);
    attString(w, this, &AttSeries::getName, &AttSeries::setName);
    attColor(w, this, &AttSeries::getColor, &AttSeries::setColor);
    auto* line = new AttributeWidget(QStringLiteral("Line"), w);
    // The limit is AttLine's, as the series keeps its width in an AttLine record and setWidth
    // clamps to the same number.
    attInt(line, this, &AttSeries::getWidth, &AttSeries::setWidth, 1, AttLine::maxWidth_);
    attList(line, this, {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"), QStringLiteral("Dash-Dot")},
            &AttSeries::getStyle, [](AttSeries* s, int v) { s->setStyle(AttLine::Style(v)); });
    line->addStretchTool(1);
    auto* mark = new AttributeWidget(QStringLiteral("Mark"), w);
    // The type is read through getMark() because it sits in the nested mark record, while
    // setMarkType writes it back by itself. The rows must keep the order of the type words, as in
    // AttMark's own panel.
    attList(mark, this,
            {QStringLiteral("None"), QStringLiteral("Point"), QStringLiteral("Circle"), QStringLiteral("Square"),
             QStringLiteral("Triangle"), QStringLiteral("Diamond"), QStringLiteral("Cross"), QStringLiteral("Plus")},
            [](AttSeries* s) { return s->getMark().type_; }, &AttSeries::setMarkType);
    mark->addStretchTool(1);
    w->addAttributeWidget(line);
    w->addAttributeWidget(mark);
    return {w};
}

QList<AttributeWidget*> AttAxis::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    attString(w, this, &AttAxis::getLabel, &AttAxis::setLabel);
    auto* range = new AttributeWidget(QStringLiteral("Range"), w);
    attBool(range, this, &AttAxis::getAuto, &AttAxis::setAuto, QStringLiteral("auto"));
    // setRange takes both ends at once, so each field passes the other end as it stands now. With
    // a range of 0 to 10, entering 2 here calls setRange(2, 10).
    attDouble(range, this, &AttAxis::getMinimum, [](AttAxis* a, double v) { a->setRange(v, a->getMaximum()); }, -DBL_MAX, DBL_MAX);
    attDouble(range, this, &AttAxis::getMaximum, [](AttAxis* a, double v) { a->setRange(a->getMinimum(), v); }, -DBL_MAX, DBL_MAX);
    range->boolEnabled(1, true);
    range->boolEnabled(2, true);
    auto* scale = new AttributeWidget(QStringLiteral("Scale"), w);
    attBool(scale, this, &AttAxis::getLog, &AttAxis::setLog, QStringLiteral("log"));
    scale->addLabelTool(QStringLiteral("ticks"));
    attInt(scale, this, &AttAxis::getTicks, &AttAxis::setTicks, 1, maxTicks_);
    scale->addStretchTool(1);
    auto* exponent = new AttributeWidget(QStringLiteral("Exponent"), w);
    attBool(exponent, this, &AttAxis::getAutoExponent, &AttAxis::setAutoExponent, QStringLiteral("auto"));
    // The exponent record is AttExponent's, so its bounds are used here and in setExponent alike.
    attInt(exponent, this, &AttAxis::getFixedExponent, &AttAxis::setExponent, -AttExponent::maxExponent_, AttExponent::maxExponent_);
    exponent->boolEnabled(1, true);
    exponent->addStretchTool(1);
    w->addAttributeWidget(range);
    w->addAttributeWidget(scale);
    w->addAttributeWidget(exponent);
    return {w};
}

QList<AttributeWidget*> AttPolygons::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    attBool(w, this, &AttPolygons::getFill, &AttPolygons::setFill, QStringLiteral("Fill"));
    attBool(w, this, &AttPolygons::getOutline, &AttPolygons::setOutline, QStringLiteral("Outline"));
    attBool(w, this, &AttPolygons::getCull, &AttPolygons::setCull, QStringLiteral("Cull"));
    w->addLabelTool(QStringLiteral("Wireframe %"));
    // 0 to 100 is the percentage range that setWireframeTransparency clamps to.
    attInt(w, this, &AttPolygons::getWireframeTransparency, &AttPolygons::setWireframeTransparency, 0, 100);
    w->addStretchTool(1);
    return {w};
}

QList<AttributeWidget*> AttColorMap::addControls(QWidget* parent, const QString& title, const QString& explanation)
{
    AttributeWidget* w = attPanel(parent, title, explanation);
    w->addStretchTool(1);
    // The rows are made for the entries the current map holds at this moment. The handlers keep
    // the position i, not the entry, and look it up afresh each time they run.
    for (int i = 0; i < size(); ++i) {
        const Entry& e = entryFromIndex(i);
        // An entry without a label is one that colours an index, so its number serves as the row's
        // title: index 5 gives "5".
        auto* row = new AttributeWidget(e.label_.isEmpty() ? QString::number(e.index_) : e.label_, w);
        row->setIndex(i);
        row->addBoolTool(e.bool_);
        // No helper is used for the rows, since the setters need the position as well as the
        // value.
        connect(row->lastBool(), &QCheckBox::toggled, this, [this, i](bool on) { setShown(i, on); });
        row->addColorTool(e.color_);
        connect(row->lastColor(), &kelvor::ColorButton::colorChanged, this, [this, i](const QColor& c) { setColor(i, c); });
        row->addStringTool(e.alias_);
        QLineEdit* alias = row->lastString();
        connect(alias, &QLineEdit::editingFinished, this, [this, i, alias] { setAlias(i, alias->text()); });
        QCheckBox* box = row->lastBool();
        kelvor::ColorButton* button = row->lastColor();
        // One connection refreshes the three tools of the row. It hangs on the colour button; box
        // and alias are tools of the same row.
        attFollow(this, button, [this, i, box, alias](kelvor::ColorButton* b) {
            // The entry is looked up again because the map may have changed since the row was
            // built; a position past the end yields a neutral entry.
            const Entry& x = entryFromIndex(i);
            b->setColor(x.color_);
            // attFollow blocks the signals of the button alone, so the check box needs its own
            // blocker or setChecked would call setShown again. The alias needs none: setText does
            // not emit editingFinished.
            const QSignalBlocker blockBox(box);
            box->setChecked(x.bool_);
            if (alias->text() != x.alias_)
                alias->setText(x.alias_);
        });
        w->addAttributeWidget(row);
    }
    return {w};
}

} // namespace kelvorxd

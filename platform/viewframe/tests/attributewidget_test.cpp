// Attribute panels, offscreen: tools answer their indices, editors keep their bounds, the
// connect operations join a tool and an object both ways, buttons report the panel's index,
// panels open and close over their content, boxes take and clear panels, and the attributes'
// own panels stay in step with them.
#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributes.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/tests/widgetsuite.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;

namespace {

// Adds nothing to WidgetSuite; it gives these tests a suite name of their own.
class AttributeWidgetTest : public viewframetest::WidgetSuite {};

// Types text into a field and ends the editing, as a user does.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    // In Qt, setText does not send editingFinished, which otherwise comes with the Enter key or
    // the loss of focus, so it is sent by hand.
    Q_EMIT edit->editingFinished();
}

} // namespace

TEST_F(AttributeWidgetTest, ToolsAnswerTheirIndicesAndEditorsKeepTheirBounds)
{
    AttributeWidget w(QStringLiteral("Panel"));
    EXPECT_EQ(w.addBoolTool(true), 0);
    EXPECT_EQ(w.addLabelTool(QStringLiteral(" Index : ")), 1);
    EXPECT_EQ(w.addIntTool(5, 0, 9999), 2);
    EXPECT_EQ(w.addDoubleTool(0.5, 0.0, 1.0), 3);
    // Indices count up from 0 in the order of adding, and a stretch takes one like any other tool.
    EXPECT_EQ(w.addStretchTool(1), 4);
    EXPECT_EQ(w.toolCount(), 5);
    EXPECT_EQ(qobject_cast<QLabel*>(w.getTool(1))->text(), QStringLiteral(" Index : "));
    // With five tools the last index is 4; an index outside the range gives null.
    EXPECT_EQ(w.getTool(5), nullptr);
    EXPECT_EQ(w.getTool(-1), nullptr);

    // Finds the latest number field even though a stretch was added after it.
    DoubleEdit* d = w.lastDouble();
    ASSERT_NE(d, nullptr);
    QSignalSpy spy(d, &DoubleEdit::doubleChanged);
    // Each step starts from what the one before left. "2" is above the upper bound and "abc" is no
    // number, so both put back 0.25 and its text. " 1 " is read despite its blanks and is allowed,
    // being the bound itself.
    const struct {
        const char* typed;
        double value;
        const char* shown;
    } steps[] = {{"0.25", 0.25, "0.25"}, {"2", 0.25, "0.25"}, {"abc", 0.25, "0.25"}, {"0.25", 0.25, "0.25"}, {" 1 ", 1.0, "1"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        typeInto(d, QString::fromLatin1(s.typed));
        EXPECT_EQ(d->getDouble(), s.value);
        EXPECT_EQ(d->text(), QString::fromLatin1(s.shown));
    }
    // Only the steps from 0.5 to 0.25 and from 0.25 to 1 change the value.
    EXPECT_EQ(spy.count(), 2);

    // The vector editor: one component typed, one signal with the whole vector.
    w.addDVectTool(DVect(1.0), -10.0, 10.0);
    DVectEdit* v = w.lastDVect();
    QSignalSpy vspy(v, &DVectEdit::dvectChanged);
    typeInto(v->component(1), QStringLiteral("-3"));
    typeInto(v->component(0), QStringLiteral("11"));
    // The 11 typed into x is above 10 and refused without a signal, so the one signal is for y.
    ASSERT_EQ(vspy.count(), 1);
    EXPECT_EQ(v->getDVect().y(), -3.0);
    EXPECT_EQ(v->getDVect().x(), 1.0);
}

TEST_F(AttributeWidgetTest, ConnectJoinsToolAndObjectBothWays)
{
    AttText text;
    text.setUsesBool(true);
    AttributeWidget w(QStringLiteral("Title"));
    w.addBoolTool(text.getBool());
    // The call names no tool, so the check box has to be added before it.
    w.boolConnect(&text, &AttText::setBool, &AttText::boolChanged);
    w.addLabelTool(QStringLiteral("size"));
    // Ties tool 1, the label, to the check box: it is disabled while the box is unchecked and
    // enabled while it is checked.
    w.boolEnabled(1, false);
    QCheckBox* box = w.lastBool();
    box->setChecked(false);
    EXPECT_FALSE(text.getBool());
    EXPECT_FALSE(w.getTool(1)->isEnabled());
    // Now the change starts at the object; it has to reach the box and, through it, the label tied
    // to the box.
    text.setBool(true);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(w.getTool(1)->isEnabled());

    // A text field: the object takes the text when editing ends and shows its own.
    text.setUsesText(true, QStringLiteral("a"));
    w.addStringTool(text.getText());
    w.stringConnect(&text, &AttText::setText, &AttText::textChanged);
    typeInto(w.lastString(), QStringLiteral("typed"));
    EXPECT_EQ(text.getText(), QStringLiteral("typed"));
    text.setText(QStringLiteral("set"));
    EXPECT_EQ(w.lastString()->text(), QStringLiteral("set"));

    // The text form of the same connection.
    AttributeWidget s(QStringLiteral("Text"));
    // The flag of text is true by now, so the new box starts in step with it.
    s.addBoolTool(true);
    // SLOT and SIGNAL are matched by their text at run time, so a wrong signature shows only when
    // this runs and not when it is compiled.
    s.boolConnect(&text, SLOT(setBool(bool)), SIGNAL(boolChanged(bool)));
    s.lastBool()->setChecked(false);
    EXPECT_FALSE(text.getBool());
    text.setBool(true);
    EXPECT_TRUE(s.lastBool()->isChecked());
}

TEST_F(AttributeWidgetTest, ButtonsReportAnIndexOncePerClick)
{
    AttributeWidget w(QStringLiteral("Sources"));
    w.setIndex(-1);
    w.addButtonTool(QIcon(), -1);
    w.addButtonTool(QIcon(), 7);
    // Set after the buttons were added and still reported: a button made with -1 looks up the
    // panel's index when it is clicked, while one with an index of its own, here 7, keeps that.
    w.setIndex(3);
    QSignalSpy spy(&w, &AttributeWidget::buttonPressed);
    qobject_cast<QToolButton*>(w.getTool(0))->click();
    qobject_cast<QToolButton*>(w.getTool(1))->click();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toInt(), 3);
    EXPECT_EQ(spy[1][0].toInt(), 7);
}

TEST_F(AttributeWidgetTest, PanelsOpenAndCloseOverTheirContent)
{
    AttributeWidget w(QStringLiteral("Outer"));
    // A child widget counts as visible only when its parents are shown, so the panel is shown
    // before the checks on isVisible.
    w.show();
    // Searched before the inner panel is added, so that the button found belongs to the outer one.
    auto* arrow = w.findChild<QToolButton*>();
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->isVisible()); // nothing to open
    auto* child = new AttributeWidget(QStringLiteral("Inner"), &w);
    w.addAttributeWidget(child);
    auto* label = new QLabel(QStringLiteral("content"));
    w.addContentWidget(label);
    EXPECT_EQ(w.getContentWidgets(), (QList<QWidget*>{child, label}));
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_TRUE(child->isVisible());
    QSignalSpy spy(&w, &AttributeWidget::openChanged);
    arrow->click();
    EXPECT_FALSE(w.isOpen());
    EXPECT_FALSE(child->isVisible());
    w.setOpen(false);
    // The click had closed the panel already, so setOpen(false) changed nothing and sent nothing.
    EXPECT_EQ(spy.count(), 1);
    w.setOpen(true);
    EXPECT_TRUE(label->isVisible());
    w.clearContentWidgets();
    EXPECT_TRUE(w.getContentWidgets().isEmpty());
    EXPECT_FALSE(arrow->isVisible());
}

TEST_F(AttributeWidgetTest, BoxTakesAndClearsPanels)
{
    AttributeWidgetContainer container;
    AttributeWidgetBox* box = container.getBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(container.widget(), box);
    AttLine line;
    AttText text;
    QList<AttributeWidget*> panels = line.addControls(box->getContentWidget(), QStringLiteral("Outline"));
    panels += text.addControls(box->getContentWidget(), QStringLiteral("Title"), QStringLiteral("sets the title"));
    box->addAttributeWidgets(panels);
    ASSERT_EQ(box->getAttributeWidgets().size(), 2);
    EXPECT_EQ(box->getAttributeWidgets()[1]->whatsThis(), QStringLiteral("sets the title"));
    // A QPointer becomes null when its object is deleted. It is checked right after the clearing,
    // with no event loop in between, so the box has to delete the panels at once.
    QPointer<AttributeWidget> first = panels[0];
    box->clearAttributeWidgets();
    EXPECT_TRUE(box->getAttributeWidgets().isEmpty());
    EXPECT_TRUE(first.isNull());
}

TEST_F(AttributeWidgetTest, AttributePanelsStayInStep)
{
    AttLine line;
    const QList<AttributeWidget*> panels = line.addControls(nullptr, QStringLiteral("Outline"));
    ASSERT_EQ(panels.size(), 1);
    // addControls got no parent, so the test owns the panel. It is declared after line and goes
    // first.
    std::unique_ptr<AttributeWidget> panel(panels[0]);
    QSpinBox* width = panel->lastInt();
    QComboBox* style = panel->lastList();
    ASSERT_TRUE(width && style);
    QSignalSpy spy(&line, &Entity::changed);
    width->setValue(7);
    EXPECT_EQ(line.getWidth(), 7.0f);
    style->setCurrentIndex(AttLine::DotStyle);
    EXPECT_EQ(line.getStyle(), AttLine::DotStyle);
    // One signal for each edit: the new value coming back from the object must not count as
    // another change.
    EXPECT_EQ(spy.count(), 2);
    line.setWidth(3.0f);
    line.setStyle(AttLine::DashStyle);
    EXPECT_EQ(width->value(), 3);
    EXPECT_EQ(style->currentIndex(), int(AttLine::DashStyle));
    // The spin box cannot give what the words refuse.
    EXPECT_EQ(width->maximum(), AttLine::maxWidth_);
    EXPECT_EQ(width->minimum(), 1);

    // A text with only some parts in use shows only their tools.
    AttText text;
    text.setUsesColor(false);
    text.setUsesFamily(false);
    text.setUsesStyle(false);
    std::unique_ptr<AttributeWidget> tp(text.addControls(nullptr, QStringLiteral("Caption"))[0]);
    EXPECT_EQ(tp->lastColor(), nullptr);
    // Size is the only part left in use, and its tool sits in an inner panel, the single content
    // widget. With the family off, that panel has no text field.
    ASSERT_EQ(tp->getContentWidgets().size(), 1);
    auto* font = qobject_cast<AttributeWidget*>(tp->getContentWidgets()[0]);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lastString(), nullptr);
    ASSERT_NE(font->lastInt(), nullptr);
    text.setSize(33);
    EXPECT_EQ(font->lastInt()->value(), 33);
}

TEST_F(AttributeWidgetTest, ColorMapPanelEditsItsEntries)
{
    AttColorMap map;
    map.indexFromLabelFast(QStringLiteral("sand"), true);
    map.indexFromLabelFast(QStringLiteral("clay"), true);
    std::unique_ptr<AttributeWidget> panel(map.addControls(nullptr, QStringLiteral("Color-List"))[0]);
    ASSERT_EQ(panel->getContentWidgets().size(), 2);
    // The map gives one content panel for each entry in the order of adding, so "clay" is at 1.
    auto* clay = qobject_cast<AttributeWidget*>(panel->getContentWidgets()[1]);
    ASSERT_NE(clay, nullptr);
    EXPECT_EQ(clay->getTitle(), QStringLiteral("clay"));
    clay->lastColor()->setColor(Qt::yellow);
    EXPECT_EQ(map.getColor(1), QColor(Qt::yellow));
    // A colour chosen in the panel ends the entry's default state.
    EXPECT_FALSE(map.entryFromIndex(1).default_);
    map.setShown(1, false);
    EXPECT_FALSE(clay->lastBool()->isChecked());
}

TEST_F(AttributeWidgetTest, TextListAddsRemovesAndEdits)
{
    TextList list;
    QSignalSpy spy(&list, &TextList::textsChanged);
    list.setTexts({QStringLiteral("a"), QStringLiteral("b")});
    list.addText(QStringLiteral("c"));
    list.removeText(0);
    list.removeText(5);
    list.editText(0, QStringLiteral("B"));
    list.editText(0, QStringLiteral("B"));
    EXPECT_EQ(list.getTexts(), (QStringList{QStringLiteral("B"), QStringLiteral("c")}));
    // Six calls and four signals: removing position 5 of a two-entry list does nothing, and
    // neither does the second edit to the same text. The list goes from a, b to a, b, c, then b, c
    // and last B, c.
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.last()[0].toStringList(), list.getTexts());
}

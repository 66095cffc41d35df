// The display properties' panels, offscreen: each panel's tool changes its setting (one
// changed() per change) and follows the setting when it is changed elsewhere; the shared
// label cap clamps and reports only real changes.
#include "viewshape/src/displayproperties.h"

#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/tests/widgetsuite.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>

#include <gtest/gtest.h>

#include <functional>

using namespace kelvorxd;

namespace {

// Checks that the display settings and their editing panels stay in step in both directions.
// Panels are found by title in the lists addControls() returns and driven through the tool each
// one holds, while signal spies count the changes reported. One test pins the titles and their
// order, one runs a table of cases over both property objects, and one checks the limits of the
// label cap. That cap is the static AttColorMap::maxLabels_, so the tests that change it save it
// first and write it back as their last step.
class PropertiesPanelTest : public viewframetest::WidgetSuite {};

// The first panel with the title wins. An unknown title gives nullptr, which the caller has to
// test before using the panel.
AttributeWidget* panelTitled(const QList<AttributeWidget*>& panels, const QString& title)
{
    for (AttributeWidget* p : panels) {
        if (p->getTitle() == title)
            return p;
    }
    return nullptr;
}

QStringList titles(const QList<AttributeWidget*>& panels)
{
    QStringList out;
    for (const AttributeWidget* p : panels)
        out << p->getTitle();
    return out;
}

} // namespace

TEST_F(PropertiesPanelTest, PanelsComeInOrder)
{
    // Declared first and so destroyed last: the host widget outlives both property objects.
    QWidget host;
    DisplayProperties display(nullptr, true);
    GlobalDisplayProperties global(nullptr, true);
    EXPECT_EQ(titles(display.addControls(&host, true)),
              (QStringList{QStringLiteral("Active"), QStringLiteral("Background"), QStringLiteral("Outline"),
                           QStringLiteral("Auto Update")}));
    EXPECT_EQ(titles(global.addControls(&host, true)),
              (QStringList{QStringLiteral("Picking"), QStringLiteral("Sketch Mode"), QStringLiteral("Antialiasing"),
                           QStringLiteral("Timed Sketch"), QStringLiteral("Max Labels")}));
}

TEST_F(PropertiesPanelTest, ToolsChangeTheSettingsAndFollowThem)
{
    const int savedLabels = AttColorMap::maxLabels_;
    QWidget host;
    DisplayProperties display(nullptr, true);
    GlobalDisplayProperties global(nullptr, true);
    const QList<AttributeWidget*> displayPanels = display.addControls(&host, true);
    const QList<AttributeWidget*> globalPanels = global.addControls(&host, true);

    // Each case: the panel, a change made with its tool, a change made to the object, and
    // how the setting and the tool read (as text, so one table holds every kind).
    struct Case {
        bool global;
        const char* title;
        std::function<void(AttributeWidget*)> useTool;
        std::function<void()> setObject;
        std::function<QString()> setting;
        std::function<QString(AttributeWidget*)> tool;
        // The expected text of the setting after the tool was used; afterObject is expected of
        // both the setting and the tool.
        const char* afterTool;
        const char* afterObject;
    };
    // A click toggles the box, so the first expected value of a bool case is the opposite of the
    // default: "Active" starts on and reads "off", "Sketch Mode" starts off and reads "on".
    const auto flip = [](AttributeWidget* p) { p->lastBool()->click(); };
    const auto boolText = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
    const auto boxText = [boolText](AttributeWidget* p) { return boolText(p->lastBool()->isChecked()); };
    // The lambdas refer to the local display and global, so the table must not outlive them. In
    // each case the object gets a value other than the one the tool left (width 5, then 3),
    // because setting the same value again would be no change to count.
    const Case cases[] = {
        {false, "Active", flip, [&] { display.setActive(true); }, [&] { return boolText(display.getActive()); },
         boxText, "off", "on"},
        {false, "Auto Update", flip, [&] { display.setAutoUpdate(true); },
         [&] { return boolText(display.getAutoUpdate()); }, boxText, "off", "on"},
        {false, "Background", [](AttributeWidget* p) { p->lastColor()->setColor(Qt::red); },
         [&] { display.setBackground(Qt::blue); }, [&] { return display.getBackground().name(); },
         [](AttributeWidget* p) { return p->lastColor()->getColor().name(); }, "#ff0000", "#0000ff"},
        {false, "Outline", [](AttributeWidget* p) { p->lastInt()->setValue(5); },
         [&] { display.getOutline()->setWidth(3); }, [&] { return QString::number(display.getOutline()->getWidth()); },
         [](AttributeWidget* p) { return QString::number(p->lastInt()->value()); }, "5", "3"},
        {true, "Picking", flip, [&] { global.setPickingRender(true); },
         [&] { return boolText(global.getPickingRender()); }, boxText, "off", "on"},
        {true, "Sketch Mode", flip, [&] { global.setSketchMode(false); },
         [&] { return boolText(global.getSketchMode()); }, boxText, "on", "off"},
        {true, "Antialiasing", flip, [&] { global.setAntialiasing(false); },
         [&] { return boolText(global.getAntialiasing()); }, boxText, "on", "off"},
        {true, "Timed Sketch", flip, [&] { global.setTimedSketch(false); },
         [&] { return boolText(global.getTimedSketch()); }, boxText, "on", "off"},
        {true, "Max Labels", [](AttributeWidget* p) { p->lastInt()->setValue(500); }, [&] { global.setMaxLabels(2000); },
         [] { return QString::number(AttColorMap::maxLabels_); },
         [](AttributeWidget* p) { return QString::number(p->lastInt()->value()); }, "500", "2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        AttributeWidget* panel = panelTitled(c.global ? globalPanels : displayPanels, QString::fromLatin1(c.title));
        ASSERT_NE(panel, nullptr);
        // Both arms need one common type. The spy below finds changed() by its text at run time,
        // so a plain QObject pointer is enough for either class.
        QObject* owner = c.global ? static_cast<QObject*>(&global) : static_cast<QObject*>(&display);
        // A new spy for each case starts its count at zero.
        QSignalSpy changed(owner, SIGNAL(changed()));

        c.useTool(panel);
        EXPECT_EQ(c.setting(), QString::fromLatin1(c.afterTool));
        EXPECT_EQ(changed.count(), 1);

        c.setObject();
        EXPECT_EQ(c.tool(panel), QString::fromLatin1(c.afterObject));
        EXPECT_EQ(c.setting(), QString::fromLatin1(c.afterObject));
        // The count runs on from the tool's change: one from the tool, one from the object. A
        // third would mean that the tool, while following the object, had written its value back
        // as another change.
        EXPECT_EQ(changed.count(), 2);
    }
    AttColorMap::maxLabels_ = savedLabels;
}

TEST_F(PropertiesPanelTest, MaxLabelsClampsAndEmitsOnlyOnChange)
{
    const int saved = AttColorMap::maxLabels_;
    GlobalDisplayProperties global(nullptr, true);
    // The steps run on one object, so each starts from the value the last one stored. The first 5
    // is raised to 16 and signals; the second 5 is raised to 16 again, which is already stored, so
    // nothing is emitted. Likewise 2000000 is cut to 1024000, and giving 1024000 afterwards is
    // silent.
    const struct {
        int given;
        int stored;
        int signals;
    } steps[] = {{5, 16, 1}, {5, 16, 0}, {16, 16, 0}, {2000000, 1024000, 1}, {1024000, 1024000, 0}, {300, 300, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.given);
        QSignalSpy spy(&global, &GlobalDisplayProperties::maxLabelsChanged);
        QSignalSpy changed(&global, &GlobalDisplayProperties::changed);
        global.setMaxLabels(s.given);
        EXPECT_EQ(global.maxLabels(), s.stored);
        EXPECT_EQ(AttColorMap::maxLabels_, s.stored);
        // Both signals follow the stored value, not the given one, so they are expected equally
        // often.
        EXPECT_EQ(spy.count(), s.signals);
        EXPECT_EQ(changed.count(), s.signals);
    }
    AttColorMap::maxLabels_ = saved;
}

// The control panel, offscreen: entries in the panel and their visibility, a container's sets
// (its "Context Help" set, switching the set shown, lookup by name), a stacker's stretch
// factors and icon, and the information set's lines.
#include "viewgrund/src/controlpanel.h"

#include "viewgrund/src/application.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

using namespace kelvor;

class ControlPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("controlpanel_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    static inline guitest::SuiteApplication<Application> suite_;
};

class NamedSet : public ControlSet {
public:
    NamedSet(ControlPanelEntrySetContainer* owner, const QString& name)
        : ControlSet(nullptr, owner, true), name_(name)
    {
    }
    QString getName() const override { return name_; }
    QString name_;
};

TEST_F(ControlPanel, ContainerShowsOneSetAtATime)
{
    ControlPanel2 panel;
    EXPECT_EQ(ControlPanel2::global_, &panel);
    auto* entry = new ControlPanelEntrySetContainer(nullptr, "Model", "model", "Model Pane");
    panel.addEntry(entry);
    panel.addEntry(entry);
    EXPECT_EQ(panel.entries(), QList<ControlPanelEntry*>{entry});
    EXPECT_EQ(entry->parentWidget(), &panel);

    ControlSet* help = entry->setFromName("Context Help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(entry->getInformationControlSet(), help);
    EXPECT_EQ(entry->displayedSet(), help);

    auto* first = new NamedSet(entry, "First");
    auto* second = new NamedSet(entry, "Second");
    entry->addControl(first, false);
    EXPECT_EQ(entry->displayedSet(), help);
    entry->addControl(second, true);
    const struct {
        ControlSet* shown;
        ControlSet* expected;
    } steps[] = {{first, first}, {second, second}, {nullptr, second}, {help, help}};
    for (const auto& s : steps) {
        entry->displaySet(s.shown);
        EXPECT_EQ(entry->displayedSet(), s.expected);
    }
    // A set the container does not hold is not shown.
    NamedSet stranger(nullptr, "Stranger");
    entry->displaySet(&stranger);
    EXPECT_EQ(entry->displayedSet(), help);

    EXPECT_EQ(entry->setFromName("Second"), second);
    EXPECT_EQ(entry->setFromName("second"), nullptr);
    entry->setName("Renamed");
    EXPECT_EQ(entry->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(entry->entryName(), QStringLiteral("Model"));

    panel.show();
    entry->hide();
    EXPECT_FALSE(entry->isVisible());
    entry->show();
    EXPECT_TRUE(entry->isVisible());
}

TEST_F(ControlPanel, StackerAppliesTheSetsStretchFactors)
{
    ControlSetStacker stacker(nullptr, "Stack");
    auto* big = new NamedSet(nullptr, "Big");
    auto* small = new NamedSet(nullptr, "Small");
    big->setStretch(10);
    stacker.addSet(big);
    stacker.addSet(small);
    ASSERT_EQ(stacker.contentLayout()->count(), 2);
    EXPECT_EQ(stacker.contentLayout()->itemAt(0)->widget(), big);
    EXPECT_EQ(stacker.contentLayout()->stretch(0), 10);
    EXPECT_EQ(stacker.contentLayout()->stretch(1), 1);
    EXPECT_EQ(stacker.sets(), (QList<ControlSet*>{big, small}));

    stacker.setName("Renamed");
    stacker.setToolTip("Tip");
    EXPECT_EQ(stacker.getName(), QStringLiteral("Renamed"));
    EXPECT_EQ(stacker.getToolTip(), QStringLiteral("Tip"));
    stacker.setIcon(":/Icons/hidedock.svg", ":/Icons/closedock.svg");
    const QIcon icon = stacker.getIcon();
    EXPECT_FALSE(icon.pixmap(16, 16, QIcon::Normal, QIcon::On).isNull());
    EXPECT_NE(icon.pixmap(16, 16, QIcon::Normal, QIcon::On).toImage(),
              icon.pixmap(16, 16, QIcon::Normal, QIcon::Off).toImage());
}

TEST_F(ControlPanel, InformationSetShowsItsLines)
{
    ControlSetInfo info(nullptr, "Info");
    const struct {
        QStringList lines;
        const char* text;
    } cases[] = {{{"one", "two"}, "one\ntwo"}, {{}, ""}, {{"<b>x</b>"}, "<b>x</b>"}};
    for (const auto& c : cases) {
        info.displayInfo(c.lines);
        EXPECT_EQ(info.text(), QString(c.text));
    }
    EXPECT_EQ(info.getName(), QStringLiteral("Info"));
}

} // namespace

// The control panel, offscreen: entries in the panel and their visibility, a container's sets
// (its "Context Help" set, switching the set shown, lookup by name), a stacker's stretch
// factors and icon, and the information set's lines; sets owned by name, the default panel,
// captions of a fixed text.
#include "viewgrund/src/controlpanel.h"

#include "viewgrund/src/application.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace kelvor;

// One application serves the whole suite: start() brings it up before the first test and stop()
// ends it after the last, as widgets need a running one.
class ControlPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("controlpanel_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    static inline guitest::SuiteApplication<Application> suite_;
};

// Gives a set a fixed name through getName(), the name the lookup in setFromName() is tested
// against.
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
    // The entry was made without a parent; addEntry() gives it the panel, which then deletes it as
    // Qt parents do.
    EXPECT_EQ(entry->parentWidget(), &panel);

    // No set has been added yet, so the container brings its own "Context Help" set and shows it
    // at first.
    ControlSet* help = entry->setFromName("Context Help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(entry->getInformationControlSet(), help);
    EXPECT_EQ(entry->displayedSet(), help);

    auto* first = new NamedSet(entry, "First");
    auto* second = new NamedSet(entry, "Second");
    entry->addControl(first, false);
    EXPECT_EQ(entry->displayedSet(), help);
    entry->addControl(second, true);
    // The rows build on each other: null comes right after second and must leave it shown, rather
    // than clear the display.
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

    // Lookup matches case exactly and yields null when nothing fits.
    EXPECT_EQ(entry->setFromName("Second"), second);
    EXPECT_EQ(entry->setFromName("second"), nullptr);
    // name() is the changeable text, while entryName() stays what the constructor was given.
    entry->setName("Renamed");
    EXPECT_EQ(entry->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(entry->entryName(), QStringLiteral("Model"));

    // isVisible() also depends on the parents, so the panel must be on screen before the entry's
    // own hide and show can be told apart.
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
    // Given before addSet(), and found again as the layout's stretch for that item; small never
    // sets one and gets 1.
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
    // Two files give the icon an On and an Off picture. The images are compared because QPixmap
    // has no equality operator.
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
        // One object serves all rows, so each call must replace the earlier lines instead of
        // adding to them. Markup comes back from text() unchanged.
        info.displayInfo(c.lines);
        EXPECT_EQ(info.text(), QString(c.text));
    }
    EXPECT_EQ(info.getName(), QStringLiteral("Info"));
}

// A set that names its owner rather than pointing at it.
class OwnedByName : public ControlSet {
public:
    // This ControlSet constructor takes the owner's name, so the set can be made without a
    // container at hand.
    OwnedByName(const QString& owner, const QString& name) : ControlSet(nullptr, owner, true), name_(name) {}
    QString getName() const override { return name_; }
    QString name_;
};

TEST_F(ControlPanel, DefaultPanelIsShownOnceTheContainerHoldsIt)
{
    // "View" names the default panel, though no set of that name exists yet; until it arrives the
    // information set is displayed.
    ControlPanelEntrySetContainer entry(nullptr, "Plot", "plot page", "View");
    EXPECT_EQ(entry.entryName(), QStringLiteral("Plot"));
    EXPECT_EQ(entry.idText(), QStringLiteral("plot page"));
    // The text above the sets is set apart from the arguments.
    EXPECT_EQ(entry.name(), QString());
    entry.setName("Plot Pane");
    EXPECT_EQ(entry.name(), QStringLiteral("Plot Pane"));

    ControlSet* help = entry.getInformationControlSet();
    EXPECT_EQ(entry.displayedSet(), help);
    auto* other = new OwnedByName("Plot", "Other");
    entry.addControl(other, false);
    EXPECT_EQ(entry.displayedSet(), help);
    auto* view = new OwnedByName("Plot", "View");
    // The name alone sets no pointer; owner() is filled in when the container takes the set.
    EXPECT_EQ(view->owner(), nullptr);
    // Shown despite false because its name is that of the default panel; Other, added the same
    // way, was not.
    entry.addControl(view, false);
    EXPECT_EQ(entry.displayedSet(), view);
    EXPECT_EQ(view->owner(), &entry);
    EXPECT_EQ(view->ownerName(), QStringLiteral("Plot"));

    // Without a default panel the information set stays until one is displayed.
    ControlPanelEntrySetContainer plain(nullptr, "Model", "model", QString());
    plain.addControl(new OwnedByName("Model", ""), false);
    EXPECT_EQ(plain.displayedSet(), plain.getInformationControlSet());
}

TEST_F(ControlPanel, OwnerGivenByPointerOrName)
{
    ControlPanelEntrySetContainer entry(nullptr, "Model", "model", QString());
    // The owner is known from construction, without addControl(), and its entry name is what
    // ownerName() returns.
    const NamedSet byPointer(&entry, "A");
    EXPECT_EQ(byPointer.owner(), &entry);
    EXPECT_EQ(byPointer.ownerName(), QStringLiteral("Model"));
    // No container called Geometry exists here: the name is kept as given and the pointer stays
    // null.
    const OwnedByName byName("Geometry", "B");
    EXPECT_EQ(byName.owner(), nullptr);
    EXPECT_EQ(byName.ownerName(), QStringLiteral("Geometry"));
}

TEST_F(ControlPanel, CaptionsOfATextAndOfAStacker)
{
    ControlSetCaption caption("Shift View");
    EXPECT_EQ(caption.text(), QStringLiteral("Shift View"));
    const QList<QLabel*> labels = caption.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel* l) { return l->text().contains(QStringLiteral("Shift View")); }));

    ControlSetStacker stacker(nullptr, "Stack");
    // The caption falls back on the name until one is set, and setting it leaves the name alone.
    EXPECT_EQ(stacker.getCaption(), QStringLiteral("Stack"));
    stacker.setCaption("View Controls");
    EXPECT_EQ(stacker.getCaption(), QStringLiteral("View Controls"));
    EXPECT_EQ(stacker.getName(), QStringLiteral("Stack"));
    stacker.setIcon(":/Icons/hidedock.svg");
    EXPECT_FALSE(stacker.getIcon().pixmap(16, 16).isNull());
}

} // namespace

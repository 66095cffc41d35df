// The history locations item, offscreen, over the fake engine holding the engine's history
// list, into the recording target: histories without a position, entries switched off and the
// picks after them, the three mouse-over lines, the words with their error checks, switches
// and the archive with its older records.
#include "guilib/src/plotitemlocation.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/typemanager.h"

#include "guihost/src/fakeprogram.h"

#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/guiprogram.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "pluglists/include/history.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"
#include "viewgrund/tests/suiteapplication.h"

#include "base/src/baseexception.h"

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <optional>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace plotitemlocation_test {
namespace {

// The z value counts just in a three-dimensional build; elsewhere it is discarded, so expected
// texts with coordinates need a variant for each build.
DVect at(double x, double y, double z = 0.0)
{
    DVect p;
    p[0] = x;
    p[1] = y;
#if KELVOR_DIM == 3
    p[2] = z;
#else
    (void)z;
#endif
    return p;
}

// Returns the first word no call accepted, or an empty string when the line was used up.
// Exceptions from the item pass through to the caller, which the error cases rely on.
QString leftover(PlotItem& item, const QString& text, bool legend = false)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    // Calls the item again for as long as it accepts words. The token check comes first, so the
    // item is not asked to parse an empty rest, and a refusal ends the loop with the refused word
    // still current.
    while (parse.isToken() && (legend ? item.modifyLegend(parse) : item.modify(parse)))
        ;
    return parse.isToken() ? QString(parse.getToken()) : QString();
}

// A history taken at a point, or at none.
class PointHistory : public History {
public:
    PointHistory(const QString& name, std::optional<DVect> at) : History(name), at_(at) {}
    bool hasPosition() const override { return at_.has_value(); }
    // Without a point this returns a default vector that cannot be told from a real position, so
    // hasPosition has to be asked first.
    DVect getPosition() const override { return at_.value_or(DVect()); }
    // The copy takes over the optional point, so a history without a position stays without one
    // under its new name.
    History* clone(const QString& name) const override { return new PointHistory(name, at_); }
    double getCurrentValue() const override { return 0.0; }
    QString getKeyword() const override { return QStringLiteral("point"); }
    // Reads nothing and builds nothing: the histories here come from the constructor, not from
    // parsed words.
    History* parseRest(Parse& parse) const override
    {
        Q_UNUSED(parse)
        return nullptr;
    }
    QString generateLabel() const override { return QStringLiteral("Point"); }

private:
    std::optional<DVect> at_;
};

// One application serves the suite; the program, histories, view and target are new for each test.
// Tests may therefore remove the program or change what is drawn independently of each other.
class Locations : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("plotitemlocation_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // Registered under the interface's type name, with the pointer cast to that same
        // interface; the item gets its histories by way of the global program.
        program_.registerInterface(QString::fromLatin1(typeid(IHistoryList).name()),
                                   static_cast<IHistoryList*>(&histories_), false);
        GuiProgram::global_->setProgram(&program_);
        view_.setViewCenter(at(0, 0, 0));
        view_.setViewRadius(10.0);
        add("p", at(1, 2, 3));
        // Placed between p and q on purpose of order: if it took up a marker slot, the picks of q
        // and r would be off by one.
        add("none", std::nullopt);
        // The tiny z exercises the exponent form in the mouse-over text and a value that single
        // precision cannot hold exactly.
        add("q", at(-4, 0.5, 1e-7));
        add("r", at(3, -3, 0));
    }
    // Clears the global pointer while program_ and histories_ still exist, since the members are
    // destroyed after this.
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }
    void add(const QString& name, std::optional<DVect> position)
    {
        // The ID is read from the history that add returns and kept by name, so the tests do not
        // depend on particular numbers.
        ids_[name] = histories_.add(new PointHistory(name, position))->getID();
    }
    // Needs a generated item, because the lookup does not create entries. A missing name fails and
    // returns before setMap, with the item's own map unchanged.
    static void switchOff(PlotItemLocation& item, const QStringList& names)
    {
        AttColorMap& colours = item.getMarkers().getColorMap();
        AttColorMap::ColorMap map = colours.getMap();
        for (const QString& n : names) {
            const int i = colours.indexFromLabelFast(n, false);
            ASSERT_GE(i, 0) << n.toStdString();
            map.array_[i].bool_ = false;
        }
        colours.setMap(map);
    }
    // Rendered from pick 1 as the display does, the block recorded on the item.
    void render(PlotItemLocation& item)
    {
        item.setFirstPick(1);
        // The last pick is the number after the block, not the last one used: two markers from
        // pick 1 take 1 and 2, and 3 is stored.
        item.setLastPick(item.render(&target_, 255, 1));
    }
    QPoint pixelOf(const DVect& p) const
    {
        const DVect3 w = target_.realToWindow(DisplayItem2::toVect3(p));
        return QPoint(int(w.x()), int(w.y()));
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    NoticeManager notices_;
    FakeProgram program_;
    HistoryList histories_;
    QMap<QString, uint64_t> ids_;
    View view_;
    // Holds the address of view_ and therefore has to be declared after it.
    RenderTargetRecord target_{&view_, QSize(400, 400)};
};

// Markers are numbered by what is drawn, not by the place in the history list. With q off, index 0
// is p and index 1 is r; index 2 must give ID 0.
TEST_F(Locations, MarkersOnlyForShownHistoriesWithAPositionPicksInStep)
{
    struct Case {
        const char* name;
        QStringList off;
        QStringList marked;
    };
    const Case cases[] = {
        {"the history without a position", {}, {"p", "q", "r"}},
        {"an entry in the middle off", {"q"}, {"p", "r"}},
        {"the first off", {"p"}, {"q", "r"}},
        {"every entry off", {"p", "q", "r"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotItemLocation item;
        // Fills the colour map with the names, so that switchOff finds them; the generation after
        // it leaves the switched-off histories out.
        item.generate(&target_);
        switchOff(item, c.off);
        item.generate(&target_);
        ASSERT_EQ(item.getMarkers().size(), size_t(c.marked.size()));
        for (uint32_t i = 0; i < uint32_t(c.marked.size()); ++i) {
            const PickObject p = item.getPickObject(i);
            EXPECT_EQ(p.id_, ids_[c.marked[int(i)]]);
            EXPECT_EQ(p.type_, TypeManager::getHistoryType());
        }
        EXPECT_EQ(item.getPickObject(uint32_t(c.marked.size())).id_, 0u);
        // Starts away from the origin so that the check below proves the value was overwritten. An
        // index past the last marker still returns true, with the zero position.
        DVect outside = at(9, 9, 9);
        EXPECT_TRUE(item.getObjectPosition(&target_, QPoint(), uint32_t(c.marked.size()), &outside));
        EXPECT_EQ(outside, at(0, 0, 0));
    }
}

TEST_F(Locations, MouseOverGivesIdNameAndLocation)
{
    PlotItemLocation item;
    item.generate(&target_);
    switchOff(item, {"p"});
    item.generate(&target_);
    render(item);
    // With p off and none without a position, q and r are left: picks 1 and 2, and 3 as the end of
    // the block.
    ASSERT_EQ(item.getLastPick(), 3u);
    struct Case {
        QString name;
        DVect position;
        uint32_t pick;
        QString location;
    };
    // The location text has as many coordinates as the build has dimensions. For q the stored
    // single-precision z is not exactly 1e-7, yet the text must read 1e-07.
    const Case cases[] = {
#if KELVOR_DIM == 3
        {"q", at(-4, 0.5, 1e-7), 1, "Location (-4,0.5,1e-07)"},
        {"r", at(3, -3, 0), 2, "Location (3,-3,0)"},
#else
        {"q", at(-4, 0.5), 1, "Location (-4,0.5)"},
        {"r", at(3, -3), 2, "Location (3,-3)"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QPoint pixel = pixelOf(c.position);
        target_.setPicks(pixel, {c.pick});
        EXPECT_EQ(item.processMouseOver(&target_, pixel, 0),
                  (QStringList{QStringLiteral("History ID %1").arg(ids_[c.name]), c.name, c.location}));
        DVect p;
        // Rendered picks start at 1 while the item counts its markers from 0, hence the minus one:
        // pick 2 is marker 1, which is r.
        EXPECT_TRUE(item.getObjectPosition(&target_, pixel, c.pick - 1, &p));
        // Held in single precision.
        for (unsigned k = 0; k < DVect::size(); ++k)
            EXPECT_EQ(p[k], double(float(c.position[k]))) << k;
    }
    // No pick is set at this pixel, and the result is an empty list without even a heading.
    EXPECT_EQ(item.processMouseOver(&target_, QPoint(3, 3), 0), QStringList());
}

TEST_F(Locations, WithoutTheProgramTheItemIsEmpty)
{
    PlotItemLocation item;
    item.generate(&target_);
    // Shows the item was filled first, so the zero afterwards is the work of the second
    // generation.
    ASSERT_EQ(item.getMarkers().size(), 3u);
    GuiProgram::global_->setProgram(nullptr);
    item.generate(&target_);
    EXPECT_EQ(item.getMarkers().size(), 0u);
    EXPECT_EQ(item.getPickObject(0).id_, 0u);
}

TEST_F(Locations, WordsAndTheirErrorChecks)
{
    struct Case {
        const char* words;
        bool legend;
        bool throws;
        const char* left;
    };
    // An incomplete or wrong word after "numbers" or "markers" throws, because the item has
    // already taken the first word. A word unknown at the outer level is left for the caller
    // instead, and so is "numbers" when parsed as a legend word.
    const Case cases[] = {
        {"numbers size 30 transparency 20", false, false, ""},
        {"numbers", false, true, ""},
        {"numbers bogus", false, true, ""},
        {"transparency 20 bogus", false, false, "bogus"},
        {"markers color-list off", true, false, ""},
        {"markers", true, true, ""},
        {"markers bogus", true, true, ""},
        {"numbers size 30", true, false, "numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // A fresh item for each case, so words taken before a failure cannot carry over into the
        // next one.
        PlotItemLocation item;
        if (c.throws)
            EXPECT_THROW(leftover(item, c.words, c.legend), Exception);
        else
            EXPECT_EQ(leftover(item, c.words, c.legend), c.left);
    }
}

TEST_F(Locations, SwitchesAndArchiveRoundTrip)
{
    PlotItemLocation item;
    // The item's words and the legend's words go through different parsers, so they are given, and
    // later replayed, in two separate calls.
    ASSERT_EQ(leftover(item, "numbers size 30 transparency 20 legend off"), QString());
    ASSERT_EQ(leftover(item, "markers color-list off", true), QString());
    EXPECT_EQ(item.getNumbers().getSize(), 30);
    EXPECT_FALSE(item.getMarkers().getShowColorList());

    PlotItemLocation fresh;
    ASSERT_EQ(leftover(fresh, item.getCommandSwitches().join(' ')), QString());
    ASSERT_EQ(leftover(fresh, item.getLegendCommandSwitches().join(' '), true), QString());
    EXPECT_EQ(fresh.getCommandSwitches(), item.getCommandSwitches());
    EXPECT_EQ(fresh.getLegendCommandSwitches(), item.getLegendCommandSwitches());
    // Rules out that the switches match merely because both items still have their defaults.
    EXPECT_NE(fresh.getCommandSwitches(), PlotItemLocation().getCommandSwitches());

    PlotItemLocation copy;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(item), copy, true));
    EXPECT_EQ(copy.getCommandSwitches(), item.getCommandSwitches());
    EXPECT_EQ(copy.getLegendCommandSwitches(), item.getLegendCommandSwitches());

    // Earlier records kept the mark, the scale and the colour map apart.
    struct Older {
        // Writes the three parts as separate objects. After reading they must be found inside the
        // markers: size 17, scale 4 and the entry "old".
        void save(kelvor::Archive2& a) const
        {
            AttMark mark;
            mark.setSize(17);
            a.saveObj("Mark", mark);
            AttScale scale;
            scale.setScale(4.0);
            a.saveObj("Scale", scale);
            AttColorMap colours;
            // Passing true adds the missing entry. The check after reading passes false, so it
            // finds "old" just when the record brought it along.
            colours.indexFromLabelFast("old", true);
            a.saveObj("ColorMap", colours);
        }
    };
    PlotItemLocation older;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(Older()), older, true));
    EXPECT_EQ(older.getMarkers().getMark().getSize(), 17);
    EXPECT_EQ(older.getMarkers().getScale().getScale(), 4.0);
    EXPECT_GE(older.getMarkers().getColorMap().indexFromLabelFast("old", false), 0);
}

// Opens the start-up step to the test, which then looks for what it registered.
class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

TEST_F(Locations, ThePrototypeRegisteredAtStartUp)
{
    StartWindow window;
    window.build();
    const PlotItem* proto = PlotItemRegistry::instance()->find(QStringLiteral("history-locations"));
    ASSERT_NE(proto, nullptr);
    // Checks the class behind the keyword as well, since a different item registered under the
    // same word would pass the null check.
    EXPECT_NE(dynamic_cast<const PlotItemLocation*>(proto), nullptr);
    EXPECT_EQ(proto->treeEntry().parentName_, "Misc");
    EXPECT_EQ(proto->treeEntry().id_, "location");
}

} // namespace
} // namespace plotitemlocation_test

// The demo model type under Xvfb: its connection's answers and the comment lines it pushes (a
// recording kernel behind the kernel input), a model reset through the engine's notices, the
// registration function; its plot item on a display rendered off screen: every ball drawn and
// picked by its ID, a hidden ball gone from the picture and the picks, and a connection that
// dies before its plot item.
#include "viewshape/demo/demoball.h"
#include "viewshape/tests/glapplication.h"

#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guiengine/src/listen.h"
#include "guihost/src/fakeprogram.h"
#include "kernel/interface/inoticemanager.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <typeinfo>

using namespace kelvorxd;

namespace {

// Reserves one code per name, from 10.
class RecordingNotices final : public kelvor::INoticeManager {
public:
    // A repeated name gets its first code back: the first name has code 10, the second 11, and
    // reserving the first again still gives 10.
    uint32_t reserve(const QString& name) override
    {
        if (!names_.contains(name))
            names_ << name;
        return uint32_t(10 + names_.indexOf(name));
    }
    // Reverses reserve(). A code below 10 or past the last name falls outside the list, and
    // QStringList::value() then returns an empty string.
    QString noticeName(uint32_t code) const override { return names_.value(int(code) - 10); }
    void tag(uint32_t, bool) override {}
    void tagAll() override {}
    void notify() override {}
    uint32_t getCommandNotice() const override { return 1; }
    uint32_t getTAVISymbolNotice() const override { return 2; }
    // What a model reset sends: every reserved code, with the command notice.
    void sendReset()
    {
        // The two literals are the codes returned by the command and symbol getters above and must
        // stay equal to them.
        kelvor::NoticeSet all{1, 2};
        for (int i = 0; i < names_.size(); ++i)
            all.insert(uint32_t(10 + i));
        notification(all);
    }

private:
    QStringList names_;
};

// The program side the connection talks to: the claimable program with its notices, the
// kernel input over a kernel that records the lines, and the notice listener.
struct Engine {
    Engine()
    {
        // The notice manager is registered under its type name before the program is handed on, so
        // it can be looked up from the moment gui_ has the program.
        program_.registerInterface(QString::fromLatin1(typeid(kelvor::INoticeManager).name()),
                                   &notices_, false);
        gui_.setProgram(&program_);
        input_.setKernel(&program_.kernel());
        listen_.attach(&notices_);
    }
    // Detaches the listener first and the program second, while the objects they refer to are
    // still alive.
    ~Engine()
    {
        listen_.attach(nullptr);
        gui_.setProgram(nullptr);
    }
    // The lines pushed since the last call.
    QStringList pushed()
    {
        // Lines travel through the event loop, so events are processed until the queue is empty.
        // The limit of 50 rounds turns a stuck queue into a failed comparison instead of a hang.
        for (int i = 0; i < 50 && input_.queued() > 0; ++i)
            QCoreApplication::processEvents();
        QStringList out;
        for (const kelvor::InputLine& l : program_.kernel().processed_)
            out << l.text_;
        // Emptying the record is what makes the next call return new lines alone.
        program_.kernel().processed_.clear();
        return out;
    }
    // Members are destroyed in reverse order, so the listener, the kernel input and the GUI
    // program go before the notices and the program they point to. Keep the pointed-to objects
    // first.
    test::FakeProgram program_;
    RecordingNotices notices_;
    GuiProgram gui_;
    GuiKernelInput input_;
    Listen listen_;
};

kelvor::ISlotID slotNamed(const char* name)
{
    // An empty name becomes the "no slot" value, for which the connection lists the groups of all
    // its slots. Other names share one fixed code, so "Kind" and "Layer" are told apart by name
    // alone.
    return kelvor::ISlotID(nullptr, *name ? 0xFFFFFFFDu : kelvor::ISlotID::noSlot_, IString(name));
}

using Groups = QList<QPair<QString, QString>>;

class DemoBalls : public viewshapetest::GlApplicationTest {};

TEST_F(DemoBalls, TheConnectionAnswersFromItsSetsAndPushesOneLinePerChange)
{
    // The engine is created before the connection and therefore outlives it.
    Engine engine;
    DemoBallConnection c;
    // hasSelection names both a signal and a plain query, so the overload has to be picked
    // explicitly.
    QSignalSpy selection(
        &c, qOverload<ModelObjectConnection*, bool>(&ModelObjectConnection::hasSelection));
    const DVect o(0.0);
    const DVect d(1.0);
    // Each step: the call, its answer, the lines it pushed, the selection and the hidden set.
    struct Step {
        const char* what;
        std::function<bool()> call;
        bool answer;
        QStringList lines;
        std::set<quint64> selected;
        std::set<quint64> hidden;
    };
    // The steps build on each other and must stay in this order. A select line lists the whole
    // selection and not the change: adding 5 and then 9 to ball 1 pushes "1 5" and then "1 5 9".
    // Calls that change nothing answer false and push no line. A selected ball cannot be hidden,
    // nor a hidden one selected.
    const Step steps[] = {
        {"select 1",
         [&] { return c.select(1, 0, true, false); },
         true,
         {";demo select 1"},
         {1},
         {}},
        {"add 5, 9",
         [&] { return c.select(5, 0, true, true) && c.select(9, 0, true, true); },
         true,
         {";demo select 1 5", ";demo select 1 5 9"},
         {1, 5, 9},
         {}},
        {"again 9", [&] { return c.select(9, 0, true, true); }, false, {}, {1, 5, 9}, {}},
        {"unknown ball", [&] { return c.select(99, 0, true, true); }, false, {}, {1, 5, 9}, {}},
        {"hide selected", [&] { return c.hide(5, 0); }, false, {}, {1, 5, 9}, {}},
        {"hide 2", [&] { return c.hide(2, 0); }, true, {";demo hide 2"}, {1, 5, 9}, {2}},
        {"select hidden", [&] { return c.select(2, 0, true, true); }, false, {}, {1, 5, 9}, {2}},
        {"invert 5",
         [&] { return c.inverseSelect(5, 0); },
         true,
         {";demo select 1 9"},
         {1, 9},
         {2}},
        {"hide by colour of selected",
         [&] { return c.hideByColor(true, 1, 0, slotNamed("Kind"), scbColorByGroup, o, d); },
         false,
         {},
         {1, 9},
         {2}},
        {"clear", [&] { return c.clearSelection(); }, true, {";demo select none"}, {}, {2}},
        {"clear again", [&] { return c.clearSelection(); }, false, {}, {}, {2}},
        {"show all", [&] { return c.showAll(); }, true, {";demo show all"}, {}, {}},
        {"delete", [&] { return c.deleteSelection(); }, false, {}, {}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The call runs exactly once and before the sets are read, because it changes them.
        EXPECT_EQ(s.call(), s.answer);
        EXPECT_EQ(engine.pushed(), s.lines);
        EXPECT_EQ(c.selected(), s.selected);
        EXPECT_EQ(c.hidden(), s.hidden);
        EXPECT_EQ(c.hasSelection(), !s.selected.empty());
        for (quint64 id : s.selected)
            EXPECT_TRUE(c.isSelected(id, 0)) << id;
    }
    // hasSelection(connection, bool) only when the answer changed: on, then off at the clear.
    ASSERT_EQ(selection.count(), 2);
    EXPECT_TRUE(selection.at(0).at(1).toBool());
    EXPECT_FALSE(selection.at(1).at(1).toBool());
    EXPECT_EQ(c.log().first(), QStringLiteral("select(1,0,true,false)"));
}

TEST_F(DemoBalls, GroupsAndColoursSelectAndHideWholeGroups)
{
    Engine engine;
    DemoBallConnection c;
    const DVect o(0.0);
    const DVect d(1.0);
#if KELVOR_DIM == 3
    // Ball 1 is (-1,-1,-1): a corner of the bottom layer; 14 the centre.
    EXPECT_EQ(c.getGroupNameList(1, 0, slotNamed(""), scbColorByGroup, false),
              (Groups{{"Kind", "corner"}, {"Layer", "bottom"}}));
    EXPECT_EQ(c.getGroupNameList(14, 0, slotNamed("Kind"), scbColorByGroup, false),
              (Groups{{"Kind", "centre"}}));
    EXPECT_EQ(c.getGroupNameList(5, 0, slotNamed("Layer"), scbColorByGroup, false),
              (Groups{{"Layer", "bottom"}}));
    // Numbering runs layer by layer with nine balls in each, so the top layer is 19 to 27, and
    // each corner of the bottom layer has a counterpart 18 higher in the top one.
    const QString topLayer = QStringLiteral(";demo select 19 20 21 22 23 24 25 26 27");
    const QString corners = QStringLiteral(";demo hide group Kind corner");
    const std::set<quint64> cornerSet{1, 3, 7, 9, 19, 21, 25, 27};
#else
    EXPECT_EQ(c.getGroupNameList(1, 0, slotNamed(""), scbColorByGroup, false),
              (Groups{{"Kind", "corner"}, {"Layer", "bottom"}}));
    EXPECT_EQ(c.getGroupNameList(5, 0, slotNamed("Kind"), scbColorByGroup, false),
              (Groups{{"Kind", "centre"}}));
    // In 2D a layer is a row of three, so the top one is 7 to 9 and there are four corners.
    const QString topLayer = QStringLiteral(";demo select 7 8 9");
    const QString corners = QStringLiteral(";demo hide group Kind corner");
    const std::set<quint64> cornerSet{1, 3, 7, 9};
#endif
    // Ids start at 1, so 0 names no ball; an unknown ball and an unknown slot both give an empty
    // list.
    EXPECT_TRUE(c.getGroupNameList(0, 0, slotNamed(""), scbColorByGroup, false).isEmpty());
    EXPECT_TRUE(c.getGroupNameList(1, 0, slotNamed("Other"), scbColorByGroup, false).isEmpty());
    EXPECT_TRUE(c.doesColorBy(scbColorByGroup));
    EXPECT_FALSE(c.doesColorBy(scbColorBySkin));

    EXPECT_TRUE(
        c.selectGroup(QStringLiteral("Layer"), QStringLiteral("top"), false, scbColorByGroup));
    EXPECT_EQ(engine.pushed(), QStringList{topLayer});
    // The top corners are selected, so only the others are hidden.
    EXPECT_TRUE(
        c.hideGroup(QStringLiteral("Kind"), QStringLiteral("corner"), false, scbColorByGroup));
    EXPECT_EQ(engine.pushed(), QStringList{corners});
    // Each corner must be either selected or hidden. In 3D corners 19, 21, 25 and 27 stay selected
    // while 1, 3, 7 and 9 are hidden; in 2D 7 and 9 stay and 1 and 3 go. The pushed line still
    // names the whole group.
    for (quint64 id : cornerSet)
        EXPECT_EQ(c.hidden().count(id) == 1, !c.isSelected(id, 0)) << id;
    EXPECT_TRUE(c.showAll());
    EXPECT_TRUE(c.clearSelection());
    // Discards the lines so far, so that the count at the end covers just the calls below.
    engine.pushed();
    // Selecting by colour takes the clicked ball's group in the slot coloured by.
    EXPECT_TRUE(
        c.selectByColor(true, false, 1, 0, slotNamed("Kind"), scbColorByGroup, false, o, d));
    EXPECT_EQ(c.selected(), cornerSet);
    // Moves the selection to the hidden set in one call, which plain hiding refuses to do for
    // selected balls.
    EXPECT_TRUE(c.deselectAndHide());
    EXPECT_EQ(c.hidden(), cornerSet);
    EXPECT_FALSE(c.hasSelection());
    // All the corners are hidden already, so nothing changes and the answer is false.
    EXPECT_FALSE(
        c.hideGroup(QStringLiteral("Kind"), QStringLiteral("corner"), false, scbColorByGroup));
    EXPECT_EQ(engine.pushed().size(), 3);
}

TEST_F(DemoBalls, AModelResetEmptiesTheSetsAndAnOrdinaryCommandDoesNot)
{
    Engine engine;
    DemoBallConnection c;
    c.select(3, 0, true, false);
    c.hide(4, 0);
    // Code 1 is the command notice on its own. It also comes with a reset, so the connection must
    // not take it alone as a sign of one.
    engine.notices_.notification(kelvor::NoticeSet{1});
    EXPECT_TRUE(c.hasSelection());
    engine.notices_.sendReset();
    EXPECT_FALSE(c.hasSelection());
    EXPECT_TRUE(c.hidden().empty());
    EXPECT_EQ(c.log().last(), QStringLiteral("onModelReset()"));
}

TEST_F(DemoBalls, RegistrationAddsTheTypeTheOperationAndThePlotItemOnce)
{
    // The registries must exist before the registration function runs: it takes no arguments and
    // finds them by itself.
    ModelObjectTypeRegistry types;
    ModelOperationRegistry operations;
    // Registering a second time must not add a second entry, as the name lists below show.
    kelvorRegisterViewDemo();
    kelvorRegisterViewDemo();
    EXPECT_EQ(types.getNames(), QStringList{"Demo Ball"});
    EXPECT_EQ(operations.getNames(), QStringList{"DemoOperation"});
    const ModelObjectType* type = types.find(QStringLiteral("Demo Ball"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->publicNamePlural(), QStringLiteral("Demo Balls"));
    EXPECT_TRUE(operations.findOp(QStringLiteral("DemoOperation"))->doesMOT(type));
    ASSERT_EQ(type->plotItemIDs(), QStringList{"DemoBalls"});
    const PlotItem* prototype =
        PlotItemRegistry::instance()->getModelPlotItem(QStringLiteral("DemoBalls"));
    // The cast gives null for a missing item as well as for one of another type, so one assertion
    // covers both.
    ASSERT_NE(dynamic_cast<const DemoBallPlotItem*>(prototype), nullptr);
    // Lookup is case-sensitive, and the model plot item does not appear in the registry's general
    // find().
    EXPECT_EQ(PlotItemRegistry::instance()->getModelPlotItem(QStringLiteral("demoballs")), nullptr);
    EXPECT_EQ(PlotItemRegistry::instance()->find(QStringLiteral("DemoBalls")), nullptr);

    // The operation runs on a demo connection's selection only.
    Engine engine;
    DemoBallConnection c;
    // instantiate() hands over a new object, hence the owning pointers.
    std::unique_ptr<ModelOperation> op(
        operations.findOp(QStringLiteral("DemoOperation"))->instantiate(nullptr));
    std::unique_ptr<ModelObjectType> mine(type->instantiate());
    EXPECT_FALSE(op->operate(mine.get(), &c, nullptr));
    c.select(2, 0, true, false);
    // Drops the line of the selection so that the next check sees the operation's line alone.
    engine.pushed();
    EXPECT_TRUE(op->operate(mine.get(), &c, nullptr));
    EXPECT_EQ(engine.pushed(), QStringList{";demo operate 2"});
    // The selection's extent: the selected ball with its radius; the empty extent without one.
    const DVect3 two = demoball::centre(2);
    // Checks a lower and an upper bound on different axes, so an extent that forgot the radius, or
    // added it on one side only, would fail.
    EXPECT_DOUBLE_EQ(type->getSelectionExtent().lowerBound().x(), two.x() - demoball::radius);
    EXPECT_DOUBLE_EQ(type->getSelectionExtent().upperBound().y(), two.y() + demoball::radius);
    c.clearSelection();
    EXPECT_EQ(type->getSelectionExtent(), DExtent::nothing());
}

// The display at a view from which every ball shows.
struct BallDisplay {
    // The item is added before the view is reset, as the view is fitted to what the display
    // contains. In 3D the view is then turned off the lattice axes, so that rows of balls do not
    // line up behind one another.
    BallDisplay()
    {
        display_.resize(400, 300);
        display_.add(balls_, true);
        display_.getView()->resetView(true, false);
#if KELVOR_DIM == 3
        display_.getView()->setDip(35);
        display_.getView()->setDipDirection(65);
#endif
    }
    // The distinct balls picked anywhere in the window.
    std::set<quint64> picked()
    {
        std::set<quint64> out;
        // The window is 400 by 300, so its centre is (200, 150) and a corner lies sqrt(200² +
        // 150²) = 250 pixels away: this radius just reaches the whole window. The set merges the
        // many pixels of one ball.
        for (const PickObject& p :
             display_.getPickObjects(display_.getPIndices(QPoint(200, 150), 250)))
            out.insert(p.id_);
        return out;
    }
    QPoint at(quint64 id) const
    {
        // Projection gives window coordinates, rounded here to the nearest pixel; z keeps the
        // depth.
        const DVect3 w = display_.getView()->project(demoball::centre(id));
        return QPoint(int(std::lround(w.x())), int(std::lround(w.y())));
    }
    Display display_;
    // Created by the member initialiser and handed to the display by add(), so it is not deleted
    // here.
    DemoBallPlotItem* balls_ = new DemoBallPlotItem;
};

std::set<quint64> allIds()
{
    std::set<quint64> out;
    for (quint64 id = 1; id <= demoball::count; ++id)
        out.insert(id);
    return out;
}

TEST_F(DemoBalls, EveryBallIsDrawnAndPickedByItsIdAndAHiddenOneIsGone)
{
    BallDisplay b;
    DemoBallConnection c;
    c.connectToPlotItem(b.balls_);
    const QImage before = b.display_.renderToImage(QSize(400, 300));
    EXPECT_EQ(b.picked(), allIds());
    // The nearest ball (3D) or every ball (2D) reports itself at its projected centre.
    quint64 nearest = 1;
    // A smaller projected z is nearer to the viewer.
    for (quint64 id = 1; id <= demoball::count; ++id)
        if (b.display_.getView()->project(demoball::centre(id)).z() <
            b.display_.getView()->project(demoball::centre(nearest)).z())
            nearest = id;
    // In 3D another ball may cover a centre, so only the nearest one is sure to be visible at its
    // own. In 2D all the balls lie in one plane and can be probed.
    const std::set<quint64> probes = KELVOR_DIM == 3 ? std::set<quint64>{nearest} : allIds();
    RenderTarget* target = b.display_.getRenderTarget();
    for (quint64 id : probes) {
        // The starting values differ from the expected answers, so an output left unwritten is
        // noticed: no ball has id 0, and sub-id 7 must become 0.
        quint64 got = 0, sub = 7;
        QString slot;
        StandardColorBy by = scbColorByNone;
        ASSERT_TRUE(b.balls_->getObjectAtMousePos(target, b.at(id), &got, &sub, &slot, &by)) << id;
        EXPECT_EQ(got, id);
        EXPECT_EQ(sub, 0u);
        EXPECT_EQ(slot, QStringLiteral("Kind"));
        EXPECT_EQ(by, scbColorByGroup);
    }
    EXPECT_EQ(b.display_.processMouseOver(b.at(nearest), nullptr).value(0),
              QStringLiteral("Ball %1").arg(nearest));

    // Hidden: out of the picture and the picks.
    ASSERT_TRUE(c.hide(nearest, 0));
    const QImage after = b.display_.renderToImage(QSize(400, 300));
    EXPECT_NE(before, after);
    std::set<quint64> rest = allIds();
    rest.erase(nearest);
    EXPECT_EQ(b.picked(), rest);
    quint64 got = 0;
    // All outputs but the id are null, which the call must accept. In 3D a ball further back may
    // now show at this pixel, so either no hit or another id is right.
    const bool any =
        b.balls_->getObjectAtMousePos(target, b.at(nearest), &got, nullptr, nullptr, nullptr);
    EXPECT_TRUE(!any || got != nearest);
}

TEST_F(DemoBalls, ASelectedBallTakesTheHighlightAndTheColourSlotChangesTheMap)
{
    BallDisplay b;
    // Held by pointer so that it can be destroyed while the plot item is still on the display.
    auto c = std::make_unique<DemoBallConnection>();
    c->connectToPlotItem(b.balls_);
    QSignalSpy maps(b.balls_, &ModelPlotItem::colorMapUpdate);
    b.balls_->setColorSlot(QStringLiteral("Layer"));
    // Setting the same slot again changes nothing, so the map is announced once.
    b.balls_->setColorSlot(QStringLiteral("Layer"));
    EXPECT_EQ(maps.count(), 1);
    EXPECT_EQ(b.balls_->colorMap().getCategory(), QStringLiteral("Layer"));
    EXPECT_EQ(b.balls_->colorMap().size(), 3);
    const quint64 id = KELVOR_DIM == 3 ? 1 : 5;
    // Taken after the slot was changed, so the later pictures can differ from it by the selection
    // alone.
    const QImage plain = b.display_.renderToImage(QSize(400, 300));
    c->select(id, 0, true, false);
    const QImage selected = b.display_.renderToImage(QSize(400, 300));
    EXPECT_NE(plain, selected);
    // The connection dies first: the item draws everything unselected again.
    c.reset();
    EXPECT_EQ(b.balls_->connection(), nullptr);
    EXPECT_EQ(b.display_.renderToImage(QSize(400, 300)), plain);
}

} // namespace

// The particle trace item, offscreen, over the fake engine holding the engine's trace list with
// a trace whose samples the test scripts: line pieces split by invalid records, the rule for
// skipping long segments, the words and their gate, the skip setters' signals, the "Name"
// field and the trace list, switches and the archive.
#include "guilib/src/plotitemparticletrace.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"

#include "guihost/src/fakeprogram.h"

#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/guiprogram.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "pluglists/include/particletrace.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"
#include "utility/src/thing.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace plotitemparticletrace_test {
namespace {

// Drives real PlotItemParticleTrace objects through command text, generate and render, and
// compares the line pieces, words, signals and widgets that come out. A scripted trace reads its
// sample through a pointer to the fixture's step index, so record() moves that index and stores
// once per step, and the item later builds its line from the stored records. The item reaches the
// trace list through the global GuiProgram, so the fake program must be set and the trace recorded
// before generate. Parsing helpers return the first word not taken, so an empty string means that
// the whole text was accepted.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A trace along x: sample k is at x[k], valid unless x[k] is not a number, with speed x[k] + 1.
class ScriptedTrace : public ParticleTrace {
public:
    // Keeps the address of the step index, not its value, so the index must outlive the trace. A
    // clone gets the same address and therefore follows the same step as its source.
    ScriptedTrace(const QString& name, const std::vector<double>& x, size_t* now)
        : ParticleTrace(name), x_(x), now_(now)
    {
    }
    DVect getPosition() const override
    {
        DVect p;
        p.rx() = x_[*now_];
        return p;
    }
    // The speed goes into the y component alone, so for x of -1 or more the vector's length is
    // exactly x + 1: at x 3.5 it is 4.5.
    DVect getVelocity() const override
    {
        DVect v;
        v.ry() = x_[*now_] + 1.0;
        return v;
    }
    // One nan in the script makes a gap: {0, 1, nan, 3, 4} gives an invalid record at step 2 and
    // valid ones around it.
    bool isValid() const override { return !std::isnan(x_[*now_]); }
    ParticleTrace* clone(const QString& name) const override { return new ScriptedTrace(name, x_, now_); }
    ParticleTrace* parse(Parse& parse, const QString& name) const override
    {
        Q_UNUSED(parse)
        Q_UNUSED(name)
        return nullptr;
    }
    QString generateLabel() const override { return QStringLiteral("Scripted"); }

private:
    std::vector<double> x_;
    size_t* now_;
};

// Feeds the text to the item as one command line and returns the word at which parsing stopped. A
// null QString compares equal to "", so callers may expect either when all was taken. With legend
// set, the text goes through modifyLegend, which has its own switches.
QString leftover(PlotItem& item, const QString& text, bool legend = false)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    if (legend)
        item.modifyLegend(parse);
    else
        item.modify(parse);
    return parse.isToken() ? QString(parse.getToken()) : QString();
}

using Pieces = std::vector<std::vector<double>>;

// The x of each piece's vertices; the vertex values checked against the speeds.
Pieces pieces(DI2LineContoursVertex& lines)
{
    Pieces out;
    for (size_t p = 0; p < lines.getPieceCount(); ++p) {
        // The pair is a half-open range of indices into the vertices of all pieces, so v goes
        // straight to getVertex without an offset.
        const auto [begin, end] = lines.getPieceVertices(p);
        std::vector<double> xs;
        for (size_t v = begin; v < end; ++v) {
            xs.push_back(lines.getVertex(v).x());
            // This has to be an EXPECT: the ASSERT macros return without a value and do not
            // compile in a function that returns one.
            EXPECT_NEAR(lines.getVertexValue(v), lines.getVertex(v).x() + 1.0, 1e-6);
        }
        out.push_back(xs);
    }
    return out;
}

class Traces : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("plotitemparticletrace_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        kelvor::Thing::setMapped(true);
        // Registered under the type name of the interface, with the pointer cast to that interface
        // first, so that what is stored is the address of the interface part and not of the whole
        // list.
        program_.registerInterface(QString::fromLatin1(typeid(IParticleTraceList).name()),
                                   static_cast<IParticleTraceList*>(&traces_), false);
        GuiProgram::global_->setProgram(&program_);
    }
    // The fake program is a member of the fixture and dies after this call, so the global pointer
    // must let go of it here.
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }
    // A trace of these samples, recorded one step each.
    void record(const QString& name, const std::vector<double>& x)
    {
        traces_.addParticleTrace(new ScriptedTrace(name, x, &now_));
        // The loop variable is the shared index itself, which is how step k makes the trace report
        // x[k]. All scripted traces share it, so traces recorded into one list need equally many
        // samples, as the two in the name test have.
        for (now_ = 0; now_ < x.size(); ++now_)
            traces_.storeAll(int(now_));
        // After the loop the index equals x.size(), one past the last sample. Back at 0, a later
        // call to the trace reads inside the vector again.
        now_ = 0;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    NoticeManager notices_;
    FakeProgram program_;
    ParticleTraceList traces_;
    size_t now_ = 0;
    RenderTargetRecord target_;
};

TEST_F(Traces, PiecesFollowInvalidRecordsAndTheSkipRule)
{
    struct Case {
        const char* name;
        std::vector<double> x;
        QString words;
        Pieces expected;
        bool nanLength = false; // set through the setter: the parser takes no such number
    };
    // The only long step is 1 to 5, of length 4; the others are 0.5. A limit of 2 therefore cuts
    // at one place and a limit of 100 at none.
    const std::vector<double> steps{0, 0.5, 1, 5, 5.5, 6};
    // The rule is strictly "longer than": a step of 2 with limit 2 is drawn. In the last case,
    // with limit 1, the steps 0 to 3 and 3.5 to 9 are too long and the invalid record parts 3 from
    // 3.5, so four pieces of a single vertex remain. Pieces that short are kept, not dropped.
    const Case cases[] = {
        {"plain", steps, "", {{0, 0.5, 1, 5, 5.5, 6}}},
        {"an invalid record in the middle", {0, 1, nan, 3, 4}, "", {{0, 1}, {3, 4}}},
        {"the long step not drawn, both sides kept", steps, "skip on skip-length 2", {{0, 0.5, 1}, {5, 5.5, 6}}},
        {"a step of exactly the length is drawn", {0, 2, 4}, "skip on skip-length 2", {{0, 2, 4}}},
        {"a length beyond every step draws plain", steps, "skip on skip-length 100", {{0, 0.5, 1, 5, 5.5, 6}}},
        {"length 0 with skipping on draws plain", steps, "skip on skip-length 0", {{0, 0.5, 1, 5, 5.5, 6}}},
        {"a length that is not a number draws plain", steps, "skip on", {{0, 0.5, 1, 5, 5.5, 6}}, true},
        {"skipping off keeps the long step", steps, "skip on skip-length 2 skip off", {{0, 0.5, 1, 5, 5.5, 6}}},
        // An invalid record leaves the previous point: 3.5 is near 3, not far from the gap.
        {"the previous point survives a gap", {0, 3, nan, 3.5, 9}, "skip on skip-length 1", {{0}, {3}, {3.5}, {9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the trace of the previous case has to go before another
        // "t" is recorded.
        traces_.removeAll();
        record("t", c.x);
        PlotItemParticleTrace item;
        ASSERT_EQ(leftover(item, "trace-name t " + c.words), QString());
        // Set after the words were parsed, when skipping is already on.
        if (c.nanLength)
            item.setSkipLength(nan);
        item.generate(&target_);
        EXPECT_EQ(pieces(item.getLines()), c.expected);
    }
}

// Walks the whole pick path: generate, render with a first pick, then a scripted pick under the
// pointer. The invalid record makes two pieces, so the result also shows that the right one is
// chosen.
TEST_F(Traces, MouseOverGivesTheValueOfThePieceUnderThePointer)
{
    record("t", {0, 1, std::nan(""), 3, 4});
    View view;
    view.setViewCenter(DVect(0.0));
    view.setViewRadius(10.0);
    RenderTargetRecord target(&view, QSize(400, 400));
    PlotItemParticleTrace item;
    ASSERT_EQ(leftover(item, "trace-name t"), QString());
    item.generate(&target);
    // Before a render took a pick: nothing.
    EXPECT_EQ(item.processMouseOver(&target, QPoint(1, 1), 0), QStringList());
    EXPECT_FALSE(item.getSurfacePosition(&target, QPoint(1, 1), 0, nullptr));
    item.setFirstPick(1);
    item.setLastPick(item.render(&target, 255, 1));
    // Each piece takes one pick id, counted from the first pick 1: the pieces are 1 and 2, and
    // render returns 3 as the next free id.
    ASSERT_EQ(item.getLastPick(), 3u);
    // Over the second piece at x 3.5, where the speed is 4.5.
    DVect p(0.0);
    p.rx() = 3.5;
    const DVect3 w = target.realToWindow(DisplayItem2::toVect3(p));
    // Cutting to whole pixels moves the point slightly off x 3.5, which is why the value and the
    // position below are compared within 0.1.
    const QPoint pixel(int(w.x()), int(w.y()));
    // The target is told to answer with id 2 at this pixel. Less the first pick 1 this is local
    // index 1, the second piece, and the same 1 is passed to the calls below.
    target.setPicks(pixel, {2});
    const QStringList lines = item.processMouseOver(&target, pixel, 1);
    ASSERT_EQ(lines.size(), 2);
    ASSERT_TRUE(lines[0].startsWith("Value ")) << lines[0].toStdString();
    // mid(6) drops the six characters of "Value " and leaves the number.
    EXPECT_NEAR(lines[0].mid(6).toDouble(), 4.5, 0.1);
    EXPECT_EQ(lines[1], "Particle Trace t");
    DVect at;
    EXPECT_TRUE(item.getSurfacePosition(&target, pixel, 1, &at));
    EXPECT_NEAR(at.x(), 3.5, 0.1);
    // Off the line: only the base's line.
    EXPECT_EQ(item.processMouseOver(&target, pixel + QPoint(0, 80), 1), QStringList{"Particle Trace t"});
}

TEST_F(Traces, NoLineWithoutTheProgramOrTheTrace)
{
    record("t", {0, 1, 2});
    PlotItemParticleTrace item;
    // No trace name has been given yet, so there is nothing to look up and the line stays empty.
    item.generate(&target_);
    EXPECT_EQ(item.getLines().getPieceCount(), 0u);
    ASSERT_EQ(leftover(item, "trace-name T"), QString()); // case ignored
    item.generate(&target_);
    EXPECT_EQ(item.getLines().getPieceCount(), 1u);
    EXPECT_EQ(item.getLabelWithName(), "Scripted");
    // The item held a line and a label a moment ago. Both must vanish, so the trace is looked up
    // again on each call and an old line is cleared when the lookup fails.
    GuiProgram::global_->setProgram(nullptr);
    item.generate(&target_);
    EXPECT_EQ(item.getLines().getPieceCount(), 0u);
    EXPECT_EQ(item.getLabelWithName(), QString());
}

TEST_F(Traces, SkipLengthIsTakenOnlyWhileSkipping)
{
    struct Case {
        const char* words;
        bool skip;
        double length;
        const char* left;
    };
    // Parsing stops at the first word not taken, so in the first case "skip on" is not reached and
    // skipping stays off. A bare "skip" counts as on. In the last case the 4 is not read and the
    // length remains 3.
    const Case cases[] = {
        {"skip-length 3 skip on", false, 0.0, "skip-length"},
        {"skip on skip-length 3", true, 3.0, ""},
        {"skip skip-length 3", true, 3.0, ""},
        {"skip on skip-length 3 skip off skip-length 4", false, 3.0, "skip-length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        PlotItemParticleTrace item;
        EXPECT_EQ(leftover(item, c.words), c.left);
        EXPECT_EQ(item.skipEnabled(), c.skip);
        EXPECT_EQ(item.skipLength(), c.length);
    }
}

TEST_F(Traces, SwitchingSkipOffShowsZeroAndKeepsTheLength)
{
    PlotItemParticleTrace item;
    item.setSkipLength(2.5);
    // The spies start after the length was set, so that call's signal is not among those counted.
    QSignalSpy lengths(&item, &PlotItemParticleTrace::skipLengthChanged);
    QSignalSpy switches(&item, &PlotItemParticleTrace::skipEnabledChanged);
    item.setSkipEnabled(true);
    // Repeats the current state and must emit nothing: four calls, three signals from each spy.
    item.setSkipEnabled(true);
    item.setSkipEnabled(false);
    item.setSkipEnabled(true);
    ASSERT_EQ(lengths.count(), 3);
    EXPECT_EQ(lengths[0][0].toDouble(), 2.5);
    // Switching off reports 0 through the signal while the item itself still holds 2.5. Listeners
    // thus see the length in effect, and switching on again can report the old one.
    EXPECT_EQ(lengths[1][0].toDouble(), 0.0);
    EXPECT_EQ(lengths[2][0].toDouble(), 2.5);
    EXPECT_EQ(switches.count(), 3);
    EXPECT_EQ(item.skipLength(), 2.5);
}

TEST_F(Traces, NameFieldAndTraceList)
{
    record("first", {0, 1});
    record("second", {2, 3});
    PlotItemParticleTrace item;
    ASSERT_EQ(leftover(item, "trace-name second"), QString());
    QWidget parent;
    const QList<QWidget*> controls = item.addControls(&parent);
    ASSERT_GE(controls.size(), 2);
    // The name widget must stay first among the controls, since it is found by position.
    auto* name = qobject_cast<AttributeWidget*>(controls[0]);
    ASSERT_NE(name, nullptr);
    auto* field = name->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Particle Trace second");
    auto* list = name->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // A row shows the trace's name followed by its generated label. Choosing the row must still
    // set the bare name "first", as checked below.
    EXPECT_EQ(list->item(0)->text(), "first Scripted");
    EXPECT_EQ(list->currentRow(), 1);
    item.setParticleTrace(list->item(0));
    EXPECT_EQ(item.getParticleTraceName(), "first");
    EXPECT_EQ(field->text(), "first");
}

TEST_F(Traces, SwitchesAndArchiveRoundTrip)
{
    PlotItemParticleTrace item;
    // The apostrophe in the name tests the quoting: the switches are joined with blanks and parsed
    // again, so a badly quoted name would break into wrong words.
    ASSERT_EQ(leftover(item, "trace-name \"it's\" skip on skip-length 0.75 transparency 30 legend off"), QString());
    EXPECT_EQ(item.getParticleTraceName(), "it's");
    PlotItemParticleTrace fresh;
    ASSERT_EQ(leftover(fresh, item.getCommandSwitches().join(' ')), QString());
    EXPECT_EQ(fresh.getCommandSwitches(), item.getCommandSwitches());
    EXPECT_EQ(fresh.getParticleTraceName(), "it's");
    EXPECT_EQ(fresh.skipLength(), 0.75);
    // The legend settings are not part of the plain command switches and have to be read back
    // through modifyLegend.
    ASSERT_EQ(leftover(fresh, item.getLegendCommandSwitches().join(' '), true), QString());

    PlotItemParticleTrace copy;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(item), copy, true));
    EXPECT_EQ(copy.getCommandSwitches(), item.getCommandSwitches());
}

class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

TEST_F(Traces, ThePrototypeRegisteredAtStartUp)
{
    StartWindow window;
    window.build();
    // Looked up by keyword; the cast that follows proves that the entry is this class and not
    // another item under the same word.
    const PlotItem* proto = PlotItemRegistry::instance()->find(QStringLiteral("particle-trace"));
    ASSERT_NE(proto, nullptr);
    EXPECT_NE(dynamic_cast<const PlotItemParticleTrace*>(proto), nullptr);
    EXPECT_EQ(proto->treeEntry().id_, "Particle Trace");
}

} // namespace
} // namespace plotitemparticletrace_test

// The cut-plane carrier and the clip box: archive round trips with the tool's own record,
// visibility, carriers joined both ways that settle, the clip box's six planes on a
// recording target (none while inactive) and the drag of a face.
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"

#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

using namespace kelvorxd;

namespace {

// A tool that keeps one number as its record and sees what lies at x >= its number.
class FakeTool : public ICutPlaneTool, public InteractiveTarget {
public:
    explicit FakeTool(const QString& kind) : kind_(kind) {}
    // The tool is its own interactive target through its second base class, so there is no
    // separate target object whose lifetime has to be managed.
    InteractiveTarget* interactiveTarget() override { return this; }
    const CPPlane* plane() const override { return nullptr; }
    // The answer depends on x_, so a carrier's isVisible() shows whether the right number was
    // restored: with 2.5, a point at x = 1 is hidden and one at x = 3 is seen.
    bool isVisible(const DVect3& pos) const override { return pos.x() >= x_; }
    QList<QWidget*> addControls(QWidget*) override { return {}; }
    void save(kelvor::Archive2& a) const override { a.save("X", x_); }
    bool restore(kelvor::Archive2& a, uint64_t label) override
    {
        // The label has to be the one save() writes. On another label the tool returns false
        // before reading a value, so the archive is not moved on by a record that is not its own.
        if (label != kelvor::Label("X").encode_)
            return false;
        return a.restore(x_);
    }
    void setInPlotPane(bool on) override { plotPane_ = on; }

    QString kind_;
    double x_ = 0.0;
    bool plotPane_ = false;
};

// Installs a factory that makes fake tools of the kinds "Plane" and "Wedge".
class WithFactory : public ::testing::Test {
protected:
    WithFactory()
    {
        // The factory belongs to the class and not to one carrier, so it is shared by the tests of
        // this program. The destructor clears it again; left in place, it would give a tool to the
        // carrier of the test that expects none, depending on the order of the tests.
        CutPlaneInformation::setToolFactory([](const QString& kind) -> ICutPlaneTool* {
            if (kind != QStringLiteral("Plane") && kind != QStringLiteral("Wedge"))
                return nullptr;
            // The factory keeps no pointer to the tool it makes, so whoever asked for it has to
            // look after it.
            return new FakeTool(kind);
        });
    }
    ~WithFactory() override { CutPlaneInformation::setToolFactory(nullptr); }
};

// Null both for a carrier without a tool and for a tool of another class, so one ASSERT_NE on the
// result covers both before it is dereferenced.
FakeTool* fake(CutPlaneInformation& info) { return dynamic_cast<FakeTool*>(info.tool()); }

} // namespace

TEST(CutPlaneTest, WithoutAFactoryThereIsNoToolAndAllIsVisible)
{
    CutPlaneInformation info;
    EXPECT_EQ(info.getCutType(), QStringLiteral("Plane"));
    EXPECT_FALSE(info.getActive());
    EXPECT_EQ(info.target(), nullptr);
    EXPECT_EQ(info.plane(), nullptr);
    // Being active is not enough to hide anything: without a tool there is nothing to ask, and the
    // point stays visible.
    info.setActive(true);
    EXPECT_TRUE(info.isVisible(DVect3(-5.0, 0.0, 0.0)));
}

TEST_F(WithFactory, CarrierRoundTripsWithItsTool)
{
    CutPlaneInformation info;
    info.setActive(true);
    info.setCutType(QStringLiteral("Wedge"));
    ASSERT_NE(fake(info), nullptr);
    EXPECT_EQ(fake(info)->kind_, QStringLiteral("Wedge"));
    fake(info)->x_ = 2.5;

    CutPlaneInformation copy;
    // The spy is in place before the restore. The copy starts as Plane and becomes Wedge, which
    // has to be reported as one change.
    QSignalSpy type(&copy, &CutPlaneInformation::cutTypeChanged);
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(info), copy, false));
    EXPECT_TRUE(copy.getActive());
    EXPECT_EQ(copy.getCutType(), QStringLiteral("Wedge"));
    ASSERT_NE(fake(copy), nullptr);
    // A new tool starts at 0.0, so 2.5 can be here only if the record was read into the tool the
    // copy holds after its type changed.
    EXPECT_EQ(fake(copy)->x_, 2.5);
    EXPECT_EQ(type.count(), 1);

    // Visible: what the tool sees while active; everything while inactive.
    EXPECT_FALSE(copy.isVisible(DVect3(1.0, 0.0, 0.0)));
    EXPECT_TRUE(copy.isVisible(DVect3(3.0, 0.0, 0.0)));
    copy.setActive(false);
    EXPECT_TRUE(copy.isVisible(DVect3(1.0, 0.0, 0.0)));

    // A kind the factory does not make has no tool; without a factory a tool's record is read
    // over.
    info.setCutType(QStringLiteral("Octant"));
    EXPECT_EQ(info.tool(), nullptr);
    // Saved while the factory is still set, so that the buffer holds a tool's record for the
    // carrier below to pass over.
    const QByteArray withTool = kelvor::saveToBuffer(copy);
    // The carriers made earlier are not used after this. The fixture's destructor clears the
    // factory a second time, which changes nothing.
    CutPlaneInformation::setToolFactory(nullptr);
    CutPlaneInformation bare;
    ASSERT_TRUE(kelvor::restoreFromBuffer(withTool, bare, false));
    EXPECT_EQ(bare.getCutType(), QStringLiteral("Wedge"));
    EXPECT_EQ(bare.tool(), nullptr);
}

TEST_F(WithFactory, CarriersJoinedBothWaysSettle)
{
    CutPlaneInformation a;
    CutPlaneInformation b;
    // Both connections call straight into the other carrier, so a slotCopy() that signalled
    // without a real difference would bounce between the two without end.
    QObject::connect(&a, &CutPlaneInformation::changed, &b, &CutPlaneInformation::slotCopy);
    QObject::connect(&b, &CutPlaneInformation::changed, &a, &CutPlaneInformation::slotCopy);
    int changedA = 0;
    int changedB = 0;
    QObject::connect(&a, &CutPlaneInformation::changed, [&changedA] { ++changedA; });
    QObject::connect(&b, &CutPlaneInformation::changed, [&changedB] { ++changedB; });

    // One round: a changes and signals, b copies and signals, a is asked to copy what it already
    // holds and stays silent. That leaves one signal on each side.
    a.setCutType(QStringLiteral("Wedge"));
    EXPECT_EQ(b.getCutType(), QStringLiteral("Wedge"));
    EXPECT_EQ(changedA, 1);
    EXPECT_EQ(changedB, 1);

    // Written past the carrier, so a sends no signal and the copy is started by hand. Type and
    // active state are already equal; the tool's number alone has to count as a difference.
    fake(a)->x_ = 4.0;
    b.slotCopy(&a);
    EXPECT_EQ(fake(b)->x_, 4.0);
    EXPECT_EQ(changedB, 2);
    // b's change came back to a, which already held it: nothing more.
    EXPECT_EQ(changedA, 1);
    b.slotCopy(&a);
    a.slotCopy(&a);
    EXPECT_EQ(changedA, 1);
    EXPECT_EQ(changedB, 2);

    // The flags the pane sets reach the tool.
    a.setInPlotPane(true);
    EXPECT_TRUE(fake(a)->plotPane_);
    a.setModelPane(true);
    EXPECT_TRUE(a.inModelPane());
}

#if KELVOR_DIM == 3

namespace {

// Keeps the clip plane equations and switches.
class ClipRecord : public RenderTargetRecord {
public:
    using RenderTargetRecord::RenderTargetRecord;
    // Keyed by plane index, so setting one plane twice leaves one entry, and a size of 6 means six
    // different planes.
    void setClipPlane(int plane, const std::array<double, 4>& equation) override { equations_[plane] = equation; }
    // Counts switching on and off alike; a count of 0 shows that neither was asked for.
    void enableClipPlane(int plane, bool on) override { enabled_[plane] = on; ++switches_; }
    std::map<int, std::array<double, 4>> equations_;
    std::map<int, bool> enabled_;
    int switches_ = 0;
};

// A plane keeps the points where its equation is not negative, so a point on the plane is kept.
// For an upper face at x = 1, the equation (-1, 0, 0, 1) gives 0 at x = 1 and -0.5 at x = 1.5.
// With no planes recorded, the point is kept.
bool keptByAll(const ClipRecord& r, const DVect3& p)
{
    for (const auto& [plane, e] : r.equations_) {
        if (e[0] * p.x() + e[1] * p.y() + e[2] * p.z() + e[3] < 0.0)
            return false;
    }
    return true;
}

} // namespace

TEST(ClipBoxTest, SixPlanesWhileActiveNoneWhileInactive)
{
    ClipBox box;
    // The x values are given in the wrong order, 1 before -1; the box has to come back with its
    // bounds sorted.
    box.setBox(DExtent3(DVect3(1.0, 2.0, 3.0), DVect3(-1.0, 4.0, 5.0)));
    EXPECT_EQ(box.getBox().lowerBound(), DVect3(-1.0, 2.0, 3.0));
    EXPECT_EQ(box.getBox().upperBound(), DVect3(1.0, 4.0, 5.0));

    ClipRecord idle;
    box.applyClipPlanes(&idle);
    // Releasing an inactive box must not switch planes off either, so both calls are made before
    // the count is checked.
    box.releaseClipPlanes(&idle);
    EXPECT_EQ(idle.switches_, 0);
    EXPECT_TRUE(idle.equations_.empty());
    EXPECT_TRUE(box.isIn(DVect3(50.0, 0.0, 0.0)));

    box.setActive(true);
    ClipRecord r;
    box.applyClipPlanes(&r);
    ASSERT_EQ(r.equations_.size(), 6u);
    for (int plane = 0; plane < 6; ++plane)
        EXPECT_TRUE(r.enabled_[plane]) << plane;
    // The planes keep the box, faces included, and nothing outside it.
    struct Case {
        DVect3 p;
        bool in;
    };
    // The second and third points are opposite corners, so together they lie on all six faces. The
    // later ones step just past one face: y = 1.9 is below the lower bound 2, and z = 5.1 above
    // the upper bound 5.
    const Case cases[] = {{{0.0, 3.0, 4.0}, true},  {{1.0, 4.0, 5.0}, true},   {{-1.0, 2.0, 3.0}, true},
                          {{1.5, 3.0, 4.0}, false}, {{0.0, 1.9, 4.0}, false},  {{0.0, 3.0, 5.1}, false},
                          {{-1.1, 3.0, 4.0}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(keptByAll(r, c.p), c.in) << c.p.x() << " " << c.p.y() << " " << c.p.z();
        EXPECT_EQ(box.isIn(c.p), c.in);
    }
    box.releaseClipPlanes(&r);
    // A missing entry would read as false here, but the loop above found these six true, so false
    // now means that the release switched them off.
    for (int plane = 0; plane < 6; ++plane)
        EXPECT_FALSE(r.enabled_[plane]) << plane;
}

TEST(ClipBoxTest, RoundTripAndCopies)
{
    ClipBox box;
    box.setActive(true);
    // The bounds are compared exactly after the restore, so even the tiny 1e-9 has to survive
    // being written and read.
    box.setBox(DExtent3(DVect3(-2.0, -3.0, -4.0), DVect3(0.5, 0.25, 1e-9)));
    ClipBox copy;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(box), copy, false));
    EXPECT_TRUE(copy.getActive());
    EXPECT_EQ(copy.getBox().lowerBound(), box.getBox().lowerBound());
    EXPECT_EQ(copy.getBox().upperBound(), box.getBox().upperBound());

    // Two boxes joined both ways settle on one change.
    ClipBox a;
    ClipBox b;
    QObject::connect(&a, &ClipBox::changed, &b, &ClipBox::slotCopy);
    QObject::connect(&b, &ClipBox::changed, &a, &ClipBox::slotCopy);
    QSignalSpy changedB(&b, &ClipBox::changed);
    QSignalSpy activeB(&b, &ClipBox::activeChanged);
    a.setActive(true);
    EXPECT_TRUE(b.getActive());
    EXPECT_EQ(changedB.count(), 1);
    EXPECT_EQ(activeB.count(), 1);
    a.setLower(DVect3(-7.0, -1.0, -1.0));
    EXPECT_EQ(b.getBox().lowerBound(), DVect3(-7.0, -1.0, -1.0));
    EXPECT_EQ(changedB.count(), 2);

    View view;
    view.setViewCenter(DVect3(10.0, 0.0, 0.0));
    // The box becomes a cube around the view's centre that reaches one view radius to each side,
    // so x runs from 10 - r to 10 + r. The two boxes are still joined, which is why b is checked
    // for the upper corner.
    a.initialize(&view);
    const double r = view.getViewRadius();
    EXPECT_EQ(a.getBox().lowerBound(), DVect3(10.0 - r, -r, -r));
    EXPECT_EQ(b.getBox().upperBound(), DVect3(10.0 + r, r, r));
}

TEST(ClipBoxTest, DraggingAFaceMovesItAlongItsAxis)
{
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // declared before app and outlast it. Qt allows one application object, hence the check for an
    // existing one.
    int argc = 1;
    char name[] = "cutplane_test";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QGuiApplication>(argc, argv);

    View view;
    view.setWindowSize(QSize(400, 400));
    RenderTargetRecord target(&view, QSize(400, 400));
    ClipBox box;
    const DExtent3 start = box.getBox();
    const DVect3 w = target.realToWindow(box.faceCenter(1));
    const QPoint handle(int(std::lround(w.x())), int(std::lround(w.y())));
    EXPECT_EQ(box.getModeFromPosition(&target, handle, false), 1);
    EXPECT_EQ(box.getModeFromPosition(&target, handle + QPoint(30, 30), false), 0);

    // One model unit along x, in pixels.
    const DVect3 w1 = target.realToWindow(box.faceCenter(1) + DVect3(1.0, 0.0, 0.0));
    const QPointF unit(w1.x() - w.x(), w1.y() - w.y());
    // If the x axis pointed almost straight at the viewer, one unit would cover hardly a pixel and
    // the drag below could not be told from rounding.
    ASSERT_GT(std::hypot(unit.x(), unit.y()), 1.0);
    // Half of the projected unit should move the face by 0.5. Positions are rounded to whole
    // pixels, so the result is compared with a tolerance of 0.05.
    const QPoint moved = handle + QPoint(int(std::lround(unit.x() / 2)), int(std::lround(unit.y() / 2)));
    QMouseEvent press(QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // In a Qt move event no single button caused the event, while the left one is still listed as
    // held down.
    QMouseEvent move(QEvent::MouseMove, moved, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    box.mousePressEvent(&target, &press);
    box.mouseMoveEvent(&target, &move);
    EXPECT_NEAR(box.getBox().upperBound().x(), start.upperBound().x() + 0.5, 0.05);
    EXPECT_EQ(box.getBox().lowerBound(), start.lowerBound());
    EXPECT_EQ(box.getBox().upperBound().y(), start.upperBound().y());
    // Escape puts the box back.
    EXPECT_TRUE(box.abortInteraction(&target));
    EXPECT_EQ(box.getBox().upperBound(), start.upperBound());

    // Drawn while selected: the outline and six handles.
    box.interactiveRender(&target);
    EXPECT_EQ(target.count(QStringLiteral("renderInteractiveBox")), 1);
    EXPECT_EQ(target.count(QStringLiteral("renderControlPoint")), 6);
}

#endif

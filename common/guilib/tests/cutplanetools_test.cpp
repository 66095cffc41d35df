// The cut tools' base and registry, offscreen: per-plane setters and their signals, the origin,
// the base keyword through a real parser and its switch read back, the archive round trip, the
// rotation helper, the mode at the pick-radius boundary in a 640-pixel window, and the registry's
// order, look-ups and clones.
#include "guilib/src/cutplanetype.h"
#include "viewshape/src/cutplaneobject.h"

#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"

#include "module/src/parse.h"
#include "shared/src/archivebuffer.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kelvor3d;

namespace cutplanetools_test {

// Tools of the test: the base over a wedge and over one plane.
class WedgeTool : public CutPlaneObject {
public:
    explicit WedgeTool(QObject* parent = nullptr) : CutPlaneObject(new CPWedge, parent) {}
    QString getTypeName() const override { return QStringLiteral("TestWedge"); }
    QString getKeyword() const override { return QStringLiteral("testwedge"); }
    CutPlaneObject* clone(QObject* parent) const override { return new WedgeTool(parent); }
};

class PlaneTool : public CutPlaneObject {
public:
    explicit PlaneTool(QObject* parent = nullptr) : CutPlaneObject(new CPSimple, parent) {}
    QString getTypeName() const override { return QStringLiteral("TestPlane"); }
    QString getKeyword() const override { return QStringLiteral("testplane"); }
    CutPlaneObject* clone(QObject* parent) const override { return new PlaneTool(parent); }
};

bool modifyText(CutPlaneObject& tool, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    return tool.modify(parse);
}

constexpr double degree = 0.017453292519943295;

} // namespace cutplanetools_test

using namespace cutplanetools_test;

TEST(CutPlaneTools, SettersChangeTheirPlaneAndSignal)
{
    qRegisterMetaType<DVect3>("DVect3");
    WedgeTool tool;
    QSignalSpy changed(&tool, &CutPlaneObject::changed);
    QSignalSpy origin(&tool, &CutPlaneObject::originChanged);

    tool.setNormal(1, DVect3(0, 0, 2));
    EXPECT_EQ(tool.plane()->getNormal(1), DVect3(0, 0, 1));
    EXPECT_EQ(tool.plane()->getNormalUser(1), DVect3(0, 0, 2));
    EXPECT_EQ(tool.plane()->getNormal(0), DVect3(1, 0, 0));
    EXPECT_EQ(changed.count(), 1);
    // The derived vectors follow the new normal.
    EXPECT_TRUE(tool.plane()->isVertexOnFrontside(CPVertex(DVect3(1, -1, 1))));
    EXPECT_FALSE(tool.plane()->isVertexOnFrontside(CPVertex(DVect3(1, 1, -1))));

    tool.setDipDeg(0, 30.0);
    tool.setDipDirectionDeg(0, 90.0);
    EXPECT_NEAR(tool.plane()->getDip(0), 30.0 * degree, 1e-12);
    EXPECT_NEAR(tool.plane()->getDipDirection(0), 90.0 * degree, 1e-12);
    const DVect3 n = tool.plane()->getNormal(0);
    EXPECT_NEAR(n.x(), std::sin(30.0 * degree), 1e-12);
    EXPECT_NEAR(n.z(), std::cos(30.0 * degree), 1e-12);
    EXPECT_EQ(changed.count(), 3);

    tool.setOrigin(DVect3(1, 2, 3));
    ASSERT_EQ(origin.count(), 1);
    EXPECT_EQ(origin.at(0).at(0).value<DVect3>(), DVect3(1, 2, 3));
    EXPECT_EQ(changed.count(), 4);
    tool.setOrigin(DVect3(1, 2, 3)); // no change, no signal
    EXPECT_EQ(origin.count(), 1);
    EXPECT_EQ(changed.count(), 4);

    tool.renderRequired();
    EXPECT_EQ(changed.count(), 5);
}

TEST(CutPlaneTools, OriginKeywordSwitchAndArchive)
{
    PlaneTool tool;
    struct Case {
        const char* text;
        bool taken;
        DVect3 origin;
    };
    const Case cases[] = {
        {"origin (1,2,3)", true, DVect3(1, 2, 3)},
        {"ORIG (0.5,-2,1e3)", true, DVect3(0.5, -2, 1e3)},
        {"normal (1,0,0)", false, DVect3(0.5, -2, 1e3)},
        {"center (4,4,4)", false, DVect3(0.5, -2, 1e3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modifyText(tool, QString::fromLatin1(c.text)), c.taken) << c.text;
        EXPECT_EQ(tool.plane()->getOrigin(), c.origin) << c.text;
    }

    tool.setOrigin(DVect3(0.1, -2.5, 1e-7));
    const QStringList switches = tool.getCommandSwitches();
    ASSERT_EQ(switches.size(), 1);
    EXPECT_EQ(switches[0], QStringLiteral("origin (0.1,-2.5,1e-07)"));
    PlaneTool fresh;
    EXPECT_TRUE(modifyText(fresh, switches[0]));
    EXPECT_EQ(fresh.plane()->getOrigin(), tool.plane()->getOrigin());

    qRegisterMetaType<DVect3>("DVect3");
    PlaneTool restored;
    QSignalSpy origin(&restored, &CutPlaneObject::originChanged);
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(tool), restored, false));
    EXPECT_EQ(restored.plane()->getOrigin(), tool.plane()->getOrigin());
    EXPECT_EQ(origin.count(), 1);
}

TEST(CutPlaneTools, RotationHelperTurnsAboutTheRotationVector)
{
    PlaneTool tool;
    const double quarter = 2.0 * std::atan(1.0);
    struct Case {
        DVect3 angle;
        DVect3 v;
        DVect3 expected;
    };
    const Case cases[] = {
        {DVect3(0, 0, quarter), DVect3(1, 0, 0), DVect3(0, 1, 0)}, // right-handed about z
        {DVect3(0, 0, -quarter), DVect3(1, 0, 0), DVect3(0, -1, 0)},
        {DVect3(quarter, 0, 0), DVect3(0, 2, 0), DVect3(0, 0, 2)},    // the length is kept
        {DVect3(), DVect3(3, 4, 5), DVect3(3, 4, 5)},                 // no rotation
        {DVect3(0, 0, 2 * quarter), DVect3(0, 0, 7), DVect3(0, 0, 7)} // along the axis
    };
    for (const Case& c : cases) {
        const DVect3 got = tool.rotateAbout(nullptr, c.angle, c.v);
        EXPECT_LT((got - c.expected).mag(), 1e-12) << got.x() << " " << got.y() << " " << got.z();
    }
}

TEST(CutPlaneTools, ModeAtThePickRadius)
{
    int argc = 0;
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QGuiApplication>(argc, nullptr);
    // The pick radius is the window width / 64 in whole pixels (10 for 640 and 650, 11 for
    // 704); offsets stay clear of the circle by more than rounding.
    struct Case {
        int width;
        QPoint offset;
        int mode;
    };
    const Case cases[] = {
        {640, QPoint(0, 0), 1},  {640, QPoint(7, 7), 1},     {640, QPoint(-9, -4), 1},
        {640, QPoint(0, 9), 1},  {640, QPoint(10, 1), 18},   {640, QPoint(0, -11), 18},
        {640, QPoint(8, 7), 18}, {640, QPoint(-200, 0), 18}, {650, QPoint(-10, 1), 18},
        {650, QPoint(7, 7), 1},  {704, QPoint(10, 1), 1},    {704, QPoint(11, 1), 18},
    };
    for (const Case& c : cases) {
        View view;
        view.setWindowSize(QSize(c.width, 480));
        RenderTargetRecord target(&view, QSize(c.width, 480));
        PlaneTool tool;
        tool.setOrigin(view.getViewCenter());
        const DVect3 w = target.realToWindow(tool.plane()->getOrigin());
        const QPoint image(int(std::lround(w.x())), int(std::lround(w.y())));
        // The view centre falls on a pixel, to far less than the offsets leave clear.
        ASSERT_LT(std::hypot(w.x() - image.x(), w.y() - image.y()), 1e-6);
        const QPoint pos = image + c.offset;
        const double d = std::hypot(pos.x() - w.x(), pos.y() - w.y());
        EXPECT_EQ(tool.getModeFromPosition(&target, pos, false), c.mode)
            << c.width << ": " << c.offset.x() << "," << c.offset.y() << " at " << d;
    }
    PlaneTool tool;
    const QPoint image;
    EXPECT_EQ(tool.getModeFromPosition(nullptr, image, false), 0);
}

TEST(CutPlaneTools, RegistryKeepsOrderAndFindsByNameOrKeyword)
{
    EXPECT_EQ(CutPlaneRegistry::global_, nullptr);
    {
        CutPlaneRegistry registry;
        EXPECT_EQ(CutPlaneRegistry::global_, &registry);
        auto* plane = new PlaneTool(&registry);
        auto* wedge = new WedgeTool(&registry);
        registry.registerCutPlane(plane, true);
        registry.registerCutPlane(wedge, false);
        EXPECT_EQ(registry.size(), 2);
        EXPECT_EQ(registry.get(0), plane);
        EXPECT_EQ(registry.get(1), wedge);
        EXPECT_EQ(registry.get(2), nullptr);
        EXPECT_EQ(registry.get(-1), nullptr);
        EXPECT_EQ(registry.getDefault(), plane);
        struct Find {
            const char* text;
            CutPlaneObject* byName;
            CutPlaneObject* byKeyword;
        };
        const Find finds[] = {{"TestWedge", wedge, wedge}, {"testwedge", wedge, wedge},
                              {"TESTPLANE", plane, plane}, {"Plane", nullptr, nullptr},
                              {"wedge", nullptr, nullptr}, {"", nullptr, nullptr}};
        for (const Find& f : finds) {
            EXPECT_EQ(registry.find(QString::fromLatin1(f.text)), f.byName) << f.text;
            EXPECT_EQ(registry.findKeyword(QString::fromLatin1(f.text)), f.byKeyword) << f.text;
        }

        // A clone is a default tool of the prototype's class, whatever the prototype's state.
        wedge->setNormal(0, DVect3(0, 0, 1));
        wedge->setOrigin(DVect3(5, 5, 5));
        QObject owner;
        std::unique_ptr<CutPlaneObject> made(registry.create(QStringLiteral("testWEDGE"), &owner));
        ASSERT_NE(made, nullptr);
        EXPECT_NE(dynamic_cast<WedgeTool*>(made.get()), nullptr);
        EXPECT_EQ(made->parent(), &owner);
        EXPECT_EQ(made->plane()->getNormal(0), DVect3(1, 0, 0));
        EXPECT_EQ(made->plane()->getOrigin(), DVect3());
        EXPECT_EQ(registry.create(QStringLiteral("Octant"), &owner), nullptr);
        made.reset();
    }
    EXPECT_EQ(CutPlaneRegistry::global_, nullptr);
}

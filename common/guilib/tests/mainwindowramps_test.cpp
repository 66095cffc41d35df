// The main window's start-up, offscreen: it registers the seven built-in colour ramps in their
// order under their keywords, and a second start adds none.
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"

#include "viewframe/src/colorramp.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

namespace {

using kelvorxd::ColorRamp;
using kelvorxd::ColorRampRegistry;

class RampWindow : public kelvorxd::FullMainWindow {
public:
    void build() { initialize(); }
};

class MainWindowRamps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("mainwindowramps_test"); }
    static void TearDownTestSuite() { suite_.stop(); }

    static inline guitest::SuiteApplication<kelvorxd::KelvorApplication> suite_;
};

QStringList registered()
{
    QStringList out;
    for (const ColorRamp* r : ColorRampRegistry::instance().getRamps())
        out << r->getKeyword() + "=" + r->getName() + (r->getCustom() ? " custom" : "");
    return out;
}

TEST_F(MainWindowRamps, TheBuiltInRampsInOrder)
{
    const QStringList seven{"rainbow=Rainbow",     "grayscale=Grayscale",
                            "bwr=Blue-White-Red",  "bcwyr=Blue-Cyan-White-Yellow-Red",
                            "gwr=Green-White-Red", "wr=White-Red",
                            "wb=White-Blue"};
    {
        RampWindow window;
        window.build();
        EXPECT_EQ(registered(), seven);
        // Contouring finds them by keyword, in any case.
        const ColorRamp* bwr = ColorRampRegistry::instance().find("BWR");
        ASSERT_NE(bwr, nullptr);
        EXPECT_EQ(bwr->getColor(1.0).rgb(), qRgb(150, 0, 0));
    }
    RampWindow again;
    again.build();
    EXPECT_EQ(registered(), seven);
}

} // namespace

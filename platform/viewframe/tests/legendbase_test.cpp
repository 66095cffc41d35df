// The legend base: the default caption look, and lines drawn at the mark in the current text
// attribute's font scaled to the legend's width, moving the mark on request.
#include "viewframe/src/legendbase.h"
#include "viewframe/tests/widgetsuite.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;

namespace {

// A legend of a set width with an indent of 30 pixels per level.
class TestLegend : public LegendBase {
public:
    explicit TestLegend(int width) : width_(width) {}
    QSize getSize() const override { return QSize(width_, 400); }
    int getIndent() const override { return 30; }

private:
    int width_;
};

// The leftmost and topmost columns and rows holding a pixel other than white.
QRect inked(const QImage& image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                r |= QRect(x, y, 1, 1);
        }
    }
    return r;
}

} // namespace

TEST(LegendBaseTest, DefaultFontUsesTheLegendParts)
{
    AttText t;
    t.setSize(40);
    t.setColor(Qt::red);
    LegendBase::setDefaultFont(t);
    EXPECT_EQ(t.getCommandSwitches(),
              (QStringList{QStringLiteral("on"), QStringLiteral("size 12"), QStringLiteral("family \"Arial\""),
                           QStringLiteral("style normal"), QStringLiteral("color black")}));
}

// Fonts need an application.
class LegendBaseDraw : public viewframetest::WidgetSuite {};

TEST_F(LegendBaseDraw, AddDrawsAtTheMarkAndAdvances)
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    TestLegend legend(500);
    AttText text;
    LegendBase::setDefaultFont(text);
    text.setSize(40); // 20 pixels at a width of 500
    text.setColor(Qt::blue);
    legend.setAttText(text);
    legend.incrementMark(50);
    QPainter painter(&image);
    const QFontMetrics first = legend.add(painter, QStringLiteral("HHH"), 2, false);
    EXPECT_EQ(painter.font().pixelSize(), 20);
    EXPECT_EQ(legend.getMark(), 50);
    const QFontMetrics second = legend.add(painter, QStringLiteral("HHH"), 2, true);
    EXPECT_EQ(legend.getMark(), 50 + second.height());
    EXPECT_EQ(first.height(), second.height());
    painter.end();
    // The text lies right of the indent (2 levels of 30) and below the mark.
    const QRect ink = inked(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 60);
    EXPECT_LE(ink.left(), 66);
    EXPECT_GE(ink.top(), 50);
    EXPECT_LE(ink.bottom(), 50 + second.height());
    // In the attribute's colour.
    bool blue = false;
    for (int y = ink.top(); y <= ink.bottom() && !blue; ++y) {
        for (int x = ink.left(); x <= ink.right() && !blue; ++x)
            blue = image.pixel(x, y) == qRgb(0, 0, 255);
    }
    EXPECT_TRUE(blue);
    legend.clear();
    EXPECT_EQ(legend.getMark(), 0);
}

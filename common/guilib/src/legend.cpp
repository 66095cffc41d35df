/*
 * Draws the plot's legend and keeps its state: placement, size and position in percent of the
 * plot, text attributes, and the pixel frame extent_. Every way of changing the geometry (words,
 * archive, settings, panels, mouse) ends in LegendGeometry, which applies the bounds; the Legend
 * setters add signals to it, while load runs it silently. Drawing takes two calls: render moves
 * the painter into the legend's frame and writes from the top down, advancing mark_, and
 * renderLast pins the customer lines to the bottom and moves the painter back. Whatever is drawn
 * between the two uses the same frame and the same mark_.
 */
#include "guilib/src/legend.h"

#include "guilib/src/buildconstants.h"
#include "guilib/src/kelvorapplication.h"

#include "viewshape/src/display.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/rendertarget.h"

#include "guiengine/src/claimprogram.h"
#include "kernel/interface/iparse.h"
#include "kernel/interface/iprocesslist.h"
#include "kernel/interface/iprogram.h"
#include "base/src/basetostring.h"
#include "shared/src/archive.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtCore/QSettings>
#include <QtCore/QTime>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kelvorxd {

// At most one legend is the default: the last one built with def set. Its destructor sets this
// back to null, so users must expect null.
Legend* Legend::default_ = nullptr;

namespace {

namespace legendAtt = attvalues;

// Positions and sizes are percentages of the plot, not pixels. The highest position, 95, lies
// above 100 less the smallest width, 75, and the smallest height, 92, so a start alone can be in
// range while its far end is not; the setters therefore look at both together.
constexpr int legendMinPos = 0, legendMaxPos = 95;
constexpr int legendMinWidth = 25, legendMaxWidth = 50;
constexpr int legendMinHeight = 8, legendMaxHeight = 100;
// Stands for "no step given". All bits set cannot be confused with step 0, which is a real step.
constexpr quint64 legendNoStep = ~quint64(0);

// The engine's view of the processes: the active ones by name, each at the model's step (the
// processes cycle together); the engine's process list keeps no model time per process, so it
// gives no model-time lines.
class LegendEngineProcesses : public LegendProcessSource {
public:
    // The claim is held until the function returns, and both the list and the step are reached
    // while it is held. Without a process list the result is empty, and render then writes no step
    // lines.
    QList<QPair<QString, quint64>> getStepNumbers() const override
    {
        QList<QPair<QString, quint64>> steps;
        ClaimProgram claim;
        const auto* list = kelvor::findInterface<IProcessList>(claim.program());
        if (!list)
            return steps;
        const quint64 step = claim->getStep();
        for (const QString& name : list->getProcessNames(true))
            steps.append({name, step});
        return steps;
    }
    QList<QPair<QString, double>> getModelTimes() const override { return {}; }
};

// Hands out a reference to the pointer itself, so setProcessSource can assign through it and
// legendProcesses can read it. Being a function static, it is ready even for callers that run
// during static initialisation.
const LegendProcessSource*& legendProcessSource()
{
    static const LegendProcessSource* source = nullptr;
    return source;
}

// A null source means the engine's view, so callers always get a usable object and need no test of
// their own.
const LegendProcessSource& legendProcesses()
{
    static const LegendEngineProcesses engine;
    const LegendProcessSource* source = legendProcessSource();
    return source ? *source : engine;
}

// The parts of a text attribute that its words and panels offer.
enum class LegendTextUses { Title, Heading, Full };

// Switches the parts on or off without giving them values; for Title and Heading the values come
// from setLegendLook. The Full case instead leaves everything to the default font that other
// legend entries use.
void setLegendUses(AttText& text, LegendTextUses uses)
{
    switch (uses) {
    case LegendTextUses::Title: // on flag, colour, size, family, style
        text.setUsesText(false);
        text.setUsesBool(true);
        break;
    case LegendTextUses::Heading: // size and colour only
        text.setUsesText(false);
        text.setUsesBool(false);
        text.setUsesFamily(false);
        text.setUsesStyle(false);
        break;
    case LegendTextUses::Full:
        LegendBase::setDefaultFont(text);
        break;
    }
}

void setLegendLook(AttText& text, int size, const QString& family, AttText::Style style)
{
    text.setSize(size);
    text.setFamily(family);
    text.setStyle(style);
    text.setColor(Qt::black);
    text.setBool(true);
}

// The heading and copyright turn black or white for good when their colour is too close to the
// background's (the component differences, 0 to 1 each, adding up to less than 1.4).
void keepLegendContrast(AttText& text, const QColor& background)
{
    // On a white background, a grey of 0.6 differs by 3 x 0.4 = 1.2 and turns black, while a grey
    // of 0.5 differs by 1.5 and stays. The choice of black or white goes by QColor's value, the
    // largest component, so a pure blue background counts as light and gets black text.
    const QColor c = text.getColor();
    const double d = std::abs(c.redF() - background.redF()) +
                     std::abs(c.greenF() - background.greenF()) +
                     std::abs(c.blueF() - background.blueF());
    if (d < 1.4)
        text.setColor(background.value() > 127 ? QColor(Qt::black) : QColor(Qt::white));
}

bool legendFontHasSize(const QFont& font)
{
    // QFont gives -1 for the unit it was not set in, so one positive size is enough. A font with
    // neither is not drawn with.
    return font.pixelSize() > 0 || font.pointSize() > 0;
}

QString legendCapitalised(const QString& name)
{
    return name.left(1).toUpper() + name.mid(1);
}

// The position and size of a legend with the setters' bounds. Each setter reports the values
// it changed through changedX/Y/Width/Height, in the order it changed them.
struct LegendGeometry {
    // References to the owner's members: a setter writes straight through them, and the object
    // must not outlive its owner. It is meant to be built for one change and dropped.
    QPoint& pos;
    QSize& size;
    bool floating;
    // The callbacks do nothing by default, which is what makes a geometry built without them
    // silent, as load needs.
    std::function<void(int)> changedX = [](int) {};
    std::function<void(int)> changedY = [](int) {};
    std::function<void(int)> changedWidth = [](int) {};
    std::function<void(int)> changedHeight = [](int) {};

    // One side: the extent (width or height) changes, moving the start (x or y) back when the
    // end passes 100 and taking the extent down again when the start cannot give way.
    static void setExtent(int e, int& start, int& extent, int minExtent, int maxExtent,
                          const std::function<int(int)>& cap,
                          const std::function<void(int)>& extentChanged,
                          const std::function<void(int)>& startChanged)
    {
        // The cap comes before the clamp, so the minimum wins over the cap. An extent that ends up
        // unchanged returns at once and reports nothing.
        e = std::clamp(cap(e), minExtent, maxExtent);
        if (e == extent)
            return;
        while (true) {
            extent = e;
            extentChanged(extent);
            if (start + extent <= 100)
                return;
            // For example, a width going from 25 to 50 at x = 66 would end at 116, so the start
            // moves back to 100 - 50 = 50 and the legend ends exactly at 100. Both changes are
            // reported, the width first.
            const int s = std::clamp(100 - extent, legendMinPos, legendMaxPos);
            if (s == start)
                return;
            start = s;
            startChanged(start);
            if (start + extent <= 100)
                return;
            e = std::clamp(cap(100 - start), minExtent, maxExtent);
            if (e == extent)
                return;
        }
    }
    // A floating legend may be at most four times as wide as it is high, in percent: at height 8,
    // a width of 50 is cut to 32. The height is copied when the cap is made, and the cap acts only
    // when a width is set; a later change of height does not narrow the legend.
    std::function<int(int)> widthCap() const
    {
        const bool f = floating;
        const int h = size.height();
        return [f, h](int w) { return f ? std::min(w, 4 * h) : w; };
    }
    void setWidth(int w)
    {
        // setExtent works on local copies, and the store functions write each new value to the
        // members before reporting it, so a receiver of the signal already reads the new size or
        // position.
        int width = size.width();
        int x = pos.x();
        const auto storeWidth = [&](int v) {
            size.setWidth(v);
            changedWidth(v);
        };
        const auto storeX = [&](int v) {
            pos.setX(v);
            changedX(v);
        };
        setExtent(w, x, width, legendMinWidth, legendMaxWidth, widthCap(), storeWidth, storeX);
    }
    void setHeight(int h)
    {
        int height = size.height();
        int y = pos.y();
        const auto storeHeight = [&](int v) {
            size.setHeight(v);
            changedHeight(v);
        };
        const auto storeY = [&](int v) {
            pos.setY(v);
            changedY(v);
        };
        // The height has no tie to the width, so its cap hands the value back as it is.
        setExtent(
            h, y, height, legendMinHeight, legendMaxHeight, [](int v) { return v; }, storeHeight,
            storeY);
    }
    void setX(int x)
    {
        x = std::clamp(x, legendMinPos, legendMaxPos);
        if (x == pos.x())
            return;
        pos.setX(x);
        changedX(x);
        // Moving right first costs width, and at the minimum width the start gives way again. With
        // width 40, setX(80) asks for width 20, gets 25, and 80 + 25 is past 100, so x goes back
        // to 75; xChanged is then sent for 80 and for 75.
        if (x + size.width() > 100)
            setWidth(100 - x);
    }
    void setY(int y)
    {
        y = std::clamp(y, legendMinPos, legendMaxPos);
        if (y == pos.y())
            return;
        pos.setY(y);
        changedY(y);
        // Same as for x: with height 50, setY(60) leaves a height of 40.
        if (y + size.height() > 100)
            setHeight(100 - y);
    }
};

// Keywords of "plot legend"; the blanks are ignored by the matcher.
constexpr const char* legendWords =
    "active   ,placement,size     ,position  ,heading  ,step     ,time-real,"
    "time-model,title-customer,copyright,view-info,view-dip";
// Must stand in the order of the Placement values, because modify turns the keyword's number into
// a placement by taking one off.
constexpr const char* legendPlacementWords = "left,right,floating";

// The reverse of the keywords above: what it returns must be readable by modify. Any value that is
// neither right nor floating is written as left.
const char* legendPlacementWord(Legend::Placement p)
{
    switch (p) {
    case Legend::LegendRight:
        return "right";
    case Legend::LegendFloat:
        return "floating";
    case Legend::LegendLeft:
        break;
    }
    return "left";
}

using kelvor::Label;

// Labels of older project files, read and dropped: text attributes of parts the legend no
// longer draws, the line of its former separator and a former switch.
constexpr const char* legendOldTextLabels[] = {"Program", "Version", "Company", "Date",
                                               "Cycle",   "Units",   "Job",     "Subtitle",
                                               "Camera",  "Footer"};
constexpr const char* legendOldLineLabel = "Separator";
constexpr const char* legendOldBoolLabel = "ShowDate";

} // namespace

void Legend::setProcessSource(const LegendProcessSource* source)
{
    // Only the pointer is kept, and it serves all legends. The source must stay alive until
    // another one, or null for the engine's, has been set.
    legendProcessSource() = source;
}

Legend::Legend(AttLine* outline, QObject* parent, bool def) : QObject(parent), outline_(outline)
{
    // Each attribute learns which parts it has before clear gives it values. The signals are
    // connected before clear too, so the legend follows its attributes from the start.
    setLegendUses(title_, LegendTextUses::Title);
    setLegendUses(caption_, LegendTextUses::Full);
    setLegendUses(heading_, LegendTextUses::Heading);
    setLegendUses(copyright_, LegendTextUses::Heading);
    for (AttText* t : {&step_, &time_, &modelTime_, &customer_, &viewInfo_})
        setLegendUses(*t, LegendTextUses::Full);
    for (AttText* t : {&title_, &caption_, &heading_, &copyright_, &step_, &time_, &modelTime_,
                       &customer_, &viewInfo_})
        connect(t, &Entity::changed, this, &Legend::changed);
    // setViewDip sends only its own signal and relies on this connection for changed(). The other
    // setters send changed() themselves.
    connect(this, &Legend::viewDipChanged, this, &Legend::changed);
    clear();
    if (def)
        default_ = this;
}

Legend::~Legend()
{
    // A newer default legend may have taken the place, and destroying an older one must not remove
    // it.
    if (default_ == this)
        default_ = nullptr;
}

void Legend::clear()
{
    setShow(true);
    setPlacement(LegendLeft);
    // Size is set before position. Growing may push x or y back, so the position comes last and
    // stands: 66 + 25 = 91 and 40 + 50 = 90 both fit, and nothing moves after that. The customer's
    // two lines are not touched here.
    setWidth(25);
    setHeight(50);
    setX(66);
    setY(40);
    mark_ = 0;
    indent_ = 0;
    stepNumber_ = legendNoStep;
    setViewDip(false);
    setLegendLook(title_, 48, QStringLiteral("Times New Roman"), AttText::BoldStyle);
    LegendBase::setDefaultFont(caption_);
    setLegendLook(heading_, 80, QStringLiteral("Times New Roman"), AttText::BoldItalicStyle);
    setLegendLook(copyright_, 28, QStringLiteral("Arial"), AttText::NormalStyle);
    for (AttText* t : {&step_, &time_, &modelTime_, &customer_, &viewInfo_}) {
        LegendBase::setDefaultFont(*t);
        t->setBool(false);
    }
}

QSize Legend::getSize() const
{
    // Pixels, from the frame the legend is drawn in. The percentages the user sets are in size_,
    // so the two must not be mixed.
    return extent_.size();
}

int Legend::getMark() const
{
    // The mark is the distance in pixels from the legend's top down to where writing has got to.
    // render sets it back to 0, and each line drawn moves it on.
    return mark_;
}

void Legend::incrementMark(int pixels)
{
    mark_ += pixels;
}

int Legend::getIndent() const
{
    return indent_;
}

QVector3D Legend::getTextPosition(int level) const
{
    // Each level moves the text right by one indent, and a visible outline adds its own width so
    // that text does not run into it. With indent 20, level 1 and an outline of width 2, x is 22.
    float x = float(indent_ * level);
    if (outline_ && outline_->getBool())
        x += outline_->getWidth();
    return QVector3D(x, float(mark_), 0.0f);
}

const AttText& Legend::defaultTitle() const
{
    return title_;
}

const AttText& Legend::defaultCaption() const
{
    return caption_;
}

void Legend::addLine(QPainter& painter, int height)
{
    // The line runs in the middle of the height given, and the mark moves by exactly that height:
    // for 7 it goes down 3 before the line and 4 after it, so odd heights lose no pixel.
    mark_ += height / 2;
    const int x1 = indent_;
    const int x2 = extent_.width() - indent_;
    // At width 0 both ends meet and no line is drawn, though the mark still moves. The pen is
    // saved and restored so that text drawn later keeps its own.
    if (x1 != x2) {
        painter.save();
        painter.setPen(outline_ ? outline_->getPen(painter.window().size()) : QPen());
        painter.drawLine(QPoint(x1, mark_), QPoint(x2, mark_));
        painter.restore();
    }
    mark_ += height - height / 2;
}

void Legend::reset() {}

void Legend::setCustomerTitle(const QString& line1, const QString& line2)
{
    // Either line may be empty; renderLast leaves out an empty one and gives it no room.
    customer1_ = line1;
    customer2_ = line2;
}

void Legend::setStepNumber(quint64 step)
{
    // Serves as a switch in render: step lines appear only once a step has been set. The numbers
    // written there come from the process source, not from this value.
    stepNumber_ = step;
}

void Legend::outputViewInfo(QPainter& painter, const IView* view)
{
    if (!viewInfo_.getBool() || !view)
        return;
    // The attribute is chosen once, ahead of the lines, and all the add calls below write with it.
    setAttText(viewInfo_);
    const auto line = [&](const QString& text) { add(painter, text, 1, true); };
#if KELVOR_DIM == 3
    line(QStringLiteral("Center: %1").arg(toQString(view->getViewCenter(), 0, 'g', 3)));
    if (viewDip_) {
        const DVect3 orientation(view->getDip(), view->getDipDirection(), view->getRoll());
        line(QStringLiteral("Dip/DD/Roll: %1").arg(toQString(orientation, 0, 'f', 1)));
        line(QStringLiteral("Distance: %1").arg(toQString(view->getDistance(), 0, 'g')));
    } else {
        line(QStringLiteral("Eye: %1").arg(toQString(view->getEyePosition(), 0, 'g', 3)));
        line(QStringLiteral("Roll: %1").arg(toQString(view->getRoll(), 0, 'f', 1)));
    }
    line((view->getPerspective() ? QStringLiteral("Perspective") : QStringLiteral("Orthographic")) +
         QStringLiteral(" Projection"));
    line(QStringLiteral("Magnification %1").arg(toQString(view->getMagnification())));
#else
    // Each axis as its range: x1 to x2, y1 to y2.
    const DExtent2 e = view->getActualExtent();
    line(QStringLiteral("Extent X: %1").arg(toQString(DVect2(e.tx1_, e.tx2_), 12, 'g', 5)));
    line(QStringLiteral("Extent Y: %1").arg(toQString(DVect2(e.ty1_, e.ty2_), 12, 'g', 5)));
#endif
    // Closes the block with a separator in proportion to the text: for a legend of 400 by 600
    // pixels and size 40, min(400, 600) x 40 / 1000 gives 16 pixels.
    const QSize s = getSize();
    addLine(painter, int(std::min(s.width(), s.height()) * viewInfo_.getSize() / 1000.0));
}

// ---- mouse ----

int Legend::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    Q_UNUSED(pressed)
    if (!on_)
        return 0;
    // The mouse counts from the window's top and extent_ from its bottom, so y is turned over.
    // From here on extent_.top() is the legend's lower edge.
    const int h = target ? target->getWindowSize().height() : 0;
    const int x = pos.x();
    const int y = h - pos.y();
    const float w = outline_ ? outline_->getWidth() : 0.0f;
    // How near to an edge the mouse must be: twice the outline's width, but at least 4 pixels, so
    // thin or absent outlines can still be caught. Width 1 gives 4 and width 3 gives 6.
    int t = int(2.0f * w);
    if (t < 5)
        t = 4;
    // The far edges are start plus size. QRect::right() and bottom() would give one pixel less.
    const int x1 = extent_.left();
    const int x2 = extent_.left() + extent_.width();
    const int y1 = extent_.top();
    const int y2 = extent_.top() + extent_.height();
    if (x < x1 - t || x > x2 + t || y < y1 - t || y > y2 + t)
        return 0;
    const bool left = std::abs(x - x1) <= t;
    const bool right = std::abs(x - x2) <= t;
    const bool bottom = std::abs(y - y1) <= t;
    const bool top = std::abs(y - y2) <= t;
    const bool floating = placement_ == LegendFloat;
    // Corners are asked before edges, because a corner also meets the test for each of its two
    // edges. The numbers returned are the cases of interactiveMove: 1 moves, 3 to 6 are left,
    // right, bottom and top, and 7 to 10 are the corners.
    if (floating && bottom && left)
        return 9;
    if (floating && bottom && right)
        return 10;
    if (floating && top && left)
        return 7;
    if (floating && top && right)
        return 8;
    if (floating && bottom)
        return 5;
    if (floating && top)
        return 6;
    // A docked legend can be resized only at the side that faces the plot: the right edge when
    // docked left, the left edge when docked right. Its height cannot be dragged at all.
    if (left && placement_ != LegendLeft)
        return 3;
    if (right && placement_ != LegendRight)
        return 4;
    if (x > x1 && x < x2 && y > y1 && y < y2)
        return 1;
    return 0;
}

QString Legend::getInteractiveMessage(RenderTarget* target, int mode) const
{
    if (mode == 1)
        return QStringLiteral("Left Drag: move");
    // Covers all edges and corners at once; the other modes get the base class's message.
    if (mode >= 3 && mode <= 10)
        return QStringLiteral("Left Drag: resize");
    return InteractiveTarget::getInteractiveMessage(target, mode);
}

void Legend::interactiveRender(RenderTarget* target)
{
    if (!on_ || !target)
        return;
    const QSize window = target->getWindowSize();
    const double w = outline_ ? double(outline_->getWidth()) : 0.0;
    const QColor colour = outline_ ? outline_->getColor() : QColor(Qt::black);
    // The drawing state changed below is put back by popAll at the end, so the two must stay
    // paired, with no return in between.
    target->pushAll();
    target->setViewport(0, 0, window.width(), window.height());
    target->setupTwoDimensionalTransformation(RenderTarget::near_win_);
    // On a docked legend the side facing the plot is moved out by the outline's width as well, so
    // the frame goes around the outline there. A floating legend takes 1.5 on both sides.
    const double leftInset = placement_ == LegendRight ? w + 1.5 : 1.5;
    const double rightInset = placement_ == LegendLeft ? w + 0.5 : 1.5;
    const double x1 = extent_.left() - leftInset + 1.0;
    const double x2 = extent_.left() + extent_.width() + rightInset;
    const double y1 = extent_.top() - 0.5;
    const double y2 = extent_.top() + extent_.height() + 1.5;
    target->setColor(colour);
    target->setLineWidth(float(std::max(w, 1.0)));
    target->begin(RenderTarget::LineLoopObject);
    target->setVertex(x1, y1);
    target->setVertex(x2, y1);
    target->setVertex(x2, y2);
    target->setVertex(x1, y2);
    target->end();
    const double xm = (x1 + x2) / 2.0;
    const double ym = (y1 + y2) / 2.0;
    // Eight handles, at the corners and the middles of the sides, in the same places where
    // getModeFromPosition offers a resize to a floating legend.
    const std::pair<double, double> points[] = {{x1, y1}, {xm, y1}, {x2, y1}, {x2, ym},
                                                {x2, y2}, {xm, y2}, {x1, y2}, {x1, ym}};
    for (const auto& [px, py] : points)
        target->renderControlPoint(QPoint(int(std::lround(px)), int(std::lround(py))), 4, false);
    target->popAll();
}

void Legend::interactiveStart(RenderTarget* target, Qt::MouseButton button,
                              Qt::KeyboardModifiers modifiers)
{
    // Only the left button drags. Setting mode 0 makes later moves fall through the switch in
    // interactiveMove.
    if (button != Qt::LeftButton) {
        setMode(0);
        return;
    }
    if (!on_)
        return;
    InteractiveTarget::interactiveStart(target, button, modifiers);
    // The originals are the fixed base of the whole drag: every move is worked out from them, and
    // an abort goes back to them. startPosition_ is kept apart because a docked legend's stored
    // position is not where it is seen.
    originalPlacement_ = placement_;
    originalPosition_ = position_;
    originalSize_ = size_;
    startPosition_ = position_;
    if (placement_ == LegendFloat)
        return;
    // A docked legend starts from where it stands: its middle at the mouse's height.
    const int h = std::max(target ? target->getWindowSize().height() : 1, 1);
    // In percent from the bottom. In a window 500 high, a press 100 below the top gives 80; a
    // legend of height 50 would start at 55 and is held at 50, so that it stays whole.
    const int ym = (h - getStartPosWin().y()) * 100 / h;
    const int y = std::clamp(ym - size_.height() / 2, 0, std::max(100 - size_.height(), 0));
    startPosition_ = placement_ == LegendLeft ? QPoint(0, y) : QPoint(100 - size_.width(), y);
}

void Legend::interactiveMove(RenderTarget* target)
{
    const QSize window = target ? target->getWindowSize() : QSize(1, 1);
    const int ww = std::max(window.width(), 1);
    const int wh = std::max(window.height(), 1);
    const QPoint offset = getOffsetWin();
    // The offset runs from the start of the drag, not from the last move, so nothing adds up from
    // one call to the next. It becomes a whole percentage, and dy changes sign because positions
    // count upwards.
    const int dx = offset.x() * 100 / ww;
    const int dy = -offset.y() * 100 / wh;
    const QPoint o = originalPosition_;
    const QSize os = originalSize_;
    // The far edge stays where it was: the start follows the size the setter kept.
    const auto left = [&] {
        // Limits the change to what the size range and the plot's left edge allow. With x 60,
        // width 30 and a pull of 40 to the left, d is -20: the width becomes 50 and x becomes 60 +
        // 30 - 50 = 40, leaving the right edge at 90.
        const int d = std::max(std::max(std::min(dx, os.width() - 5), os.width() - 50), -o.x());
        setWidth(os.width() - d);
        // Uses the width after the setter, which may have held it at a limit. Pushing the same
        // edge right by 20 asks for width 10 and gets 25, so x is 65 and the right edge is still
        // at 90.
        setX(std::clamp(o.x() + os.width() - size_.width(), legendMinPos, legendMaxPos));
    };
    // The limit keeps the end at 100 or less, so setWidth has no reason to move x: from x 60 and
    // width 30, a pull of 25 is cut to 10.
    const auto right = [&] { setWidth(os.width() + std::min(dx, 100 - os.width() - o.x())); };
    const auto bottom = [&] {
        const int d = std::max(std::max(std::min(dy, os.height() - 5), -o.y()), os.height() - 100);
        setHeight(os.height() - d);
        setY(std::clamp(o.y() + os.height() - size_.height(), legendMinPos, legendMaxPos));
    };
    const auto top = [&] { setHeight(os.height() + std::min(dy, 100 - os.height() - o.y())); };
    switch (getMode()) {
    case 1: {
        // The height of the legend is kept whole within the plot, so the setY below never has to
        // shorten it.
        const int ny = std::clamp(startPosition_.y() + dy, 0, std::max(100 - size_.height(), 0));
        const int nx = startPosition_.x() + dx;
        // Pulling past a side docks the legend there, and pulling back sets it free again within
        // the same drag. With width 25 starting at x 66, a move of 9 ends at 100 and still floats,
        // while 10 docks it right.
        if (nx < 0) {
            setPlacement(LegendLeft);
        } else if (nx + size_.width() > 100) {
            setPlacement(LegendRight);
        } else {
            setPlacement(LegendFloat);
            setX(nx);
            setY(ny);
        }
        break;
    }
    case 3:
        left();
        break;
    case 4:
        right();
        break;
    case 5:
        bottom();
        break;
    case 6:
        top();
        break;
    case 7:
        // On a corner the height goes first, because the width's cap for a floating legend is four
        // times the height at that moment.
        top();
        left();
        break;
    case 8:
        top();
        right();
        break;
    case 9:
        bottom();
        left();
        break;
    case 10:
        bottom();
        right();
        break;
    default:
        break;
    }
}

void Legend::interactiveAbort(RenderTarget* target)
{
    InteractiveTarget::interactiveAbort(target);
    setPlacement(originalPlacement_);
    setWidth(originalSize_.width());
    setHeight(originalSize_.height());
    // The position follows the size, since a growing width or height may have moved x or y back.
    setX(originalPosition_.x());
    setY(originalPosition_.y());
}

void Legend::interactiveFinish(RenderTarget* target)
{
    InteractiveTarget::interactiveFinish(target);
    // A drag that ends docked may have floated on the way and left its passing position behind.
    // The position from before the drag is put back, so that is where the legend stands when it
    // next floats.
    if (getMode() == 1 && placement_ != LegendFloat) {
        setX(originalPosition_.x());
        setY(originalPosition_.y());
    }
}

// ---- setters ----

void Legend::setShow(bool b)
{
    // An unchanged value sends no signal. The same holds for the setters below, and it lets a
    // control that both calls a setter and listens to its signal come to rest.
    if (b == on_)
        return;
    on_ = b;
    Q_EMIT showChanged(b);
    Q_EMIT changed();
}

void Legend::setPlacement(int i)
{
    // Takes an int because words, archives and the list control all deliver one, and clamps it so
    // that no value outside the enumeration is ever stored.
    const Placement p = Placement(std::clamp(i, int(LegendLeft), int(LegendFloat)));
    if (p == placement_)
        return;
    placement_ = p;
    Q_EMIT placementChanged(int(p));
    Q_EMIT changed();
}

namespace {
// The legend's geometry, each change signalled with its own signal and changed().
LegendGeometry signallingLegendGeometry(QPoint& pos, QSize& size, bool floating, Legend* legend)
{
    // The floating flag is copied here, so a geometry must be built anew after a change of
    // placement; the four setters below do this on each call.
    LegendGeometry g{pos, size, floating};
    g.changedX = [legend](int v) {
        Q_EMIT legend->xChanged(v);
        Q_EMIT legend->changed();
    };
    g.changedY = [legend](int v) {
        Q_EMIT legend->yChanged(v);
        Q_EMIT legend->changed();
    };
    g.changedWidth = [legend](int v) {
        Q_EMIT legend->widthChanged(v);
        Q_EMIT legend->changed();
    };
    g.changedHeight = [legend](int v) {
        Q_EMIT legend->heightChanged(v);
        Q_EMIT legend->changed();
    };
    return g;
}
} // namespace

void Legend::setWidth(int w)
{
    signallingLegendGeometry(position_, size_, placement_ == LegendFloat, this).setWidth(w);
}

void Legend::setHeight(int h)
{
    signallingLegendGeometry(position_, size_, placement_ == LegendFloat, this).setHeight(h);
}

void Legend::setX(int x)
{
    signallingLegendGeometry(position_, size_, placement_ == LegendFloat, this).setX(x);
}

void Legend::setY(int y)
{
    signallingLegendGeometry(position_, size_, placement_ == LegendFloat, this).setY(y);
}

void Legend::setViewDip(bool b)
{
    if (b == viewDip_)
        return;
    viewDip_ = b;
    Q_EMIT viewDipChanged(b);
}

// ---- words ----

bool Legend::modify(const kelvor::IParse& par)
{
    // Everything is read first and taken only when the whole line has been read, so a line
    // with a bad word changes nothing.
    std::vector<std::function<void()>> actions;
    // One working copy for each attribute named. A word given twice on a line goes on changing the
    // same copy, and the later values add to the earlier ones.
    std::map<AttText*, std::unique_ptr<AttText>> texts;
    const auto text = [&](AttText& target, LegendTextUses uses) {
        std::unique_ptr<AttText>& copy = texts[&target];
        if (!copy) {
            copy = std::make_unique<AttText>();
            setLegendUses(*copy, uses);
            *copy = target;
        }
        if (!copy->modify(par))
            par.checkError(kelvor::IParse::rcBad);
    };
    const bool any = legendAtt::readWords(par, legendWords, [&](uint32_t word) {
        switch (word) {
        case 1: {
            const bool on = legendAtt::readBool(par);
            actions.push_back([this, on] { setShow(on); });
            break;
        }
        case 2: {
            // Keywords are counted from 1 and placements from 0, so "right" is keyword 2 and
            // placement 1.
            const int p = int(par.toKeyword(legendPlacementWords)) - 1;
            actions.push_back([this, p] { setPlacement(p); });
            break;
        }
        case 3: {
            const int w = par.toInt(nullptr, legendMinWidth, legendMaxWidth);
            const int h = par.toInt(nullptr, legendMinHeight, legendMaxHeight);
            actions.push_back([this, w, h] {
                setWidth(w);
                setHeight(h);
            });
            break;
        }
        case 4: {
            // Reading accepts up to 100, and the setter then holds the position at 95.
            const int x = par.toInt(nullptr, 0, 100);
            const int y = par.toInt(nullptr, 0, 100);
            actions.push_back([this, x, y] {
                setX(x);
                setY(y);
            });
            break;
        }
        case 5:
            text(heading_, LegendTextUses::Heading);
            break;
        case 6:
            text(step_, LegendTextUses::Full);
            break;
        case 7:
            text(time_, LegendTextUses::Full);
            break;
        case 8:
            text(modelTime_, LegendTextUses::Full);
            break;
        case 9:
            text(customer_, LegendTextUses::Full);
            break;
        case 10:
            text(copyright_, LegendTextUses::Heading);
            break;
        case 11:
            text(viewInfo_, LegendTextUses::Full);
            break;
        case 12: {
            const bool on = legendAtt::readBool(par);
            actions.push_back([this, on] { setViewDip(on); });
            break;
        }
        default:
            break;
        }
    });
    // The copies do not depend on each other, so their order does not matter. The actions do: size
    // and position affect one another, so they run in the order in which the words were typed.
    for (auto& [target, copy] : texts)
        *target = *copy;
    for (const auto& act : actions)
        act();
    return any;
}

QStringList Legend::getCommandSwitches() const
{
    const QString more = QStringLiteral("...");
    QStringList out;
    out << QStringLiteral("active ") + (on_ ? QStringLiteral("true") : QStringLiteral("false"));
    out << QStringLiteral("heading") << heading_.getCommandSwitches();
    out << QStringLiteral("copyright") << copyright_.getCommandSwitches();
    // A legend that is off is described by its flag and the two attributes above alone, so its
    // placement, size and optional lines do not appear in the command.
    if (!on_)
        return out;
    out << more << QStringLiteral("placement ") + QLatin1String(legendPlacementWord(placement_))
        << QStringLiteral("size %1,%2").arg(size_.width()).arg(size_.height());
    // The position has a meaning only for a floating legend, so it is left out for a docked one.
    if (placement_ == LegendFloat)
        out << QStringLiteral("position %1,%2").arg(position_.x()).arg(position_.y());
    out << more << QStringLiteral("step") << step_.getCommandSwitches();
    out << more << QStringLiteral("time-real") << time_.getCommandSwitches();
    out << more << QStringLiteral("time-model") << modelTime_.getCommandSwitches();
    out << more << QStringLiteral("title-customer") << customer_.getCommandSwitches();
    out << more << QStringLiteral("view-info") << viewInfo_.getCommandSwitches();
#if KELVOR_DIM == 3
    if (viewInfo_.getBool())
        out << more << QStringLiteral("view-dip ") + legendAtt::onOff(viewDip_);
#endif
    return out;
}

// ---- archive and settings ----

void Legend::save(kelvor::Archive2& a) const
{
    // Each label must match a case in restore. Placement comes before size because the width's cap
    // depends on floating, and size before position because growing can move the position. The
    // customer's lines are not saved.
    a.save("Active", on_);
    a.save("Placement", int(placement_));
    a.save("TargetSize", size_);
    a.save("Position", IVect2(position_.x(), position_.y()));
    a.saveObj("Title", title_);
    a.saveObj("Caption", caption_);
    a.saveObj("Heading", heading_);
    a.saveObj("Copyright", copyright_);
    a.saveObj("Step", step_);
    a.saveObj("Time", time_);
    a.saveObj("Customer", customer_);
    a.saveObj("View", viewInfo_);
    a.saveObj("ModelTime", modelTime_);
    a.save("ViewDip", viewDip_);
}

bool Legend::restore(kelvor::Archive2& a, uint64_t label)
{
    switch (label) {
    case Label("Active").encode_: {
        // Each value is read into a local first and passed through the setter, so archives meet
        // the same bounds and send the same signals as any other change.
        bool on = on_;
        a.restore(on);
        setShow(on);
        return true;
    }
    case Label("Placement").encode_: {
        int p = int(placement_);
        a.restore(p);
        setPlacement(p);
        return true;
    }
    case Label("TargetSize").encode_: {
        QSize s = size_;
        a.restore(s);
        setWidth(s.width());
        setHeight(s.height());
        return true;
    }
    case Label("Position").encode_: {
        IVect2 p(position_.x(), position_.y());
        a.restore(p);
        setX(p.x());
        setY(p.y());
        return true;
    }
    case Label("Title").encode_:
        return a.restoreObj(title_);
    case Label("Caption").encode_:
        return a.restoreObj(caption_);
    case Label("Heading").encode_:
        return a.restoreObj(heading_);
    case Label("Copyright").encode_:
        return a.restoreObj(copyright_);
    case Label("Step").encode_:
        return a.restoreObj(step_);
    case Label("Time").encode_:
        return a.restoreObj(time_);
    case Label("Customer").encode_:
        return a.restoreObj(customer_);
    case Label("View").encode_:
        return a.restoreObj(viewInfo_);
    case Label("ModelTime").encode_:
        return a.restoreObj(modelTime_);
    case Label("ViewDip").encode_: {
        bool on = viewDip_;
        a.restore(on);
        setViewDip(on);
        return true;
    }
    default:
        break;
    }
    // An old label's data still has to be read, or the archive would stand in the wrong place for
    // the next label. It goes into a scratch object, and true reports the label as known.
    for (const char* old : legendOldTextLabels) {
        if (label == kelvor::runtime_encode(old)) {
            AttText scratch;
            return a.restoreObj(scratch);
        }
    }
    if (label == kelvor::runtime_encode(legendOldLineLabel)) {
        AttLine scratch;
        return a.restoreObj(scratch);
    }
    if (label == kelvor::runtime_encode(legendOldBoolLabel)) {
        bool scratch = false;
        a.restore(scratch);
        return true;
    }
    // Tells the caller that the label does not belong to the legend.
    return false;
}

namespace {
QString legendGroupName(const QString& group)
{
    // load and store both take the name from here, so settings written with an empty group are
    // found again.
    return group.isEmpty() ? QStringLiteral("Legend") : group;
}
} // namespace

void Legend::load(QSettings& s, const QString& group)
{
    s.beginGroup(legendGroupName(group));
    // Each value's default is the current one, so a missing key changes nothing; only "view dip"
    // falls back to false. The members are set directly because the public setters would send
    // signals.
    on_ = s.value(QStringLiteral("show"), on_).toBool();
    placement_ = Placement(std::clamp(s.value(QStringLiteral("placement"), int(placement_)).toInt(),
                                      int(LegendLeft), int(LegendFloat)));
    // Both are read before any bounds are applied: the current members serve as defaults, and
    // setting the size can move the position.
    const QSize size = s.value(QStringLiteral("size"), size_).toSize();
    const QPoint pos = s.value(QStringLiteral("position"), position_).toPoint();
    // What was read goes through the setters' bounds (silently), so that a damaged file
    // cannot give a legend of negative size or one off the plot.
    LegendGeometry g{position_, size_, placement_ == LegendFloat};
    g.setWidth(size.width());
    g.setHeight(size.height());
    g.setX(pos.x());
    g.setY(pos.y());
    // Blocking the legend alone is not enough. The text attributes have listeners of their own,
    // such as the dip panel on viewInfo_, so each gets its own blocker. All are released when load
    // returns.
    const QSignalBlocker quiet(this);
    std::vector<std::unique_ptr<QSignalBlocker>> quietTexts;
    for (AttText* t : {&title_, &caption_, &heading_, &copyright_, &step_, &time_, &modelTime_,
                       &customer_, &viewInfo_})
        quietTexts.push_back(std::make_unique<QSignalBlocker>(t));
    title_.load(QStringLiteral("title"), s);
    caption_.load(QStringLiteral("caption"), s);
    heading_.load(QStringLiteral("heading"), s);
    copyright_.load(QStringLiteral("copyright"), s);
    step_.load(QStringLiteral("step"), s);
    time_.load(QStringLiteral("time"), s);
    modelTime_.load(QStringLiteral("model time"), s);
    customer_.load(QStringLiteral("customer"), s);
    viewInfo_.load(QStringLiteral("view info"), s);
    viewDip_ = s.value(QStringLiteral("view dip"), false).toBool();
    s.endGroup();
}

void Legend::store(QSettings& s, const QString& group) const
{
    // The keys must stay the same as in load, including those with a blank such as "model time".
    // endGroup must close the group, or the caller's later keys would land inside it.
    s.beginGroup(legendGroupName(group));
    s.setValue(QStringLiteral("show"), on_);
    s.setValue(QStringLiteral("placement"), int(placement_));
    s.setValue(QStringLiteral("size"), size_);
    s.setValue(QStringLiteral("position"), position_);
    title_.store(QStringLiteral("title"), s);
    caption_.store(QStringLiteral("caption"), s);
    heading_.store(QStringLiteral("heading"), s);
    copyright_.store(QStringLiteral("copyright"), s);
    step_.store(QStringLiteral("step"), s);
    time_.store(QStringLiteral("time"), s);
    modelTime_.store(QStringLiteral("model time"), s);
    customer_.store(QStringLiteral("customer"), s);
    viewInfo_.store(QStringLiteral("view info"), s);
    s.setValue(QStringLiteral("view dip"), viewDip_);
    s.endGroup();
}

// ---- controls ----

QList<AttributeWidget*> Legend::addControls(QWidget* parent, bool defaultFonts)
{
    QList<AttributeWidget*> panels;
    // Every panel made here enters the list in order of creation, which is the order the caller
    // receives.
    const auto panel = [&](const QString& title, const QString& explanation) {
        auto* w = new AttributeWidget(title, parent);
        w->setWhatsThis(explanation);
        panels << w;
        return w;
    };
    AttributeWidget* w = panel(
        QStringLiteral("Placement"),
        QStringLiteral("sets legend placement; options are \"Left,\" \"Right,\" and \"Floating\""));
    // The entries stand in the order of the Placement values, since the index is passed to
    // setPlacement as it is.
    w->addListTool({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Floating")},
                   int(placement_));
    w->addStretchTool(1);
    w->listConnect(this, &Legend::setPlacement, &Legend::placementChanged);

    w = panel(QStringLiteral("Width"),
              QStringLiteral("sets the width (as a percentage of plot width) of the legend"));
    w->addIntTool(size_.width(), legendMinWidth, legendMaxWidth);
    w->addStretchTool(1);
    w->intConnect(this, &Legend::setWidth, &Legend::widthChanged);

    w = panel(QStringLiteral("Height"),
              QStringLiteral("sets the height (as a percentage of plot height) of the legend"));
    w->addIntTool(size_.height(), legendMinHeight, legendMaxHeight);
    w->addStretchTool(1);
    w->intConnect(this, &Legend::setHeight, &Legend::heightChanged);

    w = panel(
        QStringLiteral("Position"),
        QStringLiteral(
            "sets the position (as a percentage of the plot area) of the bottom left corner of the "
            "legend when it is in a \"Floating\" position"));
    w->addIntTool(position_.x(), 0, 100);
    w->intConnect(this, &Legend::setX, &Legend::xChanged);
    w->addIntTool(position_.y(), 0, 100);
    w->intConnect(this, &Legend::setY, &Legend::yChanged);
    w->addStretchTool(1);

    panels << heading_.addControls(
        parent, QStringLiteral("Heading"),
        QStringLiteral("Font used to render the code name at the top of the legend"));
    panels << copyright_.addControls(
        parent, QStringLiteral("Copyright"),
        QStringLiteral("Font used to render the copyright notice at the top of the legend"));
    const QList<AttributeWidget*> view = viewInfo_.addControls(
        parent, QStringLiteral("View"),
        QStringLiteral("Font used to render plot camera view information in the legend"));
    panels << view;
#if KELVOR_DIM == 3
    // The dip switch is placed within the first view panel, so there must be one: front() on an
    // empty list is undefined.
    if (!view.isEmpty()) {
        auto* dip = new AttributeWidget(QStringLiteral("Dip DD"), view.front());
        dip->setWhatsThis(QStringLiteral(
            "If checked, outputs view information in terms of dip, dip direction, roll, "
            "and distance instead of eye position and up vector."));
        dip->addBoolTool(viewDip_);
        dip->addStretchTool(1);
        dip->boolConnect(this, &Legend::setViewDip, &Legend::viewDipChanged);
        // Follows the view information's own flag, now and on later changes, because the dip
        // choice has no effect while those lines are off.
        dip->setEnabled(viewInfo_.getBool());
        connect(&viewInfo_, &AttText::boolChanged, dip, &QWidget::setEnabled);
        view.front()->addAttributeWidget(dip);
    }
#endif
    panels << step_.addControls(
        parent, QStringLiteral("Step"),
        QStringLiteral("Font used to indicate the current step number in the legend"));
    panels << modelTime_.addControls(
        parent, QStringLiteral("Model Time"),
        QStringLiteral(
            "Font used to indicate the total time of all active processes in the legend"));
    panels << time_.addControls(
        parent, QStringLiteral("Time"),
        QStringLiteral(
            "Font used to indicate the real clock time the plot was rendered in the legend"));
    panels << customer_.addControls(
        parent, QStringLiteral("Customer Title"),
        QStringLiteral("Font used to render the customer title at the bottom of the legend"));
    // Title and caption are not drawn by the legend itself but are defaults for the plot items'
    // entries, so their panels come only on request.
    if (defaultFonts) {
        panels << title_.addControls(
            parent, QStringLiteral("Title"),
            QStringLiteral("The default font used for the plot item title in the legend"));
        panels << caption_.addControls(
            parent, QStringLiteral("Caption"),
            QStringLiteral("The default font used for plot item legend entries below the title"));
    }
    return panels;
}

// ---- drawing ----

QString Legend::headingText()
{
    return KelvorApplication::getLabel(false).toUpper();
}

QString Legend::copyrightText()
{
    return QString(QChar(0x00A9)) + QLatin1Char(' ') + BuildConstants::buildYear() +
           QLatin1Char(' ') + BuildConstants::ownerName();
}

std::optional<QFont> Legend::fitHeadingFont(const AttText& heading, const QString& text, int width,
                                            const QPaintDevice* device)
{
    // Tries fonts made for 10/10 of the width, then 9/10, down to 1/10. For a width of 300 these
    // are 300, 270 and so on to 30, and the first whose text takes 270 pixels or less is used.
    // Measuring with the device makes the result hold for printers as well as screens.
    for (int f = 10; f >= 1; --f) {
        const QFont font = heading.getFont(width * f / 10);
        if (QFontMetrics(font, device).horizontalAdvance(text) <= width * 9 / 10)
            return font;
    }
    // Not even the smallest font fits. render then leaves the heading out and the mark where it
    // was.
    return std::nullopt;
}

void Legend::render(QPainter& painter, Display* display)
{
    if (!on_)
        return;
    const DExtent2 e(DVect2(extent_.left(), extent_.top()),
                     DVect2(extent_.left() + extent_.width(), extent_.top() + extent_.height()));
    if (display) {
        rect_ = display->extentToRect(painter, e);
    } else {
        const int h = painter.device() ? painter.device()->height() : 0;
        // Turns the frame from counting upwards to the painter's counting downwards: with a device
        // 600 high, a frame from 100 with height 200 starts at 600 - 100 - 200 = 300.
        rect_ = QRect(extent_.left(), h - extent_.top() - extent_.height(), extent_.width(),
                      extent_.height());
    }
    // Drawn before the painter moves, because rect_ is in the painter's own coordinates.
    if (display && outline_ && outline_->getBool())
        display->drawOutline(painter, rect_, placement_ != LegendRight, placement_ != LegendLeft,
                             true, true);
    const int w = extent_.width();
    // A twentieth of the width is left free on each side; for 400 pixels that is 20. It must be
    // set before any text or separator, as both take their start from it.
    indent_ = w / 20;
    mark_ = 0;
    painter.translate(rect_.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), rect_.size()), Qt::ReplaceClip);
    // Notes that the painter has been moved, so that renderLast undoes it exactly once. rect_ must
    // not change between the two calls.
    translated_ = true;
    const QColor background = painter.background().color();

    // The heading, in the largest font that fits.
    keepLegendContrast(heading_, background);
    const QString heading = headingText();
    if (const std::optional<QFont> font = fitHeadingFont(heading_, heading, w, painter.device())) {
        const QFontMetrics m(*font, painter.device());
        // drawText takes the baseline, so the mark goes down by the ascent first and by the
        // descent after the text. Text wider than the legend starts at 0 rather than to the left
        // of it.
        mark_ += m.ascent() + m.leading();
        if (legendFontHasSize(*font)) {
            painter.setPen(heading_.getColor());
            painter.setFont(*font);
            painter.drawText(QPointF(std::max(w / 2 - m.horizontalAdvance(heading) / 2, 0), mark_),
                             heading);
            mark_ += m.descent();
        }
    }

    // The copyright line.
    keepLegendContrast(copyright_, background);
    {
        const QFont font = copyright_.getFont(w);
        const QFontMetrics m(font, painter.device());
        mark_ += m.ascent() + m.leading();
        if (legendFontHasSize(font)) {
            const QString text = copyrightText();
            painter.setPen(copyright_.getColor());
            painter.setFont(font);
            painter.drawText(QPointF(std::max(w / 2 - m.horizontalAdvance(text) / 2, 0), mark_),
                             text);
            // Half a line of space sets the notice apart from what follows.
            mark_ += m.height() / 2;
        }
    }

    const LegendProcessSource& processes = legendProcesses();
    if (step_.getBool() && stepNumber_ != legendNoStep) {
        setAttText(step_);
        for (const auto& [name, step] : processes.getStepNumbers()) {
            if (!name.isEmpty())
                add(painter,
                    legendCapitalised(name) + QStringLiteral(" step : ") + QString::number(step), 1,
                    true);
        }
    }
    if (modelTime_.getBool()) {
        setAttText(modelTime_);
        for (const auto& [name, time] : processes.getModelTimes()) {
            if (!name.isEmpty())
                add(painter,
                    legendCapitalised(name) + QStringLiteral(" time : ") + toQString(time, 0, 'g'),
                    1, true);
        }
    }
    if (time_.getBool()) {
        // Date and time are written in the system's format and read anew at each drawing, so they
        // tell when the plot was rendered.
        const QLocale locale = QLocale::system();
        setAttText(time_);
        add(painter,
            locale.toString(QDate::currentDate(), QLocale::LongFormat) + QLatin1Char(' ') +
                locale.toString(QTime::currentTime(), QLocale::LongFormat),
            1, true);
    }

    // The separator takes the size of the last of the lines above that is on.
    int points = caption_.getSize();
    for (const AttText* t : {&step_, &time_, &modelTime_}) {
        if (t->getBool())
            points = t->getSize();
    }
    // The height follows the smaller side: 400 pixels and size 40 give 16. A very small legend
    // comes to 0, as 20 x 40 / 1000 does, and gets no separator.
    const int n = int(std::min(extent_.width(), extent_.height()) * points / 1000.0);
    if (n != 0)
        addLine(painter, n);

    // The view is known only through a display; without one these lines are left out.
    outputViewInfo(painter, display ? display->getView() : nullptr);
}

void Legend::renderLast(QPainter& painter)
{
    if (on_ && customer_.getBool() && (!customer1_.isEmpty() || !customer2_.isEmpty())) {
        const int k = (customer1_.isEmpty() ? 0 : 1) + (customer2_.isEmpty() ? 0 : 1);
        const QFont font = customer_.getFont(extent_.width());
        const QFontMetrics m(font, painter.device());
        // Leaves room at the bottom for the lines and one more for the separator. With height 600,
        // two lines and a spacing of 20, the block starts at 540.
        const int target = extent_.height() - (k + 1) * m.lineSpacing();
        // If earlier entries already reach below that point, the customer title is left out rather
        // than written over them. Otherwise the mark jumps down, which is why this must come after
        // everything else in the legend.
        if (mark_ <= target) {
            mark_ = target;
            addLine(painter, m.height() / 2);
            setAttText(customer_);
            for (const QString* line : {&customer1_, &customer2_}) {
                if (!line->isEmpty())
                    add(painter, *line, 1, true);
            }
        }
    }
    // Whatever was drawn, the painter leaves the legend's frame.
    if (translated_) {
        // Stands outside the test above so that it also happens without a customer title. Clipping
        // ends switched off, whatever it was before render.
        painter.translate(-rect_.topLeft());
        painter.setClipping(false);
        translated_ = false;
    }
}

} // namespace kelvorxd

/*
 * Draws a list of plot items with OpenGL in a Qt widget, and answers what lies under a pixel by
 * rendering the scene again with pick numbers as colours. The screen, the pick buffer and captured
 * images all go through runPass(), which opens the render target, calls paintGL(RenderTarget*) and
 * closes it again. update() marks the cached pick pixels stale, and ensurePickPass() renders them
 * anew when next asked. Input events go to the current interactive target, or to the built-in
 * manipulator when none is set. Items are owned by the display until remove() hands them back.
 */
#include "viewshape/src/display.h"

#include "viewshape/src/displayproperties.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/listen.h"

#include "base/src/baseexception.h"
#include "shared/src/archive.h"
#include "shared/src/debugconsole.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFramebufferObject>
#include <QtGui/QOpenGLFunctions_2_1>
#include <QtGui/QPainter>
#include <QtGui/QSurfaceFormat>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <algorithm>

namespace kelvorxd {

namespace {

// How far a press may move before it is a drag rather than a click.
constexpr int displayClickSlack = 3;

// Gives the OpenGL 2.1 functions of the context current at the call, or null when there is no
// context or it can't offer them. The context owns the result, so ask again after switching
// contexts instead of keeping the pointer.
QOpenGLFunctions_2_1* displayFunctions()
{
    QOpenGLContext* c = QOpenGLContext::currentContext();
    auto* f = c ? c->versionFunctions<QOpenGLFunctions_2_1>() : nullptr;
    return f && f->initializeOpenGLFunctions() ? f : nullptr;
}

} // namespace

// Must run before the application object is built: Qt creates the global share context in that
// constructor, using the default format set here. makeContextCurrent() later shares its own
// context with that one.
void Display::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
}

// The format has to be set before the widget is first shown, because its context is created then.
Display::Display(QWidget* parent) : QOpenGLWidget(parent), view_(new View(this))
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    setFormat(format);
    // Without tracking, Qt sends move events only while a button is held, and the interactive
    // target would see no hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    properties_ = new DisplayProperties(this, true);
    manipulate_ = new InteractiveTargetManipulate(this);
    connect(view_, &View::anythingChanged, this, &Display::update);
    connect(properties_, &DisplayProperties::changed, this, &Display::update);
}

Display::~Display()
{
    // The widget's context goes after this part of the object: it must not call back.
    if (QOpenGLContext* c = context())
        disconnect(c, nullptr, this, nullptr);
    // Items and the display target go first: they may still ask the display.
    for (PlotItem* item : items()) {
        // Cut the signals before destroying: an item that reports a change while it goes would
        // otherwise call update() on a display that is itself being torn down. The loop runs over
        // a copy, so entries turning null in items_ don't disturb it.
        disconnect(item, nullptr, this, nullptr);
        item->destroy();
    }
    items_.clear();
    delete displayTarget_;
    displayTarget_ = nullptr;
    // The framebuffer may be deleted only with the context that made it current. If that context
    // can't be had again, the pointer is merely let go below.
    if (pickBuffer_ && makeContextCurrent() && QOpenGLContext::currentContext() == pickContext_) {
        pickBuffer_.reset();
        releaseContext();
    }
    pickBuffer_.release(); // otherwise it goes with its context
    target_.reset();
}

// Swaps in the properties object of a derived class. This is a separate step from the constructor,
// where a derived createProperties() could not be reached yet. Null keeps the object made there.
void Display::initialize()
{
    DisplayProperties* made = createProperties();
    if (made && made != properties_) {
        delete properties_;
        properties_ = made;
        // Deleting the old properties ended their connection, so the new ones need their own.
        connect(properties_, &DisplayProperties::changed, this, &Display::update);
    }
}

// Returns the live items as plain pointers, in drawing order. Items deleted elsewhere leave null
// entries behind, and these are dropped here first, even though the method is const. Callers get a
// copy, so they may change the list while looping over it.
std::vector<PlotItem*> Display::items() const
{
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const QPointer<PlotItem>& p) { return !p; }),
                 items_.end());
    std::vector<PlotItem*> out;
    out.reserve(items_.size());
    for (const QPointer<PlotItem>& p : items_)
        out.push_back(p.data());
    return out;
}

int Display::size() const { return int(items().size()); }

// An index out of range, negative included, gives null.
PlotItem* Display::get(int index) const
{
    const std::vector<PlotItem*> list = items();
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr;
}

bool Display::contains(const PlotItem* item) const
{
    const std::vector<PlotItem*> list = items();
    return item && std::find(list.begin(), list.end(), item) != list.end();
}

// Takes ownership through the Qt parent and wires the item's signals to redrawing. Null and items
// already present are ignored, so no signal gets connected twice. With notify false the caller
// must emit plotitemsChanged() and recalculate the extent itself, as restore() does once for a
// whole list.
void Display::add(PlotItem* item, bool notify)
{
    if (!item || contains(item))
        return;
    item->setParent(this);
    item->setView(view_);
    items_.emplace_back(item);
    connect(item, &Entity::renderRequired, this, &Display::update);
    // A changed item has to be built again as well as redrawn, whereas renderRequired above asks
    // for a redraw alone.
    connect(item, &Entity::changed, this, [this, item] {
        item->regenerateRequired();
        update();
    });
    connect(item, &Entity::activeChanged, this, [this] {
        Q_EMIT plotitemsActiveChanged();
        update();
    });
    connect(item, &PlotItem::showLegendChanged, this, &Display::legendShowChanged);
    invalidatePicks();
    if (notify) {
        Q_EMIT plotItemAdded(item);
        Q_EMIT plotitemsChanged();
        recalculateExtent();
    }
    update();
}

// Hands the item back to the caller, who owns it from here on: it has no parent and none of its
// signals reach the display. Returns null, with nothing changed, when the item isn't in the list.
PlotItem* Display::remove(PlotItem* item)
{
    if (!contains(item))
        return nullptr;
    items_.erase(std::find(items_.begin(), items_.end(), QPointer<PlotItem>(item)));
    disconnect(item, nullptr, this, nullptr);
    // pending_ holds bare pointers, so a removed item must leave it too.
    pending_.erase(item);
    item->setParent(nullptr);
    Q_EMIT plotitemsChanged();
    update();
    return item;
}

// The index counts places after the item has been taken out. With A, B, C, moving A to 2 first
// leaves B, C and then gives B, C, A. An index of 9 is clamped to 2, and a negative one to 0.
void Display::moveItem(PlotItem* item, int index)
{
    if (!contains(item))
        return;
    items();
    items_.erase(std::find(items_.begin(), items_.end(), QPointer<PlotItem>(item)));
    index = std::clamp(index, 0, int(items_.size()));
    items_.insert(items_.begin() + index, QPointer<PlotItem>(item));
    Q_EMIT plotitemsChanged();
    update();
}

void Display::clear()
{
    const std::vector<PlotItem*> list = items();
    // Both lists are emptied before any item is destroyed, so code that runs during destroy() and
    // asks the display finds no half-dead items.
    items_.clear();
    pending_.clear();
    for (PlotItem* item : list) {
        disconnect(item, nullptr, this, nullptr);
        item->destroy();
    }
    Q_EMIT plotitemsChanged();
    update();
}

void Display::regenerateAll()
{
    for (PlotItem* item : items())
        item->regenerateRequired();
}

// Looks up to two pixels around the position, nearest pick first, so thin lines can be hit without
// exact aim. A pick that belongs to no item, such as one of the display target's, is passed over
// for the next. Null means nothing was hit.
PlotItem* Display::plotItemAtPosition(const QPoint& pos)
{
    for (uint32_t pick : getPIndices(pos, 2)) {
        for (PlotItem* item : items()) {
            if (pick >= item->getFirstPick() && pick < item->getLastPick())
                return item;
        }
    }
    return nullptr;
}

// Builds whatever is marked for regeneration just before it is drawn, so several changes between
// two frames cost one generate() call per item.
void Display::generateDue(RenderTarget* target)
{
    for (PlotItem* item : items()) {
        if (item->getRegenerate()) {
            item->generate(target);
            item->postGenerate();
        }
    }
    if (displayTarget_ && displayTarget_->getRegenerate())
        displayTarget_->generate(target);
}

// Draws one full frame into the given target, for the screen, an image or the pick buffer. The
// pick numbers handed out here are what getPickObjects() later uses to find the owner.
void Display::paintGL(RenderTarget* target)
{
    const bool picking = target->getPickingMode();
    const QSize s = target->getWindowSize();
    target->setViewport(0, 0, s.width(), s.height());
    // Picking clears to black because black reads back as pick 0, which means nothing there. The
    // user's background colour would read as some item's number.
    target->setClearColor(picking ? QColor(Qt::black) : properties_->getBackground());
    target->clearRender();
    target->setMatrixMode(RenderTarget::ProjectionMatrixMode);
    target->loadIdentity();
    target->multiply(view_->projectionMatrix());
    target->setMatrixMode(RenderTarget::ModelViewMatrixMode);
    target->loadIdentity();
    target->multiply(view_->modelViewMatrix());
    target->setState(RenderTarget::DepthTestState, true);
    generateDue(target);
    const bool exclusive = displayTarget_ && displayTarget_->exclusiveRender();
    // An exclusive display target takes the place of the items and starts at pick 1. Otherwise it
    // continues where the items stopped, so the two ranges can't overlap.
    uint32_t pick = exclusive ? 1 : renderPlotItems(target, picking);
    if (displayTarget_)
        displayTarget_->render(target, false, pick);
    renderMore(target, picking);
    // Interactive drawing stays out of the pick buffer, where its colours would be read as pick
    // numbers, and out of captured images, since getInteractive() is false during a capture.
    if (!picking && getInteractive())
        getITarget()->interactiveRender(target);
}

// Draws opaque items first, then transparent ones, and gives each drawn item a half-open range of
// picks. If the first item starts at 1 and renderThrough() returns 4, it owns 1 to 3 and the next
// starts at 4. Returns the first unused number.
uint32_t Display::renderPlotItems(RenderTarget* target, bool picking)
{
    Q_UNUSED(picking)
    uint32_t pick = 1;
    const std::vector<PlotItem*> list = items();
    for (int transparentPass = 0; transparentPass < 2; ++transparentPass) {
        if (transparentPass) {
            target->setState(RenderTarget::BlendState, true);
            target->setBlendFunction(RenderTarget::SourceAlphaSourceBlend, RenderTarget::OneMinusSourceAlphaDestBlend);
            // Transparent items are still tested against the opaque depth but don't write their
            // own, so one transparent surface doesn't hide another drawn after it.
            target->setDepthMask(false);
        }
        for (PlotItem* item : list) {
            if (!item->getActive() || item->usesTransparency() != bool(transparentPass))
                continue;
            const uint32_t first = pick;
            pick = item->renderThrough(target, item->getAlpha(), first);
            item->setFirstPick(first);
            item->setLastPick(pick);
        }
    }
    // The mask must be back on before the next frame, because OpenGL also ignores a depth clear
    // while depth writing is off.
    target->setDepthMask(true);
    target->setState(RenderTarget::BlendState, false);
    return pick;
}

void Display::renderMore(RenderTarget* target, bool picking)
{
    Q_UNUSED(target)
    Q_UNUSED(picking)
}

void Display::renderDevice(QPainter& painter, RenderTarget* target, int pass)
{
    for (PlotItem* item : items()) {
        if (item->getActive())
            item->renderDevice(painter, target, pass);
    }
    if (displayTarget_)
        displayTarget_->renderDevice(painter, target, pass);
}

void Display::initializeGL(RenderTarget* target) { Q_UNUSED(target) }

// Geometry built in a context is lost with it, so the items are all marked to be built again and
// the pick pixels are dropped.
void Display::resetGLContext(RenderTarget* target)
{
    Q_UNUSED(target)
    invalidatePicks();
    regenerateAll();
}

// Joins the model extents of the active items and the display target and gives the result to the
// view. Inactive items don't count towards it.
void Display::recalculateExtent()
{
    DExtent extent = DExtent::nothing();
    for (PlotItem* item : items()) {
        // The extent is read right below, so an item that is due must be built now instead of at
        // the next paint.
        if (item->getRegenerate()) {
            item->generate(getRenderTarget());
            item->postGenerate();
        }
        if (item->getActive())
            extent.expandToInclude(item->getModelExtent());
    }
    if (displayTarget_)
        extent.expandToInclude(displayTarget_->getModelExtent());
    modelExtent_ = extent;
    view_->setModelExtent(extent);
}

DExtent2 Display::calcPortExtent() const
{
    const QSize s = getWindowSize();
    return DExtent2(DVect2(0.0, 0.0), DVect2(s.width(), s.height()));
}

// At least 1 by 1, even for a collapsed widget, so buffers and width to height ratios never meet a
// zero.
QSize Display::getWindowSize() const { return QSize(std::max(width(), 1), std::max(height(), 1)); }

// Turns an extent with y pointing up into a painter rectangle with y pointing down. The right and
// bottom edges of a QRect belong to it, hence the minus one. On a device 100 high, x 10 to 60 and
// y 20 to 50 become columns 10 to 59 and rows 50 to 79, which is 50 by 30 pixels.
QRect Display::extentToRect(QPainter& painter, const DExtent2& e) const
{
    const int h = painter.device() ? painter.device()->height() : getWindowSize().height();
    return QRect(QPoint(int(std::lround(e.tx1_)), int(std::lround(h - e.ty2_))),
                 QPoint(int(std::lround(e.tx2_)) - 1, int(std::lround(h - e.ty1_)) - 1));
}

void Display::drawOutline(QPainter& painter, const QRect& r, bool left, bool right, bool top, bool bottom) const
{
    const AttLine* line = properties_->getOutline();
    painter.save();
    painter.setPen(QPen(line->getColor(), double(line->getWidth())));
    if (left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.restore();
}

void Display::renderOutline(QPainter& painter) const
{
    // Zero needs this early return: Qt draws a pen of width 0 as a one-pixel line, not as nothing.
    if (properties_->getOutline()->getWidth() <= 0.0f)
        return;
    drawOutline(painter, extentToRect(painter, calcPortExtent()), true, true, true, true);
}

void Display::initializePainter(QPainter& painter, const QSize& size, RenderTarget* target) const
{
    Q_UNUSED(size)
    Q_UNUSED(target)
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font());
}

bool Display::getInteractive() const { return !capturing_; }

DisplayProperties* Display::createProperties() { return nullptr; }

QList<QWidget*> Display::addDisplayControls(QWidget* parent)
{
    Q_UNUSED(parent)
    return {};
}

void Display::setPlotItemOffsets() {}

// ---- contexts and passes ----

bool Display::makeContextCurrent()
{
    // The widget has no valid context until it has first been shown. Picks and captures must work
    // before that, so an offscreen context stands in until then.
    if (isValid() && context()) {
        makeCurrent();
        widgetContextCurrent_ = true;
        return QOpenGLContext::currentContext() != nullptr;
    }
    widgetContextCurrent_ = false;
    if (!ownContext_) {
        ownContext_ = new QOpenGLContext(this);
        ownContext_->setFormat(format());
        ownContext_->setShareContext(QOpenGLContext::globalShareContext());
        // A failed context is deleted and cleared, so the next call tries again instead of using a
        // dead one.
        if (!ownContext_->create()) {
            delete ownContext_;
            ownContext_ = nullptr;
            return false;
        }
        ownSurface_ = std::make_unique<QOffscreenSurface>();
        ownSurface_->setFormat(ownContext_->format());
        ownSurface_->create();
    }
    return ownContext_->makeCurrent(ownSurface_.get());
}

// Releases whichever context the last makeContextCurrent() chose, as told by
// widgetContextCurrent_. The pair doesn't nest: an inner release leaves the outer caller without a
// current context.
void Display::releaseContext()
{
    if (widgetContextCurrent_)
        doneCurrent();
    else if (ownContext_)
        ownContext_->doneCurrent();
}

// Made on first use and kept for the display's lifetime, so the widget, the picks and the captures
// share one render target.
RenderTargetGL* Display::getRenderTarget()
{
    if (!target_)
        target_ = std::make_unique<RenderTargetGL>(this, view_);
    return target_.get();
}

// Renders one pass into the framebuffer that is bound at the call; binding it and making the
// context current are the caller's job. False means the pass couldn't begin and nothing was drawn.
bool Display::runPass(const QSize& size, bool picking)
{
    RenderTargetGL* t = getRenderTarget();
    // Background and sketch mode are handed over at each pass, so a changed setting shows in the
    // next one without further wiring.
    t->setBackgroundColor(properties_->getBackground());
    t->setSketchMode(GlobalDisplayProperties::sketchModeOn());
    if (!t->beginPass(size, picking))
        return false;
    paintGL(t);
    t->finish();
    t->endPass();
    return true;
}

void Display::initializeGL()
{
    invalidatePicks();
    RenderTargetGL* t = getRenderTarget();
    if (t->beginPass(getWindowSize(), false)) {
        initializeGL(t);
        t->endPass();
    }
    // A new context: what items built in the old one is gone.
    if (QOpenGLContext* c = context())
        connect(c, &QOpenGLContext::aboutToBeDestroyed, this, [this] { resetGLContext(getRenderTarget()); },
                Qt::UniqueConnection);
}

void Display::resizeGL(int width, int height)
{
    Q_UNUSED(width)
    Q_UNUSED(height)
    view_->setWindowSize(getWindowSize());
    invalidatePicks();
}

// QOpenGLWidget calls resizeGL() only once it is initialised, so the view's window is set here as
// well for a widget not shown yet.
void Display::resizeEvent(QResizeEvent* event)
{
    QOpenGLWidget::resizeEvent(event);
    view_->setWindowSize(getWindowSize());
    invalidatePicks();
}

void Display::paintGL()
{
    view_->setWindowSize(getWindowSize());
    const qreal ratio = devicePixelRatioF();
    // The pass works in device pixels while the view's window stays in widget units. A 400 by 300
    // widget at a ratio of 1.5 is rendered at 600 by 450.
    const QSize pixels(int(getWindowSize().width() * ratio), int(getWindowSize().height() * ratio));
    if (!runPass(pixels, false))
        return;
    // The painter opens only after the pass is closed, since both draw into the widget's
    // framebuffer through the same context. What it draws lands on top of the OpenGL scene.
    QPainter painter(this);
    initializePainter(painter, getWindowSize(), getRenderTarget());
    renderDevice(painter, getRenderTarget(), 0);
}

void Display::invalidatePicks() { pickValid_ = false; }

// Brings pickRgba_ and pickDepth_ up to date, and does nothing when they are still valid for this
// size. On false the callers must not read either array.
bool Display::ensurePickPass()
{
    // With the picking render off nothing is picked.
    if (!GlobalDisplayProperties::pickingRenderOn())
        return false;
    const QSize s = getWindowSize();
    if (pickValid_ && pickSize_ == s)
        return true;
    if (!makeContextCurrent())
        return false;
    view_->setWindowSize(s);
    bool ok = false;
    // Framebuffers are not shared between contexts: one made in the display's own context is
    // made again once the widget has its own.
    if (!pickBuffer_ || pickBuffer_->size() != s || pickContext_ != QOpenGLContext::currentContext()) {
        if (pickContext_ == QOpenGLContext::currentContext())
            pickBuffer_.reset();
        else
            pickBuffer_.release(); // its context deletes it
        // The buffer is sized in widget units, not device pixels, so mouse positions index it
        // directly without scaling.
        pickBuffer_ = std::make_unique<QOpenGLFramebufferObject>(s, QOpenGLFramebufferObject::CombinedDepthStencil);
        pickContext_ = QOpenGLContext::currentContext();
    }
    QOpenGLFunctions_2_1* gl = displayFunctions();
    if (gl && pickBuffer_->isValid() && pickBuffer_->bind()) {
        ok = runPass(s, true);
        if (ok) {
            pickRgba_.resize(size_t(s.width()) * size_t(s.height()) * 4);
            pickDepth_.resize(size_t(s.width()) * size_t(s.height()));
            // Rows must lie back to back without padding, because the lookups compute offsets from
            // the width alone.
            gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
            gl->glReadPixels(0, 0, s.width(), s.height(), GL_RGBA, GL_UNSIGNED_BYTE, pickRgba_.data());
            gl->glReadPixels(0, 0, s.width(), s.height(), GL_DEPTH_COMPONENT, GL_FLOAT, pickDepth_.data());
        }
        pickBuffer_->release();
    }
    releaseContext();
    pickValid_ = ok;
    pickSize_ = s;
    return ok;
}

// Collects the picks in a square around the position, cut off at the window's edges, and sorts
// them by distance. A position outside by more than the radius gives an empty list. A negative
// radius counts as 0, the single pixel.
std::vector<uint32_t> Display::getPIndices(const QPoint& pos, int radius)
{
    if (!ensurePickPass())
        return {};
    const int w = pickSize_.width();
    const int h = pickSize_.height();
    radius = std::max(radius, 0);
    std::vector<std::pair<int, uint32_t>> found;
    for (int y = std::max(pos.y() - radius, 0); y <= std::min(pos.y() + radius, h - 1); ++y) {
        for (int x = std::max(pos.x() - radius, 0); x <= std::min(pos.x() + radius, w - 1); ++x) {
            // OpenGL stores the bottom row first while mouse positions count from the top. With a
            // height of 100, y 0 is read from row 99. The factor 4 is for the RGBA bytes.
            const size_t at = (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
            const uint32_t pick = RenderTargetGL::pickFromRgb(pickRgba_[at], pickRgba_[at + 1], pickRgba_[at + 2]);
            if (pick) {
                const int dx = x - pos.x();
                const int dy = y - pos.y();
                // Squared distance is enough for sorting: a pixel 2 to the right and 1 down gets
                // 5. Each pixel adds its own entry, so one pick can be collected several times.
                found.emplace_back(dx * dx + dy * dy, pick);
            }
        }
    }
    return RenderTarget::nearestFirst(std::move(found));
}

// Gives the surface point as a vector of the build's dimension, dropping z in 2D. When nothing is
// found, position keeps its old value.
bool Display::getSurfacePosition(const QPoint& pos, DVect* position, int pixels)
{
    DVect3 p;
    if (!hostSurfacePosition(pos, &p, pixels))
        return false;
    if (position) {
#if KELVOR_DIM == 3
        *position = p;
#else
        *position = DVect2(p.x(), p.y());
#endif
    }
    return true;
}

// Finds the drawn pixel closest to the position and turns its window coordinates and depth back
// into a model point.
bool Display::hostSurfacePosition(const QPoint& pos, DVect3* position, int pixels)
{
    if (!ensurePickPass())
        return false;
    const int w = pickSize_.width();
    const int h = pickSize_.height();
    pixels = std::max(pixels, 0);
    int best = -1;
    QPoint at;
    float depth = 1.0f;
    for (int y = std::max(pos.y() - pixels, 0); y <= std::min(pos.y() + pixels, h - 1); ++y) {
        for (int x = std::max(pos.x() - pixels, 0); x <= std::min(pos.x() + pixels, w - 1); ++x) {
            const float d = pickDepth_[size_t(h - 1 - y) * size_t(w) + size_t(x)];
            // Depth 1 is the far end of the range, where nothing was drawn.
            if (d >= 1.0f)
                continue;
            const int dist = (x - pos.x()) * (x - pos.x()) + (y - pos.y()) * (y - pos.y());
            // The closest pixel wins, and of two equally far away the one nearer the viewer. At
            // equal distance, a depth of 0.4 replaces 0.7.
            if (best < 0 || dist < best || (dist == best && d < depth)) {
                best = dist;
                at = QPoint(x, y);
                depth = d;
            }
        }
    }
    if (best < 0)
        return false;
    // The half moves the point from the pixel's corner to its centre.
    if (position)
        *position = view_->unproject(DVect3(at.x() + 0.5, at.y() + 0.5, double(depth)));
    return true;
}

std::vector<uint32_t> Display::hostPickIndices(const QPoint& pixel, int radius) { return getPIndices(pixel, radius); }

std::vector<PickObject> Display::hostPickObjects(const std::vector<uint32_t>& picks) { return getPickObjects(picks); }

// Maps picks to objects in the order given, then adds those of the display target. Picks outside
// the items' ranges add nothing in the first part.
std::vector<PickObject> Display::getPickObjects(const std::vector<uint32_t>& picks)
{
    std::vector<PickObject> out;
    for (uint32_t pick : picks) {
        for (PlotItem* item : items()) {
            if (pick >= item->getFirstPick() && pick < item->getLastPick()) {
                // Items number their parts from zero: pick 7 in an item that starts at 4 is its
                // part 3.
                out.push_back(item->getPickObject(pick - item->getFirstPick()));
                break;
            }
        }
    }
    if (displayTarget_) {
        for (const PickObject& p : displayTarget_->getPickObjects(picks))
            out.push_back(p);
    }
    return out;
}

bool Display::testAntialiasing()
{
    if (!makeContextCurrent())
        return false;
    GLint samples = 0;
    if (QOpenGLFunctions_2_1* gl = displayFunctions()) {
        QOpenGLFramebufferObject probe(QSize(4, 4), QOpenGLFramebufferObject::CombinedDepthStencil);
        if (probe.bind()) {
            gl->glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
            probe.release();
        }
    }
    releaseContext();
    return samples > 0;
}

// The nearest pick whose item has something to say supplies the lines. The message is emitted even
// when they are empty, so a receiver also learns that the mouse has left an item. point is written
// only if a surface lies within 3 pixels.
QStringList Display::processMouseOver(const QPoint& pos, DVect* point)
{
    QStringList lines;
    for (uint32_t pick : getPIndices(pos, 2)) {
        for (PlotItem* item : items()) {
            if (pick >= item->getFirstPick() && pick < item->getLastPick()) {
                lines = item->processMouseOver(getRenderTarget(), pos, pick - item->getFirstPick());
                break;
            }
        }
        if (!lines.isEmpty())
            break;
    }
    if (point)
        getSurfacePosition(pos, point, 3);
    Q_EMIT mouseOverMessage(lines, pos);
    return lines;
}

// Renders the scene into an image of any size the OpenGL limits allow, independent of the widget's
// size, and throws when that fails. withPainter adds the drawing that the items do through
// QPainter.
QImage Display::capture(const QSize& size, bool withPainter)
{
    if (size.width() <= 0 || size.height() <= 0)
        throw Exception("The image size {}x{} is empty.", size.width(), size.height());
    if (!makeContextCurrent())
        throw Exception("No OpenGL context could be made for the image.");
    // Releases the context on each way out, throws included. It is declared before the
    // framebuffer, so the buffer is destroyed first, while its context is still current.
    struct Release {
        Display* d;
        ~Release() { d->releaseContext(); }
    } release{this};
    QOpenGLFunctions_2_1* gl = displayFunctions();
    if (!gl)
        throw Exception("The OpenGL context offers no OpenGL 2.1.");
    GLint renderLimit = 0;
    GLint viewportLimit[2] = {0, 0};
    gl->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderLimit);
    gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportLimit);
    // Both limits apply to each side. With a renderbuffer limit of 16384 and a viewport limit of
    // 8192, the widest image is 8192.
    const int limitW = std::min(renderLimit, viewportLimit[0]);
    const int limitH = std::min(renderLimit, viewportLimit[1]);
    if (size.width() > limitW || size.height() > limitH)
        throw Exception("The image size {}x{} is beyond the largest this OpenGL renders ({}x{}).", size.width(),
                        size.height(), limitW, limitH);
    QOpenGLFramebufferObject buffer(size, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!buffer.isValid() || !buffer.bind())
        throw Exception("No framebuffer of {}x{} could be made for the image.", size.width(), size.height());
    // The view frames the image for the capture only; the screen keeps its own.
    const QSize screenWindow = getWindowSize();
    const bool wasCapturing = capturing_;
    QImage image;
    {
        // Changing the window size below would otherwise make the view report a change, and each
        // capture would trigger a redraw of the screen.
        const QSignalBlocker quiet(view_);
        view_->setWindowSize(size);
        capturing_ = true;
        bool ok = false;
        try {
            ok = runPass(size, false);
        } catch (...) {
            // A pass that fails leaves the display as it was: its pass closed, what the items
            // built for it dropped, the screen's window and interactivity back.
            getRenderTarget()->endPass();
            resetGLContext(getRenderTarget());
            buffer.release();
            view_->setWindowSize(screenWindow);
            capturing_ = wasCapturing;
            throw;
        }
        buffer.release();
        if (ok) {
            // RGB32 carries no alpha, so whatever blending left in that channel can't make parts
            // of the image see-through.
            image = buffer.toImage().convertToFormat(QImage::Format_RGB32);
            if (withPainter) {
                QPainter painter(&image);
                initializePainter(painter, size, getRenderTarget());
                // This must come before the window size is put back, so that the painted parts are
                // laid out for the image and not for the screen.
                renderDevice(painter, getRenderTarget(), 0);
            }
        }
        view_->setWindowSize(screenWindow);
        capturing_ = wasCapturing;
    }
    if (image.isNull())
        throw Exception("The OpenGL context offers no OpenGL 2.1.");
    return image;
}

QImage Display::renderToImage(const QSize& size) { return capture(size, false); }

QImage Display::grabImage(const QSize& size) { return capture(size, true); }

// ---- targets, cursors, events ----

InteractiveTarget* Display::getITarget() const
{
    return interactive_ ? interactive_ : static_cast<InteractiveTarget*>(manipulate_);
}

void Display::setInteractiveTarget(InteractiveTarget* target)
{
    if (target == interactive_)
        return;
    // The old target gets to end a drag in progress while it is still current. It isn't deleted,
    // since the display doesn't own interactive targets. Null goes back to the built-in
    // manipulator.
    if (interactive_)
        interactive_->abortInteraction(getRenderTarget());
    interactive_ = target;
    messageChanged();
    update();
}

void Display::setDisplayTarget(DisplayTarget* target)
{
    if (target == displayTarget_)
        return;
    // The display owns its target, so the previous one is deleted here, and a caller must not keep
    // a pointer to it.
    delete displayTarget_;
    displayTarget_ = target;
    if (target) {
        target->setParent(this);
        connect(target, &DisplayTarget::renderRequired, this, &Display::update);
    }
    update();
}

void Display::deleteDisplayTarget(DisplayTarget* target)
{
    // Deletes only the target in use; a pointer to another one is ignored.
    if (target && target == displayTarget_)
        setDisplayTarget(nullptr);
}

void Display::setPlotItemCursor(int slot, const QCursor& cursor)
{
    itemCursors_[slot] = cursor;
    updateCursor();
}

void Display::unsetPlotItemCursor(int slot)
{
    itemCursors_.erase(slot);
    updateCursor();
}

// Cursors set by plot items come before the interactive target's. Once the last slot is unset, the
// target chooses again for the mouse's present place.
void Display::updateCursor()
{
    if (!itemCursors_.empty()) {
        setCursor(itemCursors_.begin()->second);
        return;
    }
    getITarget()->updateCursor(getRenderTarget(), mapFromGlobal(QCursor::pos()));
}

// Ignored while a plot item holds a cursor, which keeps the same precedence as updateCursor().
void Display::hostSetCursor(const QCursor& cursor)
{
    if (itemCursors_.empty())
        setCursor(cursor);
}

void Display::hostResetView() { view_->resetView(true, false); }

void Display::cancelAllModes()
{
    getITarget()->abortInteraction(getRenderTarget());
    // getITarget() has covered the target in use. The manipulator is aborted separately only if
    // another target is set, so it isn't told twice.
    if (interactive_ && interactive_ != manipulate_)
        manipulate_->abortInteraction(getRenderTarget());
    // A button released after this no longer counts as a click.
    clicked_ = false;
    messageChanged();
}

void Display::addToContextMenu(QMenu* menu, QContextMenuEvent* event)
{
    Q_UNUSED(menu)
    Q_UNUSED(event)
}

InteractiveTarget* Display::getContextMenuTarget() { return getITarget(); }

void Display::showContextHelp() {}

void Display::unhandledLeftMousePress(QMouseEvent* event) { Q_UNUSED(event) }

void Display::plotItemClicked(PlotItem* item, QMouseEvent* event)
{
    Q_UNUSED(item)
    Q_UNUSED(event)
}

QMenu* Display::createContextMenu(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Reset View"), this, [this] { view_->resetView(true, false); });
#if KELVOR_DIM == 3
    QAction* perspective = menu->addAction(QStringLiteral("Perspective"));
    perspective->setCheckable(true);
    perspective->setChecked(view_->getPerspective());
    connect(perspective, &QAction::toggled, view_, &View::setPerspective);
#endif
    addToContextMenu(menu, event);
    return menu;
}

// Asks the target for its message after each event that could change it, and emits only on a real
// difference, so mouse moves don't flood the receivers.
void Display::messageChanged()
{
    const QString message = getITarget()->currentMessage(getRenderTarget());
    if (message == message_)
        return;
    message_ = message;
    Q_EMIT interactiveMessageChanged(message);
}

void Display::mousePressEvent(QMouseEvent* event)
{
    clicked_ = true;
    pressPos_ = event->pos();
    setFocus(Qt::MouseFocusReason);
    const bool handled = getITarget()->mousePressEvent(getRenderTarget(), event);
    if (!handled && event->button() == Qt::LeftButton)
        unhandledLeftMousePress(event);
    messageChanged();
}

// The target sees the release first. It then counts as a click on an item if the mouse stayed
// within the slack since the press and item clicks are switched on; with them off, no pick pass is
// rendered for it.
void Display::mouseReleaseEvent(QMouseEvent* event)
{
    getITarget()->mouseReleaseEvent(getRenderTarget(), event);
    if (clicked_ && itemClicks_) {
        if (PlotItem* item = plotItemAtPosition(event->pos())) {
            plotItemClicked(item, event);
            Q_EMIT plotItemSelected(item);
        }
    }
    clicked_ = false;
    messageChanged();
}

void Display::mouseDoubleClickEvent(QMouseEvent* event)
{
    getITarget()->mouseDoubleClickEvent(getRenderTarget(), event);
}

void Display::mouseMoveEvent(QMouseEvent* event)
{
    // The length is the sum of both axes: 2 right and 1 down is 3 and still a click, 2 and 2 is 4
    // and a drag. Moving back afterwards doesn't make it a click again.
    if (clicked_ && (event->pos() - pressPos_).manhattanLength() > displayClickSlack)
        clicked_ = false;
    getITarget()->mouseMoveEvent(getRenderTarget(), event);
    messageChanged();
}

void Display::wheelEvent(QWheelEvent* event)
{
    if (getITarget()->wheelEvent(getRenderTarget(), event))
        event->accept();
    else
        event->ignore();
}

void Display::keyPressEvent(QKeyEvent* event)
{
    // These signals come in addition to the normal handling: the target below still gets the same
    // key.
    if (event->key() == Qt::Key_Q)
        Q_EMIT keyQHit();
    else if (event->key() == Qt::Key_C)
        Q_EMIT keyCHit();
    if (!getITarget()->keyPressEvent(getRenderTarget(), event))
        QOpenGLWidget::keyPressEvent(event);
    messageChanged();
}

void Display::keyReleaseEvent(QKeyEvent* event)
{
    if (!getITarget()->keyReleaseEvent(getRenderTarget(), event))
        QOpenGLWidget::keyReleaseEvent(event);
}

void Display::contextMenuEvent(QContextMenuEvent* event)
{
    // The target may use the event itself, and then no menu appears.
    if (getContextMenuTarget()->contextMenuEvent(getRenderTarget(), event))
        return;
    QMenu* menu = createContextMenu(event);
    // popup() returns at once, so the menu can't be deleted here and has to delete itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void Display::focusOutEvent(QFocusEvent* event)
{
    // The matching release may go elsewhere once focus is lost, so running interactions are ended
    // here.
    cancelAllModes();
    QOpenGLWidget::focusOutEvent(event);
}

void Display::enterEvent(QEvent* event) { getITarget()->enterEvent(getRenderTarget(), event); }

void Display::leaveEvent(QEvent* event)
{
    getITarget()->leaveEvent(getRenderTarget(), event);
    messageChanged();
}

// text stays empty if any OpenGL step fails, and the fallback message is shown instead. The
// context is released before the box opens, because its event loop may paint this widget.
void Display::showSystemInfo()
{
    QString text;
    if (makeContextCurrent()) {
        if (QOpenGLFunctions_2_1* gl = displayFunctions()) {
            auto str = [gl](GLenum name) {
                const GLubyte* s = gl->glGetString(name);
                return s ? QString::fromLatin1(reinterpret_cast<const char*>(s)) : QString();
            };
            GLint bits[3] = {0, 0, 0};
            gl->glGetIntegerv(GL_RED_BITS, &bits[0]);
            gl->glGetIntegerv(GL_GREEN_BITS, &bits[1]);
            gl->glGetIntegerv(GL_BLUE_BITS, &bits[2]);
            text = QStringLiteral("Vendor: %1\nRenderer: %2\nVersion: %3\nPick format: RGB %4/%5/%6 bits, 24-bit indices")
                       .arg(str(GL_VENDOR), str(GL_RENDERER), str(GL_VERSION))
                       .arg(bits[0])
                       .arg(bits[1])
                       .arg(bits[2]);
        }
        releaseContext();
    }
    if (text.isEmpty())
        text = QStringLiteral("No OpenGL context is available.");
    QMessageBox::information(this, QStringLiteral("System Information"), text);
}

// Hides QWidget::update(), which isn't virtual. Call it on a Display: through a QWidget pointer
// the picks would stay marked valid and displayChanged() would not be sent.
void Display::update()
{
    invalidatePicks();
    QOpenGLWidget::update();
    Q_EMIT displayChanged();
}

// ---- notices ----

void Display::connectToListen()
{
    // Does nothing when no global listener exists, so that one has to be created first.
    if (Listen::global_)
        Listen::global_->notification.connect(&listen_, this, &Display::onListenNotice);
}

void Display::onListenNotice(const kelvor::NoticeSet& codes)
{
    for (PlotItem* item : items()) {
        const bool interested =
            std::any_of(codes.begin(), codes.end(), [item](uint32_t c) { return item->isInterestedIn(c); });
        if (!interested)
            continue;
        // With automatic update off, interested items only gather in pending_ until updateNow().
        // It is a set, so ten notices for one item still mean one regeneration.
        if (properties_->getAutoUpdate())
            item->regenerateRequired();
        else
            pending_.insert(item);
    }
}

void Display::updateNow()
{
    // The set is taken out before the loop, so notices that arrive during it are kept for the next
    // call. clear() is needed because a moved-from set has no guaranteed content.
    const std::set<PlotItem*> due = std::move(pending_);
    pending_.clear();
    for (PlotItem* item : items()) {
        // The pending pointers are only compared with live items, not followed, so an entry whose
        // item was deleted in the meantime does no harm.
        if (due.count(item))
            item->regenerateRequired();
    }
}

// ---- archive ----

void Display::save(kelvor::Archive2& a) const
{
    using kelvor::Archive2;
    using kelvor::Label;
    a.save("DisplayBegin", true);
    a.saveObj("View", *view_);
    a.saveObj("Properties", *properties_);
    const std::vector<PlotItem*> list = items();
    a.saveLabel("PlotItems");
    a.addDivider();
    {
        // The array's length is given up front, so the loop must write exactly one object per item
        // in the list.
        Archive2::ArraySave array(a, list.size(), Archive2::Type::Object, Archive2::Newline);
        for (const PlotItem* item : list) {
            a.saveObjFunc(
                Label(),
                [item](Archive2& b) {
                    // The identifier goes before the item, because restore() needs it to create
                    // the object that the data is then read into.
                    b.save("Identifier", item->getPluginName());
                    b.saveObj("PlotItem", *item);
                },
                typeid(*item));
        }
    }
    a.addCount();
    a.save("DisplayEnd", true);
}

// Handles one labelled value per call; false tells the archive that the label isn't known here.
bool Display::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("DisplayBegin").encode_: {
        bool on = true;
        return a.restore(on);
    }
    case Label("View").encode_:
        return a.restoreObj(*view_);
    case Label("Properties").encode_:
        return a.restoreObj(*properties_);
    case Label("PlotItems").encode_: {
        // The restored items replace the present ones instead of joining them.
        clear();
        a.startArrayRestore();
        while (a.checkArray()) {
            std::unique_ptr<PlotItem> item;
            QString identifier;
            a.restoreObjFunc([&](kelvor::Archive2& b, uint64_t l) {
                if (l == kelvor::Archive2::start_ || l == kelvor::Archive2::finish_)
                    return true;
                if (l == Label("Identifier").encode_) {
                    b.restore(identifier);
                    const PlotItem* prototype = PlotItemRegistry::instance()->find(identifier);
                    // The registry's prototype stays untouched and a clone receives the data. The
                    // clone has no parent yet, so the unique_ptr deletes it if reading throws.
                    if (prototype)
                        item.reset(prototype->safeClone(nullptr, prototype->getType()));
                    if (!item) {
                        const std::string text = "The plot item \"" + identifier.toStdString() +
                                                 "\" is not known here; it is left out.";
                        b.warning(text);
                        shared::outputToDebugConsole(text);
                    }
                    return true;
                }
                if (l == Label("PlotItem").encode_) {
                    if (item)
                        return b.restoreObj(*item);
                    // The data of an unknown item must still be stepped over, or the archive would
                    // read the next item from the wrong place.
                    return b.skipValue();
                }
                return false;
            });
            if (item)
                add(item.release(), false);
        }
        Q_EMIT plotitemsChanged();
        recalculateExtent();
        return true;
    }
    default:
        return false;
    }
}

void Display::remap(kelvor::Archive2& a)
{
    for (PlotItem* item : items())
        item->remap(a);
}

} // namespace kelvorxd

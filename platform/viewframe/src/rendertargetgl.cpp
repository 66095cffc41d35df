/*
 * Draws through the fixed-function OpenGL 2.1 API in a pass opened by beginPass and closed by
 * endPass. The function table gl_ exists for that pass, so graphics calls outside it do nothing or
 * return a default, while questions about the view, the cursor and the widget go to view_ or
 * host_. The flag picking_ changes how colour is handled: items are then drawn in exact flat
 * colours that encode their pick numbers, and ordinary drawing colours turn black. The render
 * methods take a whole RenderRecord, and the small setters give callers direct control of the GL
 * state. Buffers are plain byte arrays in main memory that the pointer setters fall back on when
 * given no data.
 */
#include "viewframe/src/rendertargetgl.h"

#include "viewframe/src/iview.h"

#include <QtGui/QCursor>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions_2_1>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace kelvorxd {

// Either pointer may be null; the methods that use them check first and then give an empty or
// default answer.
RenderTargetGL::RenderTargetGL(Host* host, IView* view) : host_(host), view_(view) {}

RenderTargetGL::~RenderTargetGL() = default;

// Puts the lowest byte of the pick in red, the next in green and the third in blue: 0x010203 gives
// red 3, green 2, blue 1. Bits above the 24th are dropped, so picks must stay below 0x1000000 to
// be told apart, and pick 0 is black, the colour of "nothing".
QColor RenderTargetGL::pickColor(uint32_t pick)
{
    return QColor(int(pick & 0xFF), int((pick >> 8) & 0xFF), int((pick >> 16) & 0xFF));
}

// The inverse of pickColor for 24-bit picks: red 3, green 2, blue 1 gives 0x010203. Both must keep
// the same byte order as recordColors and setColor(unsigned).
uint32_t RenderTargetGL::pickFromRgb(uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

// Needs a current GL context that offers the 2.1 functions. On false nothing has been pushed and
// gl_ is null, so a following endPass does nothing.
bool RenderTargetGL::beginPass(QSize window, bool picking)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    gl_ = context ? context->versionFunctions<QOpenGLFunctions_2_1>() : nullptr;
    if (!gl_ || !gl_->initializeOpenGLFunctions()) {
        gl_ = nullptr;
        return false;
    }
    // At least one pixel each way, because glOrtho in setupTwoDimensionalTransformation rejects a
    // range of zero width or height.
    window_ = QSize(std::max(window.width(), 1), std::max(window.height(), 1));
    picking_ = picking;
    colorArrayOn_ = false;
    // The attributes are pushed before the matrix mode changes, so the pop in endPass also brings
    // back the matrix mode that was current before the pass.
    gl_->glPushAttrib(GL_ALL_ATTRIB_BITS);
    gl_->glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    gl_->glMatrixMode(GL_PROJECTION);
    gl_->glPushMatrix();
    gl_->glMatrixMode(GL_MODELVIEW);
    gl_->glPushMatrix();
    // A pick is read back from exact colour bytes, so whatever could blend, light, dither or
    // smooth them is switched off. A single changed byte would name another item.
    if (picking) {
        gl_->glDisable(GL_LIGHTING);
        gl_->glDisable(GL_BLEND);
        gl_->glDisable(GL_LINE_SMOOTH);
        gl_->glDisable(GL_POINT_SMOOTH);
        gl_->glDisable(GL_POLYGON_SMOOTH);
        gl_->glDisable(GL_DITHER);
        gl_->glDisable(GL_MULTISAMPLE);
        gl_->glShadeModel(GL_FLAT);
    }
    return true;
}

// Undoes beginPass in reverse. Pushes made during the pass must be popped before this call, or the
// pops here take the wrong stack entries.
void RenderTargetGL::endPass()
{
    if (!gl_)
        return;
    // The matrices go first: popping the attributes restores the matrix mode, after which
    // glPopMatrix could act on another stack.
    gl_->glMatrixMode(GL_PROJECTION);
    gl_->glPopMatrix();
    gl_->glMatrixMode(GL_MODELVIEW);
    gl_->glPopMatrix();
    gl_->glPopClientAttrib();
    gl_->glPopAttrib();
    gl_ = nullptr;
    picking_ = false;
}

void RenderTargetGL::drawText(QPainter& painter, const QPointF& position, const QString& text) const
{
    painter.drawText(position, text);
}

// The colours of an instanced render's vertices: pick colours in the pick pass (black when the
// items are not pickable), else the record's colours; perItem vertices per item.
void RenderTargetGL::recordColors(const RenderRecord& r, uint32_t perItem, std::vector<uint8_t>* scratch)
{
    // Worked out in 64 bits, so a large count times six vertices does not wrap.
    const uint64_t n = uint64_t(r.count_) * perItem;
    if (picking_ && !r.pick_) {
        gl_->glColor4ub(0, 0, 0, 255); // not pickable: hides what is behind it
        return;
    }
    if (picking_) {
        scratch->resize(size_t(n) * 4);
        for (uint64_t v = 0; v < n; ++v) {
            // Items are numbered upwards from pick_, and all vertices of one item share its
            // number. With pick_ 100 and perItem 6, vertices 6 to 11 get pick 101.
            const uint32_t p = r.pick_ + uint32_t(v / perItem);
            (*scratch)[4 * v] = uint8_t(p & 0xFF);
            (*scratch)[4 * v + 1] = uint8_t((p >> 8) & 0xFF);
            (*scratch)[4 * v + 2] = uint8_t((p >> 16) & 0xFF);
            (*scratch)[4 * v + 3] = 255;
        }
    } else if (!r.colors_) {
        // No colour array is set up here, which leaves the choice of colour to the GL state
        // already in force.
        return;
    } else if (perItem == 1) {
        // With one vertex per item the record's own bytes serve directly, four per item, without a
        // copy.
        gl_->glEnableClientState(GL_COLOR_ARRAY);
        gl_->glColorPointer(4, GL_UNSIGNED_BYTE, 0, r.colors_);
        return;
    } else {
        scratch->resize(size_t(n) * 4);
        for (uint64_t v = 0; v < n; ++v)
            std::copy_n(r.colors_ + 4 * (v / perItem), 4, scratch->data() + 4 * v);
    }
    // GL keeps only the pointer and reads the bytes at the draw call. That is why the caller owns
    // scratch and must keep it alive and unresized until it has drawn.
    gl_->glEnableClientState(GL_COLOR_ARRAY);
    gl_->glColorPointer(4, GL_UNSIGNED_BYTE, 0, scratch->data());
}

// Draws each item as a GL point. The record's nextPick() is returned whether or not anything was
// drawn, so a caller's numbering does not depend on the pass.
uint32_t RenderTargetGL::renderScalarsAsMarks(const RenderRecord& r)
{
    if (!gl_ || !r.positions_ || r.count_ == 0)
        return r.nextPick();
    gl_->glEnableClientState(GL_VERTEX_ARRAY);
    gl_->glVertexPointer(3, GL_FLOAT, 0, r.positions_);
    std::vector<uint8_t> colours;
    recordColors(r, 1, &colours);
    if (!r.sizes_) {
        // GL rejects a point size of zero or less, hence the floor of 1.
        gl_->glPointSize(std::max(r.size_, 1.0f));
        gl_->glDrawArrays(GL_POINTS, 0, GLsizei(r.count_));
    } else {
        // One draw per whole-pixel size: the items sorted by size (counting sort).
        constexpr int maxSize = 64;
        // After the counting and summing below, the items of size b lie in order from start[b] up
        // to, but not including, start[b + 1]; the two extra slots make that hold for b = 64.
        // Sizes 2, 1, 2 give start[1] = 0, start[2] = 1, start[3] = 3 and order 1, 0, 2.
        std::vector<uint32_t> start(maxSize + 2, 0);
        auto bucket = [&](uint32_t i) {
            // Rounds to whole pixels within 1 to 64: 0.3 gives 1, 2.5 gives 3 and 200 gives 64.
            // Infinities and NaN take size 1, since rounding them has no defined result.
            const float s = r.sizes_[i];
            return std::isfinite(s) ? std::clamp(int(std::lround(s)), 1, maxSize) : 1;
        };
        for (uint32_t i = 0; i < r.count_; ++i)
            ++start[size_t(bucket(i)) + 1];
        for (int b = 1; b <= maxSize + 1; ++b)
            start[size_t(b)] += start[size_t(b) - 1];
        std::vector<uint32_t> order(r.count_);
        // A running copy of the start positions, moved on as items are placed; start itself must
        // stay unchanged for the draw loop.
        std::vector<uint32_t> at(start.begin(), start.end() - 1);
        for (uint32_t i = 0; i < r.count_; ++i)
            order[at[size_t(bucket(i))]++] = i;
        for (int b = 1; b <= maxSize; ++b) {
            const uint32_t first = start[size_t(b)];
            const uint32_t last = start[size_t(b) + 1];
            if (last == first)
                continue;
            // The point size cannot change within a draw call, so each size in use has its own.
            // The indices select position and colour together, which keeps every item's colour or
            // pick with it.
            gl_->glPointSize(float(b));
            gl_->glDrawElements(GL_POINTS, GLsizei(last - first), GL_UNSIGNED_INT, order.data() + first);
        }
    }
    // The arrays may point into the local colours vector, which is gone after the return, so they
    // must not stay enabled. A caller's own earlier enabling of these two arrays is undone as
    // well.
    gl_->glDisableClientState(GL_COLOR_ARRAY);
    gl_->glDisableClientState(GL_VERTEX_ARRAY);
    return r.nextPick();
}

// Vectors as line segments from each position along its vector; arrows add two head strokes
// a fifth of the length long.
uint32_t RenderTargetGL::renderVectorSegments(const RenderRecord& r, bool heads)
{
    if (!gl_ || !r.positions_ || r.count_ == 0)
        return r.nextPick();
    if (!r.vectors_)
        return renderScalarsAsMarks(r);
    // Two vertices for the shaft, and four more for the two head strokes.
    const uint32_t perItem = heads ? 6 : 2;
    std::vector<float> vertices(size_t(r.count_) * perItem * 3);
    float* out = vertices.data();
    auto put = [&out](const DVect3& v) {
        *out++ = float(v.x());
        *out++ = float(v.y());
        *out++ = float(v.z());
    };
    for (uint32_t i = 0; i < r.count_; ++i) {
        const float* p = r.positions_ + 3 * size_t(i);
        const float* d = r.vectors_ + 3 * size_t(i);
        const DVect3 from(p[0], p[1], p[2]);
        const DVect3 along(d[0], d[1], d[2]);
        const DVect3 to = from + along;
        put(from);
        put(to);
        if (!heads)
            continue;
        const double length = along.mag();
        // A direction at right angles to the vector, from a cross product with the z axis. Within
        // about 26 degrees of z the x axis is used instead, because the product would shrink
        // towards zero. A zero vector gets a zero side, so its strokes collapse to a point.
        DVect3 side = length > 0.0 ? cross(along, std::abs(along.z()) < 0.9 * length ? DVect3(0, 0, 1) : DVect3(1, 0, 0))
                                   : DVect3();
        if (side.mag() > 0.0)
            side = side.unit() * (0.1 * length);
        // The strokes end 0.2 of the length behind the tip and 0.1 to either side. A vector (10,
        // 0, 0) from the origin has strokes from (10, 0, 0) to (8, -1, 0) and (8, 1, 0).
        const DVect3 back = to - along * 0.2;
        put(to);
        put(back + side);
        put(to);
        put(back - side);
    }
    gl_->glEnableClientState(GL_VERTEX_ARRAY);
    gl_->glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    std::vector<uint8_t> colours;
    recordColors(r, perItem, &colours);
    gl_->glLineWidth(std::max(r.size_, 1.0f));
    gl_->glDrawArrays(GL_LINES, 0, GLsizei(uint64_t(r.count_) * perItem));
    gl_->glDisableClientState(GL_COLOR_ARRAY);
    gl_->glDisableClientState(GL_VERTEX_ARRAY);
    return r.nextPick();
}

// The vector and glyph renders without vectors are drawn as marks at their positions.
uint32_t RenderTargetGL::renderVectorsAsArrows(const RenderRecord& r) { return renderVectorSegments(r, true); }
// Draws marks even when the record has vectors, as do the cylinders, disks and rounded triangles
// below; their directions are not read.
uint32_t RenderTargetGL::renderVectorsAsDisks(const RenderRecord& r) { return renderScalarsAsMarks(r); }
uint32_t RenderTargetGL::renderVectorsAsLines(const RenderRecord& r) { return renderVectorSegments(r, false); }
uint32_t RenderTargetGL::renderCylinders(const RenderRecord& r) { return renderScalarsAsMarks(r); }
uint32_t RenderTargetGL::renderDisks(const RenderRecord& r) { return renderScalarsAsMarks(r); }
uint32_t RenderTargetGL::renderRoundedTriangles(const RenderRecord& r) { return renderScalarsAsMarks(r); }

uint32_t RenderTargetGL::renderSpheres(const RenderRecord& r)
{
    if (!gl_ || !r.positions_)
        return r.nextPick();
    // Spheres are drawn one at a time, all with the record's single size_; per-item sizes_ are not
    // used. In the pick pass item i takes pick_ + i, as in recordColors.
    for (uint32_t i = 0; i < r.count_; ++i) {
        if (picking_ && r.pick_)
            setColor(unsigned(r.pick_ + i));
        else if (r.colors_)
            gl_->glColor4ubv(r.colors_ + 4 * size_t(i));
        const float* p = r.positions_ + 3 * size_t(i);
        renderSphere(DVect3(p[0], p[1], p[2]), r.size_, 12, 8);
    }
    return r.nextPick();
}

void RenderTargetGL::setViewport(int x, int y, int width, int height)
{
    if (gl_)
        gl_->glViewport(x, y, width, height);
}

// Multiplies the current matrix rather than replacing it, so select the projection matrix and load
// the identity first.
void RenderTargetGL::setOrtho(double left, double right, double bottom, double top, double nearZ, double farZ)
{
    if (gl_)
        gl_->glOrtho(left, right, bottom, top, nearZ, farZ);
}

void RenderTargetGL::setPerspective(double angle, double aspect, double nearZ, double farZ)
{
    if (!gl_)
        return;
    // The angle is the full vertical opening in degrees, and h is half the height of the near
    // plane. With 90 degrees, nearZ 1 and aspect 2, h is 1 and the plane spans -2 to 2 by -1 to 1.
    // nearZ must be above zero, as glFrustum requires.
    const double h = nearZ * std::tan(angle * 0.5 * 3.14159265358979323846 / 180.0);
    gl_->glFrustum(-h * aspect, h * aspect, -h, h, nearZ, farZ);
}

void RenderTargetGL::lookAt(const DVect3& eye, const DVect3& centre, const DVect3& up)
{
    if (!gl_)
        return;
    // Builds right-angled unit axes: f forwards, s to the right, u upwards. The eye must differ
    // from the centre and up must not be parallel to the line of sight, or an axis has no
    // direction.
    const DVect3 f = (centre - eye).unit();
    const DVect3 s = cross(f, up).unit();
    const DVect3 u = cross(s, f);
    // GL reads the array column by column, so s, u and -f form the rows, and the view looks down
    // negative z. From eye (0, 0, 5) to the origin with up (0, 1, 0) this is the identity.
    const double m[16] = {s.x(), u.x(), -f.x(), 0, s.y(), u.y(), -f.y(), 0, s.z(), u.z(), -f.z(), 0, 0, 0, 0, 1};
    gl_->glMultMatrixd(m);
    // Being multiplied in last, the translation acts on points first: the eye moves to the origin
    // before the axes are turned.
    gl_->glTranslated(-eye.x(), -eye.y(), -eye.z());
}

#if KELVOR_DIM == 3
void RenderTargetGL::enableClipPlane(int plane, bool on)
{
    if (!gl_)
        return;
    if (on)
        gl_->glEnable(GLenum(GL_CLIP_PLANE0 + plane));
    else
        gl_->glDisable(GLenum(GL_CLIP_PLANE0 + plane));
}

// GL transforms the equation by the model-view matrix current at this call, so set up the view
// first.
void RenderTargetGL::setClipPlane(int plane, const std::array<double, 4>& equation)
{
    if (gl_)
        gl_->glClipPlane(GLenum(GL_CLIP_PLANE0 + plane), equation.data());
}
#endif

// Saves the server attributes and both matrices, but not the client arrays, and leaves the
// model-view matrix selected. Each true result needs one popAll.
bool RenderTargetGL::pushAll()
{
    if (!gl_)
        return false;
    gl_->glPushAttrib(GL_ALL_ATTRIB_BITS);
    gl_->glMatrixMode(GL_PROJECTION);
    gl_->glPushMatrix();
    gl_->glMatrixMode(GL_MODELVIEW);
    gl_->glPushMatrix();
    return true;
}

// Keeps the same order as endPass: the attributes come last because they restore the matrix mode.
void RenderTargetGL::popAll()
{
    if (!gl_)
        return;
    gl_->glMatrixMode(GL_PROJECTION);
    gl_->glPopMatrix();
    gl_->glMatrixMode(GL_MODELVIEW);
    gl_->glPopMatrix();
    gl_->glPopAttrib();
}

DVect3 RenderTargetGL::windowToReal(const QPoint& pixel, double depth) const
{
    // Half a pixel is added to aim at the pixel's centre: pixel (10, 20) becomes (10.5, 20.5).
    return windowToReal(DVect3(pixel.x() + 0.5, pixel.y() + 0.5, depth));
}

DVect3 RenderTargetGL::windowToReal(const DVect3& window) const
{
    return view_ ? view_->unproject(window) : DVect3();
}

DVect3 RenderTargetGL::realToWindow(const DVect3& point) const
{
    return view_ ? view_->project(point) : DVect3();
}

QSize RenderTargetGL::getWindowSize() const
{
    // During a pass the size given to beginPass counts, which need not be the view's own.
    return gl_ ? window_ : (view_ ? view_->getWindowSize() : window_);
}

QSize RenderTargetGL::getViewportSize() const { return getWindowSize(); }
bool RenderTargetGL::getInteractive() const { return host_ && host_->hostInteractive(); }
DExtent RenderTargetGL::getModelExtent() const { return host_ ? host_->hostModelExtent() : DExtent::nothing(); }

void RenderTargetGL::reset()
{
    if (!gl_)
        return;
    gl_->glMatrixMode(GL_MODELVIEW);
    gl_->glLoadIdentity();
}

void RenderTargetGL::setState(State state, bool on)
{
    if (!gl_)
        return;
    // In the pick pass, requests to switch on anything that would alter the colour bytes are
    // ignored; switching off still goes through.
    if (picking_ && on &&
        (state == LightingState || state == BlendState || state == LineSmoothState || state == PointSmoothState ||
         state == Texture1DState || state == AlphaTestState))
        return;
    if (on)
        gl_->glEnable(GLenum(state));
    else
        gl_->glDisable(GLenum(state));
}

void RenderTargetGL::setColor(float r, float g, float b, float a)
{
    // The colour is remembered even outside a pass or while picking. It is clamped because
    // QColor::fromRgbF accepts only 0 to 1.
    current_ = QColor::fromRgbF(std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f),
                                std::clamp(a, 0.0f, 1.0f));
    if (!gl_)
        return;
    // In the pick pass a drawing colour is "nothing", so what follows without a pick of its
    // own hides what is behind it instead of taking an earlier pick.
    if (picking_)
        gl_->glColor4ub(0, 0, 0, 255);
    else
        gl_->glColor4f(r, g, b, a);
}

void RenderTargetGL::setColor(const QColor& colour, int alpha)
{
    // The remembered colour keeps its own alpha, while GL gets the separate alpha argument.
    current_ = colour;
    if (!gl_)
        return;
    if (picking_)
        gl_->glColor4ub(0, 0, 0, 255);
    else
        gl_->glColor4ub(GLubyte(colour.red()), GLubyte(colour.green()), GLubyte(colour.blue()),
                        GLubyte(std::clamp(alpha, 0, 255)));
}

// Works only in the pick pass and leaves current_ alone. Call it after any drawing colour, since
// the other setColor overloads would replace the pick with black.
void RenderTargetGL::setColor(unsigned pick)
{
    if (gl_ && picking_)
        gl_->glColor4ub(GLubyte(pick & 0xFF), GLubyte((pick >> 8) & 0xFF), GLubyte((pick >> 16) & 0xFF), 255);
}

void RenderTargetGL::setAlphaFunction(AlphaFunction function, float reference)
{
    if (gl_)
        gl_->glAlphaFunc(GLenum(function), reference);
}

void RenderTargetGL::setPointSize(float size)
{
    if (gl_)
        gl_->glPointSize(size);
}

void RenderTargetGL::setLineStipple(int factor, uint16_t pattern)
{
    if (gl_)
        gl_->glLineStipple(factor, pattern);
}

void RenderTargetGL::setLineWidth(float width)
{
    if (gl_)
        gl_->glLineWidth(width);
}

void RenderTargetGL::setPolygonMode(PolygonType type, PolygonMode mode)
{
    if (gl_)
        gl_->glPolygonMode(GLenum(type), GLenum(mode));
}

void RenderTargetGL::setBlendFunction(SourceBlend source, DestBlend dest)
{
    if (gl_)
        gl_->glBlendFunc(GLenum(source), GLenum(dest));
}

void RenderTargetGL::setDepthMask(bool on)
{
    if (gl_)
        gl_->glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void RenderTargetGL::setSmoothShadeModel(bool on)
{
    // Smooth shading stays off while picking: blending picks 100 and 102 across a face would yield
    // 101, another item's number.
    if (gl_)
        gl_->glShadeModel(on && !picking_ ? GL_SMOOTH : GL_FLAT);
}

void RenderTargetGL::setClockwiseWinding(bool on)
{
    if (gl_)
        gl_->glFrontFace(on ? GL_CW : GL_CCW);
}

void RenderTargetGL::setPolygonOffset(float factor, float units)
{
    if (gl_)
        gl_->glPolygonOffset(factor, units);
}

void RenderTargetGL::setCullFace(PolygonType type)
{
    if (gl_)
        gl_->glCullFace(GLenum(type));
}

void RenderTargetGL::setTwoSidedLighting(bool on)
{
    if (gl_)
        gl_->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? 1 : 0);
}

void RenderTargetGL::setClearColor(const QColor& colour)
{
    if (gl_)
        gl_->glClearColor(GLfloat(colour.redF()), GLfloat(colour.greenF()), GLfloat(colour.blueF()),
                          GLfloat(colour.alphaF()));
}

void RenderTargetGL::enableLight(int light, bool on)
{
    if (!gl_)
        return;
    if (on)
        gl_->glEnable(GLenum(GL_LIGHT0 + light));
    else
        gl_->glDisable(GLenum(GL_LIGHT0 + light));
}

void RenderTargetGL::setLightAmbient(int light, const QColor& c)
{
    const GLfloat v[4] = {GLfloat(c.redF()), GLfloat(c.greenF()), GLfloat(c.blueF()), GLfloat(c.alphaF())};
    if (gl_)
        gl_->glLightfv(GLenum(GL_LIGHT0 + light), GL_AMBIENT, v);
}

void RenderTargetGL::setLightDiffuse(int light, const QColor& c)
{
    const GLfloat v[4] = {GLfloat(c.redF()), GLfloat(c.greenF()), GLfloat(c.blueF()), GLfloat(c.alphaF())};
    if (gl_)
        gl_->glLightfv(GLenum(GL_LIGHT0 + light), GL_DIFFUSE, v);
}

void RenderTargetGL::setLightPosition(int light, const DVect3& p, bool directional)
{
    // The fourth component 0 makes the light directional, and 1 places it at a point. GL applies
    // the model-view matrix current at this call.
    const GLfloat v[4] = {GLfloat(p.x()), GLfloat(p.y()), GLfloat(p.z()), directional ? 0.0f : 1.0f};
    if (gl_)
        gl_->glLightfv(GLenum(GL_LIGHT0 + light), GL_POSITION, v);
}

void RenderTargetGL::setMatrixMode(MatrixMode mode)
{
    if (gl_)
        gl_->glMatrixMode(GLenum(mode));
}

void RenderTargetGL::loadIdentity()
{
    if (gl_)
        gl_->glLoadIdentity();
}

void RenderTargetGL::translate(const DVect3& o)
{
    if (gl_)
        gl_->glTranslated(o.x(), o.y(), o.z());
}

void RenderTargetGL::scale(const DVect3& f)
{
    if (gl_)
        gl_->glScaled(f.x(), f.y(), f.z());
}

void RenderTargetGL::rotate(double degrees, const DVect3& a)
{
    if (gl_)
        gl_->glRotated(degrees, a.x(), a.y(), a.z());
}

// The matrix holds its values column by column, the same layout that getModelViewMatrix reads
// back.
void RenderTargetGL::multiply(const Matrix& matrix)
{
    if (gl_)
        gl_->glMultMatrixd(matrix.data());
}

// Pushes the stack of the current matrix mode, so the matching popMatrix must run under the same
// mode.
bool RenderTargetGL::pushMatrix()
{
    if (!gl_)
        return false;
    gl_->glPushMatrix();
    return true;
}

void RenderTargetGL::popMatrix()
{
    if (gl_)
        gl_->glPopMatrix();
}

void RenderTargetGL::setupTwoDimensionalTransformation(double depth)
{
    if (!gl_)
        return;
    // Replaces both matrices, so that units become pixels with the origin at the lower left; wrap
    // it in pushAll and popAll to keep the old ones. The 0.375 shift keeps whole-number
    // coordinates off pixel edges, where rounding could move lines and points. Depth 0.25 gives z
    // = 0.5 * 0.999 = 0.4995.
    gl_->glMatrixMode(GL_PROJECTION);
    gl_->glLoadIdentity();
    gl_->glOrtho(0.0, window_.width(), 0.0, window_.height(), -1.0, 1.0);
    gl_->glMatrixMode(GL_MODELVIEW);
    gl_->glLoadIdentity();
    // With this projection the window depth d lies at z = 1 - 2d; kept just inside the planes.
    gl_->glTranslated(0.375, 0.375, (1.0 - 2.0 * std::clamp(depth, 0.0, 1.0)) * 0.999);
}

void RenderTargetGL::pushAttributes(unsigned mask)
{
    if (gl_)
        gl_->glPushAttrib(mask);
}

void RenderTargetGL::popAttributes()
{
    if (gl_)
        gl_->glPopAttrib();
}

RenderTarget::Matrix RenderTargetGL::getModelViewMatrix() const
{
    // Outside a pass the identity is returned.
    Matrix m = identity();
    if (gl_)
        gl_->glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

RenderTarget::Matrix RenderTargetGL::getProjectionMatrix() const
{
    Matrix m = identity();
    if (gl_)
        gl_->glGetDoublev(GL_PROJECTION_MATRIX, m.data());
    return m;
}

void RenderTargetGL::clearRender()
{
    if (gl_)
        gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTargetGL::begin(Object object)
{
    if (gl_)
        gl_->glBegin(GLenum(object));
}

void RenderTargetGL::end()
{
    if (gl_)
        gl_->glEnd();
}

void RenderTargetGL::setVertexNormal(const DVect3& n)
{
    if (gl_)
        gl_->glNormal3d(n.x(), n.y(), n.z());
}

void RenderTargetGL::setVertexTexture(float s)
{
    if (gl_)
        gl_->glTexCoord1f(s);
}

void RenderTargetGL::setVertex(const DVect2& v)
{
    if (gl_)
        gl_->glVertex2d(v.x(), v.y());
}

void RenderTargetGL::setVertex(const DVect3& v)
{
    if (gl_)
        gl_->glVertex3d(v.x(), v.y(), v.z());
}

// 0 stands for "no list", and the list methods that take a number ignore it.
uint32_t RenderTargetGL::generateList() { return gl_ ? gl_->glGenLists(1) : 0; }

void RenderTargetGL::deleteList(uint32_t list)
{
    if (gl_ && list)
        gl_->glDeleteLists(list, 1);
}

// Records commands without running them. Choices that depend on picking_ are made while recording,
// so a list made in a drawing pass replays drawing colours even in a pick pass.
void RenderTargetGL::newList(uint32_t list)
{
    if (gl_ && list)
        gl_->glNewList(list, GL_COMPILE);
}

void RenderTargetGL::endList()
{
    if (gl_)
        gl_->glEndList();
}

void RenderTargetGL::callList(uint32_t list)
{
    if (gl_ && list)
        gl_->glCallList(list);
}

uint32_t RenderTargetGL::generateTexture()
{
    GLuint t = 0;
    if (gl_)
        gl_->glGenTextures(1, &t);
    return t;
}

void RenderTargetGL::deleteTexture(uint32_t texture)
{
    const GLuint t = texture;
    if (gl_ && t)
        gl_->glDeleteTextures(1, &t);
}

// Texture binding, parameters and images all use the one-dimensional target, so a texture from
// here cannot serve as a 2D one.
void RenderTargetGL::bindTexture(uint32_t texture)
{
    if (gl_)
        gl_->glBindTexture(GL_TEXTURE_1D, texture);
}

void RenderTargetGL::setPixelStore(int name, int value)
{
    if (gl_)
        gl_->glPixelStorei(GLenum(name), value);
}

void RenderTargetGL::setTexParameter(int name, int value)
{
    if (gl_)
        gl_->glTexParameteri(GL_TEXTURE_1D, GLenum(name), value);
}

void RenderTargetGL::setTexEnvironment(int name, int value)
{
    if (gl_)
        gl_->glTexEnvi(GL_TEXTURE_ENV, GLenum(name), value);
}

void RenderTargetGL::setTexImage1D(int width, const uint8_t* rgba)
{
    if (gl_)
        gl_->glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, width, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void RenderTargetGL::setClientState(ClientState state, bool on)
{
    // Remembers what the caller asked for, even when the pick pass keeps the array off;
    // setPickColorPointer depends on this.
    if (state == ColorArrayClientState)
        colorArrayOn_ = on;
    if (!gl_)
        return;
    // While picking, a request to enable the colour or texture array disables it instead, so
    // neither can change the pick colours.
    if (on && !(picking_ && (state == ColorArrayClientState || state == TextureCoordArrayClientState)))
        gl_->glEnableClientState(GLenum(state));
    else
        gl_->glDisableClientState(GLenum(state));
}

// Ids start at 1. Id 0, an unknown id and an empty buffer all give null, and the pointer setters
// then leave GL's pointer as it was. The result holds until that buffer is refilled or cleared.
const uint8_t* RenderTargetGL::bufferData(uint32_t id) const
{
    if (id == 0 || id > buffers_.size() || buffers_[id - 1].isEmpty())
        return nullptr;
    return reinterpret_cast<const uint8_t*>(buffers_[id - 1].constData());
}

void RenderTargetGL::setVertexPointer(int dimension, const float* data, uint64_t count, uint32_t stride)
{
    // Given data wins over the bound buffer, which is read from its start. GL fetches the vertices
    // at the draw call, so the memory must last until then; stride is in bytes.
    Q_UNUSED(count)
    const void* p = data ? static_cast<const void*>(data) : bufferData(bound_);
    if (gl_ && p)
        gl_->glVertexPointer(dimension, GL_FLOAT, GLsizei(stride), p);
}

void RenderTargetGL::setNormalPointer(const float* data, uint32_t stride)
{
    const void* p = data ? static_cast<const void*>(data) : bufferData(bound_);
    if (gl_ && p)
        gl_->glNormalPointer(GL_FLOAT, GLsizei(stride), p);
}

void RenderTargetGL::setColorPointer(int components, const uint8_t* data, uint32_t stride)
{
    const void* p = data ? static_cast<const void*>(data) : bufferData(bound_);
    // Drawing colours are withheld in the pick pass, where setPickColorPointer supplies the array.
    if (gl_ && p && !picking_)
        gl_->glColorPointer(components, GL_UNSIGNED_BYTE, GLsizei(stride), p);
}

// Takes effect only if the caller has asked for the colour array through setClientState, which
// itself keeps the array off while picking. There is no fallback to the bound buffer, and the data
// must be four bytes per vertex.
void RenderTargetGL::setPickColorPointer(const uint8_t* data, uint32_t stride)
{
    if (!gl_ || !picking_ || !data || !colorArrayOn_)
        return;
    gl_->glEnableClientState(GL_COLOR_ARRAY);
    gl_->glColorPointer(4, GL_UNSIGNED_BYTE, GLsizei(stride), data);
}

void RenderTargetGL::setTexturePointer(const float* data, uint32_t stride)
{
    const void* p = data ? static_cast<const void*>(data) : bufferData(bound_);
    if (gl_ && p)
        gl_->glTexCoordPointer(1, GL_FLOAT, GLsizei(stride), p);
}

void RenderTargetGL::drawArray(Object object, uint64_t count, const std::vector<uint64_t>* ends)
{
    if (!gl_)
        return;
    if (!ends) {
        gl_->glDrawArrays(GLenum(object), 0, GLsizei(count));
        return;
    }
    // Each entry of ends is the index just past one strip, cut to count. With count 10 and ends 4,
    // 4, 12 it draws vertices 0 to 3, skips the empty strip and draws 4 to 9. Vertices after the
    // last end are not drawn.
    uint64_t start = 0;
    for (uint64_t e : *ends) {
        e = std::min(e, count);
        if (e > start)
            gl_->glDrawArrays(GLenum(object), GLint(start), GLsizei(e - start));
        // Taking the maximum stops an end that goes backwards from drawing vertices twice.
        start = std::max(start, e);
    }
}

// Needs no GL context, since a buffer is only a byte array here; its id is its index plus one.
uint32_t RenderTargetGL::generateBuffer()
{
    buffers_.emplace_back();
    return uint32_t(buffers_.size());
}

void RenderTargetGL::deleteBuffer(uint32_t id)
{
    // Frees the bytes but keeps the slot, so the other ids stay valid and this one is not handed
    // out again.
    if (id != 0 && id <= buffers_.size())
        buffers_[id - 1].clear();
}

// Any id is accepted here; it is checked when the buffer is used.
void RenderTargetGL::bindBuffer(uint32_t id) { bound_ = id; }

void RenderTargetGL::setBufferData(uint64_t size, const void* data)
{
    if (bound_ == 0 || bound_ > buffers_.size() || !data)
        return;
    // Copies the bytes, so the caller may release its data afterwards.
    buffers_[bound_ - 1] = QByteArray(static_cast<const char*>(data), qsizetype(size));
}

void RenderTargetGL::setCursor(const QCursor& cursor)
{
    if (host_)
        host_->hostSetCursor(cursor);
}

void RenderTargetGL::resetView()
{
    if (host_)
        host_->hostResetView();
}

QWidget* RenderTargetGL::getWidget() const { return host_ ? host_->hostWidget() : nullptr; }

std::vector<uint32_t> RenderTargetGL::getPIndices(const QPoint& pixel, int radius)
{
    return host_ ? host_->hostPickIndices(pixel, radius) : std::vector<uint32_t>();
}

void RenderTargetGL::update()
{
    if (host_)
        host_->hostUpdate();
}

std::vector<PickObject> RenderTargetGL::getPickObjects(const std::vector<uint32_t>& picks)
{
    return host_ ? host_->hostPickObjects(picks) : std::vector<PickObject>();
}

// Without a host the result is false and position is left untouched.
bool RenderTargetGL::getSurfacePosition(const QPoint& pixel, DVect3* position, int pixels)
{
    return host_ && host_->hostSurfacePosition(pixel, position, pixels);
}

} // namespace kelvorxd

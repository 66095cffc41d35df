/*
 * Supplies the fallback behaviour of a drawing target: slots that only pass on state or data
 * report their call through noteCall and draw nothing, while queries answer fixed neutral values.
 * Shapes are broken down here into begin, setVertexNormal, setVertex and end calls, which are
 * virtual, so a target that overrides those primitives gets the shapes without further work. Solid
 * shapes go out as quad strips or quads with normals, interactive markers as plain lines. Shape
 * methods report themselves first, so a target that leaves the primitives to the base as well
 * receives the shape's note followed by one for each primitive. Nothing is kept between calls;
 * matrices, colours and line widths belong to the derived target.
 */
#include "viewframe/src/rendertarget.h"

#include "viewframe/src/viewtext.h"

#include <QtGui/QCursor>
#include <QtGui/QFont>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvorxd {

// __func__ gives the bare method name, so overloads such as the setColor ones share a name and
// differ only in their arguments. The argument text is built before noteCall is entered, so that
// work is done even when noteCall ignores it. Const methods cannot use this, because noteCall is
// not const.
#define KELVOR_NOTE(...) noteCall(__func__, viewtext::args(__VA_ARGS__))

namespace {

constexpr double rtPi = std::numbers::pi;

// The angle is in radians, counter-clockwise from +x: radius 2, angle pi/2 and z 5 give about (0,
// 2, 5). The disk and arc code below measures from +y instead and does not use this.
DVect3 rtPolar(double radius, double angle, double z)
{
    return DVect3(radius * std::cos(angle), radius * std::sin(angle), z);
}

// Two unit axes at right angles to a unit vector.
void rtPerpendiculars(const DVect3& n, DVect3* u, DVect3* v)
{
    // The seed must not be nearly parallel to n, or the cross product shrinks towards zero and has
    // no usable direction. z serves until n comes within about 26 degrees of it (cosine 0.9), then
    // x takes over. For n = (0, 0, 1) the seed is x, giving u = (0, -1, 0) and v = (1, 0, 0). v
    // needs no unit() since n and u are already unit and perpendicular.
    const DVect3 seed = std::abs(n.z()) < 0.9 ? DVect3(0, 0, 1) : DVect3(1, 0, 0);
    *u = cross(seed, n).unit();
    *v = cross(n, *u);
}

} // namespace

RenderTarget::Matrix RenderTarget::identity()
{
    // Ones at 0, 5, 10 and 15, the diagonal in column-major as in row-major order.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Being virtual, this is where the notes made by the base slots reach a derived target. An
// override must not call a slot it leaves to the base, since that slot would call noteCall again
// without end.
void RenderTarget::noteCall(const char* slot, const QString& arguments)
{
    Q_UNUSED(slot)
    Q_UNUSED(arguments)
}

uint32_t RenderTarget::storeBuffer(const void* data, uint64_t size) { KELVOR_NOTE(data, size); return 0; }
void RenderTarget::returnBuffer(uint32_t id) { KELVOR_NOTE(id); }
// The instanced renders draw nothing but still answer the pick after their items, so a caller's
// pick numbering advances as if they had been drawn: pick 10 with 5 items answers 15, and pick 0
// stays 0.
uint32_t RenderTarget::renderVectorsAsArrows(const RenderRecord& r) { KELVOR_NOTE(r.count_, r.pick_); return r.nextPick(); }
uint32_t RenderTarget::renderVectorsAsDisks(const RenderRecord& r) { KELVOR_NOTE(r.count_, r.pick_); return r.nextPick(); }
uint32_t RenderTarget::renderVectorsAsLines(const RenderRecord& r) { KELVOR_NOTE(r.count_, r.pick_); return r.nextPick(); }
uint32_t RenderTarget::renderScalarsAsMarks(const RenderRecord& r) { KELVOR_NOTE(r.count_, r.pick_); return r.nextPick(); }
uint32_t RenderTarget::renderCylinders(const RenderRecord& r) { KELVOR_NOTE(r.count_, r.pick_); return r.nextPick(); }
uint32_t RenderTarget::renderSpheres(const RenderRecord& r) { KELVOR_NOTE(r.count_, r.pick_); return r.nextPick(); }
uint32_t RenderTarget::renderDisks(const RenderRecord& r) { KELVOR_NOTE(r.count_, r.pick_); return r.nextPick(); }
uint32_t RenderTarget::renderRoundedTriangles(const RenderRecord& r) { KELVOR_NOTE(r.count_, r.pick_); return r.nextPick(); }
void RenderTarget::setViewport(int x, int y, int width, int height) { KELVOR_NOTE(x, y, width, height); }
void RenderTarget::setOrtho(double left, double right, double bottom, double top, double nearZ, double farZ)
{
    KELVOR_NOTE(left, right, bottom, top, nearZ, farZ);
}
void RenderTarget::setPerspective(double angle, double aspect, double nearZ, double farZ)
{
    KELVOR_NOTE(angle, aspect, nearZ, farZ);
}
void RenderTarget::lookAt(const DVect3& eye, const DVect3& centre, const DVect3& up) { KELVOR_NOTE(eye, centre, up); }
#if KELVOR_DIM == 3
void RenderTarget::enableClipPlane(int plane, bool on) { KELVOR_NOTE(plane, on); }
void RenderTarget::setClipPlane(int plane, const std::array<double, 4>& e)
{
    KELVOR_NOTE(plane, e[0], e[1], e[2], e[3]);
}
#endif
void RenderTarget::setSketchMode(bool on) { KELVOR_NOTE(on); }
void RenderTarget::setTimedSketch(bool on) { KELVOR_NOTE(on); }
bool RenderTarget::getSketchMode() const { return false; }
bool RenderTarget::getPickingMode() const { return false; }
// Answers true although nothing is saved; the matching popAll has nothing to restore.
bool RenderTarget::pushAll() { KELVOR_NOTE(); return true; }
void RenderTarget::popAll() { KELVOR_NOTE(); }
DVect3 RenderTarget::windowToReal(const QPoint& pixel, double depth) const
{
    Q_UNUSED(pixel)
    Q_UNUSED(depth)
    return DVect3();
}
DVect3 RenderTarget::windowToReal(const DVect3& window) const
{
    Q_UNUSED(window)
    return DVect3();
}
DVect3 RenderTarget::realToWindow(const DVect3& point) const
{
    Q_UNUSED(point)
    return DVect3();
}
QPoint RenderTarget::windowToViewport(const QPoint& pixel) const
{
    // Turns y from down to up by pixel index, hence the -1: in a viewport 768 high, row 0 becomes
    // 767 and row 767 becomes 0. The DVect3 overload at the end works on continuous positions and
    // has no -1.
    return QPoint(pixel.x(), getViewportSize().height() - 1 - pixel.y());
}
// A fixed fallback size, so that layout code dividing by width or height gets non-zero numbers
// from a target without a window.
QSize RenderTarget::getWindowSize() const { return QSize(1024, 768); }
// Goes through the virtual getWindowSize, so a target that overrides only that one also changes
// the viewport size and the y flips that depend on it.
QSize RenderTarget::getViewportSize() const { return getWindowSize(); }
IView* RenderTarget::getIView() const { return nullptr; }
QColor RenderTarget::getBackgroundColor() const { return QColor(Qt::white); }
QColor RenderTarget::getCurrentColor() const { return QColor(Qt::black); }
bool RenderTarget::getOpenGLValid() const { return false; }
bool RenderTarget::getSupports2D() const { return false; }
bool RenderTarget::getSupportsShadersVBOVAO() const { return false; }
bool RenderTarget::getInteractive() const { return false; }
DExtent RenderTarget::getModelExtent() const { return DExtent::nothing(); }
void RenderTarget::reset() { KELVOR_NOTE(); }
void RenderTarget::setState(State state, bool on) { KELVOR_NOTE(state, on); }
void RenderTarget::setColor(float r, float g, float b, float a) { KELVOR_NOTE(r, g, b, a); }
void RenderTarget::setColor(const QColor& colour, int alpha) { KELVOR_NOTE(colour, alpha); }
void RenderTarget::setColor(unsigned pick) { KELVOR_NOTE(pick); }
void RenderTarget::setAlphaFunction(AlphaFunction function, float reference) { KELVOR_NOTE(function, reference); }
void RenderTarget::setPointSize(float size) { KELVOR_NOTE(size); }
void RenderTarget::setLineStipple(int factor, uint16_t pattern) { KELVOR_NOTE(factor, pattern); }
void RenderTarget::setLineWidth(float width) { KELVOR_NOTE(width); }
void RenderTarget::setPolygonMode(PolygonType type, PolygonMode mode) { KELVOR_NOTE(type, mode); }
void RenderTarget::setBlendFunction(SourceBlend source, DestBlend dest) { KELVOR_NOTE(source, dest); }
void RenderTarget::setDepthMask(bool on) { KELVOR_NOTE(on); }
void RenderTarget::setSmoothShadeModel(bool on) { KELVOR_NOTE(on); }
void RenderTarget::setClockwiseWinding(bool on) { KELVOR_NOTE(on); }
void RenderTarget::setPolygonOffset(float factor, float units) { KELVOR_NOTE(factor, units); }
void RenderTarget::setCullFace(PolygonType type) { KELVOR_NOTE(type); }
void RenderTarget::setTwoSidedLighting(bool on) { KELVOR_NOTE(on); }
void RenderTarget::setClearColor(const QColor& colour) { KELVOR_NOTE(colour); }
void RenderTarget::enableLight(int light, bool on) { KELVOR_NOTE(light, on); }
void RenderTarget::setLightAmbient(int light, const QColor& colour) { KELVOR_NOTE(light, colour); }
void RenderTarget::setLightDiffuse(int light, const QColor& colour) { KELVOR_NOTE(light, colour); }
void RenderTarget::setLightPosition(int light, const DVect3& position, bool directional)
{
    KELVOR_NOTE(light, position, directional);
}
void RenderTarget::setMatrixMode(MatrixMode mode) { KELVOR_NOTE(mode); }
void RenderTarget::loadIdentity() { KELVOR_NOTE(); }
void RenderTarget::translate(const DVect3& offset) { KELVOR_NOTE(offset); }
void RenderTarget::scale(const DVect3& factors) { KELVOR_NOTE(factors); }
void RenderTarget::rotate(double degrees, const DVect3& axis) { KELVOR_NOTE(degrees, axis); }
// Only the diagonal goes into the note; the other twelve elements, translation included, do not
// show there.
void RenderTarget::multiply(const Matrix& m) { KELVOR_NOTE(m[0], m[5], m[10], m[15]); }
bool RenderTarget::pushMatrix() { KELVOR_NOTE(); return true; }
void RenderTarget::popMatrix() { KELVOR_NOTE(); }
void RenderTarget::setupTwoDimensionalTransformation(double depth) { KELVOR_NOTE(depth); }
void RenderTarget::pushAttributes(unsigned mask) { KELVOR_NOTE(mask); }
void RenderTarget::popAttributes() { KELVOR_NOTE(); }
void RenderTarget::setLabel(const QString& label) { KELVOR_NOTE(label); }
RenderTarget::Matrix RenderTarget::getModelViewMatrix() const { return identity(); }
RenderTarget::Matrix RenderTarget::getProjectionMatrix() const { return identity(); }
void RenderTarget::clearRender() { KELVOR_NOTE(); }
void RenderTarget::begin(Object object) { KELVOR_NOTE(object); }
void RenderTarget::end() { KELVOR_NOTE(); }
void RenderTarget::setVertexNormal(const DVect3& normal) { KELVOR_NOTE(normal); }
void RenderTarget::setVertexTexture(float s) { KELVOR_NOTE(s); }
void RenderTarget::setVertex(const DVect2& v) { KELVOR_NOTE(v); }
void RenderTarget::setVertex(const DVect3& v) { KELVOR_NOTE(v); }
// The three scalar overloads make no note of their own and forward to the virtual vector forms. A
// target that handles the DVect2 and DVect3 versions therefore receives these calls too.
void RenderTarget::setVertex(double x, double y, double z) { setVertex(DVect3(x, y, z)); }
void RenderTarget::setVertex(double x, double y) { setVertex(DVect2(x, y)); }
void RenderTarget::setVertex(int x, int y) { setVertex(DVect2(x, y)); }
void RenderTarget::renderText(const DVect3& position, const QString& text, const QFont& font)
{
    // The font is left out of the note; only position and text are reported.
    Q_UNUSED(font)
    KELVOR_NOTE(position, text);
}
void RenderTarget::finish() { KELVOR_NOTE(); }
// Ids from the base generate calls are 0, so all lists, textures, buffers and vertex arrays of a
// target that keeps these slots share that id.
uint32_t RenderTarget::generateList() { KELVOR_NOTE(); return 0; }
void RenderTarget::deleteList(uint32_t list) { KELVOR_NOTE(list); }
void RenderTarget::newList(uint32_t list) { KELVOR_NOTE(list); }
void RenderTarget::endList() { KELVOR_NOTE(); }
void RenderTarget::callList(uint32_t list) { KELVOR_NOTE(list); }
uint32_t RenderTarget::generateTexture() { KELVOR_NOTE(); return 0; }
void RenderTarget::deleteTexture(uint32_t texture) { KELVOR_NOTE(texture); }
void RenderTarget::bindTexture(uint32_t texture) { KELVOR_NOTE(texture); }
void RenderTarget::setPixelStore(int name, int value) { KELVOR_NOTE(name, value); }
void RenderTarget::setTexParameter(int name, int value) { KELVOR_NOTE(name, value); }
void RenderTarget::setTexEnvironment(int name, int value) { KELVOR_NOTE(name, value); }
void RenderTarget::setTexImage1D(int width, const uint8_t* rgba) { KELVOR_NOTE(width, static_cast<const void*>(rgba)); }
void RenderTarget::setClientState(ClientState state, bool on) { KELVOR_NOTE(state, on); }
void RenderTarget::setVertexPointer(int dimension, const float* data, uint64_t count, uint32_t stride)
{
    KELVOR_NOTE(dimension, static_cast<const void*>(data), count, stride);
}
void RenderTarget::setNormalPointer(const float* data, uint32_t stride) { KELVOR_NOTE(static_cast<const void*>(data), stride); }
void RenderTarget::setColorPointer(int components, const uint8_t* data, uint32_t stride)
{
    KELVOR_NOTE(components, static_cast<const void*>(data), stride);
}
void RenderTarget::setPickColorPointer(const uint8_t* data, uint32_t stride)
{
    KELVOR_NOTE(static_cast<const void*>(data), stride);
}
void RenderTarget::setTexturePointer(const float* data, uint32_t stride) { KELVOR_NOTE(static_cast<const void*>(data), stride); }
void RenderTarget::drawArray(Object object, uint64_t count, const std::vector<uint64_t>* ends)
{
    // Passes on just the pointer to the part ends, which may be null, not the ends themselves.
    KELVOR_NOTE(object, count, static_cast<const void*>(ends));
}
uint32_t RenderTarget::generateBuffer() { KELVOR_NOTE(); return 0; }
void RenderTarget::deleteBuffer(uint32_t id) { KELVOR_NOTE(id); }
void RenderTarget::bindBuffer(uint32_t id) { KELVOR_NOTE(id); }
void RenderTarget::setBufferData(uint64_t size, const void* data) { KELVOR_NOTE(size, data); }
void RenderTarget::bindBufferAll(uint32_t target, uint32_t id) { KELVOR_NOTE(target, id); }
void RenderTarget::setBufferDataAll(uint32_t target, uint64_t size, const void* data) { KELVOR_NOTE(target, size, data); }
void RenderTarget::bindBufferRange(uint32_t target, uint32_t index, uint32_t id, uint64_t offset, uint64_t size)
{
    KELVOR_NOTE(target, index, id, offset, size);
}
void RenderTarget::bindBufferBase(uint32_t target, uint32_t index, uint32_t id) { KELVOR_NOTE(target, index, id); }
void RenderTarget::subBufferData(uint32_t target, uint64_t offset, uint64_t size, const void* data)
{
    KELVOR_NOTE(target, offset, size, data);
}
uint32_t RenderTarget::generateVertexArrays() { KELVOR_NOTE(); return 0; }
void RenderTarget::deleteVertexArrays(uint32_t id) { KELVOR_NOTE(id); }
void RenderTarget::bindVertexArray(uint32_t id) { KELVOR_NOTE(id); }
void RenderTarget::enableVertexAttribArray(uint32_t index, bool on) { KELVOR_NOTE(index, on); }
void RenderTarget::vertexAttribPointer(uint32_t index, int size, uint32_t stride, const void* data)
{
    KELVOR_NOTE(index, size, stride, data);
}
uint32_t RenderTarget::getUniformBlockIndex(Shader* shader, const char* name)
{
    KELVOR_NOTE(static_cast<const void*>(shader), name);
    return 0;
}
void RenderTarget::uniformBlockBinding(Shader* shader, uint32_t block, uint32_t binding)
{
    KELVOR_NOTE(static_cast<const void*>(shader), block, binding);
}
int RenderTarget::getUniformLocation(Shader* shader, const char* name)
{
    KELVOR_NOTE(static_cast<const void*>(shader), name);
    return 0;
}
RenderTarget::Shader* RenderTarget::createShaderFromFile(const QString& vertexFile, const QString& fragmentFile)
{
    KELVOR_NOTE(vertexFile, fragmentFile);
    // No program is made, in keeping with getSupportsShadersVBOVAO answering false; callers have
    // to cope with null.
    return nullptr;
}
RenderTarget::Shader* RenderTarget::createShaderFromCode(const QString& vertexCode, const QString& fragmentCode)
{
    // The shader sources are kept out of the note, which therefore has no arguments, unlike the
    // file version that reports both names.
    Q_UNUSED(vertexCode)
    Q_UNUSED(fragmentCode)
    KELVOR_NOTE();
    return nullptr;
}
void RenderTarget::useShader(Shader* shader) { KELVOR_NOTE(static_cast<const void*>(shader)); }
// The caller owns the result and gives it back through deleteQuadric. A target that allocates
// quadrics in another way has to override both methods, as the base pair uses plain new and
// delete.
RenderTarget::Quadric* RenderTarget::newQuadric()
{
    KELVOR_NOTE();
    return new Quadric;
}
void RenderTarget::deleteQuadric(Quadric* quadric)
{
    // The pointer is noted while it is still valid. Null is accepted, since deleting null does
    // nothing.
    KELVOR_NOTE(static_cast<const void*>(quadric));
    delete quadric;
}

// Draws only the side, one quad strip per stack and no end caps; a closed cylinder needs drawDisk
// calls as well. A null quadric counts as one with normals on.
void RenderTarget::drawCylinder(Quadric* quadric, double base, double top, double height, int slices, int stacks)
{
    KELVOR_NOTE(base, top, height, slices, stacks);
    // Fewer than three slices would enclose no volume, and zero would divide by zero below; the
    // note above keeps the values as asked for.
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 1);
    const bool normals = !quadric || quadric->normals_;
    // The z part of the side normal before scaling to unit length, against a radial part of 1.
    // Base 2, top 1 and height 1 give slope 1, a normal tilted 45 degrees towards +z; equal radii
    // give 0. Height 0 is caught to avoid the division.
    const double slope = height != 0.0 ? (base - top) / height : 0.0;
    for (int j = 0; j < stacks; ++j) {
        // Heights and radii are worked out from the index rather than summed up, so the upper ring
        // of one stack equals the lower ring of the next exactly and no cracks open between them.
        const double z0 = height * j / stacks;
        const double z1 = height * (j + 1) / stacks;
        const double r0 = base + (top - base) * j / stacks;
        const double r1 = base + (top - base) * (j + 1) / stacks;
        begin(QuadStripObject);
        // Runs one past the last slice to come back to the starting direction and close the tube:
        // 8 slices send 9 pairs, 18 vertices.
        for (int i = 0; i <= slices; ++i) {
            const double a = 2.0 * rtPi * i / slices;
            // One normal serves both vertices of the pair, because it does not change along a
            // straight line up the side.
            if (normals)
                setVertexNormal(DVect3(std::cos(a), std::sin(a), slope).unit());
            // Upper vertex first: with increasing angle and positive height, this makes the quads
            // counter-clockwise seen from outside. Swapping the two would turn the faces inside
            // out for culling.
            setVertex(rtPolar(r1, a, z1));
            setVertex(rtPolar(r0, a, z0));
        }
        end();
    }
}

// A full sweep of the partial disk. The call is virtual, so overriding drawPartialDisk alone
// covers both; if neither is overridden, both are noted.
void RenderTarget::drawDisk(Quadric* quadric, double inner, double outer, int slices, int loops)
{
    KELVOR_NOTE(inner, outer, slices, loops);
    drawPartialDisk(quadric, inner, outer, slices, loops, 0.0, 360.0);
}

void RenderTarget::drawPartialDisk(Quadric* quadric, double inner, double outer, int slices, int loops,
                                   double startDegrees, double sweepDegrees)
{
    KELVOR_NOTE(inner, outer, slices, loops, startDegrees, sweepDegrees);
    // The minimum of three slices applies to the sweep asked for, however small, not to a full
    // turn.
    slices = std::max(slices, 3);
    loops = std::max(loops, 1);
    const bool normals = !quadric || quadric->normals_;
    // Clockwise from +y: the angle a is at (sin a, cos a).
    const double start = startDegrees * rtPi / 180.0;
    // With start 0 and sweep 90 the points run from (0, r) to (r, 0). A negative sweep goes the
    // other way and so also reverses the winding of the quads.
    const double sweep = sweepDegrees * rtPi / 180.0;
    for (int j = 0; j < loops; ++j) {
        // Rings of equal width: inner 1, outer 3 and 2 loops give 1 to 2 and 2 to 3. With inner 0
        // the first ring's inner vertices all fall on the centre and its quads become triangles.
        const double r0 = inner + (outer - inner) * j / loops;
        const double r1 = inner + (outer - inner) * (j + 1) / loops;
        begin(QuadStripObject);
        // Set once per strip, as the current normal holds for the vertices that follow until it is
        // changed.
        if (normals)
            setVertexNormal(DVect3(0, 0, 1));
        for (int i = 0; i <= slices; ++i) {
            const double a = start + sweep * i / slices;
            // Outer before inner, with angles going clockwise, gives counter-clockwise quads seen
            // from +z, the side the normal points to.
            setVertex(DVect3(r1 * std::sin(a), r1 * std::cos(a), 0.0));
            setVertex(DVect3(r0 * std::sin(a), r0 * std::cos(a), 0.0));
        }
        end();
    }
}

void RenderTarget::drawSphere(Quadric* quadric, double radius, int slices, int stacks)
{
    KELVOR_NOTE(radius, slices, stacks);
    // Uses the same non-virtual helper as renderSphere, so both give the same mesh for equal
    // arguments; here the quadric decides about normals.
    sphere(DVect3(), radius, slices, stacks, !quadric || quadric->normals_);
}

// Each stack is one strip between two rings at polar angles p0 and p1, measured from +z. The
// helper makes no note itself; its callers have already done so.
void RenderTarget::sphere(const DVect3& centre, double radius, int slices, int stacks, bool normals)
{
    slices = std::max(slices, 3);
    // With a single stack both rings would be poles and nothing would be drawn; two put one ring
    // on the equator.
    stacks = std::max(stacks, 2);
    for (int j = 0; j < stacks; ++j) {
        const double p0 = rtPi * j / stacks;
        const double p1 = rtPi * (j + 1) / stacks;
        begin(QuadStripObject);
        for (int i = 0; i <= slices; ++i) {
            const double a = 2.0 * rtPi * i / slices;
            // The unit direction from the centre is both the normal and, times the radius, the
            // offset of the vertex. On the first and last stack one ring falls together at a pole,
            // so the quads there become triangles.
            const DVect3 n0(std::sin(p0) * std::cos(a), std::sin(p0) * std::sin(a), std::cos(p0));
            const DVect3 n1(std::sin(p1) * std::cos(a), std::sin(p1) * std::sin(a), std::cos(p1));
            if (normals)
                setVertexNormal(n0);
            setVertex(centre + n0 * radius);
            // Unlike the cylinder, the two rings have different normals, so a second one is needed
            // before the lower vertex.
            if (normals)
                setVertexNormal(n1);
            setVertex(centre + n1 * radius);
        }
        end();
    }
}

// An open line strip in the same angle convention as drawPartialDisk, without normals, so the
// quadric has no effect. Radius 2, start 90, sweep 90 and 2 slices give (2, 0), (1.41, -1.41) and
// (0, -2).
void RenderTarget::drawArc(Quadric* quadric, double radius, double startDegrees, double sweepDegrees, int slices)
{
    Q_UNUSED(quadric)
    KELVOR_NOTE(radius, startDegrees, sweepDegrees, slices);
    // One slice is enough here: it draws the straight chord between the two ends.
    slices = std::max(slices, 1);
    const double start = startDegrees * rtPi / 180.0;
    const double sweep = sweepDegrees * rtPi / 180.0;
    begin(LineStripObject);
    for (int i = 0; i <= slices; ++i) {
        const double a = start + sweep * i / slices;
        setVertex(DVect3(radius * std::sin(a), radius * std::cos(a), 0.0));
    }
    end();
}

void RenderTarget::setCursor(const QCursor& cursor) { KELVOR_NOTE(int(cursor.shape())); }
void RenderTarget::resetView() { KELVOR_NOTE(); }
QWidget* RenderTarget::getWidget() const { return nullptr; }

// Draws in whatever transformation is current, so the caller sets up the overlay with
// setupTwoDimensionalTransformation first; renderOutline does that itself.
void RenderTarget::renderControlPoint(const QPoint& overlay, int size, bool selected)
{
    KELVOR_NOTE(overlay, size, selected);
    // size is the half side: 3 reaches from -3 to +3 about the point. At least 1 keeps the square
    // from collapsing to a point; a selected one gets an outline 2 pixels further out.
    const int h = std::max(size, 1);
    renderRectangle(overlay - QPoint(h, h), overlay + QPoint(h, h));
    if (selected)
        renderRectangleOutline(overlay - QPoint(h + 2, h + 2), overlay + QPoint(h + 2, h + 2));
}

void RenderTarget::renderOutline(const QColor& colour, float width)
{
    KELVOR_NOTE(colour, width);
    const QSize s = getViewportSize();
    // The near depth puts the outline in front of the model. Transformation, colour and line width
    // are not restored here, so a caller that goes on drawing has to save them beforehand.
    setupTwoDimensionalTransformation(near_win_);
    setColor(colour);
    setLineWidth(width);
    // The -1 keeps the right and top lines on the last pixel column and row: 1023 and 767 for 1024
    // by 768.
    renderRectangleOutline(QPoint(0, 0), QPoint(s.width() - 1, s.height() - 1));
}

void RenderTarget::setupInteractive1() { KELVOR_NOTE(); }
void RenderTarget::setupInteractive2() { KELVOR_NOTE(); }
std::vector<uint32_t> RenderTarget::getPIndices(const QPoint& pixel, int radius)
{
    KELVOR_NOTE(pixel, radius);
    return {};
}
void RenderTarget::update() { KELVOR_NOTE(); }
std::vector<PickObject> RenderTarget::getPickObjects(const std::vector<uint32_t>& picks)
{
    KELVOR_NOTE(uint64_t(picks.size()));
    return {};
}
bool RenderTarget::getSurfacePosition(const QPoint& pixel, DVect3* position, int pixels)
{
    Q_UNUSED(position)
    KELVOR_NOTE(pixel, pixels);
    // position is left untouched, so callers may read it only after true.
    return false;
}

// Records a cylinder of radius 1 and height 1 from z = 0, which a caller can scale and place for
// each callList. The drawing has to lie between newList and endList to become part of the list;
// the caller releases the list with deleteList.
uint32_t RenderTarget::generateCylinderList(int slices)
{
    KELVOR_NOTE(slices);
    const uint32_t list = generateList();
    newList(list);
    Quadric* q = newQuadric();
    drawCylinder(q, 1.0, 1.0, 1.0, slices, 1);
    deleteQuadric(q);
    endList();
    return list;
}

// As generateCylinderList, with a sphere of radius 1 about the origin; too small counts are raised
// in the sphere helper.
uint32_t RenderTarget::generateSphereList(int slices, int stacks)
{
    KELVOR_NOTE(slices, stacks);
    const uint32_t list = generateList();
    newList(list);
    Quadric* q = newQuadric();
    drawSphere(q, 1.0, slices, stacks);
    deleteQuadric(q);
    endList();
    return list;
}

void RenderTarget::renderSphere(const DVect3& centre, double radius, int slices, int stacks)
{
    KELVOR_NOTE(centre, radius, slices, stacks);
    sphere(centre, radius, slices, stacks, true);
}

uint32_t RenderTarget::renderCube(const DVect3& lower, const DVect3& upper, uint32_t pick)
{
    KELVOR_NOTE(lower, upper, pick);
    // The pick colour has to be set before the first vertex. With pick 0 the box keeps the current
    // colour.
    if (pick)
        setColor(unsigned(pick));
    // Indexed by side, 0 for lower and 1 for upper. lower has to be the smaller corner on each
    // axis: swapping the bounds of one axis would reverse the winding while the normals stay as
    // they are.
    const double x[2] = {lower.x(), upper.x()};
    const double y[2] = {lower.y(), upper.y()};
    const double z[2] = {lower.z(), upper.z()};
    // Each face: its normal axis and side, corners counter-clockwise seen from outside.
    begin(QuadsObject);
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            DVect3 n;
            // Sets only the face's own axis and relies on a new DVect3 being zero in the others.
            n[unsigned(axis)] = side ? 1.0 : -1.0;
            setVertexNormal(n);
            // The next two axes in cyclic order, so that a cross b points along +axis: for axis 0
            // they are y and z. Walking the corner table forwards is then counter-clockwise seen
            // from the + side.
            const int a = (axis + 1) % 3;
            const int b = (axis + 2) % 3;
            const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k) {
                int corner[3];
                corner[axis] = side;
                // The lower face is seen from the opposite direction, so its corners are taken
                // backwards (3 - k) to stay counter-clockwise from outside.
                corner[a] = order[side ? k : 3 - k][0];
                corner[b] = order[side ? k : 3 - k][1];
                setVertex(DVect3(x[corner[0]], y[corner[1]], z[corner[2]]));
            }
        }
    }
    end();
    // The box uses up one pick: pick 7 answers 8, ready for the next object.
    return pick ? pick + 1 : 0;
}

// Goes round the rectangle rather than across it, as both quads and line loops need. With first at
// the lower left this is counter-clockwise in the y-up overlay. Expects the overlay transformation
// to be set.
void RenderTarget::rectangle(Object object, const QPoint& first, const QPoint& second)
{
    begin(object);
    setVertex(first.x(), first.y());
    setVertex(second.x(), first.y());
    setVertex(second.x(), second.y());
    setVertex(first.x(), second.y());
    end();
}

void RenderTarget::renderRectangle(const QPoint& first, const QPoint& second)
{
    KELVOR_NOTE(first, second);
    rectangle(QuadsObject, first, second);
}

void RenderTarget::renderRectangleOutline(const QPoint& first, const QPoint& second)
{
    KELVOR_NOTE(first, second);
    rectangle(LineLoopObject, first, second);
}

std::vector<uint32_t> RenderTarget::nearestFirst(std::vector<std::pair<int, uint32_t>> found)
{
    // The stable sort keeps pairs of equal distance in the order they were found, so the result
    // does not change from run to run.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint32_t> out;
    for (const auto& f : found) {
        // Keeps the first, and so nearest, appearance of a pick: (4, 7), (1, 9), (1, 7) sort to
        // (1, 9), (1, 7), (4, 7) and give 9, 7. The linear search costs time with the number of
        // different picks, which suits a small pick area.
        if (std::find(out.begin(), out.end(), f.second) == out.end())
            out.push_back(f.second);
    }
    return out;
}

void RenderTarget::renderInteractivePlane(const DVect3& point, const Orientation3& orientation, double size)
{
    KELVOR_NOTE(point, orientation.getNormal(), size);
    const DVect3 n = orientation.getNormal().unit();
    DVect3 u, v;
    // Only the normal is taken from the orientation, so how the square is turned about it follows
    // from rtPerpendiculars, not from the caller.
    rtPerpendiculars(n, &u, &v);
    // size is the full side of the square; the line along the normal is half as long.
    const double h = size * 0.5;
    const DVect3 corners[4] = {point - u * h - v * h, point + u * h - v * h, point + u * h + v * h,
                               point - u * h + v * h};
    begin(LineLoopObject);
    for (const DVect3& c : corners)
        setVertex(c);
    end();
    begin(LineSegmentsObject);
    setVertex(point);
    setVertex(point + n * h);
    end();
}

void RenderTarget::renderInteractiveOrientation(const DVect3& point, const DVect3& direction, double length)
{
    KELVOR_NOTE(point, direction, length);
    // The direction's length does not matter, only length sets the size of the arrow; a zero
    // direction has no meaning here.
    const DVect3 d = direction.unit();
    const DVect3 tip = point + d * length;
    begin(LineSegmentsObject);
    setVertex(point);
    setVertex(tip);
    end();
    // An arrow head of four barbs.
    DVect3 u, v;
    rtPerpendiculars(d, &u, &v);
    // The head scales with the arrow: length 10 gives barbs that end 1.5 behind the tip and 0.75
    // to the side, along u, v and their opposites.
    const double barb = length * 0.15;
    begin(LineSegmentsObject);
    for (const DVect3& side : {u, -u, v, -v}) {
        setVertex(tip);
        setVertex(tip - d * barb + side * (barb * 0.5));
    }
    end();
}

void RenderTarget::renderInteractiveSphere(const DVect3& centre, double radius, int slices, int stacks)
{
    KELVOR_NOTE(centre, radius, slices, stacks);
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 2);
    // Lines of latitude, then of longitude.
    for (int j = 1; j < stacks; ++j) {
        // j runs from 1 to stacks - 1, since the rings at the poles would have radius 0. With 12
        // slices and 6 stacks there are 5 rings and 12 meridians.
        const double p = rtPi * j / stacks;
        begin(LineLoopObject);
        // Stops before the last slice, because a line loop joins its end to its start; the open
        // meridians below need both end points and use <=.
        for (int i = 0; i < slices; ++i) {
            const double a = 2.0 * rtPi * i / slices;
            setVertex(centre + DVect3(std::sin(p) * std::cos(a), std::sin(p) * std::sin(a), std::cos(p)) * radius);
        }
        end();
    }
    for (int i = 0; i < slices; ++i) {
        const double a = 2.0 * rtPi * i / slices;
        begin(LineStripObject);
        for (int j = 0; j <= stacks; ++j) {
            const double p = rtPi * j / stacks;
            setVertex(centre + DVect3(std::sin(p) * std::cos(a), std::sin(p) * std::sin(a), std::cos(p)) * radius);
        }
        end();
    }
}

void RenderTarget::renderInteractiveCylinder(const DVect3& first, const DVect3& second, double radius, int slices)
{
    KELVOR_NOTE(first, second, radius, slices);
    slices = std::max(slices, 3);
    const DVect3 axis = second - first;
    // Coinciding ends leave no axis to build the ring directions from, so nothing is drawn,
    // although the call has been noted.
    if (axis.mag2() == 0.0)
        return;
    DVect3 u, v;
    rtPerpendiculars(axis.unit(), &u, &v);
    // Both rings use the same u and v, so equal i means the same direction at either end.
    for (const DVect3& end0 : {first, second}) {
        begin(LineLoopObject);
        for (int i = 0; i < slices; ++i) {
            const double a = 2.0 * rtPi * i / slices;
            setVertex(end0 + (u * std::cos(a) + v * std::sin(a)) * radius);
        }
        end();
    }
    begin(LineSegmentsObject);
    for (int i = 0; i < slices; ++i) {
        // The same angles as the ring points above, so each side line joins two ring corners.
        const DVect3 r = (u * std::cos(2.0 * rtPi * i / slices) + v * std::sin(2.0 * rtPi * i / slices)) * radius;
        setVertex(first + r);
        setVertex(second + r);
    }
    end();
}

void RenderTarget::renderInteractiveBox(const DExtent3& box)
{
    KELVOR_NOTE(box);
    const DVect3 lo = box.lowerBound();
    const DVect3 hi = box.upperBound();
    // The bits of i choose the upper bound for x (1), y (2) and z (4): corner 5 is upper x, lower
    // y, upper z.
    auto corner = [&](int i) {
        return DVect3(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z());
    };
    begin(LineSegmentsObject);
    // The twelve edges: corner pairs that differ in one bit.
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Drawing only from the corner where the bit is clear gives each edge once; without
            // the test each would be drawn from both ends.
            if (!(i & bit)) {
                setVertex(corner(i));
                setVertex(corner(i | bit));
            }
        }
    }
    end();
}

DVect2 RenderTarget::windowToViewport(const DVect3& window) const
{
    // Continuous coordinates, so y flips about the full height: with height 768, 0 becomes 768 and
    // 768 becomes 0. The depth is dropped.
    return DVect2(window.x(), getViewportSize().height() - window.y());
}

#undef KELVOR_NOTE

} // namespace kelvorxd

// RenderTarget: the drawing target of plot items, tools and exports: OpenGL-like state,
// matrices, primitives, vertex arrays and picking. Every slot has a base behaviour: state,
// matrix and primitive slots do nothing, queries answer neutral values, and the shape renders
// (spheres, cubes, quadrics, the interactive markers) are drawn here through the target's own
// primitive slots, so every target that implements the primitives shows them.
//
// The codes are those of OpenGL, so the GL target passes them on unchanged. Coordinates:
// window positions are widget pixels (x right, y down) with the window depth (near_win_ 0 at
// the near plane, far_win_ 1 at the far one); overlay positions are pixels from the viewport's
// lower left, y up (setupTwoDimensionalTransformation and renderControlPoint draw in them).
//
// Nobody deletes a target through this base (its destructor is protected and not virtual);
// targets deleted through their own type declare a virtual destructor of their own.
#pragma once

#include "viewframe/src/pickobject.h"

#include "base/src/extent.h"
#include "base/src/orientation.h"
#include "base/src/vect.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class QCursor;
class QFont;
class QWidget;

namespace kelvorxd {

class IView;

class RenderTarget {
public:
    enum State {
        PointSmoothState = 2832,
        LineSmoothState = 2848,
        LineStippleState = 2852,
        CullFaceState = 2884,
        LightingState = 2896,
        ColorMaterialState = 2903,
        DepthTestState = 2929,
        NormalizeState = 2977,
        AlphaTestState = 3008,
        BlendState = 3042,
        Texture1DState = 3552,
        PolygonOffsetLineState = 10754,
        PolygonOffsetFillState = 32823
    };
    enum Object {
        PointsObject = 0,
        LineSegmentsObject = 1,
        LineLoopObject = 2,
        LineStripObject = 3,
        TrianglesObject = 4,
        TriangleStripObject = 5,
        TriangleFanObject = 6,
        QuadsObject = 7,
        QuadStripObject = 8,
        PolygonObject = 9
    };
    enum PolygonType { FrontPolygonType = 1028, BackPolygonType = 1029, FrontAndBackPolygonType = 1032 };
    enum PolygonMode { PointPolygonMode = 6912, LinePolygonMode = 6913, FillPolygonMode = 6914 };
    enum SourceBlend { ZeroSourceBlend = 0, OneSourceBlend = 1, SourceAlphaSourceBlend = 770 };
    enum DestBlend { ZeroDestBlend = 0, OneDestBlend = 1, OneMinusSourceAlphaDestBlend = 771 };
    enum AlphaFunction { NeverAlphaFunction = 512, LessAlphaFunction = 513, GreaterAlphaFunction = 516,
                         AlwaysAlphaFunction = 519 };
    enum MatrixMode { ModelViewMatrixMode = 5888, ProjectionMatrixMode = 5889 };
    enum ClientState {
        VertexArrayClientState = 32884,
        NormalArrayClientState = 32885,
        ColorArrayClientState = 32886,
        TextureCoordArrayClientState = 32888
    };
    // pushAttributes masks.
    enum AttributeMask { CurrentAttributes = 1, EnableAttributes = 8192, AllAttributes = 0xFFFFF };

    // One instanced render: count items at positions (three floats each), with a value and an
    // RGBA colour each (either may be null), drawn at size; pick_ is the pick index of the
    // first item, 0 when the items are not pickable. The vector renders take the vector of
    // each item from vectors_ (three floats each; null: drawn as marks at the positions);
    // sizes_, when given, holds one size per item in place of size_.
    struct RenderRecord {
        const float* positions_ = nullptr;
        const float* vectors_ = nullptr;
        const float* sizes_ = nullptr;
        const float* values_ = nullptr;
        const uint8_t* colors_ = nullptr;
        uint32_t count_ = 0;
        float size_ = 1.0f;
        uint32_t pick_ = 0;
        // The pick after the last item: pick_ + count_ when pickable, else pick_.
        uint32_t nextPick() const { return pick_ ? pick_ + count_ : pick_; }
    };
    // A tessellation setting for the quadric draws.
    struct Quadric {
        bool normals_ = true;
    };
    // A shader program; targets without shaders never make one.
    struct Shader;

    static constexpr double near_win_ = 0.0;
    static constexpr double far_win_ = 1.0;
    using Matrix = std::array<double, 16>; // column-major, as OpenGL
    static Matrix identity();

    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    virtual uint32_t storeBuffer(const void* data, uint64_t size);
    virtual void returnBuffer(uint32_t id);
    virtual uint32_t renderVectorsAsArrows(const RenderRecord& record);
    virtual uint32_t renderVectorsAsDisks(const RenderRecord& record);
    virtual uint32_t renderVectorsAsLines(const RenderRecord& record);
    virtual uint32_t renderScalarsAsMarks(const RenderRecord& record);
    virtual uint32_t renderCylinders(const RenderRecord& record);
    virtual uint32_t renderSpheres(const RenderRecord& record);
    virtual uint32_t renderDisks(const RenderRecord& record);
    virtual uint32_t renderRoundedTriangles(const RenderRecord& record);
    virtual void setViewport(int x, int y, int width, int height);
    virtual void setOrtho(double left, double right, double bottom, double top, double nearZ, double farZ);
    virtual void setPerspective(double angle, double aspect, double nearZ, double farZ);
    virtual void lookAt(const DVect3& eye, const DVect3& centre, const DVect3& up);
#if KELVOR_DIM == 3
    virtual void enableClipPlane(int plane, bool on);
    virtual void setClipPlane(int plane, const std::array<double, 4>& equation);
#endif
    virtual void setSketchMode(bool on);
    virtual void setTimedSketch(bool on);
    virtual bool getSketchMode() const;
    virtual bool getPickingMode() const;
    virtual bool pushAll();
    virtual void popAll();
    virtual DVect3 windowToReal(const QPoint& pixel, double depth) const;
    virtual DVect3 windowToReal(const DVect3& window) const;
    virtual DVect3 realToWindow(const DVect3& point) const;
    virtual QPoint windowToViewport(const QPoint& pixel) const;
    virtual QSize getWindowSize() const;
    virtual QSize getViewportSize() const;
    virtual IView* getIView() const;
    virtual QColor getBackgroundColor() const;
    virtual QColor getCurrentColor() const;
    virtual bool getOpenGLValid() const;
    virtual bool getSupports2D() const;
    virtual bool getSupportsShadersVBOVAO() const;
    virtual bool getInteractive() const;
    virtual DExtent getModelExtent() const;
    virtual void reset();
    virtual void setState(State state, bool on);
    virtual void setColor(float r, float g, float b, float a);
    virtual void setColor(const QColor& colour, int alpha = 255);
    // A pick colour: the index as a 24-bit colour in the pick pass.
    virtual void setColor(unsigned pick);
    virtual void setAlphaFunction(AlphaFunction function, float reference);
    virtual void setPointSize(float size);
    virtual void setLineStipple(int factor, uint16_t pattern);
    virtual void setLineWidth(float width);
    virtual void setPolygonMode(PolygonType type, PolygonMode mode);
    virtual void setBlendFunction(SourceBlend source, DestBlend dest);
    virtual void setDepthMask(bool on);
    virtual void setSmoothShadeModel(bool on);
    virtual void setClockwiseWinding(bool on);
    virtual void setPolygonOffset(float factor, float units);
    virtual void setCullFace(PolygonType type);
    virtual void setTwoSidedLighting(bool on);
    virtual void setClearColor(const QColor& colour);
    virtual void enableLight(int light, bool on);
    virtual void setLightAmbient(int light, const QColor& colour);
    virtual void setLightDiffuse(int light, const QColor& colour);
    virtual void setLightPosition(int light, const DVect3& position, bool directional);
    virtual void setMatrixMode(MatrixMode mode);
    virtual void loadIdentity();
    virtual void translate(const DVect3& offset);
    virtual void scale(const DVect3& factors);
    virtual void rotate(double degrees, const DVect3& axis);
    virtual void multiply(const Matrix& matrix);
    virtual bool pushMatrix();
    virtual void popMatrix();
    // Overlay drawing in pixels from the viewport's lower left, at a window depth.
    virtual void setupTwoDimensionalTransformation(double depth);
    virtual void pushAttributes(unsigned mask);
    virtual void popAttributes();
    virtual void setLabel(const QString& label);
    virtual Matrix getModelViewMatrix() const;
    virtual Matrix getProjectionMatrix() const;
    virtual void clearRender();
    virtual void begin(Object object);
    virtual void end();
    virtual void setVertexNormal(const DVect3& normal);
    virtual void setVertexTexture(float s);
    virtual void setVertex(const DVect2& v);
    virtual void setVertex(const DVect3& v);
    virtual void setVertex(double x, double y, double z);
    virtual void setVertex(double x, double y);
    virtual void setVertex(int x, int y);
    virtual void renderText(const DVect3& position, const QString& text, const QFont& font);
    virtual void finish();
    virtual uint32_t generateList();
    virtual void deleteList(uint32_t list);
    virtual void newList(uint32_t list);
    virtual void endList();
    virtual void callList(uint32_t list);
    virtual uint32_t generateTexture();
    virtual void deleteTexture(uint32_t texture);
    virtual void bindTexture(uint32_t texture);
    virtual void setPixelStore(int name, int value);
    virtual void setTexParameter(int name, int value);
    virtual void setTexEnvironment(int name, int value);
    virtual void setTexImage1D(int width, const uint8_t* rgba);
    virtual void setClientState(ClientState state, bool on);
    virtual void setVertexPointer(int dimension, const float* data, uint64_t count, uint32_t stride);
    virtual void setNormalPointer(const float* data, uint32_t stride);
    virtual void setColorPointer(int components, const uint8_t* data, uint32_t stride);
    // The colours of the pick pass for the vertex array (RGBA bytes, the pick index in RGB):
    // used there instead of the colour pointer (with the colour array on), ignored in the
    // other passes.
    virtual void setPickColorPointer(const uint8_t* data, uint32_t stride);
    virtual void setTexturePointer(const float* data, uint32_t stride);
    // Draws count vertices of the current vertex pointer; ends, when given, holds the end
    // (exclusive) of each part of a kind drawn in parts.
    virtual void drawArray(Object object, uint64_t count, const std::vector<uint64_t>* ends);
    virtual uint32_t generateBuffer();
    virtual void deleteBuffer(uint32_t id);
    virtual void bindBuffer(uint32_t id);
    virtual void setBufferData(uint64_t size, const void* data);
    virtual void bindBufferAll(uint32_t target, uint32_t id);
    virtual void setBufferDataAll(uint32_t target, uint64_t size, const void* data);
    virtual void bindBufferRange(uint32_t target, uint32_t index, uint32_t id, uint64_t offset, uint64_t size);
    virtual void bindBufferBase(uint32_t target, uint32_t index, uint32_t id);
    virtual void subBufferData(uint32_t target, uint64_t offset, uint64_t size, const void* data);
    virtual uint32_t generateVertexArrays();
    virtual void deleteVertexArrays(uint32_t id);
    virtual void bindVertexArray(uint32_t id);
    virtual void enableVertexAttribArray(uint32_t index, bool on);
    virtual void vertexAttribPointer(uint32_t index, int size, uint32_t stride, const void* data);
    virtual uint32_t getUniformBlockIndex(Shader* shader, const char* name);
    virtual void uniformBlockBinding(Shader* shader, uint32_t block, uint32_t binding);
    virtual int getUniformLocation(Shader* shader, const char* name);
    virtual Shader* createShaderFromFile(const QString& vertexFile, const QString& fragmentFile);
    virtual Shader* createShaderFromCode(const QString& vertexCode, const QString& fragmentCode);
    virtual void useShader(Shader* shader);
    virtual Quadric* newQuadric();
    virtual void deleteQuadric(Quadric* quadric);
    // Along +z from z = 0 to height, radius base at 0 and top at height.
    virtual void drawCylinder(Quadric* quadric, double base, double top, double height, int slices, int stacks);
    // In the plane z = 0 about the origin.
    virtual void drawDisk(Quadric* quadric, double inner, double outer, int slices, int loops);
    // Angles in degrees, clockwise from +y as the quadrics of OpenGL.
    virtual void drawPartialDisk(Quadric* quadric, double inner, double outer, int slices, int loops,
                                 double startDegrees, double sweepDegrees);
    virtual void drawSphere(Quadric* quadric, double radius, int slices, int stacks);
    // A circular arc in the plane z = 0 about the origin.
    virtual void drawArc(Quadric* quadric, double radius, double startDegrees, double sweepDegrees, int slices);
    virtual void setCursor(const QCursor& cursor);
    virtual void resetView();
    virtual QWidget* getWidget() const;
    virtual void renderControlPoint(const QPoint& overlay, int size, bool selected);
    virtual void renderOutline(const QColor& colour, float width);
    virtual void setupInteractive1();
    virtual void setupInteractive2();
    virtual std::vector<uint32_t> getPIndices(const QPoint& pixel, int radius);
    virtual void update();
    virtual std::vector<PickObject> getPickObjects(const std::vector<uint32_t>& picks);
    virtual bool getSurfacePosition(const QPoint& pixel, DVect3* position, int pixels);
    virtual uint32_t generateCylinderList(int slices);
    virtual uint32_t generateSphereList(int slices, int stacks);
    virtual void renderSphere(const DVect3& centre, double radius, int slices, int stacks);
    // A box; answers pick + 1 when pick is not 0 (the box took one pick), else 0.
    virtual uint32_t renderCube(const DVect3& lower, const DVect3& upper, uint32_t pick);
    // Overlay rectangles between two corners.
    virtual void renderRectangle(const QPoint& first, const QPoint& second);
    virtual void renderRectangleOutline(const QPoint& first, const QPoint& second);
    virtual void renderInteractivePlane(const DVect3& point, const Orientation3& orientation, double size);
    virtual void renderInteractiveOrientation(const DVect3& point, const DVect3& direction, double length);
    virtual void renderInteractiveSphere(const DVect3& centre, double radius, int slices, int stacks);
    virtual void renderInteractiveCylinder(const DVect3& first, const DVect3& second, double radius, int slices);
    virtual void renderInteractiveBox(const DExtent3& box);

    // Overlay coordinates of a window position (x, y down, depth).
    DVect2 windowToViewport(const DVect3& window) const;
    // The picks of (squared distance, pick) pairs, nearest first, each once.
    static std::vector<uint32_t> nearestFirst(std::vector<std::pair<int, uint32_t>> found);

protected:
    ~RenderTarget() = default;
    // Four vertices of an overlay rectangle as object.
    void rectangle(Object object, const QPoint& first, const QPoint& second);
    // A sphere as quad strips from the +z pole.
    void sphere(const DVect3& centre, double radius, int slices, int stacks, bool normals);
    // Told the name and arguments of every base slot that a target leaves to the base (the
    // recording target logs them); nothing in the base.
    virtual void noteCall(const char* slot, const QString& arguments);
};

} // namespace kelvorxd

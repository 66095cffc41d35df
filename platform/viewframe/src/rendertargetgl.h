// RenderTargetGL: the screen and off-screen render target over fixed-function OpenGL 2.1
// (QOpenGLFunctions_2_1 of the context current for a pass). Buffers are kept on the client
// side; shaders, VBOs and VAOs are not offered. Between beginPass and endPass the slots draw
// into whatever framebuffer is bound; during a pick pass (getPickingMode) only pick colours
// count (setColor(unsigned) writes the index as a 24-bit colour) and lighting, blending and
// smoothing stay off. Window mapping goes through the view; picks, surface positions, cursor
// and repaint go to the host (the display).
#pragma once

#include "viewframe/src/rendertarget.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointF>

#include <vector>

class QOpenGLFunctions_2_1;
class QPainter;

namespace kelvorxd {

class RenderTargetGL : public RenderTarget {
public:
    // What the target asks of the display it draws for.
    class Host {
    public:
        virtual std::vector<uint32_t> hostPickIndices(const QPoint& pixel, int radius) = 0;
        virtual bool hostSurfacePosition(const QPoint& pixel, DVect3* position, int pixels) = 0;
        virtual std::vector<PickObject> hostPickObjects(const std::vector<uint32_t>& picks) = 0;
        virtual void hostUpdate() = 0;
        virtual void hostSetCursor(const QCursor& cursor) = 0;
        virtual void hostResetView() = 0;
        virtual bool hostInteractive() const = 0;
        virtual QWidget* hostWidget() const = 0;
        virtual DExtent hostModelExtent() const = 0;

    protected:
        ~Host() = default;
    };

    RenderTargetGL(Host* host, IView* view);
    virtual ~RenderTargetGL();

    // Starts drawing with the current context's functions (false when the context offers no
    // OpenGL 2.1); window is the size of the framebuffer drawn into.
    bool beginPass(QSize window, bool picking);
    void endPass();
    bool inPass() const { return gl_ != nullptr; }
    void setBackgroundColor(const QColor& colour) { background_ = colour; }

    // Text in the painter pass, at widget pixels.
    void drawText(QPainter& painter, const QPointF& position, const QString& text) const;

    uint32_t renderVectorsAsArrows(const RenderRecord& record) override;
    uint32_t renderVectorsAsDisks(const RenderRecord& record) override;
    uint32_t renderVectorsAsLines(const RenderRecord& record) override;
    uint32_t renderScalarsAsMarks(const RenderRecord& record) override;
    uint32_t renderCylinders(const RenderRecord& record) override;
    uint32_t renderSpheres(const RenderRecord& record) override;
    uint32_t renderDisks(const RenderRecord& record) override;
    uint32_t renderRoundedTriangles(const RenderRecord& record) override;
    void setViewport(int x, int y, int width, int height) override;
    void setOrtho(double left, double right, double bottom, double top, double nearZ, double farZ) override;
    void setPerspective(double angle, double aspect, double nearZ, double farZ) override;
    void lookAt(const DVect3& eye, const DVect3& centre, const DVect3& up) override;
#if KELVOR_DIM == 3
    void enableClipPlane(int plane, bool on) override;
    void setClipPlane(int plane, const std::array<double, 4>& equation) override;
#endif
    void setSketchMode(bool on) override { sketch_ = on; }
    bool getSketchMode() const override { return sketch_; }
    bool getPickingMode() const override { return picking_; }
    bool pushAll() override;
    void popAll() override;
    DVect3 windowToReal(const QPoint& pixel, double depth) const override;
    DVect3 windowToReal(const DVect3& window) const override;
    DVect3 realToWindow(const DVect3& point) const override;
    QSize getWindowSize() const override;
    QSize getViewportSize() const override;
    IView* getIView() const override { return view_; }
    QColor getBackgroundColor() const override { return background_; }
    QColor getCurrentColor() const override { return current_; }
    bool getOpenGLValid() const override { return gl_ != nullptr; }
    bool getSupports2D() const override { return true; }
    bool getSupportsShadersVBOVAO() const override { return false; }
    bool getInteractive() const override;
    DExtent getModelExtent() const override;
    void reset() override;
    void setState(State state, bool on) override;
    void setColor(float r, float g, float b, float a) override;
    void setColor(const QColor& colour, int alpha = 255) override;
    void setColor(unsigned pick) override;
    void setAlphaFunction(AlphaFunction function, float reference) override;
    void setPointSize(float size) override;
    void setLineStipple(int factor, uint16_t pattern) override;
    void setLineWidth(float width) override;
    void setPolygonMode(PolygonType type, PolygonMode mode) override;
    void setBlendFunction(SourceBlend source, DestBlend dest) override;
    void setDepthMask(bool on) override;
    void setSmoothShadeModel(bool on) override;
    void setClockwiseWinding(bool on) override;
    void setPolygonOffset(float factor, float units) override;
    void setCullFace(PolygonType type) override;
    void setTwoSidedLighting(bool on) override;
    void setClearColor(const QColor& colour) override;
    void enableLight(int light, bool on) override;
    void setLightAmbient(int light, const QColor& colour) override;
    void setLightDiffuse(int light, const QColor& colour) override;
    void setLightPosition(int light, const DVect3& position, bool directional) override;
    void setMatrixMode(MatrixMode mode) override;
    void loadIdentity() override;
    void translate(const DVect3& offset) override;
    void scale(const DVect3& factors) override;
    void rotate(double degrees, const DVect3& axis) override;
    void multiply(const Matrix& matrix) override;
    bool pushMatrix() override;
    void popMatrix() override;
    void setupTwoDimensionalTransformation(double depth) override;
    void pushAttributes(unsigned mask) override;
    void popAttributes() override;
    Matrix getModelViewMatrix() const override;
    Matrix getProjectionMatrix() const override;
    void clearRender() override;
    void begin(Object object) override;
    void end() override;
    void setVertexNormal(const DVect3& normal) override;
    void setVertexTexture(float s) override;
    void setVertex(const DVect2& v) override;
    void setVertex(const DVect3& v) override;
    uint32_t generateList() override;
    void deleteList(uint32_t list) override;
    void newList(uint32_t list) override;
    void endList() override;
    void callList(uint32_t list) override;
    uint32_t generateTexture() override;
    void deleteTexture(uint32_t texture) override;
    void bindTexture(uint32_t texture) override;
    void setPixelStore(int name, int value) override;
    void setTexParameter(int name, int value) override;
    void setTexEnvironment(int name, int value) override;
    void setTexImage1D(int width, const uint8_t* rgba) override;
    void setClientState(ClientState state, bool on) override;
    void setVertexPointer(int dimension, const float* data, uint64_t count, uint32_t stride) override;
    void setNormalPointer(const float* data, uint32_t stride) override;
    void setColorPointer(int components, const uint8_t* data, uint32_t stride) override;
    void setPickColorPointer(const uint8_t* data, uint32_t stride) override;
    void setTexturePointer(const float* data, uint32_t stride) override;
    void drawArray(Object object, uint64_t count, const std::vector<uint64_t>* ends) override;
    uint32_t generateBuffer() override;
    void deleteBuffer(uint32_t id) override;
    void bindBuffer(uint32_t id) override;
    void setBufferData(uint64_t size, const void* data) override;
    void setCursor(const QCursor& cursor) override;
    void resetView() override;
    QWidget* getWidget() const override;
    std::vector<uint32_t> getPIndices(const QPoint& pixel, int radius) override;
    void update() override;
    std::vector<PickObject> getPickObjects(const std::vector<uint32_t>& picks) override;
    bool getSurfacePosition(const QPoint& pixel, DVect3* position, int pixels) override;

    // The colour of a pick index in the pick pass, and back.
    static QColor pickColor(uint32_t pick);
    static uint32_t pickFromRgb(uint8_t r, uint8_t g, uint8_t b);

private:
    const uint8_t* bufferData(uint32_t id) const;
    void recordColors(const RenderRecord& record, uint32_t perItem, std::vector<uint8_t>* scratch);
    uint32_t renderVectorSegments(const RenderRecord& record, bool heads);

    Host* host_;
    IView* view_;
    QOpenGLFunctions_2_1* gl_ = nullptr;
    QSize window_ = QSize(1, 1);
    bool picking_ = false;
    bool sketch_ = false;
    QColor background_ = QColor(Qt::white);
    QColor current_ = QColor(Qt::black);
    std::vector<QByteArray> buffers_; // buffer id n is entry n - 1
    uint32_t bound_ = 0;
    bool colorArrayOn_ = false; // the colour array was asked for (the pick pass keeps it off)
};

} // namespace kelvorxd

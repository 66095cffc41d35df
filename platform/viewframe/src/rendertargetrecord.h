// RenderTargetRecord: a render target without GL that records what it is told, for tests of
// plot items and tools. Every call is logged as "slot(arguments)"; the primitives of
// begin/end and of drawArray are kept with their vertices; window mapping goes through the
// view; getPIndices answers from picks the test places at pixels; the instanced renders answer
// the next free pick as the screen target does.
#pragma once

#include "viewframe/src/rendertarget.h"

#include <QtCore/QStringList>

#include <map>
#include <utility>
#include <vector>

namespace kelvorxd {

class RenderTargetRecord : public RenderTarget {
public:
    struct Primitive {
        Object object_ = PointsObject;
        std::vector<DVect3> vertices_;
    };

    explicit RenderTargetRecord(IView* view = nullptr, QSize window = QSize(1024, 768));
    virtual ~RenderTargetRecord();

    const QStringList& log() const { return log_; }
    void clearLog();
    // How many calls of the slot were logged.
    int count(const QString& slotName) const;
    const std::vector<Primitive>& primitives() const { return primitives_; }
    // The shape of the last cursor set, -1 before any.
    int cursorShape() const { return cursor_; }
    int updates() const { return updates_; }

    void setWindowSize(const QSize& size);
    void setView(IView* view);
    // The picks found at a pixel (getPIndices reads the square around the asked pixel).
    void setPicks(const QPoint& pixel, const std::vector<uint32_t>& picks);

    QSize getWindowSize() const override { return window_; }
    IView* getIView() const override { return view_; }
    bool getInteractive() const override { return true; }
    bool getSupports2D() const override { return true; }
    DVect3 windowToReal(const QPoint& pixel, double depth) const override;
    DVect3 windowToReal(const DVect3& window) const override;
    DVect3 realToWindow(const DVect3& point) const override;
    void begin(Object object) override;
    void end() override;
    void setVertex(const DVect2& v) override;
    void setVertex(const DVect3& v) override;
    void setVertexPointer(int dimension, const float* data, uint64_t count, uint32_t stride) override;
    void drawArray(Object object, uint64_t count, const std::vector<uint64_t>* ends) override;
    std::vector<uint32_t> getPIndices(const QPoint& pixel, int radius) override;
    void setCursor(const QCursor& cursor) override;
    void update() override;

protected:
    void noteCall(const char* slot, const QString& arguments) override;

private:
    IView* view_ = nullptr;
    QSize window_;
    QStringList log_;
    std::vector<Primitive> primitives_;
    bool open_ = false;
    int vertexDimension_ = 3;
    const float* vertexData_ = nullptr;
    uint64_t vertexCount_ = 0;
    uint32_t vertexStride_ = 0;
    std::map<std::pair<int, int>, std::vector<uint32_t>> picks_;
    int cursor_ = -1;
    int updates_ = 0;
};

} // namespace kelvorxd

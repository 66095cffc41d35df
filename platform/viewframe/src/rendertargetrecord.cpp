/*
 * Answers render calls without drawing: calls become text entries through noteCall, and vertices
 * are gathered into primitives, either one at a time between begin and end or in bulk when
 * drawArray reads the array registered by setVertexPointer. Several overrides run the base version
 * first and then keep extra state for a test to read. Coordinate mapping is left to the attached
 * view, so the window size is handed on to it when the size or the view changes.
 */
#include "viewframe/src/rendertargetrecord.h"

#include "viewframe/src/iview.h"
#include "viewframe/src/view.h"
#include "viewframe/src/viewtext.h"

#include <QtGui/QCursor>

#include <algorithm>
#include <cstdlib>

namespace kelvorxd {

RenderTargetRecord::RenderTargetRecord(IView* view, QSize window) : view_(view), window_(window)
{
    setWindowSize(window);
}

RenderTargetRecord::~RenderTargetRecord() = default;

// Leaves placed picks, the last cursor shape, the vertex pointer and the open state alone, so a
// test can clear between steps without setting up again.
void RenderTargetRecord::clearLog()
{
    log_.clear();
    primitives_.clear();
    updates_ = 0;
}

int RenderTargetRecord::count(const QString& slotName) const
{
    // The bracket ends the name, so asking for "setVertex" does not count "setVertexPointer(...)".
    const QString prefix = slotName + QLatin1Char('(');
    return int(std::count_if(log_.begin(), log_.end(), [&](const QString& e) { return e.startsWith(prefix); }));
}

void RenderTargetRecord::setWindowSize(const QSize& size)
{
    window_ = size;
    // The view maps through its own window: keep it the same.
    if (auto* v = dynamic_cast<View*>(view_))
        v->setWindowSize(size);
}

void RenderTargetRecord::setView(IView* view)
{
    view_ = view;
    setWindowSize(window_);
}

void RenderTargetRecord::setPicks(const QPoint& pixel, const std::vector<uint32_t>& picks)
{
    picks_[{pixel.x(), pixel.y()}] = picks;
}

DVect3 RenderTargetRecord::windowToReal(const QPoint& pixel, double depth) const
{
    // Maps the middle of the pixel: (10, 20) becomes (10.5, 20.5).
    return windowToReal(DVect3(pixel.x() + 0.5, pixel.y() + 0.5, depth));
}

DVect3 RenderTargetRecord::windowToReal(const DVect3& window) const
{
    return view_ ? view_->unproject(window) : DVect3();
}

DVect3 RenderTargetRecord::realToWindow(const DVect3& point) const
{
    return view_ ? view_->project(point) : DVect3();
}

void RenderTargetRecord::noteCall(const char* slot, const QString& arguments)
{
    log_ << QString::fromLatin1(slot) + QLatin1Char('(') + arguments + QLatin1Char(')');
}

void RenderTargetRecord::begin(Object object)
{
    noteCall("begin", viewtext::args(object));
    primitives_.push_back({object, {}});
    open_ = true;
}

void RenderTargetRecord::end()
{
    noteCall("end", QString());
    open_ = false;
}

void RenderTargetRecord::setVertex(const DVect2& v)
{
    setVertex(DVect3(v.x(), v.y(), 0.0));
}

void RenderTargetRecord::setVertex(const DVect3& v)
{
    noteCall("setVertex", viewtext::args(v));
    // After clearLog inside an open begin, open_ is still true but the list is empty, hence both
    // tests.
    if (open_ && !primitives_.empty())
        primitives_.back().vertices_.push_back(v);
}

void RenderTargetRecord::setVertexPointer(int dimension, const float* data, uint64_t count, uint32_t stride)
{
    RenderTarget::setVertexPointer(dimension, data, count, stride);
    vertexDimension_ = dimension;
    // Only the pointer is kept. The caller's array must stay alive until drawArray has copied the
    // vertices out of it.
    vertexData_ = data;
    vertexCount_ = count;
    vertexStride_ = stride;
}

void RenderTargetRecord::drawArray(Object object, uint64_t count, const std::vector<uint64_t>* ends)
{
    RenderTarget::drawArray(object, count, ends);
    Primitive p{object, {}};
    if (vertexData_) {
        const uint64_t n = std::min(count, vertexCount_);
        // The stride is in bytes: 24 steps 6 floats, while 0 means tightly packed, so 3 floats for
        // dimension 3. Components the array lacks are filled with 0 below.
        const uint64_t step = vertexStride_ ? vertexStride_ / sizeof(float) : uint64_t(vertexDimension_);
        for (uint64_t i = 0; i < n; ++i) {
            const float* v = vertexData_ + i * step;
            p.vertices_.emplace_back(v[0], vertexDimension_ > 1 ? v[1] : 0.0f, vertexDimension_ > 2 ? v[2] : 0.0f);
        }
    }
    primitives_.push_back(std::move(p));
}

std::vector<uint32_t> RenderTargetRecord::getPIndices(const QPoint& pixel, int radius)
{
    noteCall("getPIndices", viewtext::args(pixel, radius));
    // The picks of the square around the pixel, nearest first, each once.
    std::vector<std::pair<int, uint32_t>> found;
    for (const auto& [at, picks] : picks_) {
        const int dx = std::abs(at.first - pixel.x());
        const int dy = std::abs(at.second - pixel.y());
        if (dx > radius || dy > radius)
            continue;
        for (uint32_t p : picks)
            found.emplace_back(dx * dx + dy * dy, p);
    }
    return RenderTarget::nearestFirst(std::move(found));
}

void RenderTargetRecord::setCursor(const QCursor& cursor)
{
    RenderTarget::setCursor(cursor);
    cursor_ = int(cursor.shape());
}

void RenderTargetRecord::update()
{
    RenderTarget::update();
    ++updates_;
}

} // namespace kelvorxd

// The "dxf" filter of the geometry module.
#include "geometry/src/dxffilter.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <charconv>

namespace geometry {

namespace {

// Text written to the body file at once when the buffer grows beyond this.
constexpr std::size_t bodyChunk = 1 << 20;

// Digits count as significant digits here, so 0.1 comes out as 0.10000000000000001 and reads back
// as the same double. The longest text, with sign, point and a three-digit exponent, is 24
// characters, so to_chars does not run out of room in the 32.
void appendNumber(std::string& out, double v)
{
    char text[32];
    // + 0.0 writes a negative zero as 0.
    const auto result = std::to_chars(text, text + sizeof(text), v + 0.0,
                                      std::chars_format::general, 17);
    out.append(text, result.ptr);
}

void appendGroup(std::string& out, int code, const char* value)
{
    out += std::to_string(code);
    out += '\n';
    out += value;
    out += '\n';
}

// The three coordinates of one point have group codes ten apart: code 11 writes x under 11, y
// under 21 and z under 31.
void appendPoint(std::string& out, int code, const DVect3& p)
{
    for (unsigned axis = 0; axis < 3; ++axis) {
        out += std::to_string(code + 10 * int(axis));
        out += '\n';
        appendNumber(out, p[axis]);
        out += '\n';
    }
}

} // namespace

QString DxfFilter::layerName(const QString& name)
{
    QString out;
    // The loop goes over code points, not UTF-16 units, so a character outside the basic plane
    // becomes one underscore instead of two.
    for (const uint c : name.toUcs4()) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '$' || c == '-' || c == '_';
        out += keep ? QChar(char16_t(c)) : QChar('_');
        if (out.size() == 31)
            break;
    }
    return out.isEmpty() ? QStringLiteral("0") : out;
}

bool DxfFilter::exportStart(const QString& fileName, quint64 itemCount, const QString& title)
{
    Q_UNUSED(itemCount)
    Q_UNUSED(title)
    if (open() || fileName.isEmpty())
        return false;
    // Both files are held in locals until both are open. A failure on the way leaves body_ null,
    // so open() stays false and the later export calls do nothing.
    auto file = std::make_unique<QSaveFile>(fileName);
    if (!file->open(QIODevice::WriteOnly))
        return false;
    const QString folder = QFileInfo(fileName).absolutePath();
    auto body = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".dxf-XXXXXX")));
    if (!body->open()) {
        file->cancelWriting();
        return false;
    }
    file_ = std::move(file);
    body_ = std::move(body);
    return true;
}

void DxfFilter::setDefaultLayerName(const QString& name)
{
    layer_ = layerName(name).toStdString();
}

void DxfFilter::entity(const char* kind)
{
    const QString layer = QString::fromStdString(layer_);
    // A layer enters the table list only when an entity is written on it, so a name that is set
    // but not used gets no LAYER entry.
    if (!layers_.contains(layer))
        layers_ << layer;
    appendGroup(buffer_, 0, kind);
    appendGroup(buffer_, 8, layer_.c_str());
}

// Besides writing the coordinates, this widens the extents that exportEnd puts into the header.
// Points that are not part of the geometry must go through appendPoint instead.
void DxfFilter::point(int code, const DVect3& p)
{
    for (unsigned axis = 0; axis < 3; ++axis) {
        if (!any_) {
            lower_[axis] = p[axis];
            upper_[axis] = p[axis];
        } else {
            lower_[axis] = std::min(lower_[axis], p[axis]);
            upper_[axis] = std::max(upper_[axis], p[axis]);
        }
    }
    // Set only after the loop, because the first point has to initialise all three axes. Set
    // earlier, y and z would be compared with the initial zeros.
    any_ = true;
    appendPoint(buffer_, code, p);
}

void DxfFilter::group(int code, const char* value)
{
    appendGroup(buffer_, code, value);
}

// Called after each finished entity. The text stays in memory until it reaches 1 MiB (1048576
// bytes); exportEnd writes what is left below that.
void DxfFilter::flushBody()
{
    if (buffer_.size() < bodyChunk)
        return;
    body_->write(buffer_.data(), qint64(buffer_.size()));
    buffer_.clear();
}

void DxfFilter::exportPoint(const DVect3& p, quint64 id)
{
    Q_UNUSED(id)
    if (!open())
        return;
    entity("POINT");
    point(10, p);
    flushBody();
}

void DxfFilter::exportLine(const DVect3& a, const DVect3& b, quint64 idA, quint64 idB,
                           quint64 edgeId)
{
    Q_UNUSED(idA)
    Q_UNUSED(idB)
    Q_UNUSED(edgeId)
    if (!open())
        return;
    entity("LINE");
    point(10, a);
    point(11, b);
    flushBody();
}

void DxfFilter::exportPolygon(const kelvor::FArray<DVect3, 32>& vertices,
                              const kelvor::FArray<quint64, 32>& vertexIds,
                              const kelvor::FArray<quint64, 32>& edgeIds, quint32 flags)
{
    Q_UNUSED(vertexIds)
    Q_UNUSED(edgeIds)
    Q_UNUSED(flags)
    if (!open())
        return;
    const auto n = vertices.size();
    if (n == 0)
        return;
    if (n == 1) {
        exportPoint(vertices[0], 0);
        return;
    }
    if (n == 2) {
        exportLine(vertices[0], vertices[1], 0, 0, 0);
        return;
    }
    if (n <= 4) {
        entity("3DFACE");
        // The index stops at the last vertex: with n = 3 the corners 0, 1, 2, 3 take the vertices
        // 0, 1, 2, 2 under the codes 10 to 13.
        for (int corner = 0; corner < 4; ++corner)
            point(10 + corner, vertices[std::min<decltype(vertices.size())>(corner, n - 1)]);
        flushBody();
        return;
    }
    entity("POLYLINE");
    group(66, "1");
    // This origin is a placeholder that the POLYLINE entity carries. Going round point() keeps it
    // out of the extents.
    appendPoint(buffer_, 10, DVect3(0.0, 0.0, 0.0));
    group(70, "9"); // closed (1), 3D polyline (8)
    for (const DVect3& v : vertices) {
        entity("VERTEX");
        point(10, v);
        group(70, "32"); // a vertex of a 3D polyline
    }
    entity("SEQEND");
    flushBody();
}

void DxfFilter::exportEnd()
{
    if (!open())
        return;
    // The head can be built only now, since the extents and the list of layers are complete only
    // after the last entity. With no points the extents are the initial zeros.
    std::string head;
    appendGroup(head, 0, "SECTION");
    appendGroup(head, 2, "HEADER");
    appendGroup(head, 9, "$ACADVER");
    appendGroup(head, 1, "AC1009");
    appendGroup(head, 9, "$EXTMIN");
    appendPoint(head, 10, DVect3(lower_[0], lower_[1], lower_[2]));
    appendGroup(head, 9, "$EXTMAX");
    appendPoint(head, 10, DVect3(upper_[0], upper_[1], upper_[2]));
    appendGroup(head, 0, "ENDSEC");
    appendGroup(head, 0, "SECTION");
    appendGroup(head, 2, "TABLES");
    appendGroup(head, 0, "TABLE");
    appendGroup(head, 2, "LAYER");
    appendGroup(head, 70, std::to_string(layers_.size()).c_str());
    for (const QString& layer : layers_) {
        appendGroup(head, 0, "LAYER");
        appendGroup(head, 2, layer.toLatin1().constData());
        appendGroup(head, 70, "0");
        appendGroup(head, 62, "7");
        appendGroup(head, 6, "CONTINUOUS");
    }
    appendGroup(head, 0, "ENDTAB");
    appendGroup(head, 0, "ENDSEC");
    appendGroup(head, 0, "SECTION");
    appendGroup(head, 2, "ENTITIES");
    // From here ok carries the first failure forward: every later step is skipped once it is
    // false, and the file is then cancelled rather than committed.
    bool ok = file_->write(head.data(), qint64(head.size())) == qint64(head.size());
    ok = ok && body_->write(buffer_.data(), qint64(buffer_.size())) == qint64(buffer_.size());
    buffer_.clear();
    // The body was written up to its end, so it is flushed and rewound before it is read back in
    // pieces of at most 1 MiB.
    ok = ok && body_->flush() && body_->seek(0);
    while (ok && !body_->atEnd()) {
        const QByteArray chunk = body_->read(qint64(bodyChunk));
        // An empty read before the end counts as a failure, which also keeps the loop from
        // spinning.
        ok = !chunk.isEmpty() && file_->write(chunk) == chunk.size();
    }
    std::string tail;
    appendGroup(tail, 0, "ENDSEC");
    appendGroup(tail, 0, "EOF");
    ok = ok && file_->write(tail.data(), qint64(tail.size())) == qint64(tail.size());
    if (ok)
        file_->commit();
    else
        file_->cancelWriting();
    // With body_ null again open() is false, so a second exportEnd and late entities are ignored.
    // Releasing the temporary file also removes it from the folder.
    file_.reset();
    body_.reset();
}

void DxfFilter::destroy()
{
    // Completes an export that is still open and does nothing after exportEnd or without a start.
    // The object deletes itself, so it must come from new and not be used afterwards.
    exportEnd();
    delete this;
}

} // namespace geometry

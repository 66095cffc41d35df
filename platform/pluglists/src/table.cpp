// Tables and the table list: points, interpolation, table files, listing and archive.
#include "pluglists/include/table.h"

#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "utility/src/textstream.h"

#include "shared/src/archivetraits.h"
#include "shared/src/file.h"
#include "shared/src/stream.h"

#include <fmt/format.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <algorithm>

namespace kelvorxd {

namespace {

// The code belongs to the list, so it is looked up on each call. Without a global list the answer
// is 0, which tableTagNotice() takes as nothing to tag.
std::uint32_t tableNoticeCode()
{
    const TableList* list = TableList::global_;
    return list ? list->getNotice() : 0;
}

void tableTagNotice()
{
    const std::uint32_t code = tableNoticeCode();
    if (code && NoticeManager::global_)
        NoticeManager::global_->tag(code, false);
}

// A number of a table file: the whole field must read as a finite double.
bool tableNumber(const QString& field, double* value)
{
    bool ok = false;
    *value = field.toDouble(&ok);
    return ok && std::isfinite(*value);
}

} // namespace

// Table.

const void* Table::convertToType(const TType& type) const
{
    if (type == Table::type_)
        return this;
    return ThingID::convertToType(type);
}

QVector<DVect2> Table::getAll() const
{
    return QVector<DVect2>(points_.begin(), points_.end());
}

std::uint32_t Table::getNotice() const
{
    return tableNoticeCode();
}

void Table::checkIndex(std::uint64_t index) const
{
    // The index counts from 0 but the message counts from 1: index 4 in a table of 4 points is
    // reported as position 5.
    if (index >= points_.size())
        throw Exception("Position {} is outside table {}, which holds {} points.", index + 1,
                        getName(), points_.size());
}

DVect2 Table::get(std::uint64_t index) const
{
    checkIndex(index);
    return points_[index];
}

void Table::put(std::uint64_t index, const DVect2& point)
{
    checkIndex(index);
    points_[index] = point;
}

// The point keeps its index even if the new x no longer fits between its neighbours. insert(),
// getValue() and getSlope() search by ascending x, so such a change has to be followed by sort().
void Table::putx(std::uint64_t index, double x)
{
    checkIndex(index);
    points_[index].rx() = x;
}

void Table::puty(std::uint64_t index, double y)
{
    checkIndex(index);
    points_[index].ry() = y;
}

void Table::insert(const DVect2& point)
{
    // upper_bound() puts the new point behind those with the same x: adding x = 2 to 0, 2, 2, 5
    // inserts at index 3. The points must already be in order.
    const auto at = std::upper_bound(points_.begin(), points_.end(), point.x(),
                                     [](double x, const DVect2& p) { return x < p.x(); });
    points_.insert(at, point);
}

void Table::sort()
{
    // A stable sort keeps points of equal x in their present order, which decides the y on either
    // side of a jump.
    std::stable_sort(points_.begin(), points_.end(),
                     [](const DVect2& a, const DVect2& b) { return a.x() < b.x(); });
}

// Walks from the segment of the last lookup, so that a run of nearby x values costs a step or two
// each. The table must not be empty, or n - 1 would wrap round.
std::uint64_t Table::segment(double x) const
{
    const std::uint64_t n = points_.size();
    // The points may have become fewer since the hint was stored, so it is clamped: a hint of 7 in
    // a table of 3 points starts at 2. Relaxed order is enough, as the hint publishes no other
    // data.
    std::uint64_t s = std::min<std::uint64_t>(hint_.load(std::memory_order_relaxed), n - 1);
    while (s > 0 && points_[s].x() > x)
        --s;
    while (s + 1 < n && x > points_[s + 1].x())
        ++s;
    return s;
}

// Interpolates linearly and holds the end values outside the range; an empty table gives 0. With
// points (0, 1) and (2, 5), x = 0.5 gives 4 * 0.25 + 1 = 2, and x = 3 gives 5.
double Table::getValue(double x, bool, bool) const
{
    const std::uint64_t n = points_.size();
    if (n == 0)
        return 0.0;
    if (x > points_.back().x())
        return points_.back().y();
    if (points_.front().x() > x)
        return points_.front().y();
    const std::uint64_t s = segment(x);
    const DVect2& p0 = points_[s];
    // At the last point there is no right neighbour, so p1 falls back to p0. The width d is then
    // zero and the next test returns that point's y instead of dividing.
    const DVect2& p1 = s + 1 < n ? points_[s + 1] : p0;
    const double d = p1.x() - p0.x();
    if (d == 0.0)
        return p0.y();
    hint_.store(s, std::memory_order_relaxed);
    return (p1.y() - p0.y()) * ((x - p0.x()) / d) + p0.y();
}

double Table::getSlope(double x, bool, bool) const
{
    const std::uint64_t n = points_.size();
    if (n < 2 || x > points_.back().x() || points_.front().x() > x)
        return 0.0;
    // The segment that starts at the last point not right of x (the last segment at the end),
    // so that the slope at a point is the one on its right, whatever earlier lookups did.
    const auto after = std::upper_bound(points_.begin(), points_.end(), x,
                                        [](double v, const DVect2& p) { return v < p.x(); });
    // The range test above ensures that the first point is not right of x, so the subtraction
    // cannot go below 0. For points at 0 and 2, x = 2 gives s = 1, which is moved back to segment
    // 0.
    std::uint64_t s = std::uint64_t(after - points_.begin()) - 1;
    if (s + 1 >= n)
        s = n - 2;
    const double d = points_[s + 1].x() - points_[s].x();
    return d == 0.0 ? 0.0 : (points_[s + 1].y() - points_[s].y()) / d;
}

DExtent2 Table::getTableExtent() const
{
    // An empty table reports a zero box at the origin, so callers do not receive the nothing()
    // extent that the loop below starts from.
    if (points_.empty())
        return DExtent2(DVect2(0.0, 0.0), DVect2(0.0, 0.0));
    DExtent2 e = DExtent2::nothing();
    for (const DVect2& p : points_)
        e.expandToInclude(p);
    return e;
}

void Table::read(shared::Stream& in, const QString& source)
{
    QString name = source;
    // The name serves the error messages alone; a file stream supplies its own when the caller
    // gives none.
    if (name.isEmpty()) {
        if (const auto* file = dynamic_cast<const shared::File*>(&in))
            name = QString(file->filename());
    }
    // The comma form is tried first, so "1 , 2" splits once. "1,,2" yields three fields with an
    // empty middle one and is refused as too many values.
    static const QRegularExpression separators(QStringLiteral("\\s*,\\s*|\\s+"));
    static const QRegularExpression formatLine(
        QStringLiteral("^;\\s*table\\b.*\\bformat\\s+(\\d+)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // Points gather in a local vector, so an error on any line leaves the table as it was.
    std::vector<DVect2> read;
    int line = 0;
    for (;;) {
        // One byte more than the longest line, and a "\r\n" end: a longer line is refused
        // before it fills the memory.
        const std::string raw = in.readLine(shared::maxTextLine + 2);
        if (raw.empty())
            break;
        // Blank and comment lines count too, so that the number in a message matches the line in
        // the file.
        ++line;
        if (shared::stripLineEnd(raw).size() > shared::maxTextLine)
            throw Exception("File {}, line {}: the line is longer than {} bytes.", name, line,
                            shared::maxTextLine);
        const QString text = QString::fromUtf8(shared::stripLineEnd(raw).c_str()).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        // A semicolon starts a comment, but the header that write() puts first is also checked for
        // its format number. A file without such a header is accepted.
        if (text.startsWith(QLatin1Char(';'))) {
            const QRegularExpressionMatch m = formatLine.match(text);
            if (m.hasMatch() && m.captured(1).toInt() > fileFormat)
                throw Exception("File {}, line {}: table format {} is newer than this build "
                                "reads ({}).",
                                name, line, m.captured(1), fileFormat);
            continue;
        }
        const QStringList fields = text.split(separators);
        double x = 0.0;
        double y = 0.0;
        if (fields.size() < 2)
            throw Exception("File {}, line {}: two numbers (x and y) are expected.", name, line);
        if (fields.size() > 2)
            throw Exception("File {}, line {}: more than two values on the line.", name, line);
        if (!tableNumber(fields[0], &x) || !tableNumber(fields[1], &y))
            throw Exception("File {}, line {}: \"{}\" is not a pair of numbers.", name, line, text);
        read.emplace_back(x, y);
    }
    // The points are taken over in file order, without sorting. The hint is reset with them, since
    // it named a segment of the old points.
    points_.swap(read);
    hint_.store(0, std::memory_order_relaxed);
    tableTagNotice();
}

// The header begins with a semicolon, so read() can take the file back. With precision 3 and csv
// set, the point (0.5, 2) becomes "5.000e-01,2.000e+00".
void Table::write(shared::Stream& out, std::uint32_t precision, bool csv) const
{
    std::string text = fmt::format("; table {} format {}\n", getName().toStdString(), fileFormat);
    const int p = int(precision);
    const char separator = csv ? ',' : ' ';
    for (const DVect2& q : points_)
        text += fmt::format("{:.{}e}{}{:.{}e}\n", q.x(), p, separator, q.y(), p);
    out.write(text.data(), text.size());
}

void Table::print(kelvor::TextStream& out, std::uint32_t precision) const
{
    const int p = int(precision);
    // Room for a sign, one digit, the decimal point, p decimals and a four-character exponent:
    // "-1.234e+05" fills 10 columns at p = 3.
    const int w = p + 7;
    kelvor::Pagination page(out, "Table");
    std::string text = fmt::format("Table {} (ID {}) label: {}, {} points\n",
                                   getName().toStdString(), getID(), label_.toStdString(),
                                   points_.size());
    text += fmt::format("{:>8} {:>{}} {:>{}}\n", "Position", "X", w, "Y", w);
    text += fmt::format("{} {} {}\n", std::string(8, '-'), std::string(std::size_t(w), '-'),
                        std::string(std::size_t(w), '-'));
    // Adding 0.0 turns a negative zero into a plain one, so no "-0" is printed.
    for (std::size_t k = 0; k < points_.size(); ++k)
        text += fmt::format("{:>8} {:>{}.{}e} {:>{}.{}e}\n", k + 1, points_[k].x() + 0.0, w, p,
                            points_[k].y() + 0.0, w, p);
    out << text;
}

void Table::save(kelvor::Archive2& a) const
{
    ThingID::save(a);
    a.save("Name", name_);
    a.save("Label", label_);
    a.save("Points", points_);
}

// Fields are found by label, not by position, and the base class gets the first look. False tells
// the caller that the label belongs to none of them.
bool Table::restore(kelvor::Archive2& a, std::uint64_t label)
{
    if (ThingID::restore(a, label))
        return true;
    using kelvor::Label;
    if (label == Label("Name").encode_)
        return a.restore(name_);
    if (label == Label("Label").encode_)
        return a.restore(label_);
    if (label == Label("Points").encode_)
        return a.restore(points_);
    return false;
}

// The list.

TableList* TableList::global_ = nullptr;

TableList::TableList()
{
    if (NoticeManager* manager = NoticeManager::global_)
        notice_ = manager->reserve(QStringLiteral("tablelist"));
    // The list built last becomes the global one, whose notice code all tables use.
    global_ = this;
}

TableList::~TableList()
{
    clear();
    // A list built later may have taken the global place, and must keep it when this one goes.
    if (global_ == this)
        global_ = nullptr;
}

Table* TableList::findOrCreate(Parse& parse)
{
    if (!parse.isToken())
        parse.checkError(kelvor::IParse::rcMiss);
    return findOrCreateWithName(parse.toString());
}

// An existing table can match by ID as well: "3" returns the table with ID 3 if no table has that
// name, and otherwise creates one named "3".
Table* TableList::findOrCreateWithName(const QString& nameOrID)
{
    if (Table* table = find(nameOrID))
        return table;
    return push_back(new Table(nameOrID));
}

Table* TableList::find(const QString& nameOrID)
{
    // as_const() selects the const overload; without it this function would call itself without
    // end.
    return const_cast<Table*>(std::as_const(*this).find(nameOrID));
}

const Table* TableList::find(const QString& nameOrID) const
{
    if (!isMapped())
        return nullptr;
    // Names are compared before IDs and without regard to case, so a table named "2" hides the one
    // whose ID is 2.
    for (const Table& t : *this) {
        if (QString(t.getName()).compare(nameOrID, Qt::CaseInsensitive) == 0)
            return &t;
    }
    bool ok = false;
    const std::uint64_t id = nameOrID.toULongLong(&ok);
    return ok ? findWithID(id) : nullptr;
}

void TableList::added(Table* table)
{
    // The base class updates the container first, so the notice goes out after the change.
    Container<Table>::added(table);
    tableTagNotice();
}

void TableList::removed(Table* table)
{
    Container<Table>::removed(table);
    tableTagNotice();
}

} // namespace kelvorxd

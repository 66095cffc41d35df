// Tables: Table, an ordered list of (x, y) points with a name, a label and an ID, and the
// table list (TableList::global_) that owns every table of the model.
//
// Points keep the order they were given in; insert places a point after the last one whose x
// is not larger, so a table built by inserts stays in x order. getValue interpolates linearly
// between the points that bracket x (the first or last y outside them); getSlope answers the
// slope of the segment that starts at the last point not right of x (the last segment at the
// table's end; 0 outside the points and on a vertical segment).
//
// Indices are 0-based; get, put, putx and puty raise Exception for an index outside the
// table, naming the 1-based position and the size, so a table never grows or reads past its
// end by an index.
//
// Table files (write, read): one point per line, "x y" or, with csv, "x,y", after one comment
// line "; table <name> format 1". read also takes plain two-column text (blank, tab or comma
// separated) and skips blank lines and lines starting with ';' or '#'; a format line of a
// later format, a line that holds no two numbers, or anything after them raises Exception
// naming the file and the line, and the table is left as it was.
#pragma once

#include "kernel/interface/itablelist.h"
#include "utility/src/container.h"
#include "utility/src/link.h"
#include "utility/src/thing.h"

#include "base/src/extent.h"
#include "base/src/vect.h"

#include <QtCore/QString>
#include <QtCore/QVector>

#include <atomic>
#include <cstdint>
#include <vector>

namespace shared {
class Stream;
}

namespace kelvor {
class TextStream;
}

namespace kelvorxd {

class Parse;

class Table : public kelvor::ThingID, public kelvor::Link<Table>, public kelvor::ITable {
public:
    static constexpr TType type_ = 1283545998;
    static constexpr int fileFormat = 1;

    explicit Table(const QString& name = QString()) : name_(name) {}
    ~Table() override = default;

    const kelvor::IThing* getIThing() const override { return this; }
    kelvor::IThing* getIThing() override { return this; }
    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Table"; }
    const void* convertToType(const TType& type) const override;
    std::uint64_t getID() const override { return ThingID::getID(); }
    IString getName() const override { return IString(name_); }
    QString getLabel() const override { return label_; }
    std::uint64_t getSize() const override { return points_.size(); }
    QVector<DVect2> getAll() const override;
    std::uint32_t getNotice() const override;
    const kelvor::ITable* getNext() const override { return getLinkNext(); }

    void setName(const QString& name) { name_ = name; }
    void setLabel(const QString& label) { label_ = label; }

    DVect2 get(std::uint64_t index) const;
    void put(std::uint64_t index, const DVect2& point);
    void putx(std::uint64_t index, double x);
    void puty(std::uint64_t index, double y);
    void add(const DVect2& point) { points_.push_back(point); }
    void insert(const DVect2& point);
    // Orders the points by x; points of equal x keep their order.
    void sort();
    void clear() { points_.clear(); }
    const std::vector<DVect2>& points() const { return points_; }

    // The two bool arguments are kept for callers of the older form and change nothing.
    double getValue(double x, bool = false, bool = false) const;
    double getSlope(double x, bool = false, bool = false) const;
    // (x-min, y-min) to (x-max, y-max); all 0 for an empty table.
    DExtent2 getTableExtent() const;

    // Replaces the points by those of a table file or two-column text (see above). `source`
    // names the file in messages (the stream's file name when empty).
    void read(shared::Stream& in, const QString& source = QString());
    // The file form, numbers in scientific notation with `precision` digits.
    void write(shared::Stream& out, std::uint32_t precision, bool csv) const;
    // The listing of the table: a title line, then one row per point.
    void print(kelvor::TextStream& out, std::uint32_t precision) const;

    // After the object base's labels: "Name", "Label" and "Points" (an array of x-y pairs).
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, std::uint64_t label) override;

private:
    // The point at index, or the out-of-range error.
    void checkIndex(std::uint64_t index) const;
    // The segment [s, s + 1] that brackets x (s may be the last point), from the search hint.
    std::uint64_t segment(double x) const;

    QString name_;
    QString label_;
    std::vector<DVect2> points_;
    // Where the last lookup ended, so that lookups at nearby x take few steps.
    mutable std::atomic<std::uint64_t> hint_{0};
};

class TableList : public kelvor::Container<Table>, public kelvor::ITableList {
public:
    // Sets global_ (cleared again by the destructor).
    TableList();
    ~TableList() override;
    static TableList* global_;

    // The table that the next word names (a name, or a number as its text), created empty
    // when there is none; no word: the parser's missing-parameter error.
    Table* findOrCreate(Parse& parse);
    Table* findOrCreateWithName(const QString& nameOrID);
    // The table of that name (case ignored), else the one whose ID the text gives; null when
    // there is neither.
    Table* find(const QString& nameOrID);
    const Table* find(const QString& nameOrID) const;

    TType getType() const override { return Table::type_; }
    IString getTypeName() const override { return "TableList"; }
    using Thing::getIThing;

    // ITableList.
    const kelvor::IContainer* getIContainer() const override { return this; }
    const kelvor::ITable* getFirst() const override { return first(); }
    const kelvor::ITable* lookupWithName(const QString& nameOrID) const override
    {
        return find(nameOrID);
    }
    std::uint32_t getNotice() const override { return notice_; }
    std::uint32_t getGeneralType() const override { return Table::type_; }

    void resultsActive(bool on) { results_ = on; }
    bool resultsActive() const { return results_; }

    void added(Table* table) override;
    void removed(Table* table) override;

private:
    std::uint32_t notice_ = 0;
    bool results_ = true;
};

} // namespace kelvorxd

// TableLibrary: the table script functions.
#include "kernel/src/tablelibrary.h"

#include "kernel/src/tablenumerics.h"
#include "pluglists/include/table.h"
#include "tavi/src/main.h"

#include "base/src/baseexception.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace kelvorxd {

namespace {

// Upper limits for integer arguments. This one bounds the positions when x or y is read from a
// table and the last argument of table.spectrum; int32Max bounds table.value and the positions in
// assignments.
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();

// Pairs each signature with its function id, so the order of registration does not have to follow
// the order of the enum.
struct TableSignature {
    TableLibrary::FID id;
    const char* signature;
};

// In the order of registration.
constexpr TableSignature tableSignatures[] = {
    {TableLibrary::fidLookup, "flt := table(int/str/list/table_pnt,num) := flt"},
    {TableLibrary::fidX, "flt := table.x(int/str/list/table_pnt,int) := flt"},
    {TableLibrary::fidY, "flt := table.y(int/str/list/table_pnt,int) := flt"},
    {TableLibrary::fidSize, "int := table.size(int/str/list/table_pnt)"},
    {TableLibrary::fidGet, "table_pnt := table.get(str/int)"},
    {TableLibrary::fidValue, "vec2 := table.value(int/str/list/table_pnt,int) = vec2"},
    {TableLibrary::fidClear, "int := table.clear(int/str/table_pnt)"},
    {TableLibrary::fidName, "str := table.name(int/str/table_pnt)"},
    {TableLibrary::fidID, "int := table.id(int/str/table_pnt)"},
    {TableLibrary::fidDelete, "int := table.delete(int/str/table_pnt)"},
    {TableLibrary::fidCreate, "table_pnt := table.create(str)"},
    {TableLibrary::fidFind, "table_pnt := table.find(int/str)"},
    {TableLibrary::fidLabel, "str := table.label(int/str/table_pnt) := str"},
    {TableLibrary::fidList, "list := table.as.list(int/str/table_pnt) := list"},
    {TableLibrary::fidIntegrate, "list := table.integrate(int/str/list/table_pnt)"},
    {TableLibrary::fidDerivative, "list := table.derivative(int/str/list/table_pnt)"},
    {TableLibrary::fidFFT, "list := table.fft(int/str/list/table_pnt)"},
    {TableLibrary::fidSpectrum, "list := table.spectrum(int/str/list/table_pnt,flt,flt,flt,int)"},
};

// Throws when there is no list, so callers can use the reference without a check.
TableList& tableList()
{
    TableList* list = TableList::global_;
    if (!list)
        throw Exception("There is no table list.");
    return *list;
}

// The table that a value names: a table pointer, else the value's text (created when no table
// has it).
Table* tableOf(const tavi::Parameter& v)
{
    // A null pointer, or a pointer to something other than a table, falls through to the lookup by
    // text. convertToType hands back an untyped pointer to the Table itself, which is what makes
    // the static_cast valid.
    if (v.is(tavi::ParameterType::Pointer)) {
        if (const kelvor::Thing* t = v.asPointer().get()) {
            if (const void* table = t->convertToType(Table::type_))
                return const_cast<Table*>(static_cast<const Table*>(table));
        }
    }
    return tableList().findOrCreateWithName(toQString(v.toString()));
}

// A null table becomes a null pointer value, which is how table.find reports that nothing has the
// name.
tavi::Parameter pointerTo(const Table* table)
{
    return tavi::Parameter(static_cast<const kelvor::Thing*>(table));
}

double asDouble(const tavi::Parameter& v)
{
    return v.is(tavi::ParameterType::Double) ? v.asDouble() : v.toDouble();
}

DVect2 asVect2(const tavi::Parameter& v)
{
    return v.is(tavi::ParameterType::Vect2) ? v.asVect2() : v.toVect2();
}

// Copies the points in table order as 2-vectors, so the functions in tablenumerics can treat a
// table and a script list alike. Later changes to the copy do not reach the table.
tavi::List toList(const Table& table)
{
    tavi::List list(table.getSize());
    for (std::uint64_t k = 0; k < table.getSize(); ++k)
        list.getForSet(std::int64_t(k)) = tavi::Parameter(table.get(k));
    return list;
}

// The table list's lock for one call while scripts run on several threads (no list: none).
SpinLock& tableLockOf()
{
    // The lock guard takes a reference even when there is no list, so this one fills the place.
    // Callers then also pass false as the guard's second argument.
    static SpinLock none;
    return TableList::global_ ? TableList::global_->thingLock_ : none;
}

} // namespace

void TableLibrary::registerAll()
{
    tavi::Main* main = tavi::Main::global_;
    if (!main)
        return;
    for (const TableSignature& e : tableSignatures)
        main->registerLibrary(new TableLibrary(e.id, IString(e.signature)), false);
}

void TableLibrary::get(const tavi::GetArgument& arg, tavi::Parameter* result)
{
    const std::uint32_t id = code();
    // The first argument of create, find and get is a name, so these three go to getTable whatever
    // its type. For the others a list argument supplies the points itself; that path does not use
    // the table list and therefore takes no lock.
    if (id != fidCreate && id != fidFind && id != fidGet && arg.size() > 0 &&
        arg[0].is(tavi::ParameterType::List)) {
        getList(arg, result);
        return;
    }
    const tavi::ThreadingLock lock(tableLockOf(), TableList::global_ != nullptr);
    getTable(arg, result);
}

// Expects get to hold the table list's lock already and does not take it again.
void TableLibrary::getTable(const tavi::GetArgument& arg, tavi::Parameter* result)
{
    const std::uint32_t id = code();
    // create and find are handled before tableOf is called, because tableOf makes a missing table.
    // After it, find could never return null and create would always see the name as taken.
    if (id == fidCreate) {
        const QString text = toQString(arg[0].toString());
        if (tableList().find(text))
            throw Exception("The specified table (%1) aleady exists.", IString(text));
        *result = pointerTo(tableOf(arg[0]));
        return;
    }
    if (id == fidFind) {
        *result = pointerTo(tableList().find(toQString(arg[0].toString())));
        return;
    }
    // From here an unknown name yields a new, empty table, even for functions that only read.
    Table* table = tableOf(arg[0]);
    switch (id) {
    case fidLookup:
        result->setDouble(table->getValue(asDouble(arg[1]), false, false));
        break;
    case fidX:
    case fidY: {
        // Script positions start at 1 and table positions at 0, so position 1 reads index 0. The
        // number of points is not checked here; the index goes to the table as it is.
        const DVect2 p = table->get(std::uint64_t(arg[1].toInt(1, int64Max) - 1));
        result->setDouble(id == fidX ? p.x() : p.y());
        break;
    }
    case fidSize:
        result->setInt(std::int64_t(table->getSize()));
        break;
    // Unlike table.find, this returns the table that tableOf has just created when the name was
    // unknown.
    case fidGet:
        *result = pointerTo(table);
        break;
    case fidValue:
        *result = tavi::Parameter(table->get(std::uint64_t(arg[1].toInt(1, int32Max) - 1)));
        break;
    case fidDelete:
        tableList().erase(table);
        result->setInt(0);
        break;
    case fidName:
        result->setString(IString(table->getName()));
        break;
    case fidID:
        result->setInt(std::int64_t(table->getID()));
        break;
    case fidClear:
        table->clear();
        break;
    case fidLabel:
        result->setString(IString(table->getLabel()));
        break;
    case fidList:
        *result = tavi::Parameter(toList(*table));
        break;
    case fidIntegrate:
        *result = tavi::Parameter(tablenumerics::integrate(toList(*table)));
        break;
    case fidDerivative:
        *result = tavi::Parameter(tablenumerics::derivative(toList(*table)));
        break;
    case fidFFT:
        *result = tavi::Parameter(tablenumerics::fft(toList(*table)));
        break;
    // The script passes the table first, but spectrum takes its three numbers first and the points
    // fourth. The last argument must be at least 2.
    case fidSpectrum:
        *result = tavi::Parameter(tablenumerics::spectrum(asDouble(arg[1]), asDouble(arg[2]),
                                                          asDouble(arg[3]), toList(*table),
                                                          arg[4].toInt(2, int64Max)));
        break;
    default:
        break;
    }
}

// Handles calls whose first argument is a list of points. It follows getTable's results but works
// on the list alone.
void TableLibrary::getList(const tavi::GetArgument& arg, tavi::Parameter* result) const
{
    const tavi::List& points = arg[0].asList();
    switch (code()) {
    case fidLookup:
        result->setDouble(tablenumerics::lookup(points, asDouble(arg[1])));
        break;
    case fidX:
    case fidY: {
        // The list's length is the upper limit: with 3 points, positions 1 to 3 map to indexes 0
        // to 2. An empty list leaves no valid position.
        const std::int64_t i = arg[1].toInt(1, std::int64_t(points.size()));
        const DVect2 p = asVect2(points[std::uint64_t(i - 1)]);
        result->setDouble(code() == fidX ? p.x() : p.y());
        break;
    }
    case fidSize:
        result->setInt(std::int64_t(points.size()));
        break;
    case fidIntegrate:
        *result = tavi::Parameter(tablenumerics::integrate(points));
        break;
    case fidDerivative:
        *result = tavi::Parameter(tablenumerics::derivative(points));
        break;
    case fidFFT:
        *result = tavi::Parameter(tablenumerics::fft(points));
        break;
    case fidSpectrum:
        *result = tavi::Parameter(tablenumerics::spectrum(asDouble(arg[1]), asDouble(arg[2]),
                                                          asDouble(arg[3]), points,
                                                          arg[4].toInt(2, int64Max)));
        break;
    default:
        break;
    }
}

void TableLibrary::set(const tavi::SetArgumentList& arg)
{
    const tavi::ThreadingLock lock(tableLockOf(), TableList::global_ != nullptr);
    // Assigning through a name that no table has creates the table first.
    Table* table = tableOf(arg[0]);
    switch (code()) {
    case fidLookup: {
        const double x = asDouble(arg[1]);
        // newValueFunc receives a function for the current value, here the table's value at x. It
        // is called before the insert, so the new point cannot influence its own value.
        const double y =
            asDouble(arg.newValueFunc([&] { return table->getValue(x, false, false); }));
        table->insert(DVect2(x, y));
        break;
    }
    case fidX:
    case fidY: {
        const std::uint64_t i = std::uint64_t(arg[1].toInt(1, int32Max) - 1);
        const bool isX = code() == fidX;
        // Only one coordinate is assigned; putx or puty leaves the other to the table, and the
        // function supplies the matching current coordinate.
        const double v = asDouble(arg.newValueFunc([&] {
            const DVect2 p = table->get(i);
            return isX ? p.x() : p.y();
        }));
        if (isX)
            table->putx(i, v);
        else
            table->puty(i, v);
        break;
    }
    case fidValue: {
        const std::uint64_t i = std::uint64_t(arg[1].toInt(1, int32Max) - 1);
        table->put(i, asVect2(arg.newValueFunc([&] { return table->get(i); })));
        break;
    }
    case fidLabel:
        table->setLabel(
            toQString(arg.newValueFunc([&] { return IString(table->getLabel()); }).toString()));
        break;
    case fidList: {
        // The assigned list replaces the whole content: assigning two points to a table of five
        // leaves two. They go in through add in list order, not through insert.
        const tavi::Parameter v = arg.newValueFunc([&] { return tavi::Parameter(toList(*table)); });
        const tavi::List points = v.asList();
        // Every point is read before the table changes, so a bad element changes nothing.
        std::vector<DVect2> read;
        read.reserve(points.size());
        for (std::uint64_t k = 0; k < points.size(); ++k)
            read.push_back(asVect2(points[k]));
        table->clear();
        for (const DVect2& p : read)
            table->add(p);
        break;
    }
    default:
        break;
    }
}

} // namespace kelvorxd

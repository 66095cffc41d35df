// The scripting runtime in the labelled archive: value blocks, the shared data of lists, maps,
// matrices and structures, the tables of arrays and memory blocks, and the runtime's own block
// (structure types, symbols with their values and the sources of their functions). Functions
// are compiled again from their sources in the remap pass, once every symbol exists.
#include "tavi/src/taviarchive.h"

#include "tavi/lang/language.h"
#include "tavi/src/functioninfo.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "utility/src/thingcore.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"
#include "base/src/istring.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavi {

using kelvor::Archive2;
using kelvor::Label;

// What a save, restore and remap of the runtime keep between the calls the archive makes.
struct Main::ArchiveState {
    // Save: the arrays and memory blocks that the symbols reach, in the order found.
    std::vector<const ArrayBase*> arrays_;
    std::vector<const MemoryBase*> memory_;
    // Both of them as one set, kept from one symbol to the next (not rebuilt for each).
    std::unordered_set<const void*> sharedSeen_;
    // The symbols saved, in order (for the search again when a save meets a value that
    // cannot be saved).
    const std::vector<std::pair<IString, Symbol*>>* symbols_ = nullptr;
    // The columns of the list being saved: one set for every list, as a list writes its
    // columns before it enters any element.
    struct ListColumns {
        std::vector<std::uint32_t> types;
        std::vector<double> doubles;
        std::vector<std::int64_t> ints;
        std::vector<const IString*> strings;
    };
    ListColumns scratch_;

    // Restore: the data by the identity it was saved under (made at its first mention),
    // which of them the tables defined, the handles of pointer values per section in the
    // order read, the symbols in the order read, and the functions to compile.
    enum Section { Arrays = 0, MemorySection = 1, Symbols = 2, Sections = 3 };
    std::unordered_map<std::uint64_t, Array> arrayById_;
    std::unordered_map<std::uint64_t, Memory> memoryById_;
    std::unordered_set<std::uint64_t> arraysDefined_;
    std::unordered_set<std::uint64_t> memoryDefined_;
    std::vector<Array> arrayOrder_;
    std::vector<Memory> memoryOrder_;
    std::vector<Symbol*> symbolOrder_;
    std::vector<std::uint64_t> handles_[Sections];
    std::uint64_t handleNext_[Sections] = {0, 0, 0};
    Section section_ = Symbols;
    std::vector<std::pair<Symbol*, FunctionInfo>> functions_;

    // Restore: the columns of the lists being read, one set per level of lists nested in one
    // another, kept (with their blocks) for the next list read at that level.
    struct ReadColumns {
        std::vector<std::uint32_t> types;
        std::vector<double> doubles;
        std::vector<std::int64_t> ints;
        std::vector<IString> strings;
        std::vector<Parameter> others;
    };
    std::vector<std::unique_ptr<ReadColumns>> readColumns_;
    std::size_t readDepth_ = 0;
};

namespace {

using State = Main::ArchiveState;

// The state of the runtime archive in progress (one at a time: saves and restores run on the
// command's thread and the archive's continuation threads, one after the other).
State* taviArchiveState = nullptr;

class TaviArchiveScope {
public:
    explicit TaviArchiveScope(State* state) : previous_(taviArchiveState)
    {
        taviArchiveState = state;
    }
    ~TaviArchiveScope() { taviArchiveState = previous_; }
    TaviArchiveScope(const TaviArchiveScope&) = delete;
    TaviArchiveScope& operator=(const TaviArchiveScope&) = delete;

private:
    State* previous_;
};

State& taviState()
{
    if (!taviArchiveState)
        throw Exception("Scripting values are saved and restored only with the runtime.");
    return *taviArchiveState;
}

constexpr Label typeLabel("T");
constexpr Label valueLabel("V");
constexpr Label offsetLabel("Offset");
constexpr Label elementsLabel("Elements");
constexpr Label typesLabel("Types");
constexpr Label doublesLabel("Doubles");
constexpr Label intsLabel("Ints");
constexpr Label stringsLabel("Strings");
constexpr Label entriesLabel("Entries");
constexpr Label keyLabel("Key");
constexpr Label rowsLabel("Rows");
constexpr Label colsLabel("Cols");
constexpr Label valuesLabel("Values");
constexpr Label nameLabel("Name");
constexpr Label membersLabel("Members");
constexpr Label idLabel("Id");
constexpr Label dimsLabel("Dims");

[[noreturn]] void taviCorrupt(const char* what)
{
    throw Exception("The scripting data in the archive {}.", what);
}

bool taviSaveable(ParameterType t)
{
    switch (t) {
    case ParameterType::Bool:
    case ParameterType::Int:
    case ParameterType::Double:
    case ParameterType::String:
    case ParameterType::Vect2:
    case ParameterType::Vect3:
    case ParameterType::Tensor:
    case ParameterType::List:
    case ParameterType::Map:
    case ParameterType::Struct:
    case ParameterType::Array:
    case ParameterType::Memory:
    case ParameterType::Matrix:
    case ParameterType::Accum:
    case ParameterType::Pointer:
        return true;
    default:
        return false;
    }
}

// An array of value blocks, one per element.
template <typename Range>
void saveValues(Archive2& a, const Label& label, const Range& values, std::uint64_t count)
{
    a.saveLabel(label);
    Archive2::ArraySave array(a, count, Archive2::Type::Object, Archive2::Auto);
    for (const Parameter& v : values)
        taviarchive::saveValue(a, Label(), v);
}

// A text as its QString writes it: UTF-8, the bytes of an ASCII text as they are, any other
// text through QString, so that bytes that are not UTF-8 are written as they always were.
void saveText(Archive2& a, const IString& text)
{
    if (isAscii(text))
        a.saveBytes(Archive2::Type::QString, text.data(), text.size());
    else
        kelvor::archive::saveBaseType(a, QString(text));
}

// A text as restoring it into a QString and that into an IString gives.
IString restoreText(Archive2& a)
{
    std::string bytes = a.restoreBytes();
    if (isAscii(bytes))
        return IString(std::move(bytes));
    return IString(QString::fromUtf8(bytes.data(), int(bytes.size())));
}

void restoreValues(Archive2& a, std::vector<Parameter>& out)
{
    out.clear();
    a.startArrayRestore();
    while (a.checkArray())
        taviarchive::restoreValue(a, out.emplace_back());
}

// The containers that a depth-first walk has entered and not yet finished, each with the next
// of its children: the elements or members, or for a map the key and then the value of each
// entry.
template <typename P>
class OpenContainers {
public:
    using Entry = std::conditional_t<std::is_const_v<P>, const std::pair<Parameter, Parameter>,
                                     std::pair<Parameter, Parameter>>;

    void enterValues(P* values, std::size_t n) { open_.push_back({values, nullptr, 0, n}); }
    void enterEntries(Entry* entries, std::size_t n)
    {
        open_.push_back({nullptr, entries, 0, 2 * n});
    }

    // The next child of the innermost unfinished container; null once every one is finished.
    P* next()
    {
        while (!open_.empty() && open_.back().next == open_.back().count)
            open_.pop_back();
        if (open_.empty())
            return nullptr;
        Open& o = open_.back();
        const std::size_t i = o.next++;
        if (o.values)
            return o.values + i;
        return i % 2 ? &o.entries[i / 2].second : &o.entries[i / 2].first;
    }

private:
    struct Open {
        P* values;
        Entry* entries;
        std::size_t next;
        std::size_t count;
    };
    std::vector<Open> open_;
};

// Every value that v holds, v first, depth first in the order the blocks are written (list
// elements, then map keys and values, then structure members); arrays and memory blocks are
// not entered. f may change the values it is given (not the containers' sizes).
template <typename P, typename F>
void forEachValue(P* root, F f)
{
    OpenContainers<P> open;
    for (P* v = root; v; v = open.next()) {
        f(*v);
        switch (v->type()) {
        case ParameterType::List:
            if (ListBase* d = v->asList().d_.data(); d && !d->elements_.empty())
                open.enterValues(d->elements_.data(), d->elements_.size());
            break;
        case ParameterType::Map:
            if (MapBase* d = v->asMap().d_.data(); d && !d->entries_.empty())
                open.enterEntries(d->entries_.data(), d->entries_.size());
            break;
        case ParameterType::Struct:
            if (StructBase* d = v->asStruct().d_.data(); d && !d->values_.empty())
                open.enterValues(d->values_.data(), d->values_.size());
            break;
        default:
            break;
        }
    }
}

// Whether a list's element of this type is written in a column of its own.
bool inColumn(ParameterType t)
{
    return t == ParameterType::Double || t == ParameterType::Int || t == ParameterType::String;
}

// The positions of a list's elements that its columns do not hold, from the first to one past
// the last of them (none: from == to), and whether a value that cannot be saved is among them.
struct OtherElements {
    std::size_t from = 0;
    std::size_t to = 0;
    bool unsaveable = false;
};

// A list's elements in the columns its block writes: the type codes, the doubles, integers
// and texts, in one pass over the elements.
OtherElements listColumns(const ListBase& d, State::ListColumns& c)
{
    const std::size_t n = d.elements_.size();
    // Pages of a reserve that are never written are never touched.
    c.types.reserve(n);
    c.doubles.reserve(n);
    OtherElements others{n, n, false};
    for (std::size_t i = 0; i < n; ++i) {
        const Parameter& e = d.elements_[i];
        c.types.push_back(static_cast<std::uint32_t>(e.type()));
        switch (e.type()) {
        case ParameterType::Double:
            c.doubles.push_back(e.asDouble());
            break;
        case ParameterType::Int:
            c.ints.push_back(e.asInt());
            break;
        case ParameterType::String:
            c.strings.push_back(&e.asString());
            break;
        default:
            if (others.from == n)
                others.from = i;
            others.to = i + 1;
            if (!taviSaveable(e.type()))
                others.unsaveable = true;
            break;
        }
    }
    return others;
}

// The arrays and memory blocks that values reach (also through one another), each once, in
// the order of a walk that enters containers depth first (list elements, map keys and values,
// structure members) and arrays and memory blocks after the value that reached them; the
// first value that cannot be saved raises Exception. Without wholeLists a list is entered
// over the positions that may hold more than a plain value only (its held range): that finds
// the same blocks in the same order, and leaves the plain values that cannot be saved (an
// index, a reference) to the list's save, which then searches again with wholeLists.
void collectShared(State& s, const Parameter& root, const IString& owner, bool wholeLists)
{
    std::unordered_set<const void*>& seen = s.sharedSeen_;
    std::vector<const Parameter*> pending{&root};
    OpenContainers<const Parameter> open;
    while (!pending.empty()) {
        const Parameter* first = pending.back();
        pending.pop_back();
        for (const Parameter* v = first; v; v = open.next()) {
            if (!taviSaveable(v->type()))
                throw Exception("The value of {} holds a value of type {}, which cannot be saved.",
                                owner, v->typeName());
            switch (v->type()) {
            case ParameterType::List:
                if (const ListBase* d = v->asList().d_.data(); d && !d->elements_.empty()) {
                    if (wholeLists)
                        open.enterValues(d->elements_.data(), d->elements_.size());
                    else if (d->heldFrom() < d->heldTo())
                        open.enterValues(d->elements_.data() + d->heldFrom(),
                                         d->heldTo() - d->heldFrom());
                }
                break;
            case ParameterType::Map:
                if (const MapBase* d = v->asMap().d_.data(); d && !d->entries_.empty())
                    open.enterEntries(d->entries_.data(), d->entries_.size());
                break;
            case ParameterType::Struct:
                if (const StructBase* d = v->asStruct().d_.data(); d && !d->values_.empty())
                    open.enterValues(d->values_.data(), d->values_.size());
                break;
            case ParameterType::Array:
                if (const ArrayBase* d = v->asArray().d.data(); d && seen.insert(d).second) {
                    s.arrays_.push_back(d);
                    for (const Parameter& e : d->elements_)
                        pending.push_back(&e);
                }
                break;
            case ParameterType::Memory:
                if (const MemoryBase* d = v->asMemory().d.data(); d && seen.insert(d).second) {
                    s.memory_.push_back(d);
                    for (const Parameter& e : d->elements_)
                        pending.push_back(&e);
                }
                break;
            default:
                break;
            }
        }
    }
}

// A list being saved holds a plain value that cannot be saved, which the search (over held
// ranges) passed over: the search over every element of the symbols saved reports the first
// such value, as it would have before anything was written. Without the symbols the value's
// own save reports it.
void failUnsaveable(const State* s)
{
    if (!s || !s->symbols_)
        return;
    State again;
    for (const auto& [name, symbol] : *s->symbols_)
        collectShared(again, symbol->value(), name, true);
}

template <typename T, typename Make>
T& sharedById(std::unordered_map<std::uint64_t, T>& byId, std::uint64_t id, Make make)
{
    auto it = byId.find(id);
    if (it == byId.end())
        it = byId.emplace(id, make()).first;
    return it->second;
}

Array& arrayById(State& s, std::uint64_t id)
{
    return sharedById(s.arrayById_, id, [] {
        ArrayIndex one;
        one.push_back(1);
        return Array(one);
    });
}

Memory& memoryById(State& s, std::uint64_t id)
{
    return sharedById(s.memoryById_, id, [] { return Memory(1); });
}

} // namespace

namespace taviarchive {

void checkSaveable(const Parameter& value, const IString& owner)
{
    State s;
    collectShared(s, value, owner, true);
}

bool savePlainValue(Archive2& ar, const Label& valueLabel, const Parameter& v)
{
    switch (v.type()) {
    case ParameterType::Bool:
        ar.save(valueLabel, v.asBool());
        return true;
    case ParameterType::Int:
        ar.save(valueLabel, v.asInt());
        return true;
    case ParameterType::Double:
        ar.save(valueLabel, v.asDouble());
        return true;
    case ParameterType::String:
        ar.save(valueLabel, QString(v.asString()));
        return true;
    case ParameterType::Vect2:
        ar.save(valueLabel, v.asVect2());
        return true;
    case ParameterType::Vect3:
        ar.save(valueLabel, v.asVect3());
        return true;
    case ParameterType::Tensor:
        ar.save(valueLabel, v.asTensor());
        return true;
    default:
        return false;
    }
}

void saveValue(Archive2& a, const Label& label, const Parameter& v)
{
    a.saveObjFunc(
        label,
        [&v](Archive2& ar) {
            ar.save(typeLabel, static_cast<std::uint32_t>(v.type()));
            switch (v.type()) {
            case ParameterType::Accum: {
                const std::vector<std::uint64_t> words = v.asAccum().getData();
                ar.save(valueLabel, words);
                break;
            }
            case ParameterType::Pointer: {
                const kelvor::Thing* t = v.asPointer().get();
                const ThingOps* ops = t ? thingOps() : nullptr;
                kelvor::thingcore::Internal* d = ops ? ops->internal(t) : nullptr;
                ar.save(valueLabel, d ? kelvor::thingcore::remapHandle(d).val_ : std::uint64_t(0));
                break;
            }
            case ParameterType::List:
                if (const ListBase* d = v.asList().d_.data())
                    ar.saveObj(valueLabel, *d);
                else
                    ar.saveObj(valueLabel, ListBase());
                break;
            case ParameterType::Map:
                if (const MapBase* d = v.asMap().d_.data())
                    ar.saveObj(valueLabel, *d);
                else
                    ar.saveObj(valueLabel, MapBase());
                break;
            case ParameterType::Matrix:
                if (const MatrixBase* d = v.asMatrix().d_.data())
                    ar.saveObj(valueLabel, *d);
                else
                    ar.saveObj(valueLabel, MatrixBase());
                break;
            case ParameterType::Struct:
                if (const StructBase* d = v.asStruct().d_.data())
                    ar.saveObj(valueLabel, *d);
                else
                    ar.saveObj(valueLabel, StructBase(nullptr));
                break;
            case ParameterType::Array: {
                const ArrayBase* d = v.asArray().d.data();
                ar.save(valueLabel, d ? d->id_ : std::uint64_t(0));
                break;
            }
            case ParameterType::Memory: {
                const Memory& m = v.asMemory();
                ar.save(valueLabel, m.d.data() ? m.d.data()->id_ : std::uint64_t(0));
                ar.save(offsetLabel, m.offset());
                break;
            }
            default:
                if (savePlainValue(ar, valueLabel, v))
                    break;
                throw Exception("A value of type {} cannot be saved.", v.typeName());
            }
        },
        typeid(Parameter));
}

void restorePlainValue(Archive2& ar, ParameterType type, Parameter& out)
{
    switch (type) {
    case ParameterType::Bool: {
        bool b = false;
        ar.restore(b);
        out.setBool(b);
        break;
    }
    case ParameterType::Int: {
        std::int64_t i = 0;
        ar.restore(i);
        out.setInt(i);
        break;
    }
    case ParameterType::Double: {
        double x = 0.0;
        ar.restore(x);
        out.setDouble(x);
        break;
    }
    case ParameterType::String: {
        QString s;
        ar.restore(s);
        out.setString(IString(s));
        break;
    }
    case ParameterType::Vect2: {
        DVect2 v;
        ar.restore(v);
        out.setVect2(v);
        break;
    }
    case ParameterType::Vect3: {
        DVect3 v;
        ar.restore(v);
        out.setVect3(v);
        break;
    }
    case ParameterType::Tensor: {
        SymTensor t;
        ar.restore(t);
        out.setTensor(t);
        break;
    }
    default:
        break;
    }
}

void restoreValue(Archive2& a, Parameter& out)
{
    bool typed = false;
    bool valued = false;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    a.restoreObjFunc([&](Archive2& ar, std::uint64_t label) -> bool {
        if (label == typeLabel.encode_) {
            ar.restore(type);
            if (!taviSaveable(static_cast<ParameterType>(type)))
                throw Exception("A scripting value in the archive has the type code {}, which "
                                "cannot be restored.",
                                type);
            typed = true;
            return true;
        }
        if (label == offsetLabel.encode_)
            return ar.restore(offset);
        if (label != valueLabel.encode_)
            return false;
        if (!typed)
            taviCorrupt("holds a value without a type before it");
        switch (static_cast<ParameterType>(type)) {
        case ParameterType::Accum: {
            std::vector<std::uint64_t> words;
            ar.restore(words);
            if (words.size() != 4)
                taviCorrupt("holds an accumulator without its four words");
            kelvor::ExtendedPrecision acc;
            acc.setData(words);
            out = Parameter(acc);
            break;
        }
        case ParameterType::Pointer: {
            std::uint64_t h = 0;
            ar.restore(h);
            State& s = taviState();
            out.setPointer(nullptr, nullptr);
            s.handles_[s.section_].push_back(h);
            break;
        }
        case ParameterType::List: {
            auto* d = new ListBase();
            List l;
            l.d_ = d;
            d->restore(ar);
            out = l;
            break;
        }
        case ParameterType::Map: {
            auto* d = new MapBase();
            Map m;
            m.d_ = d;
            d->restore(ar);
            out = Parameter(m);
            break;
        }
        case ParameterType::Matrix: {
            auto* d = new MatrixBase();
            Matrix m;
            m.d_ = d;
            d->restore(ar);
            out = Parameter(d->m_.isEmpty() ? Matrix() : m);
            break;
        }
        case ParameterType::Struct: {
            auto* d = new StructBase(nullptr);
            Struct st;
            st.d_ = d;
            d->restore(ar);
            out = Parameter(d->type_ ? st : Struct());
            break;
        }
        case ParameterType::Array: {
            std::uint64_t id = 0;
            ar.restore(id);
            out = Parameter(id == 0 ? Array() : arrayById(taviState(), id));
            break;
        }
        case ParameterType::Memory: {
            std::uint64_t id = 0;
            ar.restore(id);
            out = Parameter(id == 0 ? Memory() : memoryById(taviState(), id));
            break;
        }
        default:
            restorePlainValue(ar, static_cast<ParameterType>(type), out);
            break;
        }
        valued = true;
        return true;
    });
    if (!valued)
        taviCorrupt("holds a value without its contents");
    if (static_cast<ParameterType>(type) == ParameterType::Memory) {
        Memory& m = out.asMemory();
        m.offset_ = 0;
        if (offset > 0 && m.exists())
            m.offset_ = offset; // checked against the block's size once the tables are read
    }
}

} // namespace taviarchive

// ---- The shared data ----

// A list is written in columns, so that its numbers and texts are packed arrays rather than a
// block each: "Types" (each element's type code, in order), "Doubles", "Ints" and "Strings"
// (those elements, in order), and "Elements" (the value blocks of all the others, in order).
// A list without "Types" holds only "Elements".
void ListBase::save(Archive2& a) const
{
    // The columns go to the save's scratch ones (written before any element is entered, so
    // that one scratch serves every level of nesting), the other elements are taken from the
    // list itself.
    State* const s = taviArchiveState;
    State::ListColumns own;
    State::ListColumns& c = s ? s->scratch_ : own;
    c.types.clear();
    c.doubles.clear();
    c.ints.clear();
    c.strings.clear();
    const OtherElements others = listColumns(*this, c);
    if (others.unsaveable)
        failUnsaveable(s);
    a.save(typesLabel, c.types);
    a.save(doublesLabel, c.doubles);
    a.save(intsLabel, c.ints);
    {
        // The texts as a QStringList writes them.
        a.saveLabel(stringsLabel);
        Archive2::ArraySave array(a, c.strings.size(), Archive2::Type::QString, Archive2::Auto);
        for (const IString* text : c.strings)
            saveText(a, *text);
    }
    a.saveLabel(elementsLabel);
    const std::size_t count =
        c.types.size() - c.doubles.size() - c.ints.size() - c.strings.size();
    Archive2::ArraySave array(a, count, Archive2::Type::Object, Archive2::Auto);
    for (std::size_t i = others.from; i < others.to; ++i) {
        const Parameter& v = elements_[i];
        if (inColumn(v.type()))
            continue;
        // The search for shared blocks entered the held range only.
        if (s && !Parameter::isPlain(v.type()) && (i < heldFrom() || i >= heldTo()))
            throw Exception("A list holds a value of type {} where it records plain values "
                            "only; it cannot be saved.",
                            v.typeName());
        taviarchive::saveValue(a, Label(), v);
    }
}

// The block's own restore: the elements replace those held. The columns are read first (the
// block writes them before the other elements), then each element is made once, in place.
namespace {
// The columns for one list's restore: the archive state's set for the level of nesting, or
// the lease's own ones without a state. Emptied (their blocks kept) when the list is done.
class ReadColumnsLease {
public:
    explicit ReadColumnsLease(State* s) : s_(s)
    {
        if (!s_) {
            own_ = std::make_unique<State::ReadColumns>();
            c_ = own_.get();
            return;
        }
        if (s_->readColumns_.size() == s_->readDepth_)
            s_->readColumns_.push_back(std::make_unique<State::ReadColumns>());
        c_ = s_->readColumns_[s_->readDepth_++].get();
    }
    ~ReadColumnsLease()
    {
        if (!s_)
            return;
        c_->types.clear();
        c_->doubles.clear();
        c_->ints.clear();
        c_->strings.clear();
        c_->others.clear();
        --s_->readDepth_;
    }
    ReadColumnsLease(const ReadColumnsLease&) = delete;
    ReadColumnsLease& operator=(const ReadColumnsLease&) = delete;
    State::ReadColumns& columns() { return *c_; }

private:
    State* s_;
    std::unique_ptr<State::ReadColumns> own_;
    State::ReadColumns* c_ = nullptr;
};
} // namespace

void ListBase::restore(Archive2& a)
{
    ReadColumnsLease lease(taviArchiveState);
    State::ReadColumns& columns = lease.columns();
    std::vector<std::uint32_t>& types = columns.types;
    std::vector<double>& doubles = columns.doubles;
    std::vector<std::int64_t>& ints = columns.ints;
    std::vector<IString>& strings = columns.strings;
    std::vector<Parameter>& others = columns.others;
    bool typed = false;
    a.restoreObjFunc([&](Archive2& ar, std::uint64_t label) -> bool {
        if (label == typesLabel.encode_) {
            typed = true;
            return ar.restore(types);
        }
        if (label == doublesLabel.encode_)
            return ar.restore(doubles);
        if (label == intsLabel.encode_)
            return ar.restore(ints);
        if (label == stringsLabel.encode_) {
            strings.clear();
            ar.startArrayRestore();
            while (ar.checkArray())
                strings.push_back(restoreText(ar));
            return true;
        }
        if (label != elementsLabel.encode_)
            return false;
        restoreValues(ar, others);
        return true;
    });
    if (!typed) {
        elements_.assign(std::make_move_iterator(others.begin()),
                         std::make_move_iterator(others.end()));
        findHeld();
        return;
    }
    ElementVector merged;
    merged.reserve(types.size());
    std::size_t nd = 0, ni = 0, ns = 0, no = 0;
    // Runs of one type at a time: a run of numbers or texts is made from its column at once.
    for (auto t = types.begin(); t != types.end();) {
        const std::uint32_t code = *t;
        const auto runEnd = std::find_if(t, types.end(), [code](std::uint32_t c) { return c != code; });
        const std::size_t n = std::size_t(runEnd - t);
        t = runEnd;
        switch (static_cast<ParameterType>(code)) {
        case ParameterType::Double:
            if (doubles.size() - nd < n)
                taviCorrupt("holds a list whose columns do not match its types");
            merged.insert(merged.end(), doubles.begin() + nd, doubles.begin() + (nd + n));
            nd += n;
            break;
        case ParameterType::Int:
            if (ints.size() - ni < n)
                taviCorrupt("holds a list whose columns do not match its types");
            merged.insert(merged.end(), ints.begin() + ni, ints.begin() + (ni + n));
            ni += n;
            break;
        case ParameterType::String:
            if (strings.size() - ns < n)
                taviCorrupt("holds a list whose columns do not match its types");
            merged.insert(merged.end(), std::make_move_iterator(strings.begin() + ns),
                          std::make_move_iterator(strings.begin() + (ns + n)));
            ns += n;
            break;
        default:
            for (std::size_t k = 0; k < n; ++k) {
                if (no == others.size() || static_cast<std::uint32_t>(others[no].type()) != code)
                    taviCorrupt("holds a list whose columns do not match its types");
                merged.emplace_back(std::move(others[no++]));
            }
            break;
        }
    }
    if (nd != doubles.size() || ni != ints.size() || ns != strings.size() || no != others.size())
        taviCorrupt("holds a list whose columns do not match its types");
    elements_ = std::move(merged);
    findHeld(types.data());
}

void ListBase::remap(Archive2&) {}

void MapBase::save(Archive2& a) const
{
    a.saveLabel(entriesLabel);
    Archive2::ArraySave array(a, entries_.size(), Archive2::Type::Object, Archive2::Auto);
    for (const auto& entry : entries_) {
        a.saveObjFunc(
            Label(),
            [&entry](Archive2& e) {
                taviarchive::saveValue(e, keyLabel, entry.first);
                taviarchive::saveValue(e, valueLabel, entry.second);
            },
            typeid(MapBase));
    }
}

void MapBase::restore(Archive2& a)
{
    a.restoreObjFunc([&](Archive2& ar, std::uint64_t label) -> bool {
        if (label != entriesLabel.encode_)
            return false;
        ar.startArrayRestore();
        while (ar.checkArray()) {
            Parameter key;
            Parameter value;
            bool keyed = false;
            ar.restoreObjFunc([&](Archive2& e, std::uint64_t l) -> bool {
                if (l == keyLabel.encode_) {
                    taviarchive::restoreValue(e, key);
                    keyed = true;
                    return true;
                }
                if (l == valueLabel.encode_) {
                    taviarchive::restoreValue(e, value);
                    return true;
                }
                return false;
            });
            // A missing or repeated key would drop a value, and with it the order of the
            // pointer handles read.
            if (!keyed || findEntry(key) >= 0)
                taviCorrupt("holds a map entry without a key of its own");
            addEntry(key, value);
        }
        return true;
    });
}

void MapBase::remap(Archive2&) {}

void MatrixBase::save(Archive2& a) const
{
    std::vector<double> values;
    values.reserve(m_.rows() * m_.cols());
    for (std::size_t r = 0; r < m_.rows(); ++r)
        for (std::size_t c = 0; c < m_.cols(); ++c)
            values.push_back(m_(r, c));
    a.save(rowsLabel, std::uint64_t(m_.rows()));
    a.save(colsLabel, std::uint64_t(m_.cols()));
    a.save(valuesLabel, values);
}

void MatrixBase::restore(Archive2& a)
{
    std::uint64_t rows = 0;
    std::uint64_t cols = 0;
    std::vector<double> values;
    a.restoreObjFunc([&](Archive2& ar, std::uint64_t label) -> bool {
        if (label == rowsLabel.encode_)
            return ar.restore(rows);
        if (label == colsLabel.encode_)
            return ar.restore(cols);
        if (label == valuesLabel.encode_)
            return ar.restore(values);
        return false;
    });
    const bool empty = rows == 0 || cols == 0;
    if (empty ? !values.empty() : (values.size() % rows != 0 || values.size() / rows != cols))
        taviCorrupt("holds a matrix whose size does not match its values");
    kelvor::Mat m(empty ? 0 : rows, empty ? 0 : cols);
    for (std::uint64_t r = 0; r < m.rows(); ++r)
        for (std::uint64_t c = 0; c < m.cols(); ++c)
            m(r, c) = values[r * cols + c];
    m_ = std::move(m);
}

void MatrixBase::remap(Archive2&) {}

// A structure writes its type's name and members with its values, so that it reads back with
// the same members even when the type was redefined since.
void StructBase::save(Archive2& a) const
{
    QStringList members;
    if (type_)
        for (const IString& m : type_->members_)
            members << QString(m);
    a.save(nameLabel, type_ ? QString(type_->name_) : QString());
    a.save(membersLabel, members);
    saveValues(a, valuesLabel, values_, values_.size());
}

void StructBase::restore(Archive2& a)
{
    QString name;
    QStringList members;
    bool named = false;
    std::vector<Parameter> values;
    a.restoreObjFunc([&](Archive2& ar, std::uint64_t label) -> bool {
        if (label == nameLabel.encode_) {
            named = true;
            return ar.restore(name);
        }
        if (label == membersLabel.encode_)
            return ar.restore(members);
        if (label == valuesLabel.encode_) {
            restoreValues(ar, values);
            return true;
        }
        return false;
    });
    if (!named || name.isEmpty()) {
        if (!values.empty())
            taviCorrupt("holds structure values without their type");
        type_.reset();
        values_.clear();
        return;
    }
    if (std::size_t(members.size()) != values.size())
        taviCorrupt("holds a structure whose members do not match its values");
    IStringList names;
    for (const QString& m : members)
        names.push_back(IString(m));
    std::shared_ptr<const StructureType> type;
    if (Main::global_)
        type = Main::global_->globalRuntime()->findStructure(IString(name));
    if (!type || type->members_ != names)
        type = std::make_shared<const StructureType>(StructureType{IString(name), names});
    type_ = std::move(type);
    values_ = std::move(values);
}

void StructBase::remap(Archive2&) {}

void ArrayBase::save(Archive2& a) const
{
    a.save(idLabel, id_);
    a.save(dimsLabel, dims_);
    saveValues(a, elementsLabel, elements_, elements_.size());
}

// An entry of the array table: the array made at the identity's first mention gets its sizes
// and elements.
void ArrayBase::restore(Archive2& a)
{
    State& s = taviState();
    std::uint64_t id = 0;
    std::vector<std::uint64_t> dims;
    std::vector<Parameter> values;
    a.restoreObjFunc([&](Archive2& ar, std::uint64_t label) -> bool {
        if (label == idLabel.encode_)
            return ar.restore(id);
        if (label == dimsLabel.encode_)
            return ar.restore(dims);
        if (label == elementsLabel.encode_) {
            restoreValues(ar, values);
            return true;
        }
        return false;
    });
    std::uint64_t n = dims.empty() ? 0 : 1;
    for (std::uint64_t d : dims) {
        if (d == 0 || n > values.size() / d + 1)
            taviCorrupt("holds an array whose sizes do not match its elements");
        n *= d;
    }
    if (id == 0 || n != values.size())
        taviCorrupt("holds an array whose sizes do not match its elements");
    if (!s.arraysDefined_.insert(id).second)
        taviCorrupt("holds an array twice");
    Array& target = arrayById(s, id);
    ArrayBase* d = target.d.data();
    d->dims_ = std::move(dims);
    d->elements_ = std::move(values);
    s.arrayOrder_.push_back(target);
}

void ArrayBase::remap(Archive2&) {}

void MemoryBase::save(Archive2& a) const
{
    a.save(idLabel, id_);
    saveValues(a, elementsLabel, elements_, elements_.size());
}

void MemoryBase::restore(Archive2& a)
{
    State& s = taviState();
    std::uint64_t id = 0;
    std::vector<Parameter> values;
    a.restoreObjFunc([&](Archive2& ar, std::uint64_t label) -> bool {
        if (label == idLabel.encode_)
            return ar.restore(id);
        if (label == elementsLabel.encode_) {
            restoreValues(ar, values);
            return true;
        }
        return false;
    });
    if (id == 0 || values.empty())
        taviCorrupt("holds a memory block without an identity or entries");
    if (!s.memoryDefined_.insert(id).second)
        taviCorrupt("holds a memory block twice");
    Memory& target = memoryById(s, id);
    target.d.data()->elements_ = std::move(values);
    s.memoryOrder_.push_back(target);
}

void MemoryBase::remap(Archive2&) {}

// ---- The runtime's block ----

namespace {

constexpr Label structuresLabel("Structures");
constexpr Label arraysLabel("Arrays");
constexpr Label memoryLabel("Memory");
constexpr Label symbolsLabel("Symbols");
constexpr Label handleLabel("Handle");
constexpr Label argsLabel("Args");
constexpr Label operatorLabel("Operator");
constexpr Label codeLabel("Code");
constexpr Label linesLabel("Lines");
constexpr Label textLabel("Text");
constexpr Label sourceLabel("Source");
constexpr Label lineLabel("Line");

QStringList toQStringList(const IStringList& list)
{
    QStringList out;
    for (const IString& s : list)
        out << QString(s);
    return out;
}

void saveDefinition(Archive2& a, const FunctionInfo& info)
{
    a.saveObjFunc(
        codeLabel,
        [&info](Archive2& ar) {
            ar.saveLabel(linesLabel);
            Archive2::ArraySave array(ar, info.source_.size(), Archive2::Type::Object,
                                      Archive2::Auto);
            for (const kelvor::InputLine& line : info.source_) {
                ar.saveObjFunc(
                    Label(),
                    [&line](Archive2& l) {
                        l.save(textLabel, line.text_);
                        l.save(sourceLabel, line.source_);
                        l.save(lineLabel, std::uint32_t(line.line_));
                    },
                    typeid(kelvor::InputLine));
            }
        },
        typeid(FunctionInfo));
    a.save(offsetLabel, std::int64_t(info.tokenOffset_));
}

void restoreDefinition(Archive2& a, FunctionInfo& info)
{
    a.restoreObjFunc([&](Archive2& ar, std::uint64_t label) -> bool {
        if (label != linesLabel.encode_)
            return false;
        ar.startArrayRestore();
        while (ar.checkArray()) {
            kelvor::InputLine line;
            std::uint32_t number = 0;
            ar.restoreObjFunc([&](Archive2& l, std::uint64_t item) -> bool {
                if (item == textLabel.encode_)
                    return l.restore(line.text_);
                if (item == sourceLabel.encode_)
                    return l.restore(line.source_);
                if (item == lineLabel.encode_)
                    return l.restore(number);
                return false;
            });
            line.line_ = number;
            info.source_.push_back(line);
        }
        return true;
    });
}

} // namespace

void Main::save(Archive2& a) const
{
    auto state = std::make_unique<ArchiveState>();
    TaviArchiveScope scope(state.get());
    const std::vector<std::pair<IString, Symbol*>> symbols = globalRuntime_->allSymbols();
    state->symbols_ = &symbols;
    try {
        for (const auto& [name, symbol] : symbols)
            collectShared(*state, symbol->value(), name, false);
    } catch (const Exception&) {
        // A plain value that cannot be saved in an earlier list comes first.
        failUnsaveable(state.get());
        throw;
    }

    a.saveLabel(structuresLabel);
    {
        std::vector<const StructureType*> types;
        for (std::uint64_t i = 0; i < globalRuntime_->numberOfStructures(); ++i)
            if (const StructureType* t = globalRuntime_->getStructureByIndex(i))
                types.push_back(t);
        Archive2::ArraySave array(a, types.size(), Archive2::Type::Object, Archive2::Auto);
        for (const StructureType* t : types) {
            a.saveObjFunc(
                Label(),
                [t](Archive2& ar) {
                    ar.save(nameLabel, QString(t->name_));
                    ar.save(membersLabel, toQStringList(t->members_));
                },
                typeid(StructureType));
        }
    }
    a.saveLabel(arraysLabel);
    {
        Archive2::ArraySave array(a, state->arrays_.size(), Archive2::Type::Object,
                                  Archive2::Auto);
        for (const ArrayBase* d : state->arrays_)
            a.saveObj(Label(), *d);
    }
    a.saveLabel(memoryLabel);
    {
        Archive2::ArraySave array(a, state->memory_.size(), Archive2::Type::Object,
                                  Archive2::Auto);
        for (const MemoryBase* d : state->memory_)
            a.saveObj(Label(), *d);
    }
    a.saveLabel(symbolsLabel);
    Archive2::ArraySave array(a, symbols.size(), Archive2::Type::Object, Archive2::Auto);
    for (const auto& [name, symbol] : symbols) {
        const Symbol* s = symbol;
        a.saveObjFunc(
            Label(),
            [s](Archive2& ar) {
                ar.save(nameLabel, QString(s->name()));
                ar.save(handleLabel, s->getRemapHandle(ar.thread()).val_);
                ar.save(argsLabel, toQStringList(s->argumentNames()));
                ar.save(operatorLabel, s->isOperator());
                if (s->isFunction() && s->definition())
                    saveDefinition(ar, *s->definition());
                taviarchive::saveValue(ar, valueLabel, s->value());
            },
            typeid(Symbol));
    }
}

bool Main::restore(Archive2& a, uint64_t label)
{
    if (label == Archive2::start_) {
        archive_ = std::make_shared<ArchiveState>();
        return true;
    }
    if (!archive_)
        archive_ = std::make_shared<ArchiveState>();
    if (label == Archive2::finish_)
        return true;
    ArchiveState& s = *archive_;
    TaviArchiveScope scope(&s);
    switch (label) {
    case structuresLabel.encode_:
        a.startArrayRestore();
        while (a.checkArray()) {
            QString name;
            QStringList members;
            a.restoreObjFunc([&](Archive2& ar, std::uint64_t item) -> bool {
                if (item == nameLabel.encode_)
                    return ar.restore(name);
                if (item == membersLabel.encode_)
                    return ar.restore(members);
                return false;
            });
            IStringList names;
            for (const QString& m : members)
                names.push_back(IString(m));
            globalRuntime_->defineStructure(IString(name), names);
        }
        return true;
    case arraysLabel.encode_:
        s.section_ = ArchiveState::Arrays;
        a.startArrayRestore();
        while (a.checkArray()) {
            ArrayIndex one;
            one.push_back(1);
            ArrayBase entry(one);
            entry.restore(a);
        }
        return true;
    case memoryLabel.encode_:
        s.section_ = ArchiveState::MemorySection;
        a.startArrayRestore();
        while (a.checkArray()) {
            MemoryBase entry(1);
            entry.restore(a);
        }
        return true;
    case symbolsLabel.encode_:
        s.section_ = ArchiveState::Symbols;
        a.startArrayRestore();
        while (a.checkArray()) {
            QString name;
            QStringList args;
            bool isOperator = false;
            bool hasCode = false;
            std::uint64_t handle = 0;
            std::int64_t offset = 0;
            FunctionInfo info;
            Parameter value;
            a.restoreObjFunc([&](Archive2& ar, std::uint64_t item) -> bool {
                switch (item) {
                case nameLabel.encode_:
                    return ar.restore(name);
                case handleLabel.encode_:
                    return ar.restore(handle);
                case argsLabel.encode_:
                    return ar.restore(args);
                case operatorLabel.encode_:
                    return ar.restore(isOperator);
                case offsetLabel.encode_:
                    return ar.restore(offset);
                case codeLabel.encode_:
                    restoreDefinition(ar, info);
                    hasCode = true;
                    return true;
                case valueLabel.encode_:
                    taviarchive::restoreValue(ar, value);
                    return true;
                default:
                    return false;
                }
            });
            IStringList arguments;
            for (const QString& arg : args)
                arguments.push_back(IString(arg));
            Symbol* symbol = globalRuntime_->createSymbol(IString(name), arguments);
            if (!symbol)
                throw Exception("The archive holds the scripting symbol {} twice.", IString(name));
            symbol->value() = std::move(value);
            symbol->registerSavedHandle(kelvor::thingcore::Handle(handle), a.thread());
            s.symbolOrder_.push_back(symbol);
            if (hasCode) {
                info.name_ = name.toStdString();
                for (const QString& arg : args)
                    info.arguments_.push_back(arg.toStdString());
                info.operator_ = isOperator;
                info.tokenOffset_ = int(offset);
                s.functions_.emplace_back(symbol, std::move(info));
            }
        }
        return true;
    default:
        return false;
    }
}

void Main::remap(Archive2& a)
{
    if (!archive_)
        return;
    std::shared_ptr<ArchiveState> state = std::move(archive_);
    ArchiveState& s = *state;
    TaviArchiveScope scope(&s);
    for (const auto& [id, array] : s.arrayById_)
        if (!s.arraysDefined_.count(id))
            throw Exception("The scripting data in the archive refers to array {}, which it "
                            "does not hold.",
                            id);
    for (const auto& [id, memory] : s.memoryById_)
        if (!s.memoryDefined_.count(id))
            throw Exception("The scripting data in the archive refers to memory block {}, "
                            "which it does not hold.",
                            id);

    // Pointers, section by section in the order their handles were read.
    const ThingOps* ops = thingOps();
    auto remapPointer = [&](ArchiveState::Section section, Parameter& v) {
        if (v.type() != ParameterType::Pointer)
            return;
        std::uint64_t& next = s.handleNext_[section];
        if (next >= s.handles_[section].size())
            taviCorrupt("holds more pointers than handles");
        const std::uint64_t h = s.handles_[section][next++];
        if (h == 0)
            return;
        kelvor::IThing* found = kelvor::thingcore::lookupHandle(kelvor::thingcore::Handle(h),
                                                                a.thread());
        const kelvor::Thing* t = (found && ops && ops->fromIThing) ? ops->fromIThing(found)
                                                                  : nullptr;
        if (!t) {
            a.warning(std::string("Failed pointer index lookup!"));
            return;
        }
        v.setPointer(t, ops->internal(t));
    };
    // Memory references whose offset lies outside their block start at the block.
    auto fixOffset = [](Parameter& v) {
        if (v.type() == ParameterType::Memory) {
            Memory& m = v.asMemory();
            if (m.offset_ >= m.size())
                m.offset_ = 0;
        }
    };
    // One walk over the values does both. Every pointer read left a handle and every memory
    // reference with a block left its identity, so without either there is nothing to do.
    const bool walk = !s.memoryById_.empty() ||
                      std::any_of(std::begin(s.handles_), std::end(s.handles_),
                                  [](const auto& handles) { return !handles.empty(); });
    auto visitor = [&](ArchiveState::Section section) {
        return [&, section](Parameter& v) {
            remapPointer(section, v);
            fixOffset(v);
        };
    };
    if (walk) {
        for (Array& array : s.arrayOrder_)
            for (Parameter& e : array.d.data()->elements_)
                forEachValue(&e, visitor(ArchiveState::Arrays));
        for (Memory& memory : s.memoryOrder_)
            for (Parameter& e : memory.d.data()->elements_)
                forEachValue(&e, visitor(ArchiveState::MemorySection));
        for (Symbol* symbol : s.symbolOrder_)
            forEachValue(&symbol->value(), visitor(ArchiveState::Symbols));
    }

    // Functions, now that every symbol they may name exists.
    for (auto& [symbol, info] : s.functions_) {
        try {
            lang::define(info);
        } catch (const Exception& e) {
            a.warning(build("The function {} could not be compiled again: {}", symbol->name(),
                            e.what()));
        }
    }
}

} // namespace tavi

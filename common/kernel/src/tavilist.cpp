// TaviCommand: the listings of the scripting state ("list tavi ...", the list command's script
// values, and the value dump that the debugger shares).
#include "kernel/src/tavicommand.h"
#include "kernel/src/kernelaccess.h"

#include "base/src/baseexception.h"
#include "kernel/src/fheader.h"
#include "module/src/globals.h"
#include "module/src/kernelinput.h"
#include "module/src/parse.h"
#include "module/src/tavicallback.h"
#include "tavi/lang/helpers.h"
#include "tavi/lang/language.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"
#include "utility/interface/itextoutput.h"
#include "utility/src/textstream.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kelvorxd {

namespace {

using kernelaccess::precision;
using kernelaccess::autoTest;

using RC = kelvor::IParse::RetCode;

// A double in the listings' number form (scientific, P digits, width P + 7; -0 as 0).
std::string listNumber(double v)
{
    // The width of P + 7 holds a sign, one digit, the point, P digits and an exponent of four
    // characters. With P = 5, "-1.23457e+00" fills exactly 12.
    const int p = precision();
    // Adding 0.0 looks idle but turns -0.0 into +0.0 and leaves other values alone; without it a
    // zero could be listed with a minus sign.
    return kelvor::fw(v + 0.0, p + 7, 'e', p);
}

tavi::GlobalRuntime* runtime()
{
    // Null while there is no runtime object. The listings that need the runtime then return before
    // they write a heading.
    return tavi::Main::global_ ? tavi::Main::global_->globalRuntime() : nullptr;
}

QString text(const IString& s)
{
    // The bytes are read as UTF-8, so a text can have fewer characters than the script string has
    // bytes.
    return QString::fromStdString(s);
}

// The code listing of the runtime, written to a text stream.
class StreamOutput final : public kelvor::ITextOutput {
public:
    // Only a reference is kept, so the stream must outlive the adapter; listTAVICommand makes one
    // on the stack for a single printCode call.
    explicit StreamOutput(kelvor::TextStream& out) : out_(out) {}
    void output(const QString& text) override { out_ << text; }
    // Requests for pagination are ignored, while header lines and the record-header switch below
    // are passed on to the stream.
    void setLocalPaginationOn(const QString&) override {}
    void setLocalPaginationOff() override {}
    void setRecordHeader(bool on) override { out_.setRecordHeader(on); }
    void header(const QString& line) override { out_ << line << "\n"; }

private:
    kelvor::TextStream& out_;
};

// The callback lists: one by keyword, or each that is not empty.
void printCallbacks(Parse& parse)
{
    // May be null. The keyword is still read first, so "list tavi callbacks event" is accepted
    // without a list and prints nothing.
    const TaviCallList* list = TaviCallList::global_;
    uint32_t index = 0;
    if (parse.isKeyword("indexed,tavi,python,event", &index) == RC::rcOK) {
        if (!list)
            return;
        // The index follows the keyword order from 1, with "event" left to the default. A list
        // asked for by name is printed even when it is empty.
        switch (index) {
        case 1:
            list->printIndexedTaviCalls(parse);
            break;
        case 2:
            list->printCycleTaviCalls(parse);
            break;
        case 3:
            list->printCyclePythonCall(parse);
            break;
        default:
            list->printEventCalls(parse);
            break;
        }
        return;
    }
    if (!list)
        return;
    if (list->numberOfIndexedTaviCalls())
        list->printIndexedTaviCalls(parse);
    if (list->numberOfCycleTaviCalls())
        list->printCycleTaviCalls(parse);
    if (list->numberOfCyclePythonCalls())
        list->printCyclePythonCall(parse);
    if (list->numberOfEventCalls())
        list->printEventCalls(parse);
}

// An element of an array: a double in the number form, anything else cut to its width.
std::string arrayCell(const tavi::Parameter& v)
{
    // Both forms have the width P + 7, which keeps the columns straight in an array that mixes
    // numbers with other values.
    if (v.type() == tavi::ParameterType::Double)
        return listNumber(v.asDouble());
    return kelvor::fw(text(v.toString()), precision() + 7);
}

void printArray(kelvor::TextStream& out, const tavi::Array& array)
{
    const tavi::ArrayBase* a = array.d.data();
    std::vector<std::uint64_t> dims;
    // The lock is held just long enough to copy the dimensions. Nothing is written to the stream
    // under it, since others would spin for as long as the output takes.
    if (a) {
        std::lock_guard<SpinLock> guard(a->indexLock_);
        dims = a->dims_;
    }
    // An array without storage and one without dimensions are reported alike. The code below can
    // then count on at least one dimension.
    if (!a || dims.empty()) {
        out << "Array has been deleted.\n";
        return;
    }
    // Each element is copied under the lock and its offset checked again, because the array may
    // change between two reads. An offset beyond the elements gives a default value, so the
    // listing keeps the shape it copied at the start.
    const auto element = [a](std::uint64_t offset) {
        tavi::Parameter v;
        std::lock_guard<SpinLock> guard(a->indexLock_);
        if (offset < a->elements_.size())
            v = a->elements_[offset];
        return v;
    };
    const std::size_t rank = dims.size();
    // The two-dimensional block at element offset `first`: rows along the second-last index.
    const auto block = [&](std::uint64_t first, std::uint64_t rows, std::uint64_t cols) {
        for (std::uint64_t r = 0; r < rows; ++r) {
            out << "[ ";
            // Elements lie row by row, the last index running fastest: in a block of 2 rows and 3
            // columns, the last element is at first + 1 * 3 + 2, which is offset 5.
            for (std::uint64_t c = 0; c < cols; ++c)
                out << arrayCell(element(first + r * cols + c)) << " ";
            out << "]\n";
        }
    };
    if (rank == 1) {
        // A single dimension is shown as one row.
        block(0, 1, dims[0]);
        return;
    }
    const std::uint64_t rows = dims[rank - 2];
    const std::uint64_t cols = dims[rank - 1];
    if (rank == 2) {
        block(0, rows, cols);
        return;
    }
    // The leading indices run like an odometer, the last of them fastest.
    std::vector<std::uint64_t> at(rank - 2, 0);
    // The offset of the current block is advanced in step with the leading indices, not computed
    // from them. For dimensions 2, 3, 4, 5 the blocks hold 20 elements and start at 0, 20, 40 and
    // so on up to 100.
    std::uint64_t first = 0;
    for (bool more = true; more;) {
        out << "Values at (";
        // Indices are shown from 1, so leading indices of 1 and 0 give "Values at (2, 1, x, y)".
        for (const std::uint64_t i : at)
            out << std::to_string(i + 1) << ", ";
        out << "x, y)\n";
        block(first, rows, cols);
        first += rows * cols;
        more = false;
        // Raises the last leading index and carries to the left when it is full: with leading
        // sizes 2 and 3, (0, 2) becomes (1, 0). If each index overflows, no break is reached,
        // "more" stays false and the outer loop ends.
        for (std::size_t k = at.size(); k > 0; --k) {
            if (++at[k - 1] < dims[k - 1]) {
                more = true;
                break;
            }
            at[k - 1] = 0;
        }
        // The blank line separates blocks, so none follows the last one.
        if (more)
            out << "\n";
    }
}

void printMemory(kelvor::TextStream& out, const tavi::Memory& memory)
{
    out << "Size: " << std::to_string(memory.size())
        << " Offset: " << std::to_string(memory.offset()) << "\n";
    {
        // The inner braces end the header object before the first row is written; the other tables
        // here scope theirs in the same way.
        FHeader header(out);
        header.add(QStringLiteral("Index"), 6)
            .add(QStringLiteral("Type"), 8)
            .add(QStringLiteral("Value"), -20);
    }
    // Without storage the listing ends after the size line and the header.
    const tavi::MemoryBase* m = memory.d.data();
    if (!m)
        return;
    // The whole block from its start, whatever the reference's offset.
    for (std::uint64_t i = 0;; ++i) {
        tavi::Parameter v;
        {
            // The size test and the copy share one lock, so an element cannot vanish between them.
            // The size is read anew on each round, and the text is formed and written after the
            // lock is released.
            std::lock_guard<SpinLock> guard(m->memoryLock_);
            if (i >= m->elements_.size())
                break;
            v = m->elements_[i];
        }
        out << kelvor::fw(i + 1, 6) << " " << kelvor::fw(text(v.typeName()), 8) << " "
            << text(v.toString()) << " \n";
    }
}

} // namespace

bool TaviCommand::listCommand(Parse& parse) const
{
    // False means the line was not taken, which leaves it to other commands while scripting is not
    // running.
    if (!tavi::Main::global_)
        return false;
    // Only the whole word counts, in any case. It is consumed here, so listTAVICommand starts at
    // the word after it.
    if (parse.isToken() &&
        QString(parse.getToken()).compare(QLatin1String("tavi"), Qt::CaseInsensitive) == 0) {
        parse.increment();
        return listTAVICommand(parse);
    }
    // A bare "list" is not taken: the kernel reports its missing word.
    if (!parse.isToken())
        return false;
    return printTaviSymbol(parse);
}

bool TaviCommand::printTaviSymbol(Parse& parse)
{
    // The loop relies on isTaviSubstitution to move past each value it accepts. Values before a
    // word that is no script value are already printed when false is returned.
    while (parse.isToken()) {
        tavi::Parameter value;
        if (tavi::isTaviSubstitution(parse, &value) != RC::rcOK)
            return false;
        parse << text(value.list()) << "\n";
    }
    return true;
}

bool TaviCommand::listTAVICommand(Parse& parse)
{
    // Commas separate the entries and blanks the names of one entry; the case numbers below count
    // entries from 1. So "tavicalllist" and "callback-list" are both 5, "$" is 8 and "structures",
    // the last, is 11. Entries that start with '-' are the hidden ones.
    static constexpr std::string_view table =
        "symbols,code,basic,callbacks,-tavicalllist callback-list,-memitem -memory-items,"
        "intrinsics,-$,-arrays,contents,structures";
    uint32_t index = 0;
    // A word that is no keyword is tried as a script value, so "list tavi @NAME" prints a value;
    // with no word at all the symbol table is shown.
    if (parse.isKeyword(table, &index) != RC::rcOK) {
        if (parse.isToken())
            return printTaviSymbol(parse);
        printAllSymbols(parse, false);
        return true;
    }
    switch (index) {
    case 1:
        printAllSymbols(parse, false);
        break;
    case 2: {
        tavi::Symbol* symbol = nullptr;
        // The symbol is optional. After a failed match the pointer is set back to null, so that
        // printCode gets either a symbol that was found or null.
        if (tavi::isSymbol(parse, &symbol, nullptr, true, true) != RC::rcOK)
            symbol = nullptr;
        StreamOutput out(parse);
        tavi::lang::printCode(symbol, &out);
        break;
    }
    case 3:
        printAllBasicSymbols(parse);
        break;
    case 4:
        printCallbacks(parse);
        break;
    case 5:
        if (const TaviCallList* list = TaviCallList::global_)
            list->printEvents(parse);
        break;
    case 6:
    case 9:
        // Both entries stay in the table so that their words get this message; otherwise they
        // would go on to printTaviSymbol as unknown words.
        throw Exception("This option is no longer available.");
    case 7:
        printIntrinsics(parse);
        break;
    case 8:
        printAllSymbols(parse, true);
        break;
    case 10:
        // Its own result is passed on, because false has to tell the caller that the line named no
        // value.
        return printTaviContents(parse);
    default:
        printAllStructures(parse);
        break;
    }
    return true;
}

void TaviCommand::printAllSymbols(kelvor::TextStream& out, bool dollar)
{
    tavi::GlobalRuntime* g = runtime();
    if (!g)
        return;
    // The symbols are gathered and measured in a first pass, since the header needs the column
    // widths before any row is written.
    std::vector<const tavi::Symbol*> shown;
    int nameWidth = 4;
    int typeWidth = 4;
    for (const auto& [key, symbol] : g->allSymbols()) {
        const IString& name = symbol->name();
        // An empty name counts as one without a dollar; the test for it also keeps front() from
        // being called on an empty string.
        if ((!name.empty() && name.front() == '$') != dollar)
            continue;
        shown.push_back(symbol);
        nameWidth = std::max(nameWidth, int(name.size()));
        typeWidth = std::max(typeWidth, int(symbol->value().typeName().size()));
    }
    // The cap keeps one very long name from pushing the type and value columns far to the right.
    nameWidth = std::min(nameWidth, 40);
    kelvor::Pagination page(out, "TAVI Symbols");
    {
        FHeader header(out);
        header.add(QStringLiteral("Name"), nameWidth)
            .add(QStringLiteral("     "), 8)
            .add(QStringLiteral("Type"), typeWidth)
            .add(QStringLiteral("Value"), -20);
    }
    for (const tavi::Symbol* s : shown) {
        out << kelvor::fw(text(s->name()), nameWidth) << " ";
        // The label column is 8 wide: "Func(2)" fits with a blank to spare, and "Oper(10)" fills
        // it exactly.
        if (s->isFunction()) {
            // Operators are marked like functions, with their argument count.
            const QString label =
                QString(s->isOperator() ? "Oper(%1)" : "Func(%1)").arg(s->argumentNames().size());
            out << kelvor::fw(label, 8);
        } else {
            // A symbol that is no function gets blanks of the same width, which keeps its type
            // under the heading.
            out << std::string(8, ' ');
        }
        out << " " << kelvor::fw(text(s->value().typeName()), typeWidth) << " "
            << text(s->value().toString()) << " \n";
    }
}

void TaviCommand::printAllBasicSymbols(kelvor::TextStream& out)
{
    tavi::GlobalRuntime* g = runtime();
    if (!g)
        return;
    kelvor::Pagination page(out, "TAVI Basic");
    // The switch encloses the two heading lines only; it must be off again before the rows, or
    // they would be written as header lines too.
    out.setRecordHeader(true);
    out << "   ID    Fcn                Value Name\n";
    out << "-------- --- -------------------- ---------------\n";
    out.setRecordHeader(false);
    for (const auto& [name, symbol] : g->allSymbols()) {
        // Symbols with a leading dollar are left out of this table; "list tavi $" shows them.
        if (!name.empty() && name.front() == '$')
            continue;
        out << kelvor::fw(symbol->getID(), 8) << " " << (symbol->isFunction() ? "Yes" : "   ")
            << " " << kelvor::fw(text(symbol->value().list()), 20) << " " << text(name) << "\n";
    }
}

void TaviCommand::printIntrinsics(Parse& parse)
{
    tavi::GlobalRuntime* g = runtime();
    if (!g)
        return;
    QString filter;
    // The filter and each name are both lower-cased, so "SIN" finds "asin" as well as "sin". With
    // no filter word each name is kept.
    if (parse.isString(&filter) == RC::rcOK)
        filter = filter.toLower();
    IStringList names;
    // The column is measured over the names that pass the filter, and is never narrower than 12.
    int width = 12;
    for (const IString& name : g->allIntrinsicNames()) {
        if (!filter.isEmpty() && !text(name).toLower().contains(filter))
            continue;
        names.push_back(name);
        width = std::max(width, int(name.size()));
    }
    kelvor::Pagination page(parse, "TAVI intrinsics");
    {
        FHeader header(parse);
        header.add(QStringLiteral("Name"), width)
            .add(QStringLiteral("   "), 3)
            .add(QStringLiteral("Description"), 25);
    }
    for (const IString& name : names) {
        const tavi::LibraryData data = g->getLibraryData(name, false);
        parse << kelvor::fw(text(data.name_), -width) << " "
              << " |  " << text(data.desc_) << "\n";
    }
}

void TaviCommand::printAllStructures(kelvor::TextStream& out)
{
    tavi::GlobalRuntime* g = runtime();
    if (!g)
        return;
    std::vector<const tavi::StructureType*> types;
    int nameWidth = 4;
    // One width for each member position, shared by all structures. Types with 2 and 4 members
    // give four "Field" columns, the first two as wide as the longest member name that either type
    // has there.
    std::vector<int> fieldWidths;
    for (std::uint64_t i = 0; i < g->numberOfStructures(); ++i) {
        const tavi::StructureType* t = g->getStructureByIndex(i);
        // An index can yield no type; such gaps are skipped.
        if (!t)
            continue;
        types.push_back(t);
        nameWidth = std::max(nameWidth, int(t->name_.size()));
        for (std::size_t j = 0; j < t->members_.size(); ++j) {
            // The position j rises by one at a time, so adding a single entry is enough to make
            // the access below valid. The starting width of 7 is the length of "Field 1".
            if (fieldWidths.size() <= j)
                fieldWidths.push_back(7);
            fieldWidths[j] = std::max(fieldWidths[j], int(t->members_[j].size()));
        }
    }
    kelvor::Pagination page(out, "TAVI Structures");
    {
        FHeader header(out);
        header.add(QStringLiteral("Name"), nameWidth);
        for (std::size_t j = 0; j < fieldWidths.size(); ++j)
            header.add(QStringLiteral("Field %1").arg(j + 1), fieldWidths[j]);
    }
    for (const tavi::StructureType* t : types) {
        out << kelvor::fw(text(t->name_), nameWidth) << " ";
        // A type with fewer members than the widest one simply ends its row early.
        for (std::size_t j = 0; j < t->members_.size(); ++j)
            out << kelvor::fw(text(t->members_[j]), fieldWidths[j]) << " ";
        out << "\n";
    }
}

bool TaviCommand::printTaviContents(Parse& parse)
{
    tavi::Parameter value;
    // A script value is tried first. Only if that fails is the word looked up as the name of a
    // global symbol, which allows a bare name without '@'.
    if (tavi::isTaviSubstitution(parse, &value) == RC::rcOK) {
        printTaviContents(parse, value);
        return true;
    }
    if (!parse.isToken())
        return false;
    QString name(parse.getToken());
    if (!autoTest() && name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    tavi::GlobalRuntime* g = runtime();
    tavi::Symbol* symbol = g ? g->findSymbol(IString(name)) : nullptr;
    if (!symbol)
        return false;
    // The word is consumed only once the symbol is found, so this lookup leaves an unknown name in
    // place when it returns false.
    parse.increment();
    printTaviContents(parse, symbol->value());
    return true;
}

void TaviCommand::printTaviContents(kelvor::TextStream& out, const tavi::Parameter& value)
{
    using T = tavi::ParameterType;
    kelvor::Pagination page(out, "TAVI Contents");
    out << "Type " << text(value.typeName()) << "\n";
    // The type line is written for each value; the branches add the contents. Types without a
    // branch of their own fall to the default and are written as plain text.
    switch (value.type()) {
    case T::Tensor: {
        const SymTensor& t = value.asTensor();
        // One indent is a cell of P + 7 and the blank after it. With P = 5 that is 13, so the
        // second row starts under the second column, and two indents bring the third row under the
        // third.
        const std::string indent(std::size_t(precision() + 8), ' ');
        // The tensor is symmetric, so only the six components on and above the diagonal are
        // written.
        out << listNumber(t(0, 0)) << " " << listNumber(t(0, 1)) << " " << listNumber(t(0, 2))
            << "\n";
        out << indent << listNumber(t(1, 1)) << " " << listNumber(t(1, 2)) << "\n";
        out << indent << indent << listNumber(t(2, 2)) << "\n";
        break;
    }
    case T::List: {
        const tavi::List& list = value.asList();
        {
            FHeader header(out);
            header.add(QStringLiteral("Index"), 7)
                .add(QStringLiteral("Type"), 8)
                .add(QStringLiteral("Value"), -20);
        }
        for (std::uint64_t i = 0; i < list.size(); ++i)
            out << kelvor::fw(i + 1, 7) << " " << kelvor::fw(text(list[i].typeName()), 8) << " "
                << text(list[i].toString()) << "\n";
        break;
    }
    case T::Map: {
        const tavi::Map& map = value.asMap();
        // The rows pair keys[i] with valueAt(i), which needs both to follow the same order.
        const std::vector<tavi::Parameter> keys = map.keys();
        std::vector<QString> texts;
        int width = 0;
        for (const tavi::Parameter& k : keys) {
            // The key texts are kept from the measuring pass and used again for the rows, so each
            // key is converted once.
            texts.push_back(text(k.toString()));
            width = std::max(width, int(texts.back().size()));
        }
        {
            FHeader header(out);
            header.add(QStringLiteral("Key"), width)
                .add(QStringLiteral("Type"), 8)
                .add(QStringLiteral("Value"), -20);
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const tavi::Parameter& shown = map.valueAt(i);
            out << kelvor::fw(texts[i], width) << " " << kelvor::fw(text(shown.typeName()), 8)
                << " " << text(shown.toString()) << "\n";
        }
        break;
    }
    case T::Struct: {
        const tavi::Struct& s = value.asStruct();
        const tavi::StructureType* type = s.type();
        for (std::uint64_t i = 0; i < s.size(); ++i) {
            // A member beyond the type's names, or a structure without a type, gets an empty name;
            // its value is still shown and no name is read out of range.
            const IString name = type && i < type->members_.size() ? type->members_[i] : IString();
            out << text(name) << ": " << text(s.member(i).toString()) << " \n";
        }
        break;
    }
    case T::Array:
        printArray(out, value.asArray());
        break;
    case T::Memory:
        printMemory(out, value.asMemory());
        break;
    case T::Matrix: {
        const tavi::Matrix& m = value.asMatrix();
        // A matrix without storage ends here with only its type line, before any element is
        // touched.
        if (!m.hasStorage())
            break;
        for (std::uint64_t r = 0; r < m.rows(); ++r) {
            for (std::uint64_t c = 0; c < m.cols(); ++c)
                out << listNumber(m.at(r, c)) << " ";
            out << "\n";
        }
        break;
    }
    default:
        out << text(value.toString()) << "\n";
        break;
    }
}

} // namespace kelvorxd

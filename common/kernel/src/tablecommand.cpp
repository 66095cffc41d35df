// TableCommand: the "table" command and its listings.
#include "kernel/src/tablecommand.h"
#include "kernel/src/kernelaccess.h"

#include "base/src/baseexception.h"
#include "kernel/src/fheader.h"
#include "module/src/globals.h"
#include "module/src/inputrecord.h"
#include "module/src/kernelbase.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "pluglists/include/table.h"
#include "shared/src/file.h"
#include "utility/src/textstream.h"

#include <QtCore/QFileInfo>

#include <cfloat>
#include <cmath>
#include <vector>

namespace kelvorxd {

namespace {

using kernelaccess::modelChanged;

using RC = kelvor::IParse::RetCode;

// Throws instead of returning null, so callers can use the result directly. printTableList,
// resultsStatus and the const getTable read TableList::global_ themselves, because they have an
// answer for a missing list.
TableList& tables()
{
    TableList* list = TableList::global_;
    if (!list)
        throw Exception("There is no table list.");
    return *list;
}


// Precision for written table files. It comes from getPrecision(), whereas listPrecision uses
// precision(); both fall back to 6 when there are no globals.
std::uint32_t filePrecision()
{
    return Globals::global_ ? Globals::global_->getPrecision() : 6;
}

std::uint32_t listPrecision()
{
    return Globals::global_ ? Globals::global_->precision() : 6;
}

QString withName(const Table& table)
{
    return QStringLiteral(" with name ") + QString(table.getName());
}

// The (x, y) vectors that follow, up to the first word that is none (left unread).
std::vector<DVect2> readPoints(Parse& parse)
{
    std::vector<DVect2> points;
    DVect2 point;
    while (parse.isDVect2(&point) == RC::rcOK)
        points.push_back(point);
    return points;
}

// Shared by the "export" and "write" keywords. Callers settle the open action first, including any
// question to the terminal, and do not call this when the write was declined.
void writeTable(const Table& table, const QString& name, shared::IFile::OpenAction action, bool csv)
{
    shared::requireRegularFile(name);
    shared::FileWriteErr file{IString(name)};
    file.open(shared::File::Text, action);
    table.write(file, filePrecision(), csv);
    file.close();
}

void readTable(Table& table, const QString& name)
{
    shared::FileReadErr file{IString(name)};
    file.open(shared::File::Text, shared::File::Truncate);
    // The file enters the input record before its contents are read, so it stays recorded even if
    // reading throws.
    if (kelvor::InputRecord* record = kelvor::InputRecord::global_)
        record->addFile(name, QStringLiteral("table"));
    table.read(file, name);
}

} // namespace

Command::ProcessCode TableCommand::processCommand(Parse& parse)
{
    // Only the whole word: its abbreviations belong to other commands.
    if (!parse.isToken() ||
        QString(parse.getToken()).compare(QLatin1String("table"), Qt::CaseInsensitive) != 0)
        return pcBad;
    // The word is consumed only after it has matched, so the pcBad return above leaves the line
    // unread.
    parse.increment();
    processTableCommandNew(parse);
    return pcOK;
}

void TableCommand::processTableCommandNew(Parse& parse)
{
    if (!parse.isToken())
        parse.checkError(RC::rcMiss);
    // "list" and "results" are tried before the table name, because the name reader below would
    // otherwise take either word as a name and create a table for it.
    if (parse.isKeyword("list") == RC::rcOK) {
        printTableList(parse);
        return;
    }
    if (parse.isKeyword("results") == RC::rcOK) {
        parse.toKeyword("active");
        tables().resultsActive(parse.toBool());
        return;
    }
    bool created = false;
    // From here on the table exists even if the line named a new one. The created flag only
    // chooses the messages and marks the model as changed.
    Table* table = getTableWithKeywords(parse, created);
    if (!table)
        throw Exception("A table has not been specified.");
    // A table the command makes is a change of the model, whatever follows.
    if (created)
        modelChanged();
    uint32_t action = 0;
    if (parse.isKeyword("add,clear,delete,export,import,insert,list,position,label,sort,-test",
                        &action) != RC::rcOK)
        return; // a word left over is the command loop's to report
    // Copied now because the delete case still prints the name after the table has been erased.
    const QString name = QString(table->getName());
    switch (action) {
    case 1:
    case 6: {
        const bool add = action == 1;
        if (add) {
            if (created)
                parse.information("The table with name %1 was created.", IString(name));
            else
                parse.warning(5, "The table with name %1 aleady exists.", IString(name));
        }
        // The points are collected before any is stored, which also gives the count for the
        // message. With no points the count is 0 and the model is still marked as changed.
        const std::vector<DVect2> points = readPoints(parse);
        for (const DVect2& p : points) {
            if (add)
                table->add(p);
            else
                table->insert(p);
        }
        modelChanged();
        const IString verb(add ? "added" : "inserted");
        if (created)
            parse.information("The table %1 was created and %2 values were %3.",
                              IString(withName(*table)), points.size(), verb);
        else
            parse.information("The table %1 had %2 values %3.", IString(withName(*table)),
                              points.size(), verb);
        break;
    }
    case 2:
        table->clear();
        modelChanged();
        if (created)
            parse.warning(5, "The table with name %1 does not exist.", IString(name));
        else
            parse.information("The table with name %1 has been cleared.", IString(name));
        break;
    case 3:
        // The table pointer is dead after this call, so the messages below use only the copied
        // name.
        tables().erase(table);
        modelChanged();
        if (created)
            parse.warning(5, "The table with name %1 does not exist.", IString(name));
        else
            parse.information("The table with name %1 has been deleted.", IString(name));
        break;
    case 4: {
        const QString file = parse.toFilename("tab", false);
        shared::IFile::OpenAction open = shared::IFile::Append;
        bool csv = false;
        while (parse.isToken()) {
            // Tells a file attribute that was really read from a plain return value, so that the
            // current choice in open is not overwritten by a word that is no attribute. Attributes
            // and "csv" may come in either order, and the last attribute wins.
            bool found = false;
            const shared::IFile::OpenAction a = parseFileAttribute(parse, nullptr, &found);
            if (found)
                open = a;
            else if (parse.isKeyword("csv") == RC::rcOK)
                csv = true;
            else
                break;
        }
        // The console may ask before a file is replaced; declining writes nothing.
        if (Terminal* term = parse.getTerm())
            open = term->checkFileWrite(QFileInfo(file), open);
        if (open == shared::IFile::NotSpecified)
            break;
        writeTable(*table, file, open, csv);
        parse.information("The table %1 has been exported.", IString(withName(*table)));
        break;
    }
    case 5: {
        const QString file = parse.toFilename("tab", true);
        // The file is read into the table whether it is new or not; an existing table gets a
        // warning afterwards and is not refused.
        readTable(*table, file);
        if (created)
            parse.information("The table %1 has been imported.", IString(withName(*table)));
        else
            parse.warning(5, "The table %1 aleady exists.", IString(withName(*table)));
        modelChanged();
        break;
    }
    case 7:
        table->print(parse, listPrecision());
        break;
    case 8: {
        // Positions are typed from 1 and stored from 0, so 3 addresses index 2. The lower limit of
        // 1 keeps n - 1 from wrapping around to 4294967295.
        const uint32_t n = parse.toUInt(nullptr, 1, 4294967295u);
        // The point is read before the table is touched, so a point that throws on reading changes
        // nothing.
        const DVect2 point = parse.toDVect2();
        table->put(n - 1, point);
        parse.information("A value at position %1 has been placed in the table %2.", n - 1,
                          IString(QStringLiteral("with name ") + name));
        modelChanged();
        break;
    }
    case 9:
        table->setLabel(parse.toString());
        modelChanged();
        parse.information("The table with name %1 has label '%2'.", IString(name),
                          IString(table->getLabel()));
        break;
    case 10:
        table->sort();
        modelChanged();
        break;
    case 11:
        processTableTestCommand(table, parse);
        break;
    default:
        break;
    }
}

// Works through the line word by word, and each word takes effect as it is read. If a later word
// throws, the changes made by earlier ones remain.
void TableCommand::processTableCommand(Table* table, Parse& parse)
{
    if (!parse.isToken())
        parse.checkError(RC::rcMiss);
    // Set by "insert" or "sort" and not cleared again, so it governs every later point on the same
    // line. Points before either word are added instead.
    bool insertMode = false;
    while (parse.isToken()) {
        uint32_t index = 0;
        if (parse.isKeyword("insert,sort ,position,erase ,read,label ,-test,write   ,delete",
                            &index) != RC::rcOK) {
            // Anything that matches no keyword has to be a point; toDVect2 deals with a word that
            // is neither.
            const DVect2 point = parse.toDVect2();
            if (insertMode)
                table->insert(point);
            else
                table->add(point);
            modelChanged();
            continue;
        }
        switch (index) {
        case 1:
            insertMode = true;
            break;
        case 2:
            table->sort();
            modelChanged();
            insertMode = true;
            break;
        case 3: {
            // The position is read in its own statement because the order in which call arguments
            // are evaluated is unspecified; reading both inside put could take the point first.
            const uint32_t n = parse.toUInt(nullptr, 1, 4294967295u);
            table->put(n - 1, parse.toDVect2());
            modelChanged();
            break;
        }
        case 4:
            table->clear();
            modelChanged();
            break;
        case 5:
            readTable(*table, parse.toFilename("tab", true));
            modelChanged();
            break;
        case 6:
            table->setLabel(parse.toString());
            modelChanged();
            break;
        case 7:
            processTableTestCommand(table, parse);
            break;
        case 8: {
            const QString file = parse.toFilename("tab", true);
            shared::IFile::OpenAction open = parseFileAttribute(parse);
            if (Terminal* term = parse.getTerm())
                open = term->checkFileWrite(QFileInfo(file), open);
            // A declined write ends the whole command here, so words after it on the line are not
            // processed.
            if (open == shared::IFile::NotSpecified)
                return;
            writeTable(*table, file, open, false);
            break;
        }
        case 9:
            tables().erase(table);
            modelChanged();
            // The loop must not go on, since any further keyword or point would use the erased
            // table.
            return;
        default:
            break;
        }
    }
}

// Compares one table value with an expected one and changes nothing, so neither caller marks the
// model as changed for it.
void TableCommand::processTableTestCommand(Table* table, Parse& parse)
{
    const uint32_t which = parse.toKeyword("posx,posy,value,slope");
    double value = 0.0;
    // Keywords 1 and 2 take a position counted from 1, while keywords 3 and 4 take an x at which
    // the table is evaluated.
    if (which <= 2) {
        const uint32_t n = parse.toUInt(nullptr, 1, 4294967295u);
        const DVect2 point = table->get(n - 1);
        value = which == 1 ? point.x() : point.y();
    } else {
        const double x = parse.toDouble(nullptr, -DBL_MAX, DBL_MAX);
        value = which == 3 ? table->getValue(x, false, false) : table->getSlope(x, false, false);
    }
    const double expected = parse.toDouble(nullptr, -DBL_MAX, DBL_MAX);
    // The default allows for rounding only: for an expected value of 8 it is 2^-49, about 1.8e-15.
    // For an expected value of 0 it is 0, so the table's value must match exactly unless a
    // tolerance is given.
    double tolerance = std::ldexp(std::fabs(expected), -52);
    // Read into a separate variable so that a missing tolerance leaves the default in place.
    double given = 0.0;
    if (parse.isDouble(&given, nullptr, -DBL_MAX, DBL_MAX) == RC::rcOK)
        tolerance = given;
    // A NaN value never passes.
    if (!(std::fabs(value - expected) <= tolerance))
        throw Exception("TEST MODE: Table check failed.");
}

bool TableCommand::listCommand(Parse& parse) const
{
    if (!parse.isToken() ||
        QString(parse.getToken()).compare(QLatin1String("table"), Qt::CaseInsensitive) != 0)
        return false;
    parse.increment();
    if (!parse.isToken()) {
        printTableList(parse);
        return true;
    }
    // This method is const, so the const overload of getTable is chosen. It throws for an unknown
    // name, where the other overload would create the table as a side effect of listing it.
    getTable(parse)->print(parse, listPrecision());
    return true;
}

Command::ResultsList TableCommand::resultsStatus() const
{
    // A missing table list counts as switched off.
    const bool on = TableList::global_ && TableList::global_->resultsActive();
    return {ResultsEntry("table results active", "Tables", on, IString())};
}

void TableCommand::printTableList(kelvor::TextStream& out)
{
    const int p = int(listPrecision());
    // Room for a sign, one digit, the point, p decimals and a four-character exponent. With p = 6,
    // "-1.234567e+00" takes 13 characters, which is 6 + 7.
    const int w = p + 7;
    kelvor::Pagination page(out, "Tables");
    out << "List of tables ...\n";
    {
        // The inner block ends the header object before the first row is written. The widths here
        // must stay equal to those in the row output below, or the columns no longer line up.
        FHeader header(out);
        header.add(QStringLiteral("Table Name"), -20)
            .add(QStringLiteral("Label"), -30)
            .add(QStringLiteral("Entries"), 7)
            .add(QStringLiteral("Minimum X"), w)
            .add(QStringLiteral("Minimum Y"), w)
            .add(QStringLiteral("Maximum X"), w)
            .add(QStringLiteral("Maximum Y"), w);
    }
    const TableList* list = TableList::global_;
    // Without a list the output ends after the headings.
    if (!list)
        return;
    for (const Table& t : *list) {
        const DExtent2 e = t.getTableExtent();
        const DVect2 lo = e.lowerBound();
        const DVect2 hi = e.upperBound();
        // Adding 0.0 turns -0 into 0.
        out << kelvor::fw(QString(t.getName()), -20) << " " << kelvor::fw(t.getLabel(), -30) << " "
            << kelvor::fw(std::uint64_t(t.getSize()), 7) << " "
            << kelvor::fw(lo.x() + 0.0, w, 'e', p) << " " << kelvor::fw(lo.y() + 0.0, w, 'e', p)
            << " " << kelvor::fw(hi.x() + 0.0, w, 'e', p) << " "
            << kelvor::fw(hi.y() + 0.0, w, 'e', p) << " \n";
    }
}

Table* TableCommand::getTableWithKeywords(Parse& parse, bool& created)
{
    created = false;
    // A name as typed or quoted (the parser's name reader takes quoted names only).
    QString name;
    if (parse.isString(&name) != RC::rcOK || name.isEmpty())
        return nullptr;
    // find comes first because findOrCreateWithName does not tell whether the table was already
    // there, and the caller's messages depend on that.
    TableList& list = tables();
    if (Table* table = list.find(name))
        return table;
    created = true;
    return list.findOrCreateWithName(name);
}

Table* TableCommand::getTable(Parse& parse) const
{
    const QString name = parse.toString();
    // A missing list is treated like an unknown name, so both give the same "not found" message.
    TableList* list = TableList::global_;
    Table* table = list ? list->find(name) : nullptr;
    if (!table)
        throw Exception("Table %1 not found.", IString(name));
    return table;
}

Table* TableCommand::getTable(Parse& parse)
{
    return tables().findOrCreateWithName(parse.toString());
}

} // namespace kelvorxd

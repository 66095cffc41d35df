// ParticleTraceCommand: the trace command, its list and set hooks and the text of one trace.
#include "kernel/src/particletracecommand.h"
#include "kernel/src/kernelaccess.h"

#include "base/src/baseexception.h"
#include "base/src/basetostring.h"
#include "base/src/formatcore.h"
#include "kernel/src/fheader.h"
#include "module/src/globals.h"
#include "module/src/ident.h"
#include "module/src/kernelbase.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "pluglists/include/particletrace.h"
#include "shared/src/file.h"
#include "utility/src/textstream.h"

#include <fmt/format.h>

#include <QtCore/QFileInfo>
#include <QtCore/QVector>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kelvorxd {

namespace {

using kernelaccess::precision;
using kernelaccess::modelChanged;

using RC = kelvor::IParse::RetCode;

// Turns a missing list into an exception, so the command code can use the reference without a
// test. listModelInformation and resultsStatus read the global pointer themselves, because they
// have an answer to give even without a list.
ParticleTraceList& traces()
{
    ParticleTraceList* list = ParticleTraceList::global_;
    if (!list)
        throw Exception("There is no particle trace list.");
    return *list;
}


QString codeName()
{
    const Ident* ident = Ident::instance();
    return ident ? ident->getName() : QString();
}

// The next token as a trace name or ID (a word or a quoted text), unless it is one of the
// export keywords that end the list.
bool readTraceName(Parse& parse, QString* name)
{
    // The mark is handed to isKeyword so that a matching file or table stays in the input:
    // exportTraces ends its name list here and then reads that same word itself.
    const std::unique_ptr<kelvor::IParse::IMark> at(parse.createMark());
    if (parse.isKeyword("file,table", nullptr, at.get()) == RC::rcOK)
        return false;
    // A missing token or an empty quoted text ends the list too, so the callers' loops never
    // collect an empty name.
    return parse.isString(name) == RC::rcOK && !name->isEmpty();
}

// Writes one vector as tsVect does (field width shared out over the components, scientific
// notation, a negative zero as 0) into a line buffer, with formats built once per listing.
class VectorFormat {
public:
    // The width is that of the whole vector, not of one component. The helper divides it, and each
    // component keeps a format of its own because it has a width of its own.
    VectorFormat(int width, int p)
    {
#if KELVOR_DIM == 2
        const IVect2 w = base::basehelper::vectWidths2(width);
        formats_ = {buildFormat(w.x(), 'e', p, ' '), buildFormat(w.y(), 'e', p, ' ')};
#else
        const IVect3 w = base::basehelper::vectWidths3(width);
        formats_ = {buildFormat(w.x(), 'e', p, ' '), buildFormat(w.y(), 'e', p, ' '),
                    buildFormat(w.z(), 'e', p, ' ')};
#endif
    }
    void write(fmt::memory_buffer& line, const DVect& v) const
    {
        line.push_back('(');
        for (std::size_t k = 0; k < formats_.size(); ++k) {
            if (k)
                line.push_back(',');
            const double c = base::basehelper::noNegativeZero(v[int(k)]);
            // The format strings are built at run time, hence vformat_to, which takes a string
            // that is not known to the compiler.
            fmt::vformat_to(std::back_inserter(line), formats_[k], fmt::make_format_args(c));
        }
        line.push_back(')');
    }

private:
    std::vector<std::string> formats_;
};

} // namespace

// One line may hold several actions, run from left to right: "trace purge interval 10" purges and
// then sets the interval. A word left over is reported as bad, and a line without an action as
// incomplete. Nothing here undoes the actions that ran before a bad word.
Command::ProcessCode ParticleTraceCommand::processCommand(Parse& parse)
{
    if (parse.isKeyword("trace") != RC::rcOK)
        return pcBad;
    const bool first = particleTraceCommandNew(parse);
    bool last = first;
    while (last && !parse.hasHelpToken())
        last = particleTraceCommandNew(parse);
    if (parse.isToken())
        parse.checkError(RC::rcBad);
    if (!first)
        parse.checkError(RC::rcMiss);
    return pcOK;
}

bool ParticleTraceCommand::particleTraceCommandNew(Parse& parse)
{
    // Counts the comma-separated words from 1, so purge is 1 and results, the eighth, lands in
    // default. A word inserted in the middle shifts the cases after it.
    uint32_t index = 0;
    if (parse.isKeyword("purge,delete,export,interval,name,list,-test,results", &index) != RC::rcOK)
        return false;
    // Fetched after the keyword has matched, so an unknown word returns false even when there is
    // no trace list.
    ParticleTraceList& list = traces();
    switch (index) {
    case 1:
        list.purge();
        modelChanged();
        parse.information("All particle trace data has been cleared but the traces remain.");
        return true;
    case 2:
        list.removeAll();
        modelChanged();
        parse.information("All particle traces have been deleted.");
        return true;
    case 3:
        return exportTraces(
            parse, {"exporting", "Command requires at least one Particle Trace ID.", false});
    case 4:
        list.setNStep(parse.toUInt(nullptr, 0, 4294967295u));
        return true;
    case 5: {
        // The name is looked up before the word label is read, so an unknown trace is reported
        // ahead of a mistake later in the line.
        const QString name = parse.toName();
        ParticleTrace* trace = list.lookup(name);
        if (!trace)
            throw Exception("ParticleTrace %1 not found.", IString(name));
        parse.toKeyword("label");
        trace->setLabel(parse.toString());
        return true;
    }
    case 6:
        return myListCommand(parse);
    case 7:
        // Feeds storeAll with the steps 1 to 100; the numbers come from this loop, not from the
        // model's cycle count.
        for (int step = 1; step <= 100; ++step)
            list.storeAll(step);
        return true;
    default:
        parse.toKeyword("active");
        list.resultsActive(parse.toBool());
        return true;
    }
}

bool ParticleTraceCommand::particleTraceCommand(Parse& parse)
{
    // Commas separate actions and blanks separate synonyms, so delete and reset both give 1, and
    // limits and range both give 4. The tenth action, label, lands in default.
    uint32_t index = 0;
    // Runs of blanks in the table are separators, as between synonyms.
    if (parse.isKeyword("delete reset,dump ,write,limits range    ,print list,purge       ,"
                        "-test,add  ,ncycle trace_rep,label     ",
                        &index) != RC::rcOK)
        index = 8; // a word that names no action starts a trace definition
    ParticleTraceList& list = traces();
    switch (index) {
    case 1:
        list.removeAll();
        modelChanged();
        parse.information("All particle traces have been deleted and their data erased.");
        return true;
    case 2:
        return exportTraces(parse,
                            {"dumping/writing",
                             "Command requires at least one Particle Trace storage index.", false});
    case 3:
        // Differs from dump in the last flag alone: without the keyword file, write goes to a file
        // named after the code, while dump goes to the console.
        return exportTraces(parse,
                            {"dumping/writing",
                             "Command requires at least one Particle Trace storage index.", true});
    case 4:
        list.printRange(parse);
        return true;
    case 5:
        listCommand(parse);
        return true;
    case 6:
        list.purge();
        modelChanged();
        parse.information("All particle trace data has been erased.");
        return true;
    case 7:
        for (int step = 1; step <= 100; ++step)
            list.storeAll(step);
        return true;
    case 8: {
        QString name;
        if (parse.isKeyword("name,-id") == RC::rcOK)
            name = parse.toName();
        ParticleTrace* trace = list.parse(parse, name);
        if (!trace)
            return false;
        // A failed definition has already returned, so no null trace gets added. The trace is
        // still read after this call, so the list must keep the object alive.
        list.addParticleTrace(trace);
        modelChanged();
        parse.information("Created particle trace %1 %2", trace->getID(),
                          IString(trace->getName()));
        return true;
    }
    case 9:
        list.setNStep(parse.toUInt());
        return true;
    default: {
        // Finds the trace by number, where the name action of the current command looks it up by
        // name.
        const uint32_t number = parse.toUInt();
        ParticleTrace* trace = list.lookupWithNumber(number);
        if (!trace)
            throw Exception("ParticleTrace %1 not found.", number);
        trace->setLabel(parse.toString());
        return true;
    }
    }
}

// Reads the names and the target, checks that the line is used up, and only then writes. False
// means that no way of opening the file was settled.
bool ParticleTraceCommand::exportTraces(Parse& parse, const ExportWords& words)
{
    // The word table may stand before or after the names, hence the two calls. By the time it is
    // recognised it has been read, so decrement steps back over it to make the error refer to
    // table itself.
    const auto refuseTable = [&] {
        if (parse.isKeyword("table") != RC::rcOK)
            return;
        parse.information(QStringLiteral("%1 does not support %2 particle traces to a table")
                              .arg(codeName(), words.verb));
        parse.decrement();
        parse.checkError(RC::rcBad);
    };
    refuseTable();
    QStringList names;
    QString name;
    while (readTraceName(parse, &name))
        names.push_back(name);
    refuseTable();
    if (names.isEmpty())
        throw Exception(words.noneNamed);
    QString file;
    shared::IFile::OpenAction action = shared::IFile::NotSpecified;
    if (parse.isKeyword("file") == RC::rcOK) {
        file = parse.toFilename("trace");
        action = parseFileAttribute(parse);
    } else if (words.defaultFile) {
        file = codeName() + QStringLiteral(".trace");
    }
    if (parse.isToken())
        parse.checkError(RC::rcBad);
    // The traces are looked up and written one by one in the order named: an unknown name
    // ends the line with the traces before it written (and reported).
    const auto find = [](const QString& n) {
        const IParticleTrace* trace = traces().lookupWithName(n);
        if (!trace)
            throw Exception("Particle trace with ID %1 does not exist", IString(n));
        return trace;
    };
    // Without a file, the parser itself serves as the text stream.
    if (file.isEmpty()) {
        for (const QString& n : names)
            output(find(n), parse);
        return true;
    }
    shared::requireRegularFile(file);
    shared::FileWriteErr out{IString(file)};
    // With a terminal, checkFileWrite has the last word on how the file is opened; without one,
    // the attribute given in the command stands.
    if (Terminal* term = parse.getTerm())
        action = term->checkFileWrite(QFileInfo(file), action);
    // Returns before open is reached when the way of opening is still undecided.
    if (action == shared::IFile::NotSpecified)
        return false;
    out.open(shared::File::Text, action);
    {
        // The inner block destroys this stream before out is closed, so it never refers to a
        // closed file.
        kelvor::TextStream text(out);
        for (const QString& n : names) {
            output(find(n), text);
            // Inside the loop, so three traces give three messages naming the same file.
            parse.information("Particle Trace contents written to file %1.", IString(file));
        }
    }
    out.close();
    return true;
}

bool ParticleTraceCommand::setCommand(Parse& parse)
{
    if (parse.isKeyword("-trace_rep") != RC::rcOK)
        return false;
    traces().setNStep(parse.toUInt(nullptr, 0, 4294967295u));
    return true;
}

bool ParticleTraceCommand::listCommand(Parse& parse) const
{
    if (parse.isKeyword("trace") != RC::rcOK)
        return false;
    return myListCommand(parse);
}

bool ParticleTraceCommand::myListCommand(Parse& parse) const
{
    // Zero stands for no listing word and prints all traces. It is set again after a failed match,
    // so the switch does not depend on what isKeyword leaves in it; series, the third word, lands
    // in default.
    uint32_t index = 0;
    if (parse.isKeyword("labels,limits,series", &index) != RC::rcOK)
        index = 0;
    const ParticleTraceList& list = traces();
    switch (index) {
    case 0:
        list.print(parse);
        break;
    case 1:
        list.printLabel(parse);
        break;
    case 2:
        list.printRange(parse);
        break;
    default: {
        QList<QString> names;
        QString name;
        while (readTraceName(parse, &name))
            names.push_back(name);
        if (names.isEmpty())
            throw Exception("No traces have been specified.");
        list.printSeries(parse, names);
        break;
    }
    }
    return true;
}

IString ParticleTraceCommand::listModelInformation(kelvor::TextStream& out) const
{
    const ParticleTraceList* list = ParticleTraceList::global_;
    out << "      Trace Interval : " << std::to_string(list ? list->getNStep() : 0) << "\n";
    return "General";
}

Command::ResultsList ParticleTraceCommand::resultsStatus() const
{
    const ParticleTraceList* list = ParticleTraceList::global_;
    return {
        ResultsEntry("trace results active", "Traces", list && list->resultsActive(), IString())};
}

// getData fills the arrays with one record and returns its position, which is passed back to reach
// the next; zero means there is none. The first record is fetched before the header is written, so
// an empty list throws without leaving half a table.
void ParticleTraceCommand::output(const IParticleTrace* trace, kelvor::TextStream& out)
{
    const IParticleTraceList* list = ParticleTraceList::global_;
    if (!trace || !list)
        throw Exception("Particle Trace list is empty.");
    QVector<DVect> positions;
    QVector<DVect> velocities;
    QVector<bool> valid;
    int step = 0;
    std::int64_t position = list->getData(0, &positions, &velocities, &valid, &step);
    if (!position)
        throw Exception("Particle Trace list is empty.");
    const int i = trace->getStorageIndex();
    // A function rather than a constant, because getData refills the arrays for each record and
    // their sizes may change. Taking the least of the three keeps the index valid in all of them.
    const auto smallest = [&] {
        return std::min({positions.size(), velocities.size(), valid.size()});
    };
    if (i < 0 || i >= smallest())
        throw Exception("Particle Trace storage index is out of range. Maximum index is %1.",
                        smallest());
    const int p = precision();
#if KELVOR_DIM == 2
    // A component in scientific notation takes p + 7 characters: sign, digit, point, p decimals
    // and a four-character exponent. Two of them with brackets and a comma make 2p + 17, so a
    // precision of 6 gives 29.
    const int w = 2 * p + 17;
#else
    // Three components of p + 7 characters, two brackets and two commas make 3p + 25, so a
    // precision of 6 gives 43.
    const int w = 3 * p + 25;
#endif
    kelvor::Pagination page(out, "Particle Trace");
    {
        // The header object ends with this block, before the first row is written, while page
        // lasts to the end of the method.
        FHeader header(out);
        // The name and label go in through one arg call, which replaces both places in a single
        // pass, so a name containing "%3" is not itself expanded.
        header.addDescription(QStringLiteral("ID %1 Name : %2 Label %3")
                                  .arg(trace->getID())
                                  .arg(QString(trace->getName()), trace->getLabel()));
        header.add(QStringLiteral("Step"), 8);
        header.add(QStringLiteral("Position"), w);
        header.add(QStringLiteral("Velocity"), w);
    }
    const VectorFormat vector(w, p);
    fmt::memory_buffer line;
    // A record too short for this trace ends the listing, whereas a record marked invalid is
    // merely skipped.
    while (position != 0 && i < smallest()) {
        if (valid[i]) {
            // Clearing keeps the buffer's memory, so rows after the first can reuse it.
            line.clear();
            // Right-aligned to match the Step column of width 8: step 250 becomes five blanks and
            // 250.
            const std::string s = fmt::format("{:>8}", step);
            line.append(s.data(), s.data() + std::min<std::size_t>(s.size(), 8));
            line.push_back(' ');
            vector.write(line, positions[i]);
            line.push_back(' ');
            vector.write(line, velocities[i]);
            line.push_back(' ');
            line.push_back('\n');
            out.write(line.data(), line.size());
        }
        position = list->getData(position, &positions, &velocities, &valid, &step);
    }
}

} // namespace kelvorxd

// HistoryCommand: the history command, its list hook and the series selection grammar.
#include "kernel/src/historycommand.h"
#include "kernel/src/kernelaccess.h"

#include "base/src/baseexception.h"
#include "base/src/formatcore.h"
#include "kernel/src/historyget.h"
#include "module/src/globals.h"
#include "module/src/kernelbase.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "pluglists/include/history.h"
#include "pluglists/include/table.h"
#include "shared/src/file.h"
#include "utility/src/textstream.h"

#include <fmt/format.h>

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <memory>
#include <string>

namespace kelvorxd {

namespace {

using kernelaccess::precision;
using kernelaccess::modelChanged;

using RC = kelvor::IParse::RetCode;

// Turns a missing list into an error, so the actions can use the reference without a check. The
// status methods read HistoryList::global_ themselves, because they must answer without a list
// too.
HistoryListBase& histories()
{
    HistoryListBase* list = HistoryList::global_;
    if (!list)
        throw Exception("There is no history list.");
    return *list;
}


// Counts as off when there is no kernel.
bool kernelAutoTest()
{
    return KernelBase::global_ && KernelBase::global_->autoTestMode();
}

// Never returns null: an unknown name ends the command with an error.
History* findHistory(const QString& name)
{
    History* h = histories().lookup(name);
    if (!h)
        throw Exception("History %1 not found.", IString(name));
    return h;
}

// The series table of "list history series ...".
void listSeries(Parse& parse)
{
    HistoryGet get;
    // The body is empty because each call reads one element into get. The loop ends at the first
    // word that belongs to no selection.
    while (HistoryCommand::fillHistoryGet(parse, get)) {
    }
    if (get.size() == 0)
        throw Exception("Must specify at least one history.");
    const int p = precision();
    const int w = p + 9;
    // A null x axis means that the records are plotted against the step number.
    const QString xCaption =
        get.getXAxis() ? QStringLiteral("History ") + get.getXAxisName() : QStringLiteral("Step");
    QStringList ids;
    for (int i = 0; i < get.size(); ++i)
        ids.push_back(QString::number(get.getSeries(i)->getID()));
    const QString seriesCaption = QStringLiteral("History ") + ids.join(QStringLiteral(", "));
    // This fetches the first record before any output starts, so an empty selection gives an error
    // and no half-written table. The loop below must therefore use this record before it asks for
    // another.
    if (!get.getData())
        throw Exception("There is no history data to show.");
    kelvor::Pagination page(parse, QStringLiteral("%1 Vs %2").arg(xCaption, seriesCaption));
    // The caption and rule rows are written with the record header flag on, and it has to be off
    // again before the data rows.
    parse.setRecordHeader(true);
    std::string top = kelvor::fw(xCaption, -w);
    std::string rule(std::size_t(w), '-');
    for (int i = 0; i < get.size(); ++i) {
        top +=
            " " + kelvor::fw(QStringLiteral("History ") + QString(get.getSeries(i)->getName()), -w);
        rule += " " + std::string(std::size_t(w), '-');
    }
    parse << top << "\n" << rule << "\n";
    parse.setRecordHeader(false);
    const std::string format = buildFormat(p + 7, 'e', p, ' ');
    // Zero (also a negative zero) is written as +0.
    const auto number = [&](fmt::memory_buffer& line, double v) {
        if (v == 0.0)
            v = 0.0;
        fmt::vformat_to(std::back_inserter(line), format, fmt::make_format_args(v));
    };
    const std::string invalid = kelvor::fw(QStringLiteral("Invalid"), -w);
    fmt::memory_buffer line;
    // A do loop, since the first record is already loaded. The continue below jumps to the
    // condition, which fetches the next record, so skipping a row can't repeat it.
    do {
        // The first series decides whether a row appears at all. A gap in a later series only puts
        // "Invalid" in its column.
        if (!get.isSeriesValid(0))
            continue;
        line.clear();
        number(line, get.getXAxisValue());
        line.push_back(' ');
        number(line, get.getSeriesValue(0));
        for (int i = 1; i < get.size(); ++i) {
            if (get.isSeriesValid(i))
                number(line, get.getSeriesValue(i));
            else
                line.append(invalid);
        }
        line.push_back('\n');
        parse.write(line.data(), line.size());
    } while (get.getData());
}

} // namespace

Command::ProcessCode HistoryCommand::processCommand(Parse& parse)
{
    // The member outlives one command, so it must be cleared here or an earlier action would stop
    // the loop below.
    goneOnceAndBreak_ = false;
    if (parse.isKeyword("history") != RC::rcOK)
        return pcBad;
    const bool first = historyCommand(parse);
    bool last = first;
    // Further actions are read from the same line until one sets goneOnceAndBreak_. Only "results
    // active" leaves it unset, so that one alone may be followed by another action.
    while (last && !parse.hasHelpToken() && !goneOnceAndBreak_)
        last = historyCommand(parse);
    // A word left over after the last action is reported as bad.
    if (parse.isToken())
        parse.checkError(RC::rcBad);
    // Reached with no word left: "history" stood alone or its action was incomplete, which is
    // reported as missing input.
    if (!first)
        parse.checkError(RC::rcMiss);
    return pcOK;
}

bool HistoryCommand::historyCommand(Parse& parse)
{
    // The history to work on may be named before the action. The label and rename actions also
    // accept it after their text, and the later name wins.
    QString target;
    if (parse.isKeyword("name") == RC::rcOK)
        target = parse.toName();
    uint32_t index = 0;
    // Commas separate the actions and spaces the spellings of one action, so index counts the
    // comma groups from 1: "delete" and "-reset" both give 2, "interval" gives 4 and "rename" 11.
    // Inserting a group shifts every case after it.
    const RC rc =
        parse.isKeyword("-add,delete -reset,export -dump -write,interval -hist_rep -nstep "
                        "-ncycle,label,-limits,list,purge,-test,results,rename",
                        &index);
    if (rc != RC::rcOK) {
        // Help, a missing word and auto-test mode give false. In auto-test mode an unknown word is
        // thus reported by processCommand() and isn't tried as a definition.
        if (parse.hasHelpToken() || rc == RC::rcMiss || kernelAutoTest())
            return false;
        index = 1; // a history definition, its first word still unread
    }
    HistoryListBase& list = histories();
    switch (index) {
    case 1:
        // Set before the parsing starts, because a definition ends the command and the loop in
        // processCommand() must not look for another action.
        goneOnceAndBreak_ = true;
        list.parseAll(parse);
        return true;
    case 2:
        goneOnceAndBreak_ = true;
        list.removeAll();
        // The model is marked as changed after the histories are gone. Purging does the same,
        // while the listing and export actions don't.
        modelChanged();
        parse.information("All histories have been deleted and their data erased.");
        return true;
    case 3:
        goneOnceAndBreak_ = true;
        exportHistories(parse);
        return true;
    case 4:
        goneOnceAndBreak_ = true;
        list.setNStep(parse.toUInt(nullptr, 0, 4294967295u));
        return true;
    case 5: {
        // The label text comes before the name: label "Load" name "a" gives history a the label
        // Load.
        const QString label = parse.toString();
        if (parse.isKeyword("name") == RC::rcOK)
            target = parse.toName();
        History* h = findHistory(target);
        goneOnceAndBreak_ = true;
        h->setLabel(label);
        return true;
    }
    case 6:
        goneOnceAndBreak_ = true;
        list.listRange(parse);
        return true;
    case 7:
        goneOnceAndBreak_ = true;
        listCommand(parse);
        return true;
    case 8:
        goneOnceAndBreak_ = true;
        list.purge();
        modelChanged();
        parse.information("All history data has been erased.");
        return true;
    case 9:
        goneOnceAndBreak_ = true;
        // Stores one hundred records under the steps 1 to 100, without any cycling.
        for (std::uint64_t step = 1; step <= 100; ++step)
            list.storeAll(step);
        return true;
    case 10:
        // The only action that leaves goneOnceAndBreak_ alone, so another may follow it on the
        // line.
        parse.toKeyword("active");
        list.resultsActive(parse.toBool());
        return true;
    default: {
        // The new name comes first and the present one after "name": rename "b" name "a" turns a
        // into b.
        const QString name = parse.toString();
        if (parse.isKeyword("name") == RC::rcOK)
            target = parse.toName();
        if (target.isEmpty())
            throw Exception("History name not set.");
        History* h = findHistory(target);
        goneOnceAndBreak_ = true;
        h->setName(name);
        return true;
    }
    }
}

void HistoryCommand::exportHistories(Parse& parse)
{
    HistoryGet get;
    // Stops at "file" or "table", which fillHistoryGet() leaves unread for the tests below.
    while (fillHistoryGet(parse, get)) {
    }
    if (get.size() == 0)
        throw Exception("Must specify at least one history.");
    QString file;
    bool toFile = false;
    shared::IFile::OpenAction action = shared::IFile::NotSpecified;
    Table* table = nullptr;
    if (parse.isKeyword("file") == RC::rcOK) {
        toFile = true;
        file = parse.toFilename("his");
        action = parseFileAttribute(parse);
    } else if (parse.isKeyword("table") == RC::rcOK) {
        TableList* tables = TableList::global_;
        if (!tables)
            throw Exception("There is no table list.");
        table = tables->findOrCreate(parse);
    }
    // Selection elements may also follow the target, as in: export a file "out" begin 100.
    // Whatever is left after them is an error.
    if (parse.isToken()) {
        while (fillHistoryGet(parse, get)) {
        }
        if (parse.isToken())
            parse.checkError(RC::rcBad);
    }
    if (table) {
        // A table row holds one x and one y, so there is no room for a second series. The test
        // comes before clear(), so a refused export leaves the table's contents alone.
        if (get.size() >= 2)
            throw Exception("Only one history may be written to a table at a time.");
        table->clear();
        // Records in which the series has no valid value add no row, so the table may be shorter
        // than the walk.
        while (get.getData())
            if (get.isSeriesValid(0))
                table->add(DVect2(get.getXAxisValue(), get.getSeriesValue(0)));
        if (table->getName().empty())
            parse.information("History contents copied to table %1.", table->getID());
        else
            parse.information("History contents copied to table %1 / %2.", table->getID(),
                              table->getName());
        return;
    }
    if (toFile && !file.isEmpty()) {
        // Checked before the terminal is asked and before the file is opened, so an unsuitable
        // path is not touched.
        shared::requireRegularFile(file);
        shared::FileWriteErr out{IString(file)};
        // The terminal may replace the action the user typed. If none is settled after that, the
        // export ends without writing and without a message.
        if (Terminal* term = parse.getTerm())
            action = term->checkFileWrite(QFileInfo(file), action);
        if (action == shared::IFile::NotSpecified)
            return;
        out.open(shared::File::Text, action);
        {
            // The inner scope ends the stream before the file below it is closed.
            kelvor::TextStream text(out);
            get.output(text);
        }
        out.close();
        parse.information("History contents written to file %1.", IString(file));
        return;
    }
    // Reached without a target: the rows go to the parser's own output.
    get.output(parse);
}

bool HistoryCommand::setCommand(Parse& parse)
{
    // These words are the same spellings that historyCommand() takes for its interval action, and
    // both end in setNStep().
    if (parse.isKeyword("-hist_rep -nstep -ncycle") != RC::rcOK)
        return false;
    histories().setNStep(parse.toUInt(nullptr, 0, 4294967295u));
    return true;
}

bool HistoryCommand::listCommand(Parse& parse) const
{
    // Returns false instead of throwing as histories() would, because the list command may be
    // tried with no list present.
    if (!HistoryList::global_)
        return false;
    // Without the word "history" only a bare "list" is taken here: other
    // list words ("label", "limit" ...) belong to other commands.
    if (parse.isKeyword("-history") != RC::rcOK && parse.isToken())
        return false;
    // Preset to 1, so a missing word lists everything. Only a word that is present but unknown
    // makes the command decline.
    uint32_t index = 1;
    if (parse.isKeyword("all,labels,limits,series", &index) == RC::rcBad)
        return false;
    HistoryListBase& list = histories();
    switch (index) {
    case 1:
        list.list(parse);
        break;
    case 2:
        list.listLabel(parse);
        break;
    case 3:
        list.listRange(parse);
        break;
    default:
        listSeries(parse);
        break;
    }
    return true;
}

IString HistoryCommand::listModelInformation(kelvor::TextStream& out) const
{
    const HistoryListBase* list = HistoryList::global_;
    // An interval of 0 is printed when there is no list.
    out << "    History Interval : " << std::to_string(list ? list->getNStep() : 0) << "\n";
    return "General";
}

Command::ResultsList HistoryCommand::resultsStatus() const
{
    const HistoryListBase* list = HistoryList::global_;
    // The list is tested first, so the row shows inactive when there is none.
    return {ResultsEntry("history results active", "Histories", list && list->resultsActive(),
                         IString())};
}

bool HistoryCommand::fillHistoryGet(Parse& parse, HistoryGet& get)
{
    uint32_t index = 0;
    if (parse.isKeyword("begin,end,skip,vs,reverse", &index) != RC::rcOK) {
        // A name: a word or a quoted text, except the export targets that follow a selection.
        const std::unique_ptr<kelvor::IParse::IMark> at(parse.createMark());
        // The mark taken before the test is passed along so that the word stays in place:
        // exportHistories() has to read "file" or "table" itself.
        if (parse.isKeyword("file,table", nullptr, at.get()) == RC::rcOK)
            return false;
        QString name;
        if (parse.isString(&name) != RC::rcOK || name.isEmpty())
            return false;
        // A negative result means the name is unknown. Otherwise it is the position of the new
        // series, which the optional "reversed" then applies to.
        const int i = get.addSeries(name);
        if (i < 0)
            throw Exception("History %1 not found.", IString(name));
        get.reverseSeries(i, parse.isKeyword("reversed") == RC::rcOK);
        return true;
    }
    switch (index) {
    case 1:
        get.setBeginStep(parse.toUInt(nullptr, 0, 4294967295u));
        break;
    case 2:
        get.setEndStep(parse.toUInt(nullptr, 0, 4294967295u));
        break;
    case 3:
        get.setSkip(parse.toUInt(nullptr, 0, 4294967295u));
        break;
    case 4: {
        if (parse.isKeyword("step") == RC::rcOK) {
            // An empty name is how setXAxis() is told to go back to steps.
            get.setXAxis(QString());
        } else {
            const QString name = parse.toName();
            if (!get.setXAxis(name))
                throw Exception("History %1 not found.", IString(name));
        }
        // Also clears the flag when the word is absent, so a second "vs" replaces the first one
        // completely.
        get.reverseXAxis(parse.isKeyword("reverse") == RC::rcOK);
        break;
    }
    default:
        // A lone "reverse" applies to the series added last. Before any series the position is -1,
        // which reverseSeries() ignores.
        get.reverseSeries(get.size() - 1, true);
        break;
    }
    return true;
}

QString HistoryCommand::getSeriesCommand(int i, const HistoryGet& get)
{
    const History* h = get.getSeries(i);
    if (!h)
        return QString();
    // Begins with a space so that pieces can be strung together, and uses "reversed", the word
    // fillHistoryGet() expects after a name.
    return QStringLiteral(" ") + QString(h->getName()) +
           (get.isSeriesReversed(i) ? QStringLiteral(" reversed") : QString());
}

QString HistoryCommand::getCommand(const HistoryGet& get)
{
    QString text;
    // Only settings that differ from the defaults are written. A begin of 100 and a skip of 5 give
    // " begin 100 skip 5", and an untouched selection gives an empty text.
    if (get.getBegin() != 0)
        text += QStringLiteral(" begin ") + QString::number(get.getBegin());
    if (get.getEnd() != ~std::uint64_t(0))
        text += QStringLiteral(" end ") + QString::number(get.getEnd());
    if (get.getSkip() > 1)
        text += QStringLiteral(" skip ") + QString::number(get.getSkip());
    // A reversed step axis needs the phrase too, and is written as " vs step reverse".
    if (get.getXAxis() || get.isXAxisReversed()) {
        text += QStringLiteral(" vs ") +
                (get.getXAxis() ? QString(get.getXAxis()->getName()) : QStringLiteral("step"));
        // The word the selection grammar reads back.
        if (get.isXAxisReversed())
            text += QStringLiteral(" reverse");
    }
    return text;
}

} // namespace kelvorxd

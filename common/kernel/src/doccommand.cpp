// The "-doc" command: the summary and listings of the grammar, reading markup files, checking
// a line or a data file, emptying the grammar, the manual index's reload and load problems.
#include "kernel/src/doccommand.h"

#include "kernel/src/docmanager.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"

#include "shared/src/file.h"

#include "base/src/baseexception.h"

#include <QtCore/QStringList>

#include <string>

namespace kelvorxd {

namespace {

using RetCode = kelvor::IParse::RetCode;

// A word's place in this list, counted from 1, is the number docCommand's switch tests: "print" is
// 1 and "report-errors" is 6. Inserting or moving a word means renumbering the cases.
constexpr std::string_view docActions = "print,import,validate,clear,sphinx,report-errors";
// docCommandPrint counts these the same way, so "define" arrives as 2 and "source" as 5.
constexpr std::string_view docTopics = "undefined,define,command,phrase,source";

// A warning of the documentation checks: level 8, line 1, source "CommandDoc".
void docWarning(const Parse& parse, const QString& text)
{
    // Without a terminal for this parse the warning is dropped and the caller goes on.
    if (Terminal* term = parseTerminal(parse))
        term->warning(8, 1, IString("CommandDoc"), "{}", IString(text));
}

// A typed position in one of the database's lists (from 0); the listings read only
// positions that exist.
int docIndex(int index, int count, const char* what)
{
    // With a count of 3, the indexes 0 to 2 pass and 3 raises; with an empty list no index passes,
    // so the ByIndex listings are never reached.
    if (index < 0 || index >= count)
        throw Exception("Index {} is out of range: there are {} {}.", index, count, what);
    return index;
}

// Every line of a text file, each converted from UTF-8.
QStringList docReadLines(const QString& name)
{
    shared::FileReadErr file{IString(name)};
    file.open(shared::IFile::Text);
    QStringList lines;
    for (const std::string& line : file.readAllLines())
        lines.append(QString::fromUtf8(line.data(), int(line.size())));
    file.close();
    return lines;
}

} // namespace

DocManager& DocCommand::docs()
{
    if (!DocManager::global_)
        throw Exception("The documentation database does not exist.");
    return *DocManager::global_;
}

Command::ProcessCode DocCommand::processCommand(Parse& parse)
{
    if (parse.isKeyword("-doc") != RetCode::rcOK)
        return pcBad;
    // docCommand returns false when isKeyword gave rcMiss. A token still waiting is then reported
    // as a bad word, an exhausted line as a missing one.
    if (!docCommand(parse))
        parse.checkError(parse.isToken() ? RetCode::rcBad : RetCode::rcMiss);
    return pcOK;
}

bool DocCommand::listCommand(Parse& parse) const
{
    if (parse.isKeyword("-doc") != RetCode::rcOK)
        return false;
    docCommandPrint(parse);
    return true;
}

void DocCommand::docCommandPrint(Parse& parse) const
{
    DocManager& d = docs();
    uint32_t topic = 0;
    // rcMiss selects the summary, so "-doc print" alone gives the counts; another result that is
    // not OK prints nothing.
    const RetCode rc = parse.isKeyword(docTopics, &topic);
    if (rc == RetCode::rcMiss) {
        parse << "Command Document summary\n"
              << "Command count = " << int(d.getCommandList().size()) << "\n"
              << "Define count = " << int(d.getDefineList().size()) << "\n"
              << "Phrase count = " << int(d.getPhraseList().size()) << "\n";
        return;
    }
    if (rc != RetCode::rcOK)
        return;
    int index = 0;
    QString name;
    switch (topic) {
    case 1:
        d.showUndefinedPhraseRefs();
        break;
    case 2:
        // The integer is tried first, so "define 0" shows the first define by position, while
        // "define abc" falls through to the lookup by name. With neither, the whole list is shown.
        if (parse.isInt(&index) == RetCode::rcOK)
            d.showDefineByIndex(docIndex(index, int(d.getDefineList().size()), "defines"));
        else if (parse.isString(&name) == RetCode::rcOK)
            d.showDefine(name);
        else
            d.showDefines();
        break;
    case 3:
        if (parse.isInt(&index) == RetCode::rcOK)
            d.showCommandByIndex(docIndex(index, int(d.getCommandList().size()), "commands"));
        else if (parse.isString(&name) == RetCode::rcOK)
            d.showCommand(name);
        else
            d.showCommands();
        break;
    case 4:
        // Phrases have no lookup by name here: without an integer the full listing is shown.
        if (parse.isInt(&index) == RetCode::rcOK)
            d.showPhraseByIndex(docIndex(index, int(d.getPhraseList().size()), "phrases"));
        else
            d.showPhrases();
        break;
    case 5:
        d.showSource();
        break;
    default:
        break;
    }
}

bool DocCommand::docCommand(Parse& parse)
{
    uint32_t action = 0;
    const RetCode rc = parse.isKeyword(docActions, &action);
    if (rc == RetCode::rcMiss)
        return false;
    // Returning true keeps processCommand from raising its own error for a result that is neither
    // OK nor a miss.
    if (rc != RetCode::rcOK)
        return true;
    switch (action) {
    case 1:
        docCommandPrint(parse);
        break;
    case 2:
        importFiles(parse);
        break;
    case 3:
        validateCommand(parse);
        break;
    case 4: {
        // The grammar and the sources read: the manual index and the mode stay.
        docs().clear();
        break;
    }
    case 5:
        setSphinxTo(parse);
        break;
    case 6:
        reportErrors(parse);
        break;
    default:
        break;
    }
    return true;
}

void DocCommand::importFiles(Parse& parse)
{
    DocManager& d = docs();
    // "-test" is looked for directly after "import", ahead of "list" and the file names, and then
    // applies to each file of this call.
    const bool test = parse.isKeyword("-test") == RetCode::rcOK;
    if (test)
        parse.information(" -test : Perform extra syntax checks for warnings");
    if (parse.isKeyword("list") == RetCode::rcOK) {
        d.addCommandDocFileList(parse.toString(), test);
        return;
    }
    QString name;
    // The loop ends at the first token that isString refuses; with no names at all, nothing is
    // read and nothing is reported.
    while (parse.isString(&name) == RetCode::rcOK)
        d.addCommandDocFile(name, test);
}

void DocCommand::validateCommand(Parse& parse)
{
    DocManager& d = docs();
    if (parse.isKeyword("file") == RetCode::rcOK) {
        QString messages;
        const int errors = d.validateTextFile(parse.toString(), &messages);
        if (errors == 0) {
            parse.information("CommandDoc: No errors");
            return;
        }
        parse << messages;
        docWarning(parse, QStringLiteral("CommandDoc: Error count=") + QString::number(errors));
        return;
    }
    // The command line to check is one string argument. It is used twice below: matched first,
    // then expanded whether or not it matched.
    const QString line = parse.toString();
    QString expectation;
    const int column = d.validateLine(line, &expectation);
    // A negative column stands for a match; zero or more is where the failing token starts.
    if (column < 0)
        parse.information("Good!");
    else
        docWarning(parse, QStringLiteral("CommandDoc: Fail at token starting at column ") +
                              QString::number(column) + QStringLiteral(": Expected ") +
                              expectation);
    QString directory;
    const QPair<QString, QString> expanded = d.validateLineExpand(line, directory, -1);
    parse.information("Expand: Command={}, Keyword={}.", IString(expanded.first),
                      IString(expanded.second));
}

void DocCommand::setSphinxTo(Parse& parse)
{
    // Both files are read before anything changes.
    const QString commandFile = parse.toFilename("");
    const QStringList commandLines = docReadLines(commandFile);
    const QString taviFile = parse.toFilename("");
    const QStringList taviLines = docReadLines(taviFile);
    DocManager& d = docs();
    // The old index has to go before the two adds, or its entries would stay beside the new ones.
    d.clearSphinx();
    d.addSphinxCommands(commandLines);
    d.addSphinxTavi(taviLines);
}

void DocCommand::reportErrors(Parse& parse)
{
    const QStringList& problems = docs().getDocErrors();
    if (problems.isEmpty())
        return;
    // Each problem gets its own warning before the single exception, so the user sees the full
    // list and the command still fails.
    for (const QString& problem : problems)
        parse.warning(5, "{}", IString(problem));
    throw Exception("Error in documentation of commands/TAVI");
}

} // namespace kelvorxd

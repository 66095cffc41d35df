// The kernel's listings: the list layers of "program list" and "list" (version, memory,
// folders, plug-ins, information, the principal calculator; the registered interfaces), the
// model, program and project information, the version, and "model list".
#include "kernel/src/kernelfull.h"
#include "kernel/src/kernelaccess.h"

#include "base/src/axes.h"
#include "base/src/baseexception.h"
#include "base/src/basetostring.h"
#include "base/src/orientation.h"
#include "base/src/symtensor.h"
#include "kernel/src/fheader.h"
#include "module/src/commandlist.h"
#include "module/src/format.h"
#include "module/src/ident.h"
#include "module/src/kernelsettings.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "shared/src/settings.h"
#include "shared/src/stream.h"
#include "system/include/system.h"
#include "utility/src/textstream.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvorxd {

namespace {

using kernelaccess::anyCommand;
using kernelaccess::eachCommand;
using kernelaccess::onOff;

using kelvor::IParse;

// A word's place in this table, counted from 1, is its case number in programListCommand, so the
// table and the switch must change together. The last word, principal, has place 6 and is taken by
// the default case.
constexpr std::string_view programListTable =
    "version,memory,directory,plugins, information,principal";
// The same words in another order, numbered for the switch of listCommand: information is 1 here
// but 5 in programListTable, and the default case takes plugins.
constexpr std::string_view listTable = "information,version,memory,directory,principal,plugins";

// Turns a missing terminal into an exception, so that the reports can take a reference and need no
// null test.
Terminal& terminalOf(const Parse& parse)
{
    Terminal* term = parse.getTerm();
    if (!term)
        throw Exception("The command has no terminal to write to.");
    return *term;
}

// The text split at line feeds, without empty parts.
QStringList linesOf(const std::string& text)
{
    // Skipping empty parts drops the piece after a closing line feed. Text without content gives
    // an empty list, which listModelInformation uses to leave a section out.
    return QString::fromStdString(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The reports test the result for null and then write empty text, zero or the off state instead of
// failing.
const Settings* kernelSettings()
{
    return Settings::instance();
}

} // namespace

// The list layers.

bool Kernel::programListCommand(Parse& parse)
{
    // The command objects are asked first, so one of them can take a word before the kernel's own
    // table is tried.
    if (anyCommand([&](Command& c) { return c.programListCommand(parse); }))
        return true;
    uint32_t index = 0;
    if (parse.isKeyword(programListTable, &index) == IParse::rcOK) {
        switch (index) {
        case 1:
            printVersion(terminalOf(parse));
            break;
        case 2:
            listMemory(parse);
            break;
        case 3:
            listDirectories(parse);
            break;
        case 4:
            printPlugins(parse);
            break;
        case 5:
            listProgramInformation(terminalOf(parse));
            break;
        default:
            listPrincipalCommand(parse);
            break;
        }
        return true;
    }
    // Help requests and an exhausted line stop here. Another word goes on to listCommand, which
    // has its own table and asks the command objects a second time, through a different method.
    if (parse.hasHelpToken() || !parse.isToken())
        return false;
    return listCommand(parse);
}

bool Kernel::listCommand(Parse& parse)
{
    if (anyCommand([&](Command& c) { return c.listCommand(parse); }))
        return true;
    uint32_t index = 0;
    if (parse.isKeyword(listTable, &index) != IParse::rcOK)
        return false;
    // The word information means the model here, whereas programListCommand uses the same word for
    // the program settings.
    switch (index) {
    case 1: {
        Terminal& term = terminalOf(parse);
        kelvor::Pagination page(parse, "Information");
        listModelInformation(term);
        break;
    }
    case 2:
        printVersion(terminalOf(parse));
        break;
    case 3:
        listMemory(parse);
        break;
    case 4:
        listDirectories(parse);
        break;
    case 5:
        listPrincipalCommand(parse);
        break;
    default:
        printPlugins(parse);
        break;
    }
    return true;
}

// The short circuit matters: list looks at the line only if the kernel's layer has not taken it,
// so a handled line is not parsed twice.
bool KernelFull::programListCommand(Parse& parse)
{
    return Kernel::programListCommand(parse) || list(parse);
}

bool KernelFull::listCommand(Parse& parse)
{
    return Kernel::listCommand(parse) || list(parse);
}

// Returns false without writing when the word is absent, which lets both callers pass the result
// straight on.
bool KernelFull::list(Parse& parse) const
{
    if (parse.isKeyword("-cppinterfaces") != IParse::rcOK)
        return false;
    kelvor::Pagination page(parse, "Registered Interfaces");
    for (const QString& name : getRegisteredInterfaceNames())
        parse << name << "\n";
    return true;
}

void Kernel::listMemory(Parse& parse) const
{
    // Writes each amount twice, as formatted by toBytes and as the exact count in parentheses.
    auto line = [&](const char* label, uint64_t bytes) {
        parse << label << kelvor::toBytes(bytes) << " (" << std::to_string(bytes) << ")\n";
    };
    // The allocated figure is the sum of two separate counters.
    line("     Memory Allocated: ",
         kelvor::memory::getMemory() + kelvor::system::getSystemMemoryAllocated());
    line("  Total System Memory: ", kelvor::system::getProcessMemory());
    line("       Save file size: ", getSaveFileSize(false));
}

void Kernel::listDirectories(Parse& parse) const
{
    parse << "      Current directory: "
          << QDir::toNativeSeparators(kelvor::system::getCurrentDirectory()) << "\n";
    parse << "  Application directory: "
          << QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) << "\n";
    parse << "Engine/Kernel directory: " << kelvor::system::getEngineDirectory() << "\n";
}

// "principal": a tensor from its principal values and the directions of two or three of them.
void Kernel::listPrincipalCommand(Parse& parse) const
{
    // The three principal values are read before the direction words, so they must come first on
    // the line.
    const DVect3 values = parse.toDVect3();
    // Radians per degree. The angles are typed in degrees and converted just before the
    // Orientation3 calls.
    constexpr double degrees = 0.017453292519943295;
    DVect3 directions[3];
    uint32_t component = 0;
    // Words separated by a space share one number, so intermediate and middle both give 2. The
    // number runs from 1 to 3 and is reduced by one to index the directions.
    while (parse.isKeyword("minimum,intermediate middle,maximum", &component) == IParse::rcOK) {
        // Counts and angles start afresh for each component, so the angles of one direction cannot
        // complete the pair of another.
        int dipCount = 0, azimuthCount = 0;
        double dip = 0.0, dipDirection = 0.0, azimuth = 0.0, plunge = 0.0;
        DVect3 normal;
        uint32_t which = 0;
        // This loop ends at the first word that is not an orientation word; the outer loop then
        // tries that word as the next component.
        while (parse.isKeyword("normal,dip,dip-direction,azimuth trend,plunge", &which) ==
               IParse::rcOK) {
            switch (which) {
            case 1:
                if (dipCount || azimuthCount)
                    throw Exception("Normal cannot be specified with other orientation types.");
                normal = parse.toDVect3().unit();
                break;
            case 2:
            case 3:
                if (azimuthCount)
                    throw Exception(which == 2
                                        ? "Dip cannot be specified with other orientation types."
                                        : "Dip-direction cannot be specified with other "
                                          "orientation types.");
                (which == 2 ? dip : dipDirection) = parse.toDouble();
                ++dipCount;
                break;
            default:
                if (dipCount)
                    throw Exception(which == 4 ? "Azimuth/trend cannot be specified with other "
                                                 "orientation types."
                                               : "Plunge cannot be specified with other "
                                                 "orientation types.");
                (which == 4 ? azimuth : plunge) = parse.toDouble();
                ++azimuthCount;
                break;
            }
        }
        // Angles count only as a pair. A dip given alone, without a normal, leaves the direction
        // at zero, and the test below rejects it.
        DVect3 direction = normal;
        if (dipCount == 2)
            direction = Orientation3::getNormFromDipDD(dip * degrees, dipDirection * degrees);
        else if (azimuthCount == 2)
            direction =
                Orientation3::getVectorFromAzimuthPlunge(azimuth * degrees, plunge * degrees);
        if (direction.mag() == 0.0)
            throw Exception("An orientation must be specified.");
        directions[component - 1] = direction;
    }
    DVect3& minDir = directions[0];
    DVect3& intDir = directions[1];
    DVect3& maxDir = directions[2];
    // A zero vector stands for "not given". That works because the loop above refuses to store a
    // direction of zero length.
    auto given = [](const DVect3& v) {
        return std::abs(v.x()) + std::abs(v.y()) + std::abs(v.z()) != 0.0;
    };
    // Removes from v its part along the other vector. For v = (1, 1, 0) and along = (2, 0, 0) the
    // factor is 2 / 4, which leaves (0, 1, 0). A zero along returns v unchanged instead of
    // dividing by zero.
    auto without = [](const DVect3& v, const DVect3& along) {
        const double m2 = along.mag2();
        return m2 > 0.0 ? v - along * (dot(v, along) / m2) : v;
    };
    // Two directions fix the third. One is kept, the second is made perpendicular to it, and the
    // cross product supplies the last in an order that keeps minimum, intermediate, maximum
    // right-handed: (1, 0, 0) and (0, 1, 0) give (0, 0, 1). If all three were given, this first
    // branch applies and the maximum direction is replaced.
    if (given(minDir) && given(intDir)) {
        intDir = without(intDir, minDir).unit();
        maxDir = cross(minDir, intDir).unit();
    } else if (given(minDir) && given(maxDir)) {
        maxDir = without(maxDir, minDir).unit();
        intDir = cross(maxDir, minDir).unit();
    } else if (given(intDir) && given(maxDir)) {
        intDir = without(intDir, maxDir).unit();
        minDir = cross(intDir, maxDir).unit();
    } else {
        throw Exception("Must specify the direction of at least two of the principal components.");
    }
    const SymTensor tensor =
        SymTensor::fromPrincipal(values, Axes3D(minDir, intDir, maxDir, false));
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j)
            parse << kelvor::fw(tensor(i, j), 13, 'e', 6) << " ";
        parse << "\n";
    }
    parse << "\n";
    SymTensorInfo info;
    // The values and axes printed below are computed back from the tensor, not echoed from the
    // input, so they show what the tensor really holds.
    const DVect3 principal = tensor.getEigenInfo(&info);
    const int p = format::precision();
    parse << "Principal Values: " << base::ts(principal, format::evector3(), 'e', p) << "\n";
    const char* labels[] = {"   Min Direction: ", "   int32 Direction: ", "   Max Direction: "};
    for (unsigned i = 0; i < 3; ++i)
        parse << labels[i] << base::ts(info.getAxes().axis(i), format::fvector3(), 'f', p) << "\n";
}

// The reports.

void Kernel::listModelInformation(Terminal& term) const
{
    // The map keeps its keys sorted, so the sections are listed by name and not in the order in
    // which the command objects were asked.
    QMap<QString, QStringList> sections;
    {
        shared::StreamBuffer bytes;
        kelvor::TextStream general(bytes);
        const Settings* s = kernelSettings();
        general << "           Job Title : " << (s ? s->getJobTitle() : QString()) << "\n";
        general << "     Update Interval : " << std::to_string(s ? s->getUpdateInterval() : 0)
                << "\n";
        general << "     Processing Time : " << processingTimeText(timeProcessing()) << "\n";
        // The stream must be flushed before the buffer is read, or text still held by the stream
        // could be left out.
        general.flush();
        sections[QStringLiteral("General")] = linesOf(bytes.data());
    }
    // Each command object writes into a buffer of its own and returns the section name. Objects
    // that return the same name have their lines appended to one section, and an object that
    // writes nothing gets none.
    eachCommand([&](const Command& c) {
        shared::StreamBuffer bytes;
        kelvor::TextStream buffer(bytes);
        const QString name(c.listModelInformation(buffer));
        buffer.flush();
        const QStringList lines = linesOf(bytes.data());
        if (!lines.isEmpty())
            sections[name] << lines;
    });
    // The column starts at 7, the length of "General", grows with the longest name and stops at
    // 20. With a width of 12 the rule below is 12 hyphens, a space and 67 hyphens, 80 columns in
    // all.
    int width = 7;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        width = std::max(width, int(it.key().size()));
    width = std::min(width, 20);
    kelvor::Pagination page(term, "Model Information");
    {
        // The inner block ends the life of the header object before the first content line is
        // written.
        kelvor::Header header(term);
        term << kelvor::fw(QStringLiteral("Source"), -width) << " Content\n";
        term << std::string(size_t(width), '-') << " " << std::string(size_t(79 - width), '-')
             << "\n";
    }
    auto write = [&](const QString& name, const QStringList& lines) {
        for (const QString& line : lines)
            term << kelvor::fw(name, -width) << " " << line << "\n";
    };
    // General is written ahead of the sorted sections, and the loop then skips it so that it does
    // not appear twice.
    write(QStringLiteral("General"), sections.value(QStringLiteral("General")));
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (it.key() != QLatin1String("General"))
            write(it.key(), it.value());
    }
}

// Each unit is the remainder of the next larger one, and units of zero are left out. 93784005 ms
// gives "1 days 2 hours 3 minutes 4 seconds " with a closing space; anything below 1000 ms gives
// empty text.
std::string Kernel::processingTimeText(uint64_t ms)
{
    std::string text;
    const uint64_t days = ms / 86400000;
    const uint64_t hours = ms % 86400000 / 3600000;
    const uint64_t minutes = ms % 3600000 / 60000;
    const uint64_t seconds = ms % 60000 / 1000;
    if (days)
        text += std::to_string(days) + " days ";
    if (hours)
        text += std::to_string(hours) + " hours ";
    if (minutes)
        text += std::to_string(minutes) + " minutes ";
    if (seconds)
        text += std::to_string(seconds) + " seconds ";
    return text;
}

void Kernel::listProgramInformation(Terminal& term) const
{
    const Settings* s = kernelSettings();
    term << "      Customer Title : " << (s ? s->getCustomerTitle1() : QString()) << "\n";
    term << "                     : " << (s ? s->getCustomerTitle2() : QString()) << "\n";
    term << "            Log File : " << onOff(s && s->getLog()) << "\n";
    term << "       Log File Name : " << (s ? s->getLogFileName() : QString()) << "\n";
    term << "                Echo : " << onOff(s && s->getEcho()) << "\n";
    term << "     Notice Messages : \n";
    term << "    Warning Messages : \n";
    term << "          Pagination : \n";
    // The command objects add their lines after the kernel's own, to the same terminal.
    eachCommand([&](const Command& c) { c.listProgramInformation(term); });
}

void Kernel::listProjectInformation(Terminal& term) const
{
    const std::string heading = "General information about the current Project State";
    // The underline takes its length from the heading, so the two stay equal if the wording
    // changes.
    term << heading << "\n" << std::string(heading.size(), '-') << "\n";
    const shared::Settings project("project");
    term << "        Last Project : " << project.readString("last project", std::string()) << "\n";
    eachCommand([&](const Command& c) { c.listProjectInformation(term); });
}

void Kernel::printVersion(Terminal& term) const
{
    const Ident* ident = Ident::instance();
    const QString name = ident ? ident->getName() : QString();
    term << name.toUpper() << " Version " << (ident ? ident->getVersionString() : QString())
         << "\n";
    if (ident && !ident->getBranch().isEmpty())
        term << "          Branch: " << ident->getBranch() << "\n";
    // These two numbers are literals and do not follow the version string of Ident printed above.
    term << "           Major: 9\n";
    term << "          Update: 184\n";
    term << "        Revision: " << std::string(kelvor::version::revision) << "\n";
    term << " Target Platform: " << std::string(kelvor::version::targetPlatform) << "\n";
    eachCommand([&](const Command& c) { c.printVersion(term); });
}

// "model list": the command objects' listings, else the model information.
bool Kernel::modelListCommand(Parse& parse)
{
    if (anyCommand([&](Command& c) { return c.modelListCommand(parse); }))
        return true;
    // A line that ends here counts as a request for the information; only a different word is
    // refused.
    if (parse.isKeyword("information") != IParse::rcOK && parse.isToken())
        return false;
    Terminal& term = terminalOf(parse);
    kelvor::Pagination page(parse, "Information");
    listModelInformation(term);
    return true;
}

// Reports the line as handled whatever the kernel's layer returned.
bool KernelFull::modelListCommand(Parse& parse)
{
    Kernel::modelListCommand(parse);
    return true;
}

} // namespace kelvorxd

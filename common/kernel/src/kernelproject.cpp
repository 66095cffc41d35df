// The engine's part of the project file and the "project" command, the plug-in load commands
// with the listing of loaded plug-ins, and "model configure".
#include "kernel/src/kernelfull.h"
#include "kernel/src/kernelaccess.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"
#include "kernel/src/modulelist.h"
#include "module/src/commandlist.h"
#include "module/src/globals.h"
#include "module/src/inputitem.h"
#include "module/src/inputstack.h"
#include "module/src/kernelsettings.h"
#include "module/src/parse.h"
#include "module/src/process.h"
#include "module/src/terminal.h"
#include "plugshape/include/rangelist.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/pluginlistbase.h"
#include "utility/src/interruptexception.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <exception>

namespace kelvorxd {

namespace {

using kernelaccess::anyCommand;
using kernelaccess::globals;

using kelvor::IParse;

// The order is tied to the switch in projectCommand, which acts on the one-based position of the
// matched word: "restore" is the fourth word and lands in case 4. A word inserted in the middle
// shifts the cases after it.
constexpr std::string_view projectTable = "execute,list,new,restore,save,save-plugins";
constexpr std::string_view projectExtensions = "prj b3prj b2prj j3prj j2prj";

} // namespace

// The kernel record of a project file.

void Kernel::saveProject(kelvor::Archive2& archive) const
{
    // The recorded load commands go into the file only while the setting changed by "project
    // save-plugins" is on. Without this block a restore does not reach the code that replaces
    // loadCommands_.
    if (globals().getSavePlugins())
        archive.save("LoadCommands", loadCommands_);
    if (const ModuleList* modules = ModuleList::global_)
        archive.saveObjFunc(
            "ModuleList", [modules](kelvor::Archive2& a) { modules->saveProject(a); },
            typeid(ModuleList));
    // Saving is const for the caller but still has to drop the changed flag, hence the cast. For
    // KernelFull this runs before the settings and ranges are written, and that override clears
    // the flag again at its own end.
    const_cast<Kernel*>(this)->clearProjectChanged();
}

// The result tells the caller whether the label was handled here. False means that the label
// belongs to someone else, which is how KernelFull::restoreProject knows to go on with its own
// labels.
bool Kernel::restoreProject(kelvor::Archive2& archive, uint64_t label)
{
    if (label == kelvor::Label("LoadCommands").encode_) {
        // Kept to travel to the next project save; not run: a shared project file would
        // otherwise load and run the libraries it names unasked.
        QStringList lines;
        archive.restore(lines);
        // The list from the file replaces the current one, it is not merged with it. Reading into
        // a local first leaves loadCommands_ as it was if the read throws.
        loadCommands_ = lines;
        return true;
    }
    if (label == kelvor::Label("ModuleList").encode_) {
        ModuleList* modules = ModuleList::global_;
        // A block without an object to receive it still has to be passed over in the archive, so
        // that reading can go on with what follows it.
        if (!modules)
            return archive.skipValue();
        return archive.restoreObjFunc(
            [modules](kelvor::Archive2& a, uint64_t l) { return modules->restoreProject(a, l); });
    }
    return false;
}

void Kernel::remapProject(kelvor::Archive2& archive)
{
    if (ModuleList* modules = ModuleList::global_)
        modules->remapProject(archive);
}

RangeList* KernelFull::projectRanges() const
{
    const void* found = findInterface(QString::fromLatin1(interfacenames::rangeListProject));
    // The lookup yields an untyped pointer, so it is first taken as the interface type and then
    // cast dynamically to the concrete list. A direct static cast from void to RangeList would not
    // adjust the address if the interface is not at the start of the object. The result is null
    // when nothing is registered or the object is of another type, and the callers check for that.
    const auto* list = static_cast<const IRangeList*>(found);
    return list ? const_cast<RangeList*>(dynamic_cast<const RangeList*>(list)) : nullptr;
}

void KernelFull::saveProject(kelvor::Archive2& archive) const
{
    Kernel::saveProject(archive);
    archive.saveObj("Settings", *settings_);
    // Until the project range list exists the record holds an empty one, so that every
    // project file has the same blocks.
    if (const RangeList* ranges = projectRanges()) {
        archive.saveObj("ProjectRanges", *ranges);
    } else {
        const RangeList none;
        archive.saveObj("ProjectRanges", none);
    }
    const_cast<KernelFull*>(this)->clearProjectChanged();
}

bool KernelFull::restoreProject(kelvor::Archive2& archive, uint64_t label)
{
    if (Kernel::restoreProject(archive, label))
        return true;
    if (label == kelvor::Label("ProjectRanges").encode_) {
        if (RangeList* ranges = projectRanges())
            return archive.restoreObj(*ranges);
        return archive.skipValue();
    }
    if (label == kelvor::Label("Settings").encode_)
        return archive.restoreObj(*settings_);
    // Restoring the blocks may have marked the project as changed, so the flag is dropped once the
    // end of the record is reached. Control then falls through to false, as for a label that is
    // not handled here.
    if (label == kelvor::Archive2::finish_)
        clearProjectChanged();
    return false;
}

void KernelFull::remapProject(kelvor::Archive2& archive)
{
    Kernel::remapProject(archive);
    // The remap announces the restored ranges as added; a restore does not change the project.
    const bool changed = projectChanged();
    if (RangeList* ranges = projectRanges())
        archive.remapObj(*ranges);
    // A flag that was set before the ranges were remapped, also by the base remap above, stays
    // set. Clearing it unconditionally would lose a change that still has to be saved.
    if (!changed)
        clearProjectChanged();
}

// "project".

void Kernel::projectCommand(Parse& parse)
{
    switch (parse.toKeyword(projectTable)) {
    case 1: {
        const bool suppress = parse.isKeyword("suppress") == IParse::rcOK;
        // A help request leaves before any file is put on the input stack.
        if (parse.hasHelpToken())
            return;
        const QStringList names = getProjectMasterFileNames();
        if (names.isEmpty())
            throw Exception("No master data file found in project.");
        InputStack* stack = parse.getStack();
        if (!stack)
            throw Exception("The command has no input to read from.");
        for (const QString& name : names) {
            stack->push(new InputItemFile(name, 0, QString()));
            // The call names no file, so it has to follow the push of the file it is meant for.
            if (suppress)
                stack->suppressEcho();
        }
        break;
    }
    case 2: {
        // The result is ignored because the word is optional: "project list" and "project list
        // information" do the same.
        parse.isKeyword("information");
        Terminal* term = parse.getTerm();
        if (!term)
            throw Exception("The command has no terminal to write to.");
        kelvor::Pagination page(*term, "Project Information");
        listProjectInformation(*term);
        break;
    }
    case 3:
        projectNewCommand(parse);
        break;
    case 4: {
        // The name is read, and the file found, before the model and project go: a mistyped
        // name changes nothing.
        const QString name = parse.toFilename(projectExtensions, true);
        const QFileInfo info(name);
        if (!info.isFile())
            throw Exception("Cannot find file %1.", info.absoluteFilePath());
        InputStack* stack = parse.getStack();
        if (!stack)
            throw Exception("The command has no input to read from.");
        // The old model and project are gone after this call, and a failed restore does not bring
        // them back. The checks that can refuse the command cheaply therefore stand before it.
        executeNew(true, true, *stack);
        const QString failed = static_cast<KernelInput*>(this)->restoreProject(
            info.absoluteFilePath(), false, QString());
        if (!failed.isEmpty())
            throw Exception("{}", failed);
        break;
    }
    case 5: {
        QString name;
        if (parse.isFilename(&name, "prj", false) != IParse::rcOK)
            name.clear();
        // A missing name reaches saveProject as an empty string. A given one is made absolute
        // here, so it no longer depends on the working directory.
        if (!name.isEmpty())
            name = QFileInfo(name).absoluteFilePath();
        const QString failed = static_cast<KernelInput*>(this)->saveProject(name, false, false);
        if (!failed.isEmpty())
            throw Exception("{}", failed);
        break;
    }
    case 6:
        globals().setSavePlugins(parse.toBool(nullptr, true));
        break;
    default:
        break;
    }
}

// "program load".

bool Kernel::loadCommand(Parse& parse)
{
    // The lists of both calls are searched in this order, and the first whose keyword matches is
    // used.
    std::vector<kelvor::PluginListBase*> lists = kelvor::PluginListBase::getPlugins(false, false);
    for (kelvor::PluginListBase* list : kelvor::PluginListBase::getPlugins(true, false))
        lists.push_back(list);
    kelvor::PluginListBase* chosen = nullptr;
    for (kelvor::PluginListBase* list : lists) {
        const std::string word = loadKind(list->prefix()).toStdString();
        // A list with an empty load word cannot be chosen by this command.
        if (!word.empty() && parse.isKeyword(word) == IParse::rcOK) {
            chosen = list;
            break;
        }
    }
    if (!chosen)
        return anyCommand([&](Command& c) { return c.loadCommand(parse); });
    // A library that fails to load gives a warning and does not fail the command, and true is
    // still returned because the keyword was recognised. Quit and interrupt must pass through, so
    // their handlers stand before the general ones that would swallow them.
    try {
        loadPluginCommand(parse, chosen);
        const QString loaded = chosen->getLastLoaded();
        if (!loaded.isEmpty()) {
            // The line as typed, with its last word replaced by the file that was loaded.
            QString typed;
            for (const kelvor::InputLine& line : parse.getOriginalInput())
                typed += QLatin1Char(' ') + line.text_;
            // For the single input line "program load kind a.so" and the loaded file /p/a.so, the
            // text starts with a blank and splits into an empty piece, "program", "load", "kind"
            // and "a.so". The last piece gives way to the quoted /p/a.so, and the join restores
            // the leading blank.
            QStringList pieces = typed.split(QLatin1Char(' '));
            pieces.removeLast();
            pieces << quotedPath(loaded);
            const QString recorded = pieces.join(QLatin1Char(' '));
            // Loading the same file again with the same words adds no second entry.
            if (!loadCommands_.contains(recorded))
                loadCommands_ << recorded;
        }
    } catch (const QuitException&) {
        throw;
    } catch (const kelvor::InterruptException&) {
        throw;
    } catch (const std::exception& e) {
        parse.warning(5, "{}", e.what());
    } catch (...) {
        parse.warning(5, "Failed to load the library.");
    }
    return true;
}

void Kernel::loadPluginCommand(Parse& parse, kelvor::PluginListBase* list)
{
    bool automatic = false;
    QString directory;
    QString file;
    while (parse.isToken()) {
        uint32_t which = 0;
        if (parse.isKeyword("automatic^,directory^", &which) == IParse::rcOK) {
            if (which == 1)
                automatic = true;
            else
                directory = parse.toString();
        } else {
            file = parse.toString();
        }
    }
    // The directory matters only together with "automatic", where the list searches it for names.
    // Otherwise the one file word is loaded, the last one if several were typed.
    const QStringList names = automatic ? list->findAll(directory) : QStringList{file};
    for (const QString& name : names) {
        auto [object, message, already] = list->loadObject(IString(name.toStdString()), 0, true);
        // A plug-in that is already loaded is no failure, its message is just shown. A real
        // failure throws, so the names after it are not tried, and loadCommand turns the exception
        // into a warning.
        if (!already && !object)
            throw Exception("{}", message);
        parse.information("{}", message);
    }
}

void Kernel::printPlugins(Parse& parse) const
{
    const bool all = parse.isKeyword("-all") == IParse::rcOK;
    struct Row {
        QString kind, name, version, file;
    };
    std::vector<Row> rows;
    for (const kelvor::PluginListBase* list : kelvor::PluginListBase::getPlugins(false, false)) {
        if (!list->user())
            continue;
        for (const QString& name : list->allNames(!all)) {
            // Without "-all" a name is listed only if the list holds a plug-in object for it.
            if (!all && !list->plugin(IString(name.toStdString())))
                continue;
            rows.push_back({QString(list->prefix()), name, QString::number(list->version(name)),
                            list->file(name)});
        }
    }
    // The starting widths are the lengths of the titles Type, Name, Version and File. The rows are
    // collected before printing because the longest entry sets the column: a name of 11 characters
    // widens that column and its dashes to 11.
    int kindWidth = 4, nameWidth = 4, versionWidth = 7, fileWidth = 4;
    for (const Row& r : rows) {
        kindWidth = std::max(kindWidth, int(r.kind.size()));
        nameWidth = std::max(nameWidth, int(r.name.size()));
        versionWidth = std::max(versionWidth, int(r.version.size()));
        fileWidth = std::max(fileWidth, int(r.file.size()));
    }
    auto row = [&](const QString& a, const QString& b, const QString& c, const QString& d) {
        parse << " " << kelvor::fw(a, kindWidth) << " " << kelvor::fw(b, nameWidth) << " "
              << kelvor::fw(c, versionWidth) << " " << kelvor::fw(d, fileWidth) << "\n";
    };
    {
        // The header object lives just for the titles and the dashes, so the data rows are printed
        // outside it.
        kelvor::Header header(parse);
        row(QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("Version"),
            QStringLiteral("File"));
        row(QString(kindWidth, QLatin1Char('-')), QString(nameWidth, QLatin1Char('-')),
            QString(versionWidth, QLatin1Char('-')), QString(fileWidth, QLatin1Char('-')));
    }
    for (const Row& r : rows)
        row(r.kind, r.name, r.version, r.file);
}

// "model configure".

void Kernel::configureKeyword(Parse& parse)
{
    Globals& g = globals();
    for (;;) {
        if (ProcessList* processes = ProcessList::global_) {
            // The body is empty because the call itself consumes the words. It repeats until the
            // processes take no more.
            while (processes->configureCommand(parse)) {
            }
        }
        uint32_t which = 0;
        if (parse.isKeyword("plugins,-secure-input", &which) == IParse::rcOK) {
            if (which == 1) {
                g.setConfiguredForPlugins(true);
                parse.information("Configured for use with plugins.");
            } else {
                g.setConfiguredForSecureInput(true);
                parse.information("Configured for use with secure input.");
            }
            continue;
        }
        if (parse.isKeyword("cluster") == IParse::rcOK) {
            g.setCluster(true);
            parse.information("Configured for use with cluster (distributed) computing.");
        }
        if (!anyCommand([&](Command& c) { return c.configureKeyword(parse); }))
            break;
    }
    // A word left over was recognised by nobody and is an error. Options accepted before it stay
    // in force: "plugins" followed by an unknown word has already set its flag.
    if (parse.isToken())
        parse.checkError(IParse::rcBad);
}

} // namespace kelvorxd

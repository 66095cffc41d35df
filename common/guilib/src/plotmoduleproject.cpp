// The plot module's record of the project file: the plot list with its open flags, the default
// and global plot properties, the custom colour ramps, the open pages, the hidden plots as
// their buffers, the reserved IDs and the saved views (docs/formats.md).
#include "guilib/src/plotmodule.h"

#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/src/terminalmodule.h"

#include "shared/src/archive.h"
#include "shared/src/stream.h"
#include "viewframe/src/colorramp.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/kelvordockwidget.h"

#include <QtCore/QSettings>

#include <exception>
#include <string>

namespace kelvorxd {

using kelvor::Archive2;
using kelvor::Label;

namespace {

// Settings key of the user's own ramps, written by save and read by loadUserColorRamps. The
// project archive has a section with the same name, but that is a separate copy.
const QString rampsKey = QStringLiteral("ColorRamps");

// Null without a terminal module. save then writes an empty list, and remap leaves the list alone.
kelvor::FileListModel_Plots* plotList()
{
    TerminalModule* terminal = TerminalModule::instance();
    return terminal ? &terminal->getMutablePlotsList() : nullptr;
}

// Writes the label "Buf" and then the bytes as an array of signed 8-bit integers. restoreBytes is
// the counterpart and starts after the label, which the object's label switch has consumed by
// then.
void saveBytes(Archive2& a, const std::string& bytes)
{
    a.saveLabel("Buf");
    Archive2::ArraySave array(a, bytes.size(), Archive2::Type::Int8, Archive2::Auto);
    // Going through signed char gives the same number whether plain char is signed or not: the
    // byte 200 is written as -56, and restoreBytes turns -56 back into 200.
    for (const char c : bytes)
        a.saveInt(Archive2::Type::Int8, int64_t(static_cast<signed char>(c)));
}

// Reads the array that saveBytes wrote, from its start to its end. The range -128 to 127 is that
// of the signed bytes written there.
std::string restoreBytes(Archive2& a)
{
    std::string bytes;
    a.startArrayRestore();
    while (a.checkArray())
        bytes.push_back(char(static_cast<signed char>(a.restoreInt(-128, 127))));
    return bytes;
}

// The custom ramps as the settings value: a text archive with the one label "Object".
QByteArray rampsSettingsValue(const ColorRampArchive& ramps)
{
    shared::StreamBuffer buffer;
    {
        // The inner scope destroys the archive before the buffer is read below, so nothing the
        // archive still holds can be absent from the result.
        Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Buffer);
        a.init();
        a.saveObj("Object", ramps);
        a.cleanup();
    }
    return buffer.toByteArray();
}

} // namespace

// Adds the ramps kept in the settings to the registry. An empty value does nothing, and the ramps
// are read into a local object first, so a failing read leaves the registry as it was.
void PlotModule::loadUserColorRamps()
{
    const QByteArray bytes = QSettings().value(rampsKey).toByteArray();
    if (bytes.isEmpty())
        return;
    ColorRampArchive ramps;
    try {
        shared::StreamBuffer buffer(bytes);
        Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Buffer);
        a.init();
        // Consumes the label "Object" that rampsSettingsValue wrote, leaving the archive at the
        // ramps' value. The label itself is not compared.
        a.restoreLabel();
        a.restoreObj(ramps);
        a.cleanup();
    } catch (const std::exception& e) {
        // The error ends here as a warning, so the project restore that calls this function
        // carries on without the user's ramps.
        qWarning("The custom colour ramps in the settings could not be read: %s", e.what());
        return;
    }
    ColorRampRegistry::instance().loadCustomArchive(ramps);
}

// Writes the base class's part and then one labelled section after another; restore recognises
// each section by its label. Although const, it also stores the custom ramps in the settings and
// clears the module's modified flag.
void PlotModule::save(Archive2& a, bool interactive) const
{
    DisplayModule::save(a, interactive);

    // The plot list with the open flags, in its order.
    a.saveLabel("ProjState");
    {
        const kelvor::FileListModel_Plots* list = plotList();
        // The archive is told the number of elements before they are written, so the count must
        // match what the loop writes. The other arrays here follow the same rule.
        const int rows = list ? list->rowCount() : 0;
        Archive2::ArraySave array(a, uint64_t(rows), Archive2::Type::Object, Archive2::Auto);
        for (int row = 0; row < rows; ++row) {
            const QString name = list->getPath(row);
            const kelvor::FileData::State state = list->getState(row);
            // A modified plot is an open one too; the file keeps only this yes or no, so the
            // difference between the two states is not saved.
            const bool open = state == kelvor::FileData::Opened || state == kelvor::FileData::Modified;
            a.saveObjFunc(
                Label(),
                [&](Archive2& e) {
                    e.save("First", name);
                    e.save("Second", open);
                },
                typeid(std::pair<QString, bool>));
        }
    }
    // Must come before "Plots" and "HiddenPlots", because restore consults the flag as each plot
    // arrives. With false those plots are taken off the plot list, and remap rebuilds the list
    // from "ProjState".
    a.save("AddToProj", false);
    if (const PlotPageProperties* defaults = PlotPageProperties::default_)
        a.saveObj("DefaultPage", *defaults);
    if (const GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_)
        a.saveObj("GlobalDefault", *global);
    // Taken once and used twice, so the project and the settings written at the end receive the
    // same ramps.
    const ColorRampArchive ramps = ColorRampRegistry::instance().getCustomArchive();
    a.saveObj("ColorRamps", ramps);

    a.saveLabel("Plots");
    {
        Archive2::ArraySave array(a, uint64_t(ids_.size()), Archive2::Type::Object, Archive2::Auto);
        for (PlotPage* page : ids_) {
            a.saveObj(Label(), *page);
            page->setModified(false);
        }
    }

    // Every hidden plot by its buffer: the serialized ones, then the live ones written now.
    a.saveLabel("HiddenPlots");
    {
        // Writes one hidden plot in the form the "HiddenPlots" case of restore expects: its name
        // and its bytes. Both loops below share it, so the file does not tell which of the two
        // maps a plot came from.
        const auto entry = [&a](const QString& name, const std::string& bytes) {
            a.saveObjFunc(
                Label(),
                [&](Archive2& e) {
                    e.save("Name", name);
                    saveBytes(e, bytes);
                },
                typeid(HiddenStream));
        };
        // The count covers both maps and has to agree with the two loops below taken together.
        Archive2::ArraySave array(a, uint64_t(hiddenPlotStreams_.size() + hiddenPlots_.size()),
                                  Archive2::Type::Object, Archive2::Auto);
        // The name comes from the stored pair, as the key is the lower-case form made in restore.
        // A missing buffer is written as zero bytes.
        for (const auto& [key, stream] : hiddenPlotStreams_) {
            Q_UNUSED(key)
            entry(stream.first, stream.second ? stream.second->data() : std::string());
        }
        // A live hidden page is serialized for the file, so the next restore brings it back as a
        // stored buffer in hiddenPlotStreams_ and not as a page.
        for (const auto& [age, page] : hiddenPlots_) {
            Q_UNUSED(age)
            entry(page->getTabName(), serializePage(*page)->data());
        }
    }

    a.saveLabel("HiddenIds");
    {
        Archive2::ArraySave array(a, uint64_t(hiddenPlotIDs_.size()), Archive2::Type::UInt32,
                                  Archive2::Auto);
        for (const quint32 id : hiddenPlotIDs_)
            a.saveUInt(Archive2::Type::UInt32, id);
    }

    a.saveLabel("Views");
    {
        // Each saved view is written as its key and the view itself; restore adds them again one
        // by one.
        const QMap<QString, View*>& views = getViewStats();
        Archive2::ArraySave array(a, uint64_t(views.size()), Archive2::Type::Object, Archive2::Auto);
        for (auto it = views.cbegin(); it != views.cend(); ++it) {
            const QString key = it.key();
            const View* view = it.value();
            a.saveObjFunc(
                Label(),
                [&](Archive2& e) {
                    e.save("Key", key);
                    e.saveObj("Value", *view);
                },
                typeid(View));
        }
    }

    // Done after every archive section, so an exception while the project is being written leaves
    // the settings untouched.
    QSettings().setValue(rampsKey, rampsSettingsValue(ramps));

    // Written: the module and its pages are no longer modified.
    auto* self = const_cast<PlotModule*>(this);
    if (self->internalModified_) {
        self->internalModified_ = false;
        self->GuiModule::setModified(anyModified());
    }
}

// Called with one label at a time. It returns true when the label was handled, its value being
// read or skipped, and false when neither the base class nor this module knows it. Sections that
// affect one another rely on the order in which save wrote them.
bool PlotModule::restore(Archive2& a, quint64 label, bool interactive)
{
    // The old project is cleared on the start label, before even the base class restores anything;
    // clearing later would discard restored data.
    if (label == Archive2::start_)
        resetProject(interactive);
    // The base class is asked first, and a label it handles never reaches the switch below.
    if (DisplayModule::restore(a, label, interactive))
        return true;
    switch (label) {
    case Archive2::start_:
    case Archive2::finish_:
        return true;
    case Label("ProjState").encode_:
        // The list is only remembered here. Restoring the plots below still adds and removes list
        // entries, so remap applies it at the end.
        restoredProjStates_.clear();
        a.startArrayRestore();
        while (a.checkArray()) {
            std::pair<QString, bool> state{QString(), false};
            // Called for each label inside the pair. The start and finish labels carry nothing to
            // read here but must be accepted, as false means an unknown label.
            a.restoreObjFunc([&state](Archive2& e, uint64_t l) {
                switch (l) {
                case Archive2::start_:
                case Archive2::finish_:
                    return true;
                case Label("First").encode_:
                    return e.restore(state.first);
                case Label("Second").encode_:
                    return e.restore(state.second);
                default:
                    return false;
                }
            });
            restoredProjStates_.push_back(state);
        }
        return true;
    case Label("AddToProj").encode_:
        return a.restore(addToProj_);
    case Label("DefaultPage").encode_:
        // The existing default object is filled in place, so pointers to it stay valid. Without
        // one the value is skipped, which leaves the archive ready for the next label.
        if (PlotPageProperties* defaults = PlotPageProperties::default_)
            return a.restoreObj(*defaults);
        return a.skipValue();
    case Label("GlobalDefault").encode_: {
        GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
        if (!global)
            return a.skipValue();
        // The picking render is the user's choice of this computer, never the project's.
        const bool picking = global->getPickingRender();
        // The values are read straight into the shared object, so a read that fails halfway may
        // already have changed the flag. It is put back on both the failing and the normal path.
        try {
            a.restoreObj(*global);
        } catch (...) {
            global->setPickingRender(picking);
            throw;
        }
        global->setPickingRender(picking);
        return true;
    }
    case Label("ColorRamps").encode_: {
        // The ramps are read completely before the registry is touched, so a failing read keeps
        // the present ones. Then the old custom ramps go, the project's are loaded, and the user's
        // from the settings follow last, since removeCustom has just cleared those as well.
        ColorRampArchive ramps;
        a.restoreObj(ramps);
        ColorRampRegistry& registry = ColorRampRegistry::instance();
        registry.removeCustom();
        registry.loadCustomArchive(ramps);
        loadUserColorRamps();
        return true;
    }
    case Label("Plots").encode_:
        a.startArrayRestore();
        while (a.checkArray()) {
            // The page has to exist before its contents can be read into it. If that fails, it is
            // deleted with its dock so that no half-restored plot remains, and the error goes on
            // to the caller.
            PlotPage* page = create(0, QString(), false, false);
            try {
                a.restoreObj(*page);
            } catch (...) {
                deletePageAndDock(page);
                throw;
            }
            // The name is known only now, because it is part of the restored page.
            const QString name = page->getTabName();
            if (addToProj_)
                addPlotToProject(name);
            else
                removePlotFromProject(name);
            if (kelvor::KelvorDockWidget* dock = page->getKelvorDock();
                dock && KelvorMainWindow::global_)
                onHidePlot(dock);
        }
        return true;
    case Label("HiddenPlots").encode_:
        a.startArrayRestore();
        while (a.checkArray()) {
            // A hidden plot is kept as its bytes; no page is built for it here. Name and bytes are
            // collected in locals, so the order of the two labels does not matter.
            QString name;
            std::string bytes;
            a.restoreObjFunc([&](Archive2& e, uint64_t l) {
                switch (l) {
                case Archive2::start_:
                case Archive2::finish_:
                    return true;
                case Label("Name").encode_:
                    return e.restore(name);
                case Label("Buf").encode_:
                    bytes = restoreBytes(e);
                    return true;
                default:
                    return false;
                }
            });
            // The lower-case key makes names differing only in case one plot: "PLOT1" read after
            // "Plot1" replaces it. The name as written is kept in the value.
            hiddenPlotStreams_[name.toLower()] =
                HiddenStream(name, std::make_unique<shared::StreamBuffer>(std::move(bytes)));
            if (addToProj_) {
                addPlotToProject(name);
                markPlotClosed(name);
            } else {
                removePlotFromProject(name);
            }
        }
        return true;
    case Label("HiddenIds").encode_:
        // Emptied first, so the reserved IDs are those of the restored project alone.
        hiddenPlotIDs_.clear();
        a.startArrayRestore();
        while (a.checkArray())
            hiddenPlotIDs_.insert(quint32(a.restoreUInt(0xffffffffu)));
        return true;
    case Label("Views").encode_:
        clearViewStats(false);
        a.startArrayRestore();
        while (a.checkArray()) {
            // Key and view are read into locals and added only once the whole entry has been read,
            // so a broken entry adds nothing.
            QString key;
            View view;
            a.restoreObjFunc([&](Archive2& e, uint64_t l) {
                switch (l) {
                case Archive2::start_:
                case Archive2::finish_:
                    return true;
                case Label("Key").encode_:
                    return e.restore(key);
                case Label("Value").encode_:
                    return e.restoreObj(view);
                default:
                    return false;
                }
            });
            addViewStat(key, view);
        }
        return true;
    case Label("PlotItems").encode_:
        // Accepted for older projects; nothing of it is used.
        return a.skipValue();
    default:
        return false;
    }
}

// Second stage of a restore: the base class and all pages, open and hidden, remap themselves, and
// then the plot list is rebuilt from the states remembered under "ProjState".
void PlotModule::remap(Archive2& a)
{
    DisplayModule::remap(a);
    // The const view keeps the loop from detaching, and so copying, the shared Qt container.
    for (PlotPage* page : std::as_const(ids_))
        page->remap(a);
    for (const auto& [age, page] : std::as_const(hiddenPlots_)) {
        Q_UNUSED(age)
        page->remap(a);
    }
    kelvor::FileListModel_Plots* list = plotList();
    // Without remembered states the list stays as the restore left it, so a project lacking that
    // section does not lose its entries.
    if (restoredProjStates_.empty() || !list)
        return;
    // The list is emptied and refilled instead of corrected entry by entry, which drops what
    // restoring the plots put there and adds the names in their saved order.
    for (const QString& name : list->getNames())
        if (!name.isEmpty())
            list->removeFile(name);
    for (const auto& [name, open] : restoredProjStates_) {
        if (name.isEmpty())
            continue;
        // Each plot is added first and then marked if it was closed: the pair ("Plot01", false)
        // gives a list entry shown as closed.
        addPlotToProject(name);
        if (!open)
            markPlotClosed(name);
    }
}

} // namespace kelvorxd

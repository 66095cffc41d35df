// The workspace delegate: tile contents, magic strings and the recent list.
#include "guilib/src/workspacedelegate.h"

#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/moduleservices.h"
#include "guilib/src/placeholderpage.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/workspaceutils.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "viewgrund/src/controlpanel.h"
#include "viewgrund/src/guimodule.h"
#include "viewgrund/src/ipage.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/paneaction.h"

#include <QtCore/QFileInfo>
#include <QtGui/QKeySequence>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <memory>

namespace kelvorxd {

namespace {
// A magic string says what a tile or menu entry stands for: a fixed command, or a prefix followed
// by a name or path. The recent list is archived in this form, so changing one of these texts
// orphans stored entries.
const char* const openMenuMagic = "Open_dotdotdot";
const char* const newPlotMagic = "New_Plot";
const char* const newDataMagic = "New_Data";
// The blank belongs to the prefix: it is cut off together with it when the name is taken out.
const char* const plotMagicPrefix = "Plot ";
const char* const editMagicPrefix = "Edit ";
// The set modules' magics are compared with plugin names and are joined to the set name without a
// blank.
const char* const buildingBlocksModuleMagic = "BuildingBlocks";
const char* const geometryModuleMagic = "guigeompane";
const char* const sketchModuleMagic = "Extruder";
const char* const modelMagic = "Model";
const char* const saveFileMagicPrefix = "Restore ";
const char* const setWarning = "set warning";

QString text(const char* s) { return QString::fromLatin1(s); }

// Null for a null widget, for a widget that is not one of the program's docks, and for a dock
// without a page.
kelvor::IPage* pageOf(const QWidget* widget)
{
    auto* dock = qobject_cast<const kelvor::KelvorDockWidget*>(widget);
    return dock ? dock->getPage() : nullptr;
}

// Menu names are held as UTF-8 std::string, while magic strings stay QString.
std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// The sheet goes on the page's widget and on the dock's title bar: the selector button sits in
// the page's tool bar, which the title bar holds, so the page's sheet alone never reaches it.
void setFocusStyle(QWidget& tile, kelvor::IPage& page, const char* sheet)
{
    const QString text = QString::fromLatin1(sheet);
    if (QWidget* widget = page.getWidget())
        widget->setStyleSheet(text);
    if (auto* dock = qobject_cast<kelvor::KelvorDockWidget*>(&tile))
        if (QWidget* bar = dock->getTitleBar())
            bar->setStyleSheet(text);
}
} // namespace

// Matches none of the known prefixes, so typeFromMagicString() gives none for it and no menu entry
// is marked as current.
const char* const WorkspaceDelegate::notFoundMagic = "^%$ Not Found";
// The selector goes by object name, so the sheet reaches just the button called
// SelectorButtonWithStyle. Renaming that button would lose the focus mark.
const char* const WorkspaceDelegate::onFocus =
    "QPushButton#SelectorButtonWithStyle {text-align: left; text-decoration: underline; font: "
    "italic; font-weight: bold; color: blue; border: none;}";
const char* const WorkspaceDelegate::offFocus =
    "QPushButton#SelectorButtonWithStyle {text-align: left; font: normal; font-weight: normal; "
    "color: black; border: none;}";

WorkspaceDelegate::WorkspaceDelegate(KelvorMainWindow* window) : window_(window)
{
    // The note's setting is WorkspaceUtils'.
    Q_UNUSED(setWarning)
}

WorkspaceDelegate::~WorkspaceDelegate() { mru_.clear(); }

// The modified flag matters for data files alone; the state and exists icons ignore open as well.
// With type none the icon has no pixmap, which markIcon() uses for entries without a mark.
kelvor::guibase::IIcon WorkspaceDelegate::widgetIcon(WorkspaceType type, bool open, bool modified)
{
    const char* file = nullptr;
    switch (type) {
    case WorkspaceType::plot:
        file = open ? ":/Icons/plotopen.svg" : ":/Icons/plotclosed.svg";
        break;
    case WorkspaceType::data:
        if (open)
            file = modified ? ":/Icons/dataunsaved.svg" : ":/Icons/dataopen.svg";
        else
            file = modified ? ":/Icons/dataclosedunsaved.svg" : ":/Icons/dataclosed.svg";
        break;
    case WorkspaceType::model:
        file = open ? ":/Icons/model_visible.svg" : ":/Icons/model.svg";
        break;
    case WorkspaceType::geometry:
        file = open ? ":/Icons/geometryopen.svg" : ":/Icons/geometryclosed.svg";
        break;
    case WorkspaceType::sketch:
        file = open ? ":/Icons/sketchopen.svg" : ":/Icons/sketchclosed.svg";
        break;
    case WorkspaceType::blocks:
        file = open ? ":/Icons/buildingblocksopen.svg" : ":/Icons/buildingblocksclosed.svg";
        break;
    case WorkspaceType::state:
        file = ":/Icons/infopane_on.png";
        break;
    case WorkspaceType::restore:
        file = open ? ":/Icons/saveopen.svg" : ":/Icons/saveclosed.svg";
        break;
    case WorkspaceType::exists:
        file = ":/Icons/settingslocal.svg";
        break;
    case WorkspaceType::none:
        break;
    }
    kelvor::guibase::IIcon icon;
    if (file)
        icon.addPixmap(QPixmap(QString::fromLatin1(file)), QIcon::Normal, QIcon::Off);
    return icon;
}

// Sorts a magic string by its beginning; the model must match in full, so "Model" is a model and
// "Model 2" is none. Commands such as "New_Plot" and restore entries also give none.
WorkspaceDelegate::WorkspaceType WorkspaceDelegate::typeFromMagicString(const QString& magic)
{
    if (magic.startsWith(text(plotMagicPrefix)))
        return WorkspaceType::plot;
    if (magic.startsWith(text(editMagicPrefix)))
        return WorkspaceType::data;
    if (magic.startsWith(text(geometryModuleMagic)))
        return WorkspaceType::geometry;
    if (magic.startsWith(text(buildingBlocksModuleMagic)))
        return WorkspaceType::blocks;
    if (magic.startsWith(text(sketchModuleMagic)))
        return WorkspaceType::sketch;
    if (magic == text(modelMagic))
        return WorkspaceType::model;
    return WorkspaceType::none;
}

// The part a user sees: "Plot Base" gives "Base", "Edit /run/a.dat" gives "a.dat" and
// "guigeompaneSet1" gives "Set1". An unrecognized string gives an empty name.
std::string WorkspaceDelegate::nameFromMagicString(const QString& magic)
{
    switch (typeFromMagicString(magic)) {
    case WorkspaceType::plot:
        return utf8(magic.mid(int(qstrlen(plotMagicPrefix))));
    case WorkspaceType::data:
        // Just the file name is shown, so the full path has to be taken from the magic string
        // itself.
        return utf8(QFileInfo(magic.mid(int(qstrlen(editMagicPrefix)))).fileName());
    case WorkspaceType::model:
        return utf8(magic);
    case WorkspaceType::geometry:
        return utf8(magic.mid(int(qstrlen(geometryModuleMagic))));
    case WorkspaceType::blocks:
        return utf8(magic.mid(int(qstrlen(buildingBlocksModuleMagic))));
    case WorkspaceType::sketch:
        return utf8(magic.mid(int(qstrlen(sketchModuleMagic))));
    default:
        break;
    }
    return std::string();
}

// The inverse of opening by magic: plots and editors are told by their page class, other pages by
// being the very page a set module has in this viewer. The result is compared with menu payloads
// to mark the current tile, so both must be built alike.
QString WorkspaceDelegate::widgetToMagicString(const QWidget* widget) const
{
    kelvor::IPage* page = pageOf(widget);
    if (!page)
        return text(notFoundMagic);
    // A plot page without properties has no name yet and gives the bare prefix.
    if (auto* plotPage = dynamic_cast<IPlotPage*>(page))
        return text(plotMagicPrefix) + (plotPage->hasProperties() ? plotPage->getName() : QString());
    if (auto* editor = dynamic_cast<EditorPage*>(page))
        return text(editMagicPrefix) + editor->getFullFileName();
    if (TerminalModule* terminal = TerminalModule::instance()) {
        // The modules are held by QPointer, so one that has been destroyed reads as null and is
        // passed over.
        for (const QPointer<kelvor::GuiModule>& module : terminal->getGuiModulesSets()) {
            if (module && WorkspaceUtils::findPageOfType(module, viewer_) == page)
                return module->getPluginName() + page->getTabName();
        }
    }
    return text(notFoundMagic);
}

// Returns a new object the caller must delete, or null when the page cannot be named. Unlike
// widgetToMagicString(), it matches set modules by page type and also recognizes the model pane.
WidgetMetaData* WorkspaceDelegate::widgetToMetaData(const QWidget* widget) const
{
    kelvor::IPage* page = pageOf(widget);
    if (!page)
        return nullptr;
    if (auto* plotPage = dynamic_cast<IPlotPage*>(page)) {
        const QString name = plotPage->hasProperties() ? plotPage->getName() : QString();
        return new WidgetMetaData(utf8(name), widgetIcon(WorkspaceType::plot, false, false),
                                  QVariant(text(plotMagicPrefix) + name));
    }
    if (auto* editor = dynamic_cast<EditorPage*>(page)) {
        const QString path = editor->getFullFileName();
        return new WidgetMetaData(utf8(QFileInfo(path).fileName()),
                                  widgetIcon(WorkspaceType::data, false, false),
                                  QVariant(text(editMagicPrefix) + path));
    }
    const QString tab = page->getTabName();
    const unsigned type = page->getTType();
    if (TerminalModule* terminal = TerminalModule::instance()) {
        for (const QPointer<kelvor::GuiModule>& module : terminal->getGuiModulesSets()) {
            if (!module || module->getPageType() != type)
                continue;
            const QString plugin = module->getPluginName();
            // Geometry is the fallback icon, so a further set module works here without a change
            // but looks like geometry.
            const WorkspaceType icon = plugin == text(sketchModuleMagic)           ? WorkspaceType::sketch
                                       : plugin == text(buildingBlocksModuleMagic) ? WorkspaceType::blocks
                                                                                   : WorkspaceType::geometry;
            return new WidgetMetaData(utf8(tab), widgetIcon(icon, false, false),
                                      QVariant(plugin + tab));
        }
    }
    // Reached when no set module claims the page type; the pane is then known by its tab name
    // alone.
    if (tab == text(modelMagic))
        return new WidgetMetaData(std::string(modelMagic),
                                  widgetIcon(WorkspaceType::model, false, false),
                                  QVariant(text(modelMagic)));
    return nullptr;
}

// Builds an entry from the text alone, without checking that the object exists; cullMRU() does
// that for the recent list. The caller owns the result.
WidgetMetaData* WorkspaceDelegate::magicStringToMetaData(const QString& magic) const
{
    return new WidgetMetaData(nameFromMagicString(magic),
                              widgetIcon(typeFromMagicString(magic), true, false), QVariant(magic));
}

// Asks the owner of the named object, open in a tile or not. When that module is absent the answer
// is false, and an unrecognized string also gives false, so cullMRU() drops both.
bool WorkspaceDelegate::widgetExists(const QString& magic) const
{
    switch (typeFromMagicString(magic)) {
    case WorkspaceType::plot: {
        IPlotCommands* plots = IPlotCommands::global_;
        // The comparison is case-sensitive, so "Plot base" does not stand for a plot named "Base".
        return plots &&
               plots->getPlotNames().contains(QString::fromStdString(nameFromMagicString(magic)),
                                              Qt::CaseSensitive);
    }
    case WorkspaceType::data: {
        EditorModule* editor = EditorModule::instance();
        // Compares the full path as stored after the prefix, not the file name.
        return editor && editor->getDataFileNames()->getAllUnbrokenFiles().contains(
                             magic.mid(int(qstrlen(editMagicPrefix))), Qt::CaseSensitive);
    }
    case WorkspaceType::model:
        return true;
    case WorkspaceType::geometry:
    case WorkspaceType::blocks:
    case WorkspaceType::sketch: {
        TerminalModule* terminal = TerminalModule::instance();
        // The set list is keyed by the full name, prefix included, so the magic is passed on
        // uncut.
        kelvor::FileListModel_Sets* list = terminal ? terminal->getMutableSetsList(magic) : nullptr;
        return list && list->findRow(magic) >= 0;
    }
    default:
        break;
    }
    return false;
}

// Entries without a menu name, such as a plot page without properties, are left out since the menu
// could show nothing for them.
void WorkspaceDelegate::addToMRU(const WidgetMetaData* item, bool log)
{
    if (mruSuspend_ || !item || item->menuName().empty())
        return;
    addMagicToMRU(item->magic().toString(), log);
}

void WorkspaceDelegate::removeFromMRU(const WidgetMetaData* item, bool log)
{
    // A null item becomes an empty magic, which leaves the real entries alone. Callers can
    // therefore pass the result of widgetToMetaData() unchecked.
    removeMagicFromMRU(item ? item->magic().toString() : QString(), log);
}

// The most recent entry stands first. Removing an older copy beforehand keeps entries unique:
// adding C to A, B, C gives C, A, B. Beyond mruLimit the oldest entries fall off the end.
void WorkspaceDelegate::addMagicToMRU(const QString& magic, bool log)
{
    if (mruSuspend_)
        return;
    removeMagicFromMRU(magic, log);
    mru_.insert(mru_.begin(), magic);
    if (mru_.size() > mruLimit)
        mru_.resize(mruLimit);
}

void WorkspaceDelegate::removeMagicFromMRU(const QString& magic, bool)
{
    // While the list is suspended, neither additions nor removals change it.
    if (mruSuspend_)
        return;
    mru_.erase(std::remove(mru_.begin(), mru_.end(), magic), mru_.end());
}

// Drops entries whose object is gone and keeps the order of the rest. It does not look at
// mruSuspend_.
void WorkspaceDelegate::cullMRU()
{
    mru_.erase(std::remove_if(mru_.begin(), mru_.end(),
                              [this](const QString& magic) { return !widgetExists(magic); }),
               mru_.end());
}

void WorkspaceDelegate::reset() { mru_.clear(); }

// An empty list writes no record at all.
void WorkspaceDelegate::save(kelvor::Archive2& a) const
{
    if (mru_.empty())
        return;
    a.save("MRUMagic", mru_);
}

bool WorkspaceDelegate::restore(kelvor::Archive2& a, unsigned long long label)
{
    // The record is recognized by its encoded label; false tells the caller it belongs to someone
    // else, and nothing has been read from the archive then.
    if (label != kelvor::Label("MRUMagic").encode_)
        return false;
    std::vector<QString> stored;
    a.restore(stored);
    mru_.clear();
    for (const QString& magic : stored) {
        // A repeated entry keeps its first place, the more recent one. The number is held to
        // mruLimit even if the archive has more.
        if (std::find(mru_.begin(), mru_.end(), magic) == mru_.end())
            mru_.push_back(magic);
        if (mru_.size() == mruLimit)
            break;
    }
    return true;
}

// --- The tile menus

namespace {
using DataType = WidgetMetaData::DataType;
using Type = WorkspaceDelegate::WorkspaceType;

// A submenu heading carries an empty payload; what can be opened are its nested entries.
WidgetMetaData* submenu(const char* text, const kelvor::guibase::IIcon& icon)
{
    return new WidgetMetaData(std::string(text), DataType::submenu, icon, QVariant(QString()));
}

kelvor::guibase::IIcon iconFromPath(const QString& path)
{
    kelvor::guibase::IIcon icon;
    if (!path.isEmpty())
        icon.addPixmap(QPixmap(path), QIcon::Normal, QIcon::Off);
    return icon;
}

// The `exists` icon for the current tile's own entry, else none.
kelvor::guibase::IIcon markIcon(const QString& payload, const QString& currentMagic)
{
    return WorkspaceDelegate::widgetIcon(payload == currentMagic ? Type::exists : Type::none, true,
                                         false);
}

bool modifiedInEditor(const QString& path)
{
    // The editor is asked with an absolute path, so a relative one is resolved first. Without an
    // editor module nothing counts as modified.
    EditorModule* editor = EditorModule::instance();
    return editor && editor->isPageModified(QFileInfo(path).absoluteFilePath());
}
} // namespace

// Takes the first pane action whose name begins with "Model", leaving out the one on Ctrl+1. The
// caller owns the entry; null means there is no such action.
WidgetMetaData* WorkspaceDelegate::getModelMenuItem() const
{
    const QKeySequence skipped(int(Qt::CTRL) | int(Qt::Key_1));
    for (kelvor::PaneAction* action : kelvor::PaneAction::getList()) {
        if (!action || action->shortcut() == skipped)
            continue;
        const QString name = action->name();
        if (!name.startsWith(text(modelMagic)))
            continue;
        // Shows the open icon when a tile with that tab name is already in the viewer.
        const bool open = findNamedWidgetInWorkspace(name) != nullptr;
        return new WidgetMetaData(utf8(name), widgetIcon(Type::model, open, false), QVariant(name));
    }
    return nullptr;
}

// The payloads are commands, not names of existing objects; getWidgetFromMenuItem() carries them
// out. A module's newSetMagic() is the text findNewMagic() is asked about there.
WidgetMetaData* WorkspaceDelegate::getNewSubMenu() const
{
    WidgetMetaData* menu = submenu("New", kelvor::guibase::IIcon());
    menu->add(new WidgetMetaData(std::string("Data File"), widgetIcon(Type::data, true, false),
                                 QVariant(text(newDataMagic))));
    menu->add(new WidgetMetaData(std::string("Plot"), widgetIcon(Type::plot, true, false),
                                 QVariant(text(newPlotMagic))));
    if (TerminalModule* terminal = TerminalModule::instance())
        for (const QPointer<kelvor::GuiModule>& module : terminal->getGuiModulesSets())
            if (module)
                menu->add(new WidgetMetaData(utf8(module->setTypeDecsriptor()),
                                             iconFromPath(module->setIcon()),
                                             QVariant(module->newSetMagic())));
    return menu;
}

// Culls first, so opening the menu can shorten the list for good. Null when nothing is left, so
// that no empty submenu appears.
WidgetMetaData* WorkspaceDelegate::getRecentSubMenu()
{
    cullMRU();
    if (mru_.empty())
        return nullptr;
    WidgetMetaData* menu = submenu("Recent", kelvor::guibase::IIcon());
    for (const QString& magic : mru_) {
        // A file with unsaved changes gets a leading "*" in its name. The magic stays without it,
        // so the entry still opens the right file.
        if (magic.startsWith(text(editMagicPrefix)) &&
            modifiedInEditor(magic.mid(int(qstrlen(editMagicPrefix))))) {
            menu->add(new WidgetMetaData("*" + nameFromMagicString(magic),
                                         widgetIcon(typeFromMagicString(magic), true, false),
                                         QVariant(magic)));
            continue;
        }
        menu->add(magicStringToMetaData(magic));
    }
    return menu;
}

WidgetMetaData* WorkspaceDelegate::getRestoreSubMenu() const
{
    TerminalModule* terminal = TerminalModule::instance();
    if (!terminal)
        return nullptr;
    const kelvor::FileListModel_SavedStates& list = terminal->getSaveFileList();
    const QStringList open = list.getOpenFiles();
    // The first open file counts as the current state and gets the mark.
    const QString current = open.isEmpty() ? QString() : open.first();
    WidgetMetaData* menu = nullptr;
    for (const QString& path : list.getNames()) {
        // A name without a row in the list is not offered.
        if (list.findRow(path) < 0)
            continue;
        // Made at the first entry, so a list without usable names returns null instead of an empty
        // submenu.
        if (!menu)
            menu = submenu("Restore", widgetIcon(Type::restore, true, false));
        menu->add(
            new WidgetMetaData(utf8(QFileInfo(path).fileName()),
                               widgetIcon(path == current ? Type::exists : Type::none, true, false),
                               QVariant(text(saveFileMagicPrefix) + path)));
    }
    return menu;
}

WidgetMetaData* WorkspaceDelegate::getDataFilesSubMenu(const QString& currentMagic) const
{
    EditorModule* editor = EditorModule::instance();
    if (!editor)
        return nullptr;
    WidgetMetaData* menu = nullptr;
    for (const QString& path : editor->getDataFileNames()->getAllUnbrokenFiles()) {
        if (!menu)
            menu = submenu("Data Files", widgetIcon(Type::data, true, false));
        // The payload keeps the full path while the entry shows the file name, so two files called
        // run.dat in different folders look the same but open correctly.
        const QString payload = text(editMagicPrefix) + path;
        const QString marker = modifiedInEditor(path) ? QStringLiteral("*") : QString();
        menu->add(new WidgetMetaData(utf8(marker + QFileInfo(path).fileName()),
                                     markIcon(payload, currentMagic), QVariant(payload)));
    }
    return menu;
}

WidgetMetaData* WorkspaceDelegate::getPlotsSubMenu(const QString& currentMagic) const
{
    IPlotCommands* plots = IPlotCommands::global_;
    if (!plots)
        return nullptr;
    WidgetMetaData* menu = nullptr;
    for (const QString& name : plots->getPlotNames()) {
        if (!menu)
            menu = submenu("Plots", widgetIcon(Type::plot, true, false));
        // Built just as widgetToMagicString() builds it; markIcon() depends on the two being
        // equal.
        const QString payload = text(plotMagicPrefix) + name;
        menu->add(
            new WidgetMetaData(utf8(name), markIcon(payload, currentMagic), QVariant(payload)));
    }
    return menu;
}

WidgetMetaData* WorkspaceDelegate::getSetsSubMenu(const QString& currentMagic) const
{
    TerminalModule* terminal = TerminalModule::instance();
    if (!terminal)
        return nullptr;
    WidgetMetaData* menu = nullptr;
    for (const QPointer<kelvor::GuiModule>& module : terminal->getGuiModulesSets()) {
        if (!module)
            continue;
        // The sets of all modules share one submenu; the plugin name in front of the payload tells
        // equal set names apart.
        for (const QString& name : module->getSetList()) {
            if (!menu)
                menu = submenu("Sets", widgetIcon(Type::geometry, true, false));
            const QString payload = module->getPluginName() + name;
            menu->add(
                new WidgetMetaData(utf8(name), markIcon(payload, currentMagic), QVariant(payload)));
        }
    }
    return menu;
}

// Builds the tile menu: the base entries, the model, the commands, the recent and restore lists,
// then the data files, plots and sets. The kind shown in the current tile comes last and unfolded,
// the other kinds as submenus. Pushed entries are raw pointers handed over to the list.
void WorkspaceDelegate::widgetsMenuItems(std::vector<const WidgetMetaData*>& items,
                                         const QWidget* current)
{
    TiledViewerDelegate::widgetsMenuItems(items, current);
    items.push_back(getModelMenuItem());
    items.push_back(WidgetMetaData::separator());
    items.push_back(getNewSubMenu());
    items.push_back(new WidgetMetaData(std::string("Open/Import..."), kelvor::guibase::IIcon(),
                                       QVariant(text(openMenuMagic))));
    if (WidgetMetaData* recent = getRecentSubMenu())
        items.push_back(recent);
    if (WidgetMetaData* restore = getRestoreSubMenu()) {
        items.push_back(WidgetMetaData::separator());
        items.push_back(restore);
    }
    const QString currentMagic = widgetToMagicString(current);
    // Held by unique_ptr because a menu is either handed over whole or unfolded and then
    // discarded.
    std::unique_ptr<WidgetMetaData> dataFiles(getDataFilesSubMenu(currentMagic));
    std::unique_ptr<WidgetMetaData> plots(getPlotsSubMenu(currentMagic));
    std::unique_ptr<WidgetMetaData> sets(getSetsSubMenu(currentMagic));

    // The current tile's kind.
    enum class Kind { plot, editor, set, other } kind = Kind::other;
    // The same order of tests as in widgetToMagicString(): plot, editor, then the page of a set
    // module.
    if (kelvor::IPage* page = pageOf(current)) {
        if (dynamic_cast<IPlotPage*>(page)) {
            kind = Kind::plot;
        } else if (dynamic_cast<EditorPage*>(page)) {
            kind = Kind::editor;
        } else if (TerminalModule* terminal = TerminalModule::instance()) {
            for (const QPointer<kelvor::GuiModule>& module : terminal->getGuiModulesSets())
                if (module && WorkspaceUtils::findPageOfType(module, viewer_) == page)
                    kind = Kind::set;
        }
    }
    // Unfolding brings its own separator. If the current tile is a plot and plots are the one menu
    // there is, count and flag are both 1 and none is added here; with data files as well, 2
    // differs from 1 and the submenus get one.
    const int count = int(bool(dataFiles)) + int(bool(plots)) + int(bool(sets));
    const int flag = kind == Kind::other ? 0 : 1;
    if (count != flag)
        items.push_back(WidgetMetaData::separator());

    // release() passes ownership to the list and leaves the pointer empty.
    auto append = [&items](std::unique_ptr<WidgetMetaData>& menu) {
        if (menu)
            items.push_back(menu.release());
    };
    // The nested entries are copied because the menu they came from is discarded right after.
    auto flatten = [&items](std::unique_ptr<WidgetMetaData>& menu) {
        if (!menu)
            return;
        items.push_back(WidgetMetaData::separator());
        for (const WidgetMetaData* nested : menu->nested())
            items.push_back(new WidgetMetaData(*nested));
        menu.reset();
    };
    switch (kind) {
    case Kind::plot:
        append(dataFiles);
        append(sets);
        flatten(plots);
        break;
    case Kind::editor:
        append(plots);
        append(sets);
        flatten(dataFiles);
        break;
    case Kind::set:
        append(dataFiles);
        append(plots);
        flatten(sets);
        break;
    case Kind::other:
        append(dataFiles);
        append(plots);
        append(sets);
        break;
    }
}

// Readies a dock for the viewer and returns it; the tile itself is placed by the caller.
QWidget* WorkspaceDelegate::place(kelvor::KelvorDockWidget* dock)
{
    connectDockWidget(dock);
    dock->setInTiledViewer();
    return dock;
}

// For entries that yield no widget: the magic leaves the recent list and the null result tells the
// caller there is nothing to place.
QWidget* WorkspaceDelegate::drop(const WidgetMetaData& item)
{
    removeFromMRU(&item);
    return nullptr;
}

// Turns a menu entry into the dock to place, or null. Fixed commands are tested first, then new
// sets, restore, plots and data files by prefix; what remains is tried as a set, a tile's tab name
// and a pane action. A new kind of payload must be tested before that last group.
QWidget* WorkspaceDelegate::getWidgetFromMenuItem(const WidgetMetaData& item)
{
    const QString payload = item.magic().toString();
    TerminalModule* terminal = TerminalModule::instance();
    if (payload == text(openMenuMagic)) {
        if (window_)
            window_->onFileOpenItem();
        return drop(item);
    }
    if (payload == text(newPlotMagic)) {
        QString name;
        if (IPlotCommands* plots = IPlotCommands::global_)
            if (plots->createAndName(&name) && window_)
                Q_EMIT window_->kelvorMainCreatedPlotAndOpen(name);
        return drop(item);
    }
    if (payload == text(newDataMagic)) {
        // The editor module makes the file itself; no dock is returned from here.
        if (EditorModule* editor = EditorModule::instance())
            editor->newDataFile(QString(), QString());
        return drop(item);
    }
    // findNewMagic() fills module with the set module to open, which the if statement keeps local
    // to this branch.
    if (QString module; terminal && terminal->findNewMagic(payload, module)) {
        kelvor::KelvorDockWidget* dock = WorkspaceUtils::openNewOne(viewer_, module);
        return dock ? place(dock) : drop(item);
    }
    if (payload.startsWith(text(saveFileMagicPrefix))) {
        if (terminal)
            terminal->executeRestore(payload.mid(int(qstrlen(saveFileMagicPrefix))));
        return drop(item);
    }
    if (payload.startsWith(text(plotMagicPrefix))) {
        const QString name = payload.mid(int(qstrlen(plotMagicPrefix)));
        // A plot that already has a tile is returned as it is, without being prepared or connected
        // again.
        if (kelvor::KelvorDockWidget* shown = findPlotInWorkspace(name))
            return shown;
        IPlotCommands* plots = IPlotCommands::global_;
        kelvor::IPage* page = plots ? plots->prepareFromStream(name) : nullptr;
        // The entry stays in the recent list: culling takes it out once the plot is gone.
        if (!page)
            return nullptr;
        // The control panel entry may have been hidden when the tile was last closed, so it is
        // shown again.
        if (QWidget* entry = page->getEntry())
            entry->show();
        if (terminal) {
            kelvor::FileListModel_Plots& list = terminal->getMutablePlotsList();
            // The row is looked up by plot name; a plot that is not in the list has no state to
            // change.
            if (const int row = list.findRow(name); row >= 0)
                list.setState(row, kelvor::FileData::Opened);
        }
        if (window_)
            Q_EMIT window_->kelvorMainOpenedPlot(name);
        kelvor::KelvorDockWidget* dock = page->getKelvorDock();
        return dock ? place(dock) : drop(item);
    }
    if (payload.startsWith(text(editMagicPrefix))) {
        // Made absolute before the search, so a relative path finds the editor page already open
        // for that file.
        const QString path =
            QFileInfo(payload.mid(int(qstrlen(editMagicPrefix)))).absoluteFilePath();
        if (kelvor::KelvorDockWidget* shown = findEditorInWorkspace(path))
            return shown;
        EditorModule* editor = EditorModule::instance();
        EditorPage* page = editor ? editor->prepare(path) : nullptr;
        // As with plots, a file that cannot be prepared keeps its recent entry until culling finds
        // it gone.
        if (!page)
            return nullptr;
        kelvor::KelvorDockWidget* dock = page->getKelvorDock();
        return dock ? place(dock) : drop(item);
    }
    // A set, a named tile or a pane.
    kelvor::KelvorDockWidget* dock = openSet(payload);
    // Brings up the views of the set list the payload belongs to, whether or not openSet() gave a
    // dock.
    if (kelvor::FileListModel_Sets* list =
            terminal ? terminal->getMutableSetsList(payload) : nullptr)
        for (QTreeView* view : list->getViewList())
            if (view)
                view->setVisible(true);
    if (dock)
        return place(dock);
    // Unlike plots and editors found in the viewer, this dock goes through place() again;
    // connectDockWidget() disconnects first, so its signals are not doubled.
    if (kelvor::KelvorDockWidget* named = findNamedWidgetInWorkspace(payload))
        return place(named);
    for (kelvor::PaneAction* action : kelvor::PaneAction::getList()) {
        if (!action || action->name() != payload)
            continue;
        // The dock is fetched after prepare(), which must therefore come first.
        action->prepare();
        auto* paneDock = qobject_cast<kelvor::KelvorDockWidget*>(action->getDock());
        return paneDock ? place(paneDock) : drop(item);
    }
    return drop(item);
}

QWidget* WorkspaceDelegate::getWidgetFromMenuItem(const QString& magic)
{
    // The temporary entry has to live until the call returns, as it is passed by reference.
    std::unique_ptr<WidgetMetaData> item(magicStringToMetaData(magic));
    return getWidgetFromMenuItem(*item);
}

// Builds a page, its dock and its control panel entry for an empty tile. The dock is left hidden;
// placeholderAdded() shows it once it is in the viewer.
QWidget* WorkspaceDelegate::getPlaceholder()
{
    // Static, so numbers run on across all delegates and are not reused: "Placeholder #1",
    // "Placeholder #2" and so on.
    static int counter = 1;
    auto* page = new PlaceholderPage(viewer_, window_);
    page->finishConstruction();
    auto* dock = new kelvor::KelvorDockWidget(page, window_);
    page->useDockWidget();
    dock->hide();
    auto* entry = new ControlPanelEntryPlaceholder(page, nullptr);
    page->setPanel(entry);
    // Without a control panel to take the entry, the page becomes its parent, so the entry is
    // deleted along with the page.
    if (kelvor::ControlPanel2* panel = kelvor::ControlPanel2::global_)
        panel->addEntry(entry);
    else
        entry->setParent(page);
    const QString title = QStringLiteral("Placeholder #%1").arg(counter++);
    page->setPageTitle(title);
    // The object name differs from the page title by its ending; the number makes it unique among
    // placeholders.
    dock->setObjectName(title + QStringLiteral(" dock"));
    dock->setInTiledViewer();
    connectDockWidget(dock);
    return dock;
}

// Pairs a set module's plugin name with the start of its page names; nameTile() hands them to
// TiledViewer::tileKey().
std::vector<QPair<QString, QString>> WorkspaceDelegate::getSetMagics() const
{
    std::vector<QPair<QString, QString>> pairs;
    if (TerminalModule* terminal = TerminalModule::instance())
        for (const QPointer<kelvor::GuiModule>& module : terminal->getGuiModulesSets())
            if (module)
                pairs.emplace_back(module->getPluginName(), module->pageStartName());
    return pairs;
}

// The recent list holds what is not on show, so a widget leaves it on entering a tile;
// widgetRemoved() puts it back.
void WorkspaceDelegate::widgetAdded(QWidget& w)
{
    std::unique_ptr<WidgetMetaData> item(widgetToMetaData(&w));
    removeFromMRU(item.get());
    nameTile(w);
    w.show();
}

// Sets the object name and the "extension" property from what the dock shows. Pane docks take
// their action's name twice, so "Model" becomes "Model_Model"; others get a key made from their
// magic string.
void WorkspaceDelegate::nameTile(QWidget& w) const
{
    auto* dock = qobject_cast<kelvor::KelvorDockWidget*>(&w);
    if (!dock)
        return;
    QString name;
    for (kelvor::PaneAction* action : kelvor::PaneAction::getList())
        if (action && action->getDock() == dock)
            name = action->name() + QLatin1Char('_') + action->name();
    QString extension;
    if (name.isEmpty()) {
        // A plot page without properties names no plot: its dock keeps its name.
        std::unique_ptr<WidgetMetaData> item(widgetToMetaData(dock));
        if (!item || item->menuName().empty())
            return;
        const QString magic = item->magic().toString();
        name = TiledViewer::tileKey(magic, QString::fromStdString(item->menuName()),
                                    getSetMagics());
        // The layout record keeps an editor's extension apart: "Editor_run" with "dat".
        if (magic.startsWith(text(editMagicPrefix))) {
            // Splits at the last dot: "Editor_a.b.dat" becomes "Editor_a.b" with "dat". A name
            // without a dot stays whole.
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0) {
                extension = name.mid(dot + 1);
                name.truncate(dot);
            }
        }
    }
    dock->setObjectName(name);
    // In Qt an invalid QVariant removes a dynamic property, so no extension is left from an
    // earlier name.
    dock->setProperty("extension", extension.isEmpty() ? QVariant() : QVariant(extension));
}

// Names afresh the tiles the viewer tracks; widgets it does not track keep their names.
void WorkspaceDelegate::nameTiles() const
{
    if (viewer_)
        viewer_->operateOnTiledWidgets([this](QWidget* w) {
            if (w && viewer_->isaTrackedWidget(*w))
                nameTile(*w);
        });
}

bool WorkspaceDelegate::canWidgetBeRemoved(QWidget& w)
{
    kelvor::IPage* page = pageOf(&w);
    // The page decides; a widget without a page cannot be removed this way.
    return page && page->canClose();
}

// Undoes what opening did, by kind of page: an editor is closed by its module, a plot is hidden by
// the window, and other pages have their set marked closed and their dock destroyed.
void WorkspaceDelegate::widgetRemoved(QWidget& w)
{
    // Read first, because the name and magic come from the page, which the steps below may close.
    std::unique_ptr<WidgetMetaData> item(widgetToMetaData(&w));
    addToMRU(item.get());
    auto* dock = qobject_cast<kelvor::KelvorDockWidget*>(&w);
    // Must come before the closing steps: a hide or destroy signal from the dock would otherwise
    // run onHide() and try to remove the tile a second time.
    disconnectDockWidget(dock);
    kelvor::IPage* page = pageOf(&w);
    if (!page)
        return;
    if (dynamic_cast<EditorPage*>(page)) {
        if (QWidget* entry = page->getEntry())
            entry->hide();
        if (EditorModule* editor = EditorModule::instance())
            editor->closeDataFileWidget(&w);
        return;
    }
    if (dynamic_cast<IPlotPage*>(page)) {
        // The plot module keeps the plot hidden; its dock stays parked in the viewer.
        if (window_)
            window_->hidePlot(dock);
        return;
    }
    // The set's state is changed while the page is still there to identify it; destroying the dock
    // comes last.
    WorkspaceUtils::setSetState(page, kelvor::FileData::Closed);
    if (dock)
        dock->onDestroy();
}

void WorkspaceDelegate::placeholderAdded(QWidget& w) { w.show(); }

void WorkspaceDelegate::placeholderRemoved(QWidget& w)
{
    TiledViewerDelegate::placeholderRemoved(w);
    disconnectDockWidget(qobject_cast<kelvor::KelvorDockWidget*>(&w));
}

// Moves the keyboard focus to the tile, then lets the page take over and marks its selector
// button. widgetLostViewFocus() is the counterpart and restores the plain style.
void WorkspaceDelegate::widgetGotViewFocus(QWidget& w)
{
    w.setFocus(Qt::OtherFocusReason);
    kelvor::IPage* page = pageOf(&w);
    if (!page)
        return;
    page->activate();
    page->gotViewFocus();
    setFocusStyle(w, *page, onFocus);
}

void WorkspaceDelegate::widgetLostViewFocus(QWidget& w)
{
    kelvor::IPage* page = pageOf(&w);
    if (!page)
        return;
    page->lostViewFocus();
    setFocusStyle(w, *page, offFocus);
}

// Disconnecting first keeps it to one connection for each signal, so a dock may be passed
// repeatedly and onHide() still runs once. Both closing and hiding the dock end there.
void WorkspaceDelegate::connectDockWidget(const kelvor::KelvorDockWidget* dock)
{
    if (!dock)
        return;
    disconnectDockWidget(dock);
    connect(dock, &kelvor::KelvorDockWidget::destroyDockWidget, this, &WorkspaceDelegate::onHide);
    connect(dock, &kelvor::KelvorDockWidget::hideDockWidget, this, &WorkspaceDelegate::onHide);
}

void WorkspaceDelegate::disconnectDockWidget(const kelvor::KelvorDockWidget* dock)
{
    // The null signal and slot stand for any, so this cuts every connection from the dock to this
    // delegate, including ones made elsewhere.
    if (dock)
        disconnect(dock, nullptr, this, nullptr);
}

// Runs when a dock is hidden or destroyed from outside the viewer, and takes its tile away.
void WorkspaceDelegate::onHide(kelvor::KelvorDockWidget* dock)
{
    if (!dock)
        return;
    // Done first, since removing the tile can hide the dock again and would call this slot from
    // within itself.
    disconnectDockWidget(dock);
    if (kelvor::IPage* page = dock->getPage())
        if (QWidget* entry = page->getEntry())
            entry->hide();
    // Placeholders are asked for separately; a dock in neither group has no tile to remove.
    if (viewer_ && (viewer_->widgetInViewer(*dock) || viewer_->placeholderInViewer(*dock)))
        viewer_->removeTileWithWidget(*dock);
}

// The signal carries the bare plot name, so the prefix is added to match the stored entry.
void WorkspaceDelegate::plotDeleted(const QString& name)
{
    removeMagicFromMRU(text(plotMagicPrefix) + name);
}

void WorkspaceDelegate::dataFileRemoved(const QString& fullPath)
{
    removeMagicFromMRU(text(editMagicPrefix) + fullPath);
}

// A set's full name already starts with its module's magic and is used as it comes.
void WorkspaceDelegate::setDeleted(const QString& fullName) { removeMagicFromMRU(fullName); }

// Connects to the modules that exist at the time of the call, so it belongs after they are loaded.
// The unique connections make a second call harmless and let it pick up modules that have appeared
// since.
void WorkspaceDelegate::loadingComplete()
{
    // The plot signals come as a plain QObject, so the connection goes by name. The compiler does
    // not check it: renaming plotDeleted or its argument type breaks it at run time.
    if (IPlotCommands* plots = IPlotCommands::global_)
        if (QObject* signals_ = plots->plotSignals())
            connect(signals_, SIGNAL(plotDestroyed(QString)), this, SLOT(plotDeleted(QString)),
                    Qt::UniqueConnection);
    if (EditorModule* editor = EditorModule::instance())
        connect(editor, &EditorModule::dataFileRemoved, this, &WorkspaceDelegate::dataFileRemoved,
                Qt::UniqueConnection);
    if (TerminalModule* terminal = TerminalModule::instance())
        connect(terminal, &TerminalModule::setDeleted, this, &WorkspaceDelegate::setDeleted,
                Qt::UniqueConnection);
}

// Opens a set by its full name and returns the dock of its page, or null when the name has no
// known module. A page already in use switches to the set at once; a new page has to wait until it
// is placed.
kelvor::KelvorDockWidget* WorkspaceDelegate::openSet(const QString& fullName)
{
    TerminalModule* terminal = TerminalModule::instance();
    const QString magic = terminal ? terminal->getMagicFromFullName(fullName) : QString();
    if (magic.isEmpty())
        return nullptr;
    // What follows the magic is the set's own name: "guigeompaneSet1" leaves "Set1".
    const QString setName = fullName.mid(magic.size());
    kelvor::GuiModule* module = WorkspaceUtils::getGuiModule(magic);
    if (!module)
        return nullptr;
    const QPair<kelvor::IPage*, bool> found =
        WorkspaceUtils::findOrCreatePageOfType(module, viewer_);
    kelvor::IPage* page = found.first;
    if (!page)
        return nullptr;
    kelvor::KelvorDockWidget* dock = page->getKelvorDock();
    // The second member is true for a page that was just created.
    if (!found.second) {
        page->openSet(setName);
        // The page shows one set at a time: those of this module are marked closed first, then the
        // new one opened. The other order would close the new one as well.
        WorkspaceUtils::setSetStateStarting(magic, kelvor::FileData::Closed);
        WorkspaceUtils::setSetState(fullName, kelvor::FileData::Opened);
        return dock;
    }
    if (!dock)
        return nullptr;
    connectDockWidget(dock);
    dock->setInTiledViewer();
    if (viewer_) {
        // Once, when the caller's placement of the new page completes. The dock is watched:
        // it may be gone by then.
        auto connection = std::make_shared<QMetaObject::Connection>();
        // Becomes null when the dock is destroyed, unlike a captured raw pointer. The connection
        // is held in a shared_ptr because the lambda needs it for disconnecting, yet connect()
        // returns it only after the lambda is made.
        QPointer<kelvor::KelvorDockWidget> guard(dock);
        *connection = connect(viewer_, &TiledViewer::replaceWidgetWithWidgetComplete, this,
                              [connection, guard, fullName, magic, setName]() {
                                  // Cut at the first signal, so later replacements in the viewer
                                  // do not open this set again.
                                  disconnect(*connection);
                                  if (!guard || !guard->getPage())
                                      return;
                                  guard->getPage()->openSet(setName);
                                  TerminalModule* t = TerminalModule::instance();
                                  // The set is added to the list if it has no row yet, before its
                                  // state is set to opened below.
                                  if (kelvor::FileListModel_Sets* list =
                                          t ? t->getMutableSetsList(fullName) : nullptr;
                                      list && list->findRow(fullName) < 0)
                                      list->addFile(fullName);
                                  WorkspaceUtils::setSetState(fullName, kelvor::FileData::Opened);
                              });
    }
    return dock;
}

// Finds the tile by tab name among plot pages alone, so a set or pane with the same name is not
// mistaken for the plot.
kelvor::KelvorDockWidget* WorkspaceDelegate::findPlotInWorkspace(const QString& name) const
{
    kelvor::KelvorDockWidget* found = nullptr;
    if (!viewer_)
        return nullptr;
    viewer_->operateOnTiledWidgets([&](QWidget* w) {
        auto* dock = qobject_cast<kelvor::KelvorDockWidget*>(w);
        kelvor::IPage* page = dock ? dock->getPage() : nullptr;
        // The walk over the tiles is not stopped early; testing found keeps the first match.
        if (!found && page && dynamic_cast<IPlotPage*>(page) && page->getTabName() == name)
            found = dock;
    });
    return found;
}

// The editor module knows the page for a path, but that page may have no tile, so its dock is then
// looked for among the viewer's widgets.
kelvor::KelvorDockWidget* WorkspaceDelegate::findEditorInWorkspace(const QString& fullPath) const
{
    EditorModule* editor = EditorModule::instance();
    EditorPage* page = editor && viewer_ ? editor->getIfExists(fullPath) : nullptr;
    kelvor::KelvorDockWidget* dock = page ? page->getKelvorDock() : nullptr;
    if (!dock)
        return nullptr;
    for (const QWidget* w : viewer_->allWidgetsInViewer())
        if (w == dock)
            return dock;
    return nullptr;
}

// Compares tab names regardless of the kind of page, so a plot or editor tile with that name
// matches too. The first match wins; null without a viewer.
kelvor::KelvorDockWidget* WorkspaceDelegate::findNamedWidgetInWorkspace(const QString& name) const
{
    kelvor::KelvorDockWidget* found = nullptr;
    if (!viewer_)
        return nullptr;
    viewer_->operateOnTiledWidgets([&](QWidget* w) {
        auto* dock = qobject_cast<kelvor::KelvorDockWidget*>(w);
        if (!found && dock && dock->getPage() && dock->getPage()->getTabName() == name)
            found = dock;
    });
    return found;
}

} // namespace kelvorxd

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

#include <QtCore/QFileInfo>
#include <QtWidgets/QDockWidget>

#include <algorithm>
#include <memory>

namespace kelvorxd {

namespace {
const char* const openMenuMagic = "Open_dotdotdot";
const char* const newPlotMagic = "New_Plot";
const char* const newDataMagic = "New_Data";
const char* const plotMagicPrefix = "Plot ";
const char* const editMagicPrefix = "Edit ";
const char* const buildingBlocksModuleMagic = "BuildingBlocks";
const char* const geometryModuleMagic = "guigeompane";
const char* const sketchModuleMagic = "Extruder";
const char* const modelMagic = "Model";
const char* const saveFileMagicPrefix = "Restore ";
const char* const setWarning = "set warning";

QString text(const char* s) { return QString::fromLatin1(s); }

kelvor::IPage* pageOf(const QWidget* widget)
{
    auto* dock = qobject_cast<const kelvor::KelvorDockWidget*>(widget);
    return dock ? dock->getPage() : nullptr;
}

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }
} // namespace

const char* const WorkspaceDelegate::notFoundMagic = "^%$ Not Found";
const char* const WorkspaceDelegate::onFocus =
    "QPushButton#SelectorButtonWithStyle {text-align: left; text-decoration: underline; font: "
    "italic; font-weight: bold; color: blue; border: none;}";
const char* const WorkspaceDelegate::offFocus =
    "QPushButton#SelectorButtonWithStyle {text-align: left; font: normal; font-weight: normal; "
    "color: black; border: none;}";

WorkspaceDelegate::WorkspaceDelegate(KelvorMainWindow* window) : window_(window)
{
    // Menu-only payloads, used by the tile menus.
    Q_UNUSED(openMenuMagic)
    Q_UNUSED(newPlotMagic)
    Q_UNUSED(newDataMagic)
    Q_UNUSED(saveFileMagicPrefix)
    Q_UNUSED(setWarning)
}

WorkspaceDelegate::~WorkspaceDelegate() { mru_.clear(); }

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

std::string WorkspaceDelegate::nameFromMagicString(const QString& magic)
{
    switch (typeFromMagicString(magic)) {
    case WorkspaceType::plot:
        return utf8(magic.mid(int(qstrlen(plotMagicPrefix))));
    case WorkspaceType::data:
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

QString WorkspaceDelegate::widgetToMagicString(const QWidget* widget) const
{
    kelvor::IPage* page = pageOf(widget);
    if (!page)
        return text(notFoundMagic);
    if (auto* plotPage = dynamic_cast<IPlotPage*>(page))
        return text(plotMagicPrefix) + (plotPage->hasProperties() ? plotPage->getName() : QString());
    if (auto* editor = dynamic_cast<EditorPage*>(page))
        return text(editMagicPrefix) + editor->getFullFileName();
    if (TerminalModule* terminal = TerminalModule::instance()) {
        for (const QPointer<kelvor::GuiModule>& module : terminal->getGuiModulesSets()) {
            if (module && WorkspaceUtils::findPageOfType(module, viewer_) == page)
                return module->getPluginName() + page->getTabName();
        }
    }
    return text(notFoundMagic);
}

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
            const WorkspaceType icon = plugin == text(sketchModuleMagic)           ? WorkspaceType::sketch
                                       : plugin == text(buildingBlocksModuleMagic) ? WorkspaceType::blocks
                                                                                   : WorkspaceType::geometry;
            return new WidgetMetaData(utf8(tab), widgetIcon(icon, false, false),
                                      QVariant(plugin + tab));
        }
    }
    if (tab == text(modelMagic))
        return new WidgetMetaData(std::string(modelMagic),
                                  widgetIcon(WorkspaceType::model, false, false),
                                  QVariant(text(modelMagic)));
    return nullptr;
}

WidgetMetaData* WorkspaceDelegate::magicStringToMetaData(const QString& magic) const
{
    return new WidgetMetaData(nameFromMagicString(magic),
                              widgetIcon(typeFromMagicString(magic), true, false), QVariant(magic));
}

bool WorkspaceDelegate::widgetExists(const QString& magic) const
{
    switch (typeFromMagicString(magic)) {
    case WorkspaceType::plot: {
        IPlotCommands* plots = IPlotCommands::global_;
        return plots &&
               plots->getPlotNames().contains(QString::fromStdString(nameFromMagicString(magic)),
                                              Qt::CaseSensitive);
    }
    case WorkspaceType::data: {
        EditorModule* editor = EditorModule::instance();
        return editor && editor->getDataFileNames()->getAllUnbrokenFiles().contains(
                             magic.mid(int(qstrlen(editMagicPrefix))), Qt::CaseSensitive);
    }
    case WorkspaceType::model:
        return true;
    case WorkspaceType::geometry:
    case WorkspaceType::blocks:
    case WorkspaceType::sketch: {
        TerminalModule* terminal = TerminalModule::instance();
        kelvor::FileListModel_Sets* list = terminal ? terminal->getMutableSetsList(magic) : nullptr;
        return list && list->findRow(magic) >= 0;
    }
    default:
        break;
    }
    return false;
}

void WorkspaceDelegate::addToMRU(const WidgetMetaData* item, bool log)
{
    if (mruSuspend_ || !item || item->menuName().empty())
        return;
    addMagicToMRU(item->magic().toString(), log);
}

void WorkspaceDelegate::removeFromMRU(const WidgetMetaData* item, bool log)
{
    removeMagicFromMRU(item ? item->magic().toString() : QString(), log);
}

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
    if (mruSuspend_)
        return;
    mru_.erase(std::remove(mru_.begin(), mru_.end(), magic), mru_.end());
}

void WorkspaceDelegate::cullMRU()
{
    mru_.erase(std::remove_if(mru_.begin(), mru_.end(),
                              [this](const QString& magic) { return !widgetExists(magic); }),
               mru_.end());
}

void WorkspaceDelegate::reset() { mru_.clear(); }

void WorkspaceDelegate::save(kelvor::Archive2& a) const
{
    if (mru_.empty())
        return;
    a.save("MRUMagic", mru_);
}

bool WorkspaceDelegate::restore(kelvor::Archive2& a, unsigned long long label)
{
    if (label != kelvor::Label("MRUMagic").encode_)
        return false;
    std::vector<QString> stored;
    a.restore(stored);
    mru_.clear();
    for (const QString& magic : stored) {
        if (std::find(mru_.begin(), mru_.end(), magic) == mru_.end())
            mru_.push_back(magic);
        if (mru_.size() == mruLimit)
            break;
    }
    return true;
}

QWidget* WorkspaceDelegate::getWidgetFromMenuItem(const WidgetMetaData& item)
{
    Q_UNUSED(item)
    return nullptr;
}

QWidget* WorkspaceDelegate::getWidgetFromMenuItem(const QString& magic)
{
    Q_UNUSED(magic)
    return nullptr;
}

QWidget* WorkspaceDelegate::getPlaceholder()
{
    static int counter = 1;
    auto* page = new PlaceholderPage(viewer_, window_);
    page->finishConstruction();
    auto* dock = new kelvor::KelvorDockWidget(page, window_);
    page->useDockWidget();
    dock->hide();
    auto* entry = new ControlPanelEntryPlaceholder(page, nullptr);
    page->setPanel(entry);
    if (kelvor::ControlPanel2* panel = kelvor::ControlPanel2::global_)
        panel->addEntry(entry);
    else
        entry->setParent(page);
    const QString title = QStringLiteral("Placeholder #%1").arg(counter++);
    page->setPageTitle(title);
    dock->setObjectName(title + QStringLiteral(" dock"));
    dock->setInTiledViewer();
    connectDockWidget(dock);
    return dock;
}

std::vector<QPair<QString, QString>> WorkspaceDelegate::getSetMagics() const
{
    std::vector<QPair<QString, QString>> pairs;
    if (TerminalModule* terminal = TerminalModule::instance())
        for (const QPointer<kelvor::GuiModule>& module : terminal->getGuiModulesSets())
            if (module)
                pairs.emplace_back(module->getPluginName(), module->pageStartName());
    return pairs;
}

void WorkspaceDelegate::widgetAdded(QWidget& w)
{
    std::unique_ptr<WidgetMetaData> item(widgetToMetaData(&w));
    removeFromMRU(item.get());
    w.show();
}

bool WorkspaceDelegate::canWidgetBeRemoved(QWidget& w)
{
    kelvor::IPage* page = pageOf(&w);
    return page && page->canClose();
}

void WorkspaceDelegate::widgetRemoved(QWidget& w)
{
    std::unique_ptr<WidgetMetaData> item(widgetToMetaData(&w));
    addToMRU(item.get());
    auto* dock = qobject_cast<kelvor::KelvorDockWidget*>(&w);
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
        // The plot module keeps the plot; its dock stays parked in the viewer.
        return;
    }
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

void WorkspaceDelegate::widgetGotViewFocus(QWidget& w)
{
    w.setFocus(Qt::OtherFocusReason);
    kelvor::IPage* page = pageOf(&w);
    if (!page)
        return;
    page->activate();
    page->gotViewFocus();
    if (QWidget* widget = page->getWidget())
        widget->setStyleSheet(QString::fromLatin1(onFocus));
}

void WorkspaceDelegate::widgetLostViewFocus(QWidget& w)
{
    kelvor::IPage* page = pageOf(&w);
    if (!page)
        return;
    page->lostViewFocus();
    if (QWidget* widget = page->getWidget())
        widget->setStyleSheet(QString::fromLatin1(offFocus));
}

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
    if (dock)
        disconnect(dock, nullptr, this, nullptr);
}

void WorkspaceDelegate::onHide(kelvor::KelvorDockWidget* dock)
{
    if (!dock)
        return;
    disconnectDockWidget(dock);
    if (kelvor::IPage* page = dock->getPage())
        if (QWidget* entry = page->getEntry())
            entry->hide();
    if (viewer_ && (viewer_->widgetInViewer(*dock) || viewer_->placeholderInViewer(*dock)))
        viewer_->removeTileWithWidget(*dock);
}

void WorkspaceDelegate::plotDeleted(const QString& name)
{
    removeMagicFromMRU(text(plotMagicPrefix) + name);
}

void WorkspaceDelegate::dataFileRemoved(const QString& fullPath)
{
    removeMagicFromMRU(text(editMagicPrefix) + fullPath);
}

void WorkspaceDelegate::setDeleted(const QString& fullName) { removeMagicFromMRU(fullName); }

void WorkspaceDelegate::loadingComplete()
{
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

// The workspace's set functions and the set note.
#include "guilib/src/workspaceutils.h"

#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/tiledviewer.h"

#include "shared/src/settings.h"
#include "viewgrund/src/guimodule.h"
#include "viewgrund/src/ipage.h"
#include "viewgrund/src/kelvordockwidget.h"

#include <QtCore/QSettings>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace kelvorxd {

namespace {

const char* const windowGroup = "New Main Window 2";
const char* const setWarningKey = "set warning";

// The page search's wanted type and result, read by findWithType for each tile.
unsigned theType = 0;
// theType and foundOne carry a search's input and result, because findWithType takes nothing but a
// widget. findPageOfType sets both before each traversal.
kelvor::IPage* foundOne = nullptr;

void findWithType(QWidget* w)
{
    auto* dock = qobject_cast<kelvor::KelvorDockWidget*>(w);
    if (!dock)
        return;
    kelvor::IPage* page = dock->getPage();
    // A match doesn't end the traversal, so a later tile of the same type replaces an earlier one.
    if (page && page->getTType() == theType)
        foundOne = page;
}

// The group stays open on the returned object, so callers use bare keys such as "set warning".
// Each call makes its own QSettings, and the caller owns it.
std::unique_ptr<QSettings> windowSettings()
{
    auto settings = std::make_unique<QSettings>(
        QSettings::UserScope, QString::fromStdString(shared::Settings::globalOrganization()),
        QString::fromStdString(shared::Settings::globalApplication()));
    settings->beginGroup(QString::fromLatin1(windowGroup));
    return settings;
}

} // namespace

kelvor::GuiModule* WorkspaceUtils::getGuiModule(const QString& name)
{
    kelvor::GuiModuleList* list = kelvor::GuiModuleList::instance();
    if (!list)
        return nullptr;
    for (const auto& entry : *list) {
        // Containment, not equality, so a fragment of the registered name is enough. An empty name
        // is contained in every name and picks the first entry with a non-null module.
        if (entry.second && entry.first.contains(name, Qt::CaseSensitive))
            return entry.second;
    }
    return nullptr;
}

void WorkspaceUtils::setSetState(const QString& fullName, kelvor::FileData::State state)
{
    TerminalModule* terminal = TerminalModule::instance();
    if (!terminal)
        return;
    kelvor::FileListModel_Sets* list = terminal->getMutableSetsList(fullName);
    if (!list)
        return;
    // A set that isn't listed gives a negative row, and the call then changes nothing.
    const int row = list->findRow(fullName);
    if (row >= 0)
        list->setState(row, state);
}

void WorkspaceUtils::setSetStateStarting(const QString& magic, kelvor::FileData::State state)
{
    TerminalModule* terminal = TerminalModule::instance();
    if (!terminal)
        return;
    if (kelvor::FileListModel_Sets* list = terminal->getMutableSetsList(magic))
        list->setStateAllStarting(magic, state);
}

void WorkspaceUtils::setSetState(const kelvor::IPage* page, kelvor::FileData::State state)
{
    TerminalModule* terminal = TerminalModule::instance();
    if (!page || !terminal)
        return;
    const QString magic = terminal->pageTypeToMagic(page->getTType());
    if (magic.isEmpty())
        return;
    // The full name is the magic followed directly by the tab name: magic "M:" and tab "one" give
    // "M:one". openNewOne builds its names in the same way.
    setSetState(magic + page->getTabName(), state);
}

kelvor::IPage* WorkspaceUtils::findPageOfType(kelvor::GuiModule* module, TiledViewer* viewer)
{
    if (!module || !viewer)
        return nullptr;
    const unsigned type = module->getPageType();
    if (type == 0)
        return nullptr;
    theType = type;
    foundOne = nullptr;
    viewer->operateOnTiledWidgets(findWithType);
    return foundOne;
}

// True means only that no page was found. With a null module the result is a null page and true,
// so callers still check the pointer.
QPair<kelvor::IPage*, bool> WorkspaceUtils::findOrCreatePageOfType(kelvor::GuiModule* module,
                                                                  TiledViewer* viewer)
{
    if (kelvor::IPage* page = findPageOfType(module, viewer))
        return {page, false};
    return {module ? module->createPage() : nullptr, true};
}

kelvor::KelvorDockWidget* WorkspaceUtils::openNewOne(TiledViewer* viewer,
                                                    const QString& moduleName)
{
    kelvor::GuiModule* module = getGuiModule(moduleName);
    if (!module)
        return nullptr;
    // The name is asked for before a page is created or a list is changed, so cancelling leaves
    // everything as it was.
    const QString newName = module->askToCreateNewSet();
    if (newName.isEmpty())
        return nullptr;
    kelvor::IPage* page = findPageOfType(module, viewer);
    if (!page)
        page = module->createPage();
    if (SetWarningDialog::showSetWarning()) {
        auto* note = new SetWarningDialog(KelvorMainWindow::instance());
        // open() returns at once, so the set is started while the note is still showing. The note
        // deletes itself when it finishes.
        note->open();
    }
    const QString fullName = moduleName + newName;
    if (TerminalModule* terminal = TerminalModule::instance()) {
        if (kelvor::FileListModel_Sets* list = terminal->getMutableSetsList(moduleName)) {
            // The entry has to be listed before setSetState below, which looks up its row by full
            // name.
            list->addFile(fullName);
            for (QTreeView* view : list->getViewList())
                if (view)
                    view->setVisible(true);
        }
    }
    // Closing comes first: the new full name also starts with moduleName, so the reverse order
    // would close the new set again.
    setSetStateStarting(moduleName, kelvor::FileData::Closed);
    setSetState(fullName, kelvor::FileData::Opened);
    return page ? page->getKelvorDock() : nullptr;
}

QString SetWarningDialog::noteText()
{
#if KELVOR_DIM == 2
    // The first string ends in a line break and join adds another, which leaves a blank line under
    // the heading.
    return QStringList{QStringLiteral("IMPORTANT NOTE:\n"),
                       QStringLiteral("\tSketch sets are saved/restored with the model state "
                                      "(save file).\n\n")}
        .join(QLatin1Char('\n'));
#else
    return QStringList{QStringLiteral("IMPORTANT NOTE:\n"),
                       QStringLiteral("\tGeometry sets, sketch sets, and building blocks sets"),
                       QStringLiteral("\tare saved/restored with the model state (save file).\n\n")}
        .join(QLatin1Char('\n'));
#endif
}

SetWarningDialog::SetWarningDialog(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(noteText(), this);
    layout->addWidget(label);
    label->show();
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    auto* check = new QCheckBox(QStringLiteral("Do not show this again"), this);
    check->setChecked(false);
    connect(check, &QCheckBox::toggled, this, [this](bool on) { turnOff_ = on; });
    row->addWidget(check);
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    // finished is emitted for OK and for Escape alike, so either way leads to deleteLater. The
    // dialog must therefore be created with new, as openNewOne does.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

SetWarningDialog::~SetWarningDialog()
{
    // Written however the note was closed: with the box unticked it stores true, with it ticked
    // false. A tick counts even without OK.
    windowSettings()->setValue(QString::fromLatin1(setWarningKey), !turnOff_);
}

bool SetWarningDialog::showSetWarning()
{
    const std::unique_ptr<QSettings> settings = windowSettings();
    // A missing value would convert to false and suppress the note on a first run, so absence is
    // tested separately.
    if (!settings->contains(QString::fromLatin1(setWarningKey)))
        return true;
    return settings->value(QString::fromLatin1(setWarningKey)).toBool();
}

} // namespace kelvorxd

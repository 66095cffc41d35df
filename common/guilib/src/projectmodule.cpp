// The project module: the pane, the record, the options tab and the GUI commands.
#include "guilib/src/projectmodule.h"

#include "guilib/src/editormodule.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/projectoptions.h"
#include "guilib/src/projectpage.h"
#include "guilib/src/projecttreewidget.h"

#include "base/src/baseexception.h"
#include "guiengine/src/claimprogram.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/mainwindow.h"
#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

namespace kelvorxd {

using kelvor::Archive2;
using kelvor::Label;

ProjectModule* ProjectModule::global_ = nullptr;
ProjectModule::MovieData ProjectModule::movieData_;
std::function<void(kelvor::OptionsDialog*)> ProjectModule::optionsRunner_;
std::function<QString()> ProjectModule::toolsFolder_;

namespace {

// Older records kept each file list in one string, the entries separated by U+0001.
constexpr uint64_t olderResultFilesLabel = Label("resultFiles").encode_;
constexpr uint64_t olderSaveFilesLabel = Label("saveFiles").encode_;
constexpr uint64_t olderPlotsLabel = Label("plots").encode_;
// Older records ended with this label; the project is not modified by reading it.
constexpr uint64_t olderResetLabel = Label("movieReset").encode_;

void saveList(Archive2& archive, const Label& label, const QStringList& list)
{
    archive.saveLabel(label);
    archive.addDivider();
    {
        Archive2::ArraySave array(archive, uint64_t(list.size()), Archive2::Type::QString,
                                  Archive2::Auto);
        for (const QString& s : list)
            archive.save(Label(), s); // divider, the string, count

    }
    archive.addCount();
}

bool restoreList(Archive2& archive, QStringList* list)
{
    list->clear();
    archive.startArrayRestore();
    while (archive.checkArray()) {
        QString s;
        if (!archive.restore(s))
            return false;
        list->append(s);
    }
    return true;
}

bool restoreOlderList(Archive2& archive, QStringList* list)
{
    QString joined;
    archive.restore(joined);
    *list = joined.split(QChar(0x0001), Qt::KeepEmptyParts);
    return true;
}

} // namespace

ProjectModule::ProjectModule(QObject* parent) : kelvor::GuiModule(parent)
{
    global_ = this;
    IProjectGuiCommands::global_ = this;
    if (kelvor::OptionsDialogHook* hook = kelvor::OptionsDialogHook::global_)
        connect(hook, &kelvor::OptionsDialogHook::optionsDialog, this,
                &ProjectModule::optionsDialog, Qt::DirectConnection);
}

ProjectModule::~ProjectModule()
{
    if (global_ == this)
        global_ = nullptr;
    if (IProjectGuiCommands::global_ == this)
        IProjectGuiCommands::global_ = nullptr;
    // A pane that was never docked is the module's own.
    if (page_ && !page_->parent())
        delete page_.data();
}

ProjectPage* ProjectModule::page() const
{
    return page_;
}

void ProjectModule::initialize(QMainWindow* mainWindow)
{
    Q_UNUSED(mainWindow)
    auto* page = new ProjectPage(nullptr);
    page->finishConstruction();
    page_ = page;
    connect(page, &ProjectPage::optionsRequested, this, &ProjectModule::showProjectOptions);
    auto* window = qobject_cast<KelvorMainWindow*>(kelvor::MainWindow::global_);
    if (!window)
        return;
    auto* dock = new kelvor::KelvorDockWidget(page, window);
    window->addDockWidget(dock, nullptr, 0);
    page->useDockWidget();
}

void ProjectModule::resetProject(bool interactive)
{
    Q_UNUSED(interactive)
    movieData_ = MovieData();
}

void ProjectModule::save(Archive2& archive, bool interactive) const
{
    Q_UNUSED(interactive)
    const MovieData& m = movieData_;
    archive.save("useResults", m.useResults_);
    archive.save("movieOutDir", m.outDir_);
    archive.save("movieXRes", int32_t(m.size_.width()));
    archive.save("movieYRes", int32_t(m.size_.height()));
    saveList(archive, "result2Files", m.resultFiles_);
    saveList(archive, "save2Files", m.saveFiles_);
    saveList(archive, "plots2", m.plots_);
    archive.save("datafile", m.dataFile_);
    archive.save("movieIndex", int32_t(m.index_));
    archive.save("template", m.outputFileName_);
    const ProjectPage* page = page_ ? page_.data() : ProjectPage::instance();
    saveList(archive, "expanded", page ? page->getExpanded() : QStringList());
    saveList(archive, "filtered", page ? page->getFiltered() : QStringList());
    saveList(archive, "watches", page ? page->getWatches() : QStringList());
    archive.save("objscale", page ? double(page->getScale()) : 1.0);
}

bool ProjectModule::restore(Archive2& archive, quint64 label, bool interactive)
{
    Q_UNUSED(interactive)
    MovieData& m = movieData_;
    ProjectPage* page = page_ ? page_.data() : ProjectPage::instance();
    switch (label) {
    case Label("useResults").encode_:
        return archive.restore(m.useResults_);
    case Label("movieOutDir").encode_:
        return archive.restore(m.outDir_);
    case Label("movieXRes").encode_: {
        int32_t v = 0;
        archive.restore(v);
        m.size_.setWidth(v);
        return true;
    }
    case Label("movieYRes").encode_: {
        int32_t v = 0;
        archive.restore(v);
        m.size_.setHeight(v);
        return true;
    }
    case Label("result2Files").encode_:
        return restoreList(archive, &m.resultFiles_);
    case Label("save2Files").encode_:
        return restoreList(archive, &m.saveFiles_);
    case Label("plots2").encode_:
        return restoreList(archive, &m.plots_);
    case Label("datafile").encode_:
        return archive.restore(m.dataFile_);
    case Label("movieIndex").encode_: {
        int32_t v = 0;
        const bool read = archive.restore(v);
        m.index_ = v;
        return read;
    }
    case Label("template").encode_:
        return archive.restore(m.outputFileName_);
    case Label("expanded").encode_: {
        QStringList list;
        const bool read = restoreList(archive, &list);
        if (page)
            page->expanded_ = list;
        return read;
    }
    case Label("filtered").encode_: {
        QStringList list;
        const bool read = restoreList(archive, &list);
        if (page)
            page->filtered_ = list;
        return read;
    }
    case Label("watches").encode_: {
        QStringList list;
        const bool read = restoreList(archive, &list);
        if (page)
            page->setWatches(list);
        return read;
    }
    case Label("objscale").encode_: {
        double scale = 1.0;
        const bool read = archive.restore(scale);
        if (page)
            page->setScale(scale);
        return read;
    }
    case olderResultFilesLabel:
        return restoreOlderList(archive, &m.resultFiles_);
    case olderSaveFilesLabel:
        return restoreOlderList(archive, &m.saveFiles_);
    case olderPlotsLabel:
        return restoreOlderList(archive, &m.plots_);
    case olderResetLabel:
        setModified(false);
        return false;
    default:
        return false;
    }
}

void ProjectModule::showProjectOptions()
{
    ProjectPage* page = page_ ? page_.data() : ProjectPage::instance();
    if (!page || !page->ntv())
        return;
    kelvor::OptionsDialog dialog(page);
    dialog.addTab(new ProjectOptions(&dialog));
    if (optionsRunner_)
        optionsRunner_(&dialog);
    else
        dialog.exec();
}

void ProjectModule::optionsDialog(kelvor::OptionsDialog* dialog)
{
    ProjectPage* page = page_ ? page_.data() : ProjectPage::instance();
    if (!dialog || !page || !page->ntv())
        return;
    dialog->addTab(new ProjectOptions(dialog));
}

void ProjectModule::guiCommand(const kelvor::IParse& parse)
{
    using kelvor::IParse;
    // The command is the program's to the end of the line: whatever it did not read (a word
    // it does not know) is taken, so the engine reports nothing.
    struct TakeRest {
        const IParse& parse;
        ~TakeRest()
        {
            while (parse.isToken())
                parse.increment();
        }
    } takeRest{parse};
    uint32_t command = 0;
    if (parse.isKeyword("test-support,workspace", &command, nullptr) != IParse::rcOK)
        return;
    if (command == 1) {
        testSupport();
        return;
    }
    uint32_t object = 0;
    if (parse.isKeyword("open", nullptr, nullptr) == IParse::rcOK) {
        if (parse.isKeyword("data-file,plot", &object, nullptr) != IParse::rcOK)
            return;
        const QString name = parse.toString();
        if (object == 1) {
            if (EditorModule* editor = EditorModule::instance())
                editor->openDataFile(name, false, 0);
        } else if (IPlotCommands* plots = IPlotCommands::global_) {
            plots->showPlot(name, 0);
        }
    } else if (parse.isKeyword("create", nullptr, nullptr) == IParse::rcOK) {
        if (parse.isKeyword("data-file,plot", &object, nullptr) != IParse::rcOK)
            return;
        if (object == 1) {
            if (EditorModule* editor = EditorModule::instance())
                editor->newDataFile(QString(), QString());
        } else if (IPlotCommands* plots = IPlotCommands::global_) {
            QString created;
            plots->createAndName(&created);
        }
    }
}

void ProjectModule::testSupport()
{
    ClaimProgram claim(0xFFFFFFFF);
    if (!claim)
        return;
    const QString folder = toolsFolder_ ? toolsFolder_()
                                        : QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/Tools");
    QString file = QStringLiteral("Pelvantik%1.exe").arg(QString());
    file.chop(4);
    QProcess tool;
    tool.start(folder + QLatin1Char('/') + file,
               {QStringLiteral("REG=\"%1\"").arg(KelvorApplication::getLabel(true).toUpper()),
                QStringLiteral("TEST")},
               QIODevice::ReadWrite);
    if (!tool.waitForStarted() || tool.state() != QProcess::Running)
        throw Exception("Support test failed.");
    // The window keeps painting while the tool runs; user input waits until it has ended.
    while (tool.state() != QProcess::NotRunning)
        if (!tool.waitForFinished(50))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        throw Exception("Support test failed.");
}

} // namespace kelvorxd

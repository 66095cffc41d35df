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
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"
#include "shared/src/file.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/bundlereportdialog.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/src/mainwindow.h"
#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QProcess>
#include <QtCore/QTextStream>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

namespace kelvorxd {

using kelvor::guibase::warn;

using kelvor::Archive2;
using kelvor::Label;

ProjectModule* ProjectModule::global_ = nullptr;
ProjectModule::MovieData ProjectModule::movieData_;
// When set, it is called with the finished dialog in place of the modal exec().
std::function<void(kelvor::OptionsDialog*)> ProjectModule::optionsRunner_;
std::function<QString()> ProjectModule::toolsFolder_;
std::function<bool(kelvor::BundleReportDialog*)> ProjectModule::reportRunner_;

namespace {

// Older records kept each file list in one string, the entries separated by U+0001.
constexpr uint64_t olderResultFilesLabel = Label("resultFiles").encode_;
constexpr uint64_t olderSaveFilesLabel = Label("saveFiles").encode_;
constexpr uint64_t olderPlotsLabel = Label("plots").encode_;
// Older records ended with this label; the project is not modified by reading it.
constexpr uint64_t olderResetLabel = Label("movieReset").encode_;

// Writes the label, a divider, the strings as an array and a count, in that order; restoreList
// reads the array back.
void saveList(Archive2& archive, const Label& label, const QStringList& list)
{
    archive.saveLabel(label);
    archive.addDivider();
    {
        // The inner block destroys the array object before the closing count is added.
        Archive2::ArraySave array(archive, uint64_t(list.size()), Archive2::Type::QString,
                                  Archive2::Auto);
        for (const QString& s : list)
            archive.save(Label(), s); // divider, the string, count
    }
    archive.addCount();
}

// The list is emptied first. When a string cannot be read the result is false, and the strings
// read up to then stay in the list.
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

// "a", U+0001, "b" gives the two entries "a" and "b". Empty parts are kept, so two separators in a
// row give an empty entry between them and later entries keep their positions.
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
    // The direct connection runs the slot inside the emit, so the project tab is in the dialog by
    // the time the emitter goes on.
    if (kelvor::OptionsDialogHook* hook = kelvor::OptionsDialogHook::global_)
        connect(hook, &kelvor::OptionsDialogHook::optionsDialog, this,
                &ProjectModule::optionsDialog, Qt::DirectConnection);
}

// Each global is cleared only if it still points here, so a module made later keeps its
// registration.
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
    // Without a main window of this type the pane exists but is not docked. It then has no parent,
    // and the destructor deletes it.
    if (!window)
        return;
    auto* dock = new kelvor::KelvorDockWidget(page, window);
    window->addDockWidget(dock, nullptr, 0);
    page->useDockWidget();
    if (useBundle_)
        addBundleMenuItems(window->getToolsMenu(), 2);
}

void ProjectModule::resetProject(bool interactive)
{
    Q_UNUSED(interactive)
    movieData_ = MovieData();
}

// Writes one labelled value after another, and restore has a case for each of these labels. The
// lists whose labels carry a "2" are written as arrays; the labels without it stand for the joined
// strings of older records, which are read but not written.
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
    // With no pane the lists are written empty and the scale as 1.0, so the record has the same
    // labels either way.
    const ProjectPage* page = page_ ? page_.data() : ProjectPage::instance();
    saveList(archive, "expanded", page ? page->getExpanded() : QStringList());
    saveList(archive, "filtered", page ? page->getFiltered() : QStringList());
    saveList(archive, "watches", page ? page->getWatches() : QStringList());
    archive.save("objscale", page ? double(page->getScale()) : 1.0);
}

// Handles one labelled value per call, with the label already read by the caller. An unknown label
// gives false. A value added to save needs its own case here.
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
    // The list is read from the archive even when there is no pane to take it, since the archive
    // has to move past the value. The filtered, watches and scale cases do the same.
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

// Opens a dialog of its own holding just the project tab. optionsDialog adds the same tab to a
// dialog that somebody else is building. Neither does anything while there is no pane or its ntv()
// is null.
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
    // isKeyword gives the position of the matched word counted from 1: 1 for "test-support", 2 for
    // "workspace". The object word below is numbered the same way, 1 for "data-file" and 2 for
    // "plot".
    uint32_t command = 0;
    if (parse.isKeyword("test-support,workspace", &command, nullptr) != IParse::rcOK)
        return;
    if (command == 1) {
        testSupport();
        return;
    }
    // What follows "workspace" is "open" or "create", then the object, then for "open" a name.
    // Input that does not fit makes the method return without an error, and a missing editor or
    // plot interface is passed over the same way.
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
            // The call hands back the new plot's name through this string; it is not used further.
            QString created;
            plots->createAndName(&created);
        }
    }
}

// Runs the support tool and waits for it to end. It throws when the tool does not start, crashes
// or ends with a code other than 0, and returns quietly when the program cannot be claimed. The
// claim is held until the method ends, so also during the event passes of the wait.
void ProjectModule::testSupport()
{
    ClaimProgram claim(0xFFFFFFFF);
    if (!claim)
        return;
    const QString folder = toolsFolder_
                               ? toolsFolder_()
                               : QCoreApplication::applicationDirPath() + QStringLiteral("/Tools");
    QString file = QStringLiteral("Pelvantik%1.exe").arg(QString());
    // Drops the ".exe" ending, so the program is started by its bare name.
    file.chop(4);
    QProcess tool;
    // The arguments are passed as a list with no shell in between, so the quotes around the label
    // reach the tool as part of the argument.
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

// --- bundles ---

namespace {

using Bundle = kelvor::BundleReportDialog;

bool runReport(Bundle* dialog)
{
    return ProjectModule::reportRunner_ ? ProjectModule::reportRunner_(dialog)
                                        : dialog->exec() == QDialog::Accepted;
}

// The list may hold a path several times, with equal keys next to each other. One modified entry
// among them is enough.
bool isModifiedEntry(const kelvor::FileDataList& list, const QString& path)
{
    for (auto it = list.constFind(path); it != list.cend() && it.key() == path; ++it)
        if (it.value().state_ == kelvor::FileData::Modified)
            return true;
    return false;
}

// The path relative to the folder when the file lies inside it, else "".
QString insidePath(const QDir& dir, const QString& path)
{
    // For the folder /p/a, the file /p/a/x/f.txt gives "x/f.txt", while /p/b/f.txt gives
    // "../b/f.txt" and so "". Testing for "../" with its slash keeps a folder whose name merely
    // begins with two dots inside. The relative path stays absolute when no relative one exists,
    // as between two drives.
    const QString relative = dir.relativeFilePath(path);
    if (QDir::isAbsolutePath(relative) || relative == QLatin1String("..") ||
        relative.startsWith(QLatin1String("../")))
        return QString();
    return relative;
}

QIcon twoStateIcon(const QString& normal, const QString& active)
{
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(active, QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

} // namespace

void ProjectModule::addBundleMenuItems(QMenu* menu, int position)
{
    if (!menu)
        return;
    auto* bundle = new QMenu(QStringLiteral("&Bundle"), menu);
    bundle->setObjectName(QStringLiteral("BundleMenu"));
    QAction* pack = bundle->addAction(twoStateIcon(QStringLiteral(":/guimodule/Icons/pack_off.png"),
                                                   QStringLiteral(":/guimodule/Icons/pack_on.png")),
                                      QStringLiteral("&Pack..."));
    connect(pack, &QAction::triggered, this, [this] { onBundlePack(); });
    QAction* unpack =
        bundle->addAction(twoStateIcon(QStringLiteral(":/guimodule/Icons/unpack_off.png"),
                                       QStringLiteral(":/guimodule/Icons/unpack_on.png")),
                          QStringLiteral("&Unpack..."));
    connect(unpack, &QAction::triggered, this, &ProjectModule::onBundleUnpack);
    // Position counts from 0: with 2, the submenu goes before the third action, or to the end when
    // the menu has two actions or fewer.
    const QList<QAction*> actions = menu->actions();
    if (actions.size() > position)
        menu->insertMenu(actions.at(position), bundle);
    else
        menu->addMenu(bundle);
}

// Works out a file's flag byte and the path it is filed under. Bit 0x01 means inside the project
// folder, 0x02 that the file exists, 0x04 that the list has it as modified; an existing, modified
// file inside the folder gives 0x07.
uchar ProjectModule::getFileFlags(const kelvor::FileDataList& list, const QDir& projectDir,
                                  const QFileInfo& file, QString* path)
{
    uchar flags = 0;
    *path = file.canonicalFilePath();
    // The canonical path is empty for a file that does not exist, which then gets its cleaned
    // absolute path and neither 0x01 nor 0x02. Links are resolved, so a link in the project folder
    // to a file elsewhere counts as outside.
    if (!path->isEmpty()) {
        if (projectDir.exists(*path))
            flags |= 0x02;
        if (!insidePath(projectDir, *path).isEmpty())
            flags |= 0x01;
    } else {
        *path = QDir::cleanPath(file.absoluteFilePath());
    }
    if (isModifiedEntry(list, *path))
        flags |= 0x04;
    return flags;
}

// Gathers the project's files with their flags, shows them in a report, asks for the bundle's name
// and packs them. Errors met while gathering are kept in code, which skips the report and the
// packing and leads to one warning at the end. The result is empty after a cancel or a warning.
QString ProjectModule::onBundlePack()
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    if (!window)
        return QString();
    const QFileInfo project(window->getProjectPath());
    const QString projectPath = project.canonicalFilePath();
    const QDir projectDir(project.absolutePath());
    // Keyed by path, so a file reached in several ways, through the project list and through a
    // save file, is packed once.
    QMap<QString, uchar> map;
    QStringList temporary;
    // The command files go whatever happens, and their folder with them.
    struct Cleanup {
        // A reference, so that command files added later are removed too. The object lives to the
        // end of the method because packBundle still has to read them; an early return or an
        // exception also runs the removal.
        QStringList& files;
        ~Cleanup()
        {
            for (const QString& f : files)
                QFile::remove(f);
            Bundle::removeCommandFolder();
        }
    } cleanup{temporary};
    // A later entry of a path replaces its byte, but keeps the mark of a save file that found
    // the file changed (whichever of the two came first in the list).
    const auto enter = [&map](const QString& path, uchar flags) {
        // If the path holds 0x23 and 0x03 comes in, 0x23 stays. If it holds 0x05, the result is
        // 0x03, since only bit 0x20 carries over.
        map.insert(path, uchar(flags | (map.value(path) & 0x20)));
    };
    Bundle::PackingError code = Bundle::NoError;
    QString errorText;
    QString result;

    // The canonical path is empty when the project was never saved or its file has gone.
    if (projectPath.isEmpty()) {
        code = Bundle::ProjectFileNotFoundError;
    } else {
        // 0x13 is 0x01, 0x02 and 0x10; no other entry gets 0x10. Unsaved changes in the window
        // make it 0x17.
        map.insert(projectPath, uchar(0x13 | (window->isWindowModified() ? 0x04 : 0)));
        const kelvor::FileDataList list = window->getProjectFileList();
        // The claim covers the reading of the save files and ends with this block, before the
        // report and file dialogs open.
        ClaimProgram claim(0xFFFFFFFF);
        kelvor::IKernel* kernel = claim ? static_cast<kelvor::IKernel*>(claim->findInterface(
                                              QStringLiteral("N6kelvor7IKernelE")))
                                        : nullptr;
        if (!kernel || !(page_ || ProjectPage::instance()))
            code = Bundle::InternalError;
        // A missing kernel or pane stops the loop before its first entry. A file that cannot be
        // opened does not stop it; the remaining entries are still gathered, but nothing is packed
        // afterwards.
        for (auto it = list.cbegin(); kernel && code != Bundle::InternalError && it != list.cend();
             ++it) {
            const kelvor::FileData& data = it.value();
            // The project file was entered above with its own flags, and result files do not go
            // into a bundle.
            if (data.type_ == QLatin1String("ProjectFile") || data.type_ == QLatin1String("Result"))
                continue;
            const QFileInfo info(it.key());
            const QString canonical = info.canonicalFilePath();
            // A save file that does not exist has no commands to read, so it is entered like an
            // ordinary file.
            if (data.type_ != QLatin1String("Save") || canonical.isEmpty()) {
                QString path;
                const uchar flags = getFileFlags(list, projectDir, info, &path);
                enter(path, flags);
                continue;
            }
            // A save file: the commands it recorded become a command file, and the files it
            // recorded are entered with a mark when they have changed since.
            [&] {
                // A return in this lambda leaves only the reading of this save file; its own entry
                // is still made below.
                shared::FileRead save(IString(canonical.toStdString()));
                if (!save.open()) {
                    code = Bundle::ErrorOpeningFile;
                    return;
                }
                const QString commandPath = Bundle::getCommandFilePath(canonical);
                QFile commands(commandPath);
                if (!commands.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
                    code = Bundle::ErrorOpeningFile;
                    return;
                }
                // Noted as soon as the file has been created, so it is removed even if a later
                // step fails.
                temporary << commandPath;
                kelvor::IInputRecord::FileDataSet recorded;
                StringList lines;
                try {
                    kernel->readSaveFileInfo(save, &recorded, &lines);
                } catch (...) {
                    // What the engine read before it failed is kept.
                }
                for (const std::string& line : lines) {
                    commands.write(line.data(), qint64(line.size()));
                    commands.write("\n", 1);
                }
                // Closing writes out what is still buffered, so the packer later finds the whole
                // file on disk.
                commands.close();
                // The file was just written, so 0x02 holds without a test; 0x01 is added if it
                // lies in the project folder. The canonical path can be taken only now that the
                // file exists.
                map.insert(
                    QFileInfo(commandPath).canonicalFilePath(),
                    uchar(0x02 | (insidePath(projectDir, commandPath).isEmpty() ? 0 : 0x01)));
                // The stamp stops at seconds, so fractions do not count as a change: 12:00:01.2
                // and 12:00:01.9 compare equal.
                const QString stamp = QStringLiteral("yyMMdd::hh:mm:ss");
                for (const kelvor::IInputRecord::FileData& r : recorded) {
                    const QFileInfo used(r.name_);
                    QString path;
                    uchar flags = getFileFlags(list, projectDir, used, &path);
                    QDateTime now = used.lastModified();
                    if (!now.isValid())
                        now = used.birthTime();
                    // Either a different time or a different size sets the mark. A file that has
                    // gone has no valid time and size 0, so it is marked against a valid recorded
                    // time.
                    if (now.toString(stamp) != r.time_.toString(stamp) || r.size_ != used.size())
                        flags |= 0x20;
                    enter(path, flags);
                }
            }();
            // 0x09 is 0x01 and 0x08; the latter is given to save files alone. An existing,
            // unmodified save file therefore has 0x0B.
            uchar flags = 0x09 | (info.exists() ? 0x02 : 0);
            if (isModifiedEntry(list, it.key()) || isModifiedEntry(list, canonical))
                flags |= 0x04;
            map.insert(canonical, flags);
        }
    }

    if (code == Bundle::NoError) {
        // The five vectors run in parallel: index i is the same file in each. The first three go
        // to packBundle; the sizes and times are for the report.
        std::vector<std::string> files;
        std::vector<std::string> relatives;
        std::vector<uchar> flags;
        std::vector<qint64> sizes;
        std::vector<QDateTime> times;
        qint64 largest = 0;
        int longest = 0;
        // Files inside the project folder keep their paths, so one from outside never takes
        // the path of one inside (an unpacked bundle's "external" folder, say).
        QSet<QString> taken;
        // This pass must finish before the next one hands out names under "external", since an
        // inside file may come later in the map than an outside one that would want its path.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it.value() & 0x01)
                taken.insert(insidePath(projectDir, it.key()));
        }
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QFileInfo info(it.key());
            // A file outside the project folder goes under "external", by its file name.
            QString relative = (it.value() & 0x01) ? insidePath(projectDir, it.key()) : QString();
            // Tests the path rather than the bit, because a save file gets 0x01 wherever it lies.
            if (relative.isEmpty()) {
                relative = QStringLiteral("external/") + info.fileName();
                // If external/a.txt is taken, the next file of that name becomes external/2/a.txt,
                // then external/3/a.txt. The number is a folder, so the file name itself stays as
                // it was.
                for (int n = 2; taken.contains(relative); ++n)
                    relative = QStringLiteral("external/%1/%2").arg(n).arg(info.fileName());
            }
            taken.insert(relative);
            files.push_back(it.key().toStdString());
            relatives.push_back(relative.toStdString());
            flags.push_back(it.value());
            sizes.push_back(info.size());
            times.push_back(info.lastModified());
            largest = std::max(largest, info.size());
            longest = std::max(longest, int(relatives.back().size()));
        }
        const QLocale posix = QLocale::c();
        // The largest size sets the column width. If it is 999 the width is 3, and a size of 7
        // gets two spaces in front.
        const int width = posix.toString(largest).size();
        // The map sorts the report by line. Each line begins with the relative path, and those are
        // all different, so no line replaces another.
        QMap<QString, uchar> report;
        for (size_t i = 0; i < files.size(); ++i) {
            const QString relative = QString::fromStdString(relatives[i]);
            // Spaces fill the path up to the longest one, so the sizes and times line up in
            // columns.
            const QString line =
                relative + QString(longest - int(relatives[i].size()), QLatin1Char(' ')) +
                QLatin1Char(' ') +
                QStringLiteral("%1").arg(posix.toString(sizes[i]).left(width), width,
                                         QLatin1Char(' ')) +
                QLatin1Char(' ') + QLocale().toString(times[i], QLocale::ShortFormat);
            report.insert(line, flags[i]);
        }
        QWidget* centre = kelvor::Application::getCenterWidget();
        Bundle dialog(kelvor::Application::getDialogTitle(), KelvorApplication::getLabel(true),
                      projectPath, report, centre);
        if (!runReport(&dialog))
            return QString();
        // Proposes the project's own folder and its name up to the last dot: a.b.c gives a.b.bdl.
        // A name with nothing before its only dot gives "*" instead.
        const QString start = QFileInfo(projectPath).absolutePath() + QLatin1Char('/') +
                              (project.completeBaseName().isEmpty() ? QStringLiteral("*")
                                                                    : project.completeBaseName()) +
                              QStringLiteral(".bdl");
        const QString filter = QStringLiteral("Bundle Files (*.bdl);;All Files (*.*)");
        QString selected;
        // Qt's question before replacing an existing bundle stays.
        QString chosen = kelvor::KelvorFileDialog::getSaveFileName(
            centre, QStringLiteral("Save Bundle As"), start, filter, &selected);
        if (chosen.isEmpty())
            return QString();
        // An ending typed by the user is kept, whatever it is.
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".bdl");
        code = dialog.packBundle(chosen, projectPath, files, relatives, flags, &errorText, &result);
    }

    // A text from packBundle takes precedence; the code is turned into words only when there is
    // none.
    QString message = errorText;
    if (message.isEmpty()) {
        switch (code) {
        case Bundle::WriteError:
            message = QStringLiteral("There was an error writing the bundle file.");
            break;
        case Bundle::FileNotFoundError:
            message = QStringLiteral("There was an error writing the bundle file: File not found.");
            break;
        case Bundle::ProjectFileNotFoundError:
            message = QStringLiteral(
                "There was an error writing the bundle file: Project file not found.");
            break;
        case Bundle::ErrorOpeningFile:
            message =
                QStringLiteral("There was an error writing the bundle file: Error opening file.");
            break;
        case Bundle::InternalError:
            message = QStringLiteral("There was an error writing the bundle file: Internal error.");
            break;
        // No error leaves the message empty, and so no warning appears.
        default:
            break;
        }
    }
    if (!message.isEmpty()) {
        warn(message);
        // A caller can take a result that is not empty to mean that nothing was warned about.
        result.clear();
    }
    return result;
}

void ProjectModule::onBundleUnpack()
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    if (!window)
        return;
    const QString path = kelvor::KelvorFileDialog::getOpenFileName(
        kelvor::Application::getCenterWidget(), QStringLiteral("Unpack Bundle"),
        window->getProjectPath(), QStringLiteral("Bundle Files (*.bdl)"));
    if (path.isEmpty())
        return;
    bundleUnpack(path);
}

// Checks the bundle, shows its contents, settles unsaved changes, unpacks and then opens the
// project if asked to. The questions come before unpackBundle, so a cancel at any of them leaves
// the disk and the open project as they were, apart from a save already chosen.
void ProjectModule::bundleUnpack(const QString& bundleFile)
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    if (!window)
        return;
    QWidget* centre = kelvor::Application::getCenterWidget();
    const QString title = kelvor::Application::getDialogTitle();
    // Filled by the sniff test and handed on to unpackBundle, so the test has to run first and on
    // the same file.
    std::vector<std::pair<qint64, qint64>> items;
    QString report;
    if (!Bundle::bundleSniffTest(bundleFile, items, report)) {
        warn(QStringLiteral("This doesn't look like a bundle file."));
        return;
    }
    Bundle dialog(title, KelvorApplication::getLabel(true), bundleFile, report, centre);
    if (!runReport(&dialog))
        return;
    // The dialog may have no such check box, which counts as not loading.
    const bool load = dialog.getLoadProject() && dialog.getLoadProject()->isChecked();
    bool model = false;
    bool project = false;
    // Unsaved changes matter only when the unpacked project is to replace the open one. The call
    // also fills in which of the two has changed, for the wording of the question.
    if (load && window->isModified(&model, &project)) {
        const QString question =
            model && project ? QStringLiteral("Save changes to the current project and model?")
            : model          ? QStringLiteral("Save changes to the current model?")
                             : QStringLiteral("Save changes to the current project?");
        const auto answer =
            QMessageBox::warning(centre, title, question,
                                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        // A project without a path has to go through Save As. When saving fails or is cancelled
        // there, unpacking does not begin, so the changes are not lost to the new project.
        if (answer == QMessageBox::Save &&
            !(window->getProjectPath().isEmpty() ? window->onFileSaveAs() : window->onFileSave()))
            return;
    }
    QString projectFile;
    Bundle::unpackBundle(centre, title, bundleFile, items, &projectFile);
    // An empty project file name means there is nothing to open, even if loading was asked for.
    if (!load || projectFile.isEmpty())
        return;
    bool opened = false;
    // An exception from opening counts as a failure, so the user still gets to see the unpacked
    // folder.
    try {
        opened = window->restoreProject(projectFile, true, QString());
    } catch (...) {
        opened = false;
    }
    if (opened) {
        // The lists name the files where they were unpacked, and the project file does too.
        if (rebaseUnpackedProject(bundleFile, projectFile) > 0) {
            // Reached only when at least one path was changed; 0 changes, or -1 for a bundle that
            // cannot be read again, leave the project file alone. saveProject returns the reason
            // for a failure, and an empty string means it was saved.
            if (const QString why = window->saveProject(projectFile, false); !why.isEmpty())
                warn(why);
        }
        return;
    }
    // The project could not be opened: its folder is shown instead.
    const QString folder = QDir::toNativeSeparators(QFileInfo(projectFile).absolutePath());
    // When set, the hook is called in place of starting the process. The folder is an argument of
    // its own, so spaces in it need no quoting.
    if (ProjectTreeWidget::startDetached_)
        ProjectTreeWidget::startDetached_(QStringLiteral("xdg-open"), {folder});
    else
        QProcess::startDetached(QStringLiteral("xdg-open"), {folder}, QDir::currentPath());
}

} // namespace kelvorxd

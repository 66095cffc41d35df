// ProjectModule: the GUI module "Project". It owns the project pane (created and docked in the
// main window's project area at initialize), keeps the project's movie-frame defaults, writes
// and reads its record in the project file (docs/formats.md, "The project module's record"),
// offers the "Object Tree" options tab and runs the GUI commands the engine hands back
// ("program gui workspace open data-file <name>", ...; "test-support").
#pragma once

#include "guilib/src/moduleservices.h"
#include "viewgrund/src/guimodule.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QStringList>

#include <functional>

namespace kelvor {
class IParse;
class BundleReportDialog;
class OptionsDialog;
} // namespace kelvor

class QMenu;

namespace kelvorxd {

class ProjectPage;

class ProjectModule : public kelvor::GuiModule, public IProjectGuiCommands {
    Q_OBJECT
public:
    // The defaults of the movie-frame dialog.
    struct MovieData {
        bool useResults_ = true;
        QString outDir_;
        QSize size_{1920, 1080};
        QStringList resultFiles_;
        QStringList saveFiles_;
        QStringList plots_;
        QString outputFileName_ = QStringLiteral("%1_%2");
        int index_ = 1;
        QString dataFile_;
    };

    explicit ProjectModule(QObject* parent = nullptr);
    ~ProjectModule() override;

    static ProjectModule* global_;
    static ProjectModule* instance() { return global_; }

    static MovieData getMovieDefaults() { return movieData_; }
    static void setMovieDefaults(const MovieData& data) { movieData_ = data; }
    static void setMovieFrameIndex(int index) { movieData_.index_ = index; }

    bool useBundle() const { return useBundle_; }
    void setUseBundle(bool use) { useBundle_ = use; }
    bool skipTreeUpdate() const { return skipTreeUpdate_; }
    void skipTreeUpdate(bool skip) { skipTreeUpdate_ = skip; }

    // The project pane; null before initialize.
    ProjectPage* page() const;

    // GuiModule.
    QString getPluginName() const override { return QStringLiteral("Project"); }
    // Creates the project pane and docks it in the main window's project area.
    void initialize(QMainWindow* mainWindow) override;
    // The movie defaults come back; the pane is left as it is.
    void resetProject(bool interactive) override;
    void save(kelvor::Archive2& archive, bool interactive) const override;
    bool restore(kelvor::Archive2& archive, quint64 label, bool interactive) override;
    void setLayout(kelvor::PresetLayout layout) override { Q_UNUSED(layout) }

    // IProjectGuiCommands.
    void skipNextTreeUpdate() override { skipTreeUpdate_ = true; }
    bool takeSkipTreeUpdate() override
    {
        const bool skip = skipTreeUpdate_;
        skipTreeUpdate_ = false;
        return skip;
    }

    // The options dialog with only the "Object Tree" tab, over the pane; nothing while the pane
    // has no tree.
    void showProjectOptions();

    // Bundles. The "&Bundle" submenu ("&Pack...", "&Unpack...") goes before the action at
    // position of menu (last when there is none).
    virtual void addBundleMenuItems(QMenu* menu, int position);
    // The flag byte of an ordinary file of the project; *path is the path it is entered under
    // (canonical, or the cleaned absolute path of a file that does not exist). 0x01 is given
    // only to a file inside the project folder.
    static uchar getFileFlags(const kelvor::FileDataList& list, const QDir& projectDir,
                              const QFileInfo& file, QString* path);
    // Checks, reports and extracts the bundle, then opens its project when asked.
    void bundleUnpack(const QString& bundleFile);
    // After the project unpacked from the bundle opened: every listed absolute path that names
    // a file of the bundle (a project-folder entry by the longest relative path ending it, an
    // outside one by its unique file name) is renamed to that file where it was extracted
    // (projectbundlepaths.cpp). The number of paths changed; -1 when the bundle's table
    // cannot be read.
    int rebaseUnpackedProject(const QString& bundleFile, const QString& projectFile);

    // Test seams: the modal run of showProjectOptions' dialog; the folder of the support tool
    // (unset: "Tools" beside the program).
    static std::function<void(kelvor::OptionsDialog*)> optionsRunner_;
    static std::function<QString()> toolsFolder_;
    // The modal run of the bundle report dialogs (true: accepted).
    static std::function<bool(kelvor::BundleReportDialog*)> reportRunner_;

public Q_SLOTS:
    // A GUI command of the engine; a parse that matches none of them does nothing.
    void guiCommand(const kelvor::IParse& parse) override;
    // Adds the "Object Tree" tab to the program's options dialog (while the pane has a tree).
    void optionsDialog(kelvor::OptionsDialog* dialog);
    // Packs the project into a bundle: the bundle's path, or "" when nothing was written.
    QString onBundlePack();
    void onBundleUnpack();

private:
    // "test-support": runs the support tool in its test mode and waits for it.
    void testSupport();

    static MovieData movieData_;
    bool useBundle_ = true;
    bool skipTreeUpdate_ = false;
    QPointer<ProjectPage> page_;
};

} // namespace kelvorxd

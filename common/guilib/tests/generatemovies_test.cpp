// The movie frames dialog and its run, offscreen, in the test main window with the real console
// and project modules, over the fake engine (every command recorded and answered by the test)
// and stand-in plots whose pages write small PNG files: the presets, the include boxes, the
// Generate button, added files, the start folder, the stored choices, the frames' names and
// order, the failures and interruptions, the summary, and the Tools menu action.
#include "guilib/src/generatemoviesdlg.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"

#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/projectmodule.h"
#include "guilib/src/terminalmodule.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolTip>

#include "guilib/tests/boxanswers.h"
#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kelvorxd;

namespace {

// The project's plots as the run sees them: names in list order, pages looked up ignoring
// case. A page writes a 2 x 2 PNG (or fails when told) and records every save; onSave runs
// first.
class MovieFakePlots final : public GenerateMoviesDlg::PlotSource {
public:
    // tab is the text that ends up in place of %1 in a frame's name. fails makes the page refuse
    // to write, though the attempt is still recorded.
    struct Page {
        QString tab;
        bool fails = false;
    };
    // One attempt to save a frame, with the path and size the run asked for. The size is checked
    // from here, because the image on disk is always 2 x 2.
    struct Save {
        QString path;
        QSize size;
    };
    // Holds the names as given and in order, while pages_ is keyed by the lower-case name. A test
    // can take a name out of this list alone, which makes the plot vanish from the project's list
    // while its page remains.
    QStringList names_;
    QMap<QString, Page> pages_;
    QList<Save> saves_;
    std::function<void()> onSave_;

    // Without a tab text the plot's own name is used. Names are appended without a check for
    // duplicates, so filling the same object twice would list a plot twice.
    void add(const QString& name, const QString& tab = {}, bool fails = false)
    {
        names_ << name;
        pages_[name.toLower()] = Page{tab.isEmpty() ? name : tab, fails};
    }
    QStringList getPlotNames() const override { return names_; }
    std::unique_ptr<GenerateMoviesDlg::FramePage> getByName(const QString& name) override
    {
        // An unknown name gives null, the way a plot that is not in the project looks to the run.
        if (!pages_.contains(name.toLower()))
            return nullptr;
        // The page gets its own copy of the Page data but a plain pointer to this object, where it
        // records its saves. The plots must therefore outlive the pages handed out.
        return std::make_unique<MovieFakePage>(this, pages_.value(name.toLower()));
    }

private:
    class MovieFakePage final : public GenerateMoviesDlg::FramePage {
    public:
        MovieFakePage(MovieFakePlots* plots, Page page) : plots_(plots), page_(std::move(page)) {}
        bool exists() const override { return true; }
        QString getTabName() const override { return page_.tab; }
        bool saveImageToFile(const QSize& size, const QString& fileName, int dpi) override
        {
            // The run is expected to pass 0 as the resolution. Another value fails the test, but
            // the save goes on so that the remaining checks still report.
            EXPECT_EQ(dpi, 0);
            if (plots_->onSave_)
                plots_->onSave_();
            // Recorded before the failure check, so a frame that could not be written still
            // appears in saves_, in its place in the order.
            plots_->saves_.append({fileName, size});
            if (page_.fails)
                return false;
            // A tiny image keeps the tests quick; nothing reads its contents back.
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            // The format is named, so the file's extension does not choose it. Saving does not
            // create folders: this returns false unless the run has made the output folder first.
            return image.save(fileName, "PNG");
        }

    private:
        MovieFakePlots* plots_;
        Page page_;
    };
};

// Fixture that puts a fake program and kernel behind a test main window with the terminal and
// project modules. A command sent by the dialog arrives in the kernel's onProcess_, is logged in
// commands_ and is answered by onCommand_. Frames end up in plots_, and the choices travel through
// the static movie defaults of ProjectModule. A test sets the defaults and lists first, then calls
// open, changes controls, and calls run.
class GenerateMoviesTest : public ::testing::Test {
public:
    // One application serves the whole suite, as Qt allows a single application object at a time.
    static void SetUpTestSuite() { suite_.start("generatemovies_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // Read before the assertions: GoogleTest runs TearDown even when SetUp fails, and TearDown
        // goes back to this folder.
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(kelvor::setCurrentDirectory(dir_.path()));
        // The fake program and kernel go in before the window and the modules are made, and
        // TearDown takes them out after the window has gone, so the window and modules find them
        // in place all their life.
        GuiProgram::global_->setProgram(&program_);
        GuiKernelInput::global_->setKernel(&program_.kernel());
        // Only the first line of a command is looked at, and value(0) gives a default line for an
        // empty list where an index would fail. The text is logged before onCommand_ runs, so an
        // answer that looks at commands_ already finds its own command there.
        program_.kernel().onProcess_ = [this](const QList<kelvor::InputLine>& lines) {
            const QString text = lines.value(0).text_;
            commands_ << text;
            return onCommand_ ? onCommand_(text) : QString();
        };
        window_ = std::make_unique<test::TestMainWindow>();
        terminal_ = new TerminalModule();
        window_->registerModule(terminal_);
        project_ = new ProjectModule();
        window_->registerModule(project_);
        // Clears the modified mark once setup is done, so that a test can tell whether a run or a
        // closed dialog has set it.
        window_->setModified(false);
        // plotSource_ is static and points into this fixture object, so TearDown must clear it
        // before the object goes.
        GenerateMoviesDlg::plotSource_ = &plots_;
        // The defaults are static as well and would carry one test's choices into the next.
        ProjectModule::setMovieDefaults(ProjectModule::MovieData());
    }
    void TearDown() override
    {
        // The dialog is owned by dialog_ and is also a Qt child of the window. It has to go first:
        // the window deletes its remaining children, and dialog_ would then delete the same object
        // again.
        dialog_.reset();
        // Scripts capture local variables of a test by reference, and those have gone by now.
        kelvor::KelvorFileDialog::setScript({});
        GenerateMoviesDlg::plotSource_ = nullptr;
        ProjectModule::setMovieDefaults(ProjectModule::MovieData());
        window_.reset();
        // Objects given to deleteLater wait for an event loop that will not run here. This deletes
        // them now, while the fake kernel and program are still installed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        program_.kernel().onProcess_ = nullptr;
        // The global objects outlive the fixture, so their pointers to program_ must not stay
        // behind.
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        // Leaves the temporary folder before dir_ is destroyed and removes it; some platforms
        // refuse to delete a folder that is the current one.
        kelvor::setCurrentDirectory(previousDir_);
    }

    // Only joins the names; no file or folder is created.
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Creates the missing folders and an empty file, and empties a file that exists. The ASSERT
    // needs a function returning void and leaves only this function, so the calling test goes on
    // after a failure.
    void touch(const QString& file) const
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // The standard project: results files a and b, save files s1 and s2, plots Plot01 and
    // Plot02; the defaults check a, b, both plots, frames of 64 x 48 into "out" with the
    // template "%1_%2_%3" from index 7.
    void standardProject()
    {
        // The files are listed but not created on disk. That is enough, because the fake kernel
        // answers the load commands without opening anything.
        for (const char* name : {"a.result", "b.result"})
            terminal_->getMutableResultFileList().addFile(path(QString::fromLatin1(name)));
        for (const char* name : {"s1.sav", "s2.sav"})
            terminal_->getMutableSaveFileList().addFile(path(QString::fromLatin1(name)));
        plots_.add(QStringLiteral("Plot01"));
        plots_.add(QStringLiteral("Plot02"));
        ProjectModule::MovieData data;
        data.outDir_ = path(QStringLiteral("out"));
        data.size_ = QSize(64, 48);
        // Only result files are checked; s1 and s2 are in the project but start unchecked.
        data.resultFiles_ =
            QStringList{path(QStringLiteral("a.result")), path(QStringLiteral("b.result"))};
        data.plots_ = QStringList{QStringLiteral("Plot01"), QStringLiteral("Plot02")};
        data.outputFileName_ = QStringLiteral("%1_%2_%3");
        // Two files with two plots make four frames, so a full run uses 7, 8, 9 and 10 and stores
        // 11.
        data.index_ = 7;
        ProjectModule::setMovieDefaults(data);
    }

    // The standard project afresh for the next case of a table: no dialog, no frames, no
    // commands.
    void restart()
    {
        // The dialog goes before the lists it was filled from are emptied. The lists and plots
        // must be cleared at all because standardProject appends to them.
        dialog_.reset();
        terminal_->getMutableResultFileList().clear();
        terminal_->getMutableSaveFileList().clear();
        // Assigning a new value keeps the object's address, so the dialog's static plotSource_
        // stays valid.
        plots_ = MovieFakePlots();
        commands_.clear();
        // Without this a frame left by the previous case could satisfy a check that the file
        // exists.
        QDir(path(QStringLiteral("out"))).removeRecursively();
        standardProject();
    }

    // The dialog takes the stored defaults when it is constructed, so setMovieDefaults has to come
    // before this call. Opening again destroys the previous dialog, and widget pointers and
    // references taken from it are then dangling. Events are processed once so that showing is
    // complete before a test looks at the controls.
    GenerateMoviesDlg& open()
    {
        dialog_ = std::make_unique<GenerateMoviesDlg>(window_.get());
        dialog_->show();
        QCoreApplication::processEvents();
        return *dialog_;
    }
    // Finds a control by its type and its object name, so renaming one in the dialog breaks the
    // tests that use it. ASSERT cannot be used in a function that returns a value; a missing
    // control is reported by name and null is returned.
    template <class W> W* child(const char* name) const
    {
        W* w = dialog_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QListWidget* list(const char* name) const { return child<QListWidget>(name); }
    QCheckBox* box(const char* name) const { return child<QCheckBox>(name); }
    QPushButton* generate() const { return child<QPushButton>("generateButton"); }

    // Clicks Generate; every box that shows is ended with OK and recorded.
    struct Boxes {
        QStringList titles;
        QStringList texts;
    };
    // The click returns after the whole run, summary included, so the closer has to exist before
    // it and the results can be checked straight afterwards. If Generate is disabled the click
    // does nothing and both lists come back empty.
    Boxes run()
    {
        test::BoxCloser closer;
        generate()->click();
        return {closer.titles_, closer.texts_};
    }
    // The frames written, as file names relative to the output folder "out".
    QStringList frames() const
    {
        // Lists attempts, not files: a save that failed is included. A path outside the folder
        // would show up with a leading "../".
        QStringList names;
        for (const MovieFakePlots::Save& s : plots_.saves_)
            names << QDir(path(QStringLiteral("out"))).relativeFilePath(s.path);
        return names;
    }
    // The command expected for a result file whose path has no double quote in it. Save files are
    // loaded with "model restore" instead.
    QString load(const char* name) const
    {
        return QStringLiteral("model results import \"%1\"").arg(path(QString::fromLatin1(name)));
    }
    static QString complete(int images)
    {
        return QStringLiteral("Frame generation is complete.\n\n%1 images were generated.")
            .arg(images);
    }
    // The last paragraph appears only if a window ended the run. Stopping by Escape, by the Stop
    // button or through a changed model gives the text without it.
    static QString interrupted(int images, bool byDialog)
    {
        QString text =
            QStringLiteral("Frame generation was interrupted.\n\n%1 images were generated.")
                .arg(images);
        if (byDialog)
            text += QStringLiteral("\n\nThe appearance of a dialog or message box has interrupted "
                                   "movie generation.");
        return text;
    }

    // Static because the suite-wide setup functions have no fixture object to work on.
    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    test::FakeProgram program_;
    QTemporaryDir dir_;
    QString previousDir_;
    std::unique_ptr<test::TestMainWindow> window_;
    TerminalModule* terminal_ = nullptr;
    ProjectModule* project_ = nullptr;
    MovieFakePlots plots_;
    std::unique_ptr<GenerateMoviesDlg> dialog_;
    // The commands in the order they arrived, including those that onCommand_ answers with an
    // error.
    QStringList commands_;
    // Answers each command (empty: success); runs while the engine "works" on it.
    std::function<QString(const QString&)> onCommand_;
};

// --- Sizes

TEST_F(GenerateMoviesTest, PresetsFollowTheSizesBothWays)
{
    // Stored sizes choose the preset, or Custom.
    const struct {
        QSize stored;
        const char* preset;
    } stored[] = {
        {{854, 480}, GenerateMoviesDlg::res_WS_SD},
        {{640, 480}, GenerateMoviesDlg::res_Custom},
        {{3840, 2160}, GenerateMoviesDlg::res_WS_UHD4K},
        {{400, 300}, GenerateMoviesDlg::res_S_LD},
    };
    // Each pass stores a size and opens a new dialog, since an open one would not pick up the
    // change. 640 x 480 matches no preset and therefore shows Custom.
    for (const auto& c : stored) {
        SCOPED_TRACE(c.preset);
        ProjectModule::MovieData data;
        data.size_ = c.stored;
        ProjectModule::setMovieDefaults(data);
        open();
        EXPECT_EQ(child<QComboBox>("resolutionCombo")->currentText(), QLatin1String(c.preset));
        EXPECT_EQ(child<QSpinBox>("imageResWidth")->value(), c.stored.width());
        EXPECT_EQ(child<QSpinBox>("imageResHeight")->value(), c.stored.height());
    }

    // A chosen preset sets both boxes; Custom keeps them.
    auto* combo = child<QComboBox>("resolutionCombo");
    auto* width = child<QSpinBox>("imageResWidth");
    auto* height = child<QSpinBox>("imageResHeight");
    combo->setCurrentText(QLatin1String(GenerateMoviesDlg::res_S_SD));
    EXPECT_EQ(QSize(width->value(), height->value()), QSize(800, 600));
    // 801 x 600 is no preset, so editing one box is enough to move the list to Custom.
    width->setValue(801);
    EXPECT_EQ(combo->currentText(), QLatin1String(GenerateMoviesDlg::res_Custom));
    combo->setCurrentText(QLatin1String(GenerateMoviesDlg::res_WS_HD));
    combo->setCurrentText(QLatin1String(GenerateMoviesDlg::res_Custom));
    EXPECT_EQ(QSize(width->value(), height->value()), QSize(1920, 1080));

    // Typing 1024 and 768 finds the preset; the width box is next before the height box.
    width->selectAll();
    // The selected text is replaced by the typed digits. The height is still 1080 here, and 1024 x
    // 1080 is no preset, so the list stays on Custom until the height is typed too.
    QTest::keyClicks(width, QStringLiteral("1024"));
    EXPECT_EQ(combo->currentText(), QLatin1String(GenerateMoviesDlg::res_Custom));
    QWidget* next = width->nextInFocusChain();
    // The focus chain also holds the spin box's own inner widgets and widgets that Tab does not
    // reach. Both are skipped to find where Tab really goes.
    while (next && (width->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, height);
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("768"));
    EXPECT_EQ(combo->currentText(), QLatin1String(GenerateMoviesDlg::res_S_HD));
    EXPECT_EQ(QSize(width->value(), height->value()), QSize(1024, 768));
}

// --- The include boxes and Generate

TEST_F(GenerateMoviesTest, IncludeBoxesFollowTheRows)
{
    for (const char* name : {"r1", "r2", "r3", "r4"})
        terminal_->getMutableResultFileList().addFile(QString::fromLatin1(name));
    terminal_->getMutableSaveFileList().addFile(QStringLiteral("s1"));
    plots_.add(QStringLiteral("Plot01"));
    ProjectModule::MovieData data;
    // Of the four result rows only r2 is checked, which makes the all box partial from the start.
    data.resultFiles_ = QStringList{QStringLiteral("r2")};
    data.saveFiles_ = QStringList{QStringLiteral("s1")};
    ProjectModule::setMovieDefaults(data);
    open();
    QListWidget* results = list("resultsList");
    QCheckBox* selection = box("includeSelCheck");
    QCheckBox* all = box("includeAllCheck");
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);

    // Selections: the selection box's state and whether it is enabled.
    const struct {
        const char* what;
        QList<int> rows;
        bool enabled;
        Qt::CheckState state;
    } selections[] = {
        {"one unchecked row", {0}, true, Qt::Unchecked},
        {"the checked row", {1}, true, Qt::Checked},
        {"three rows, one checked", {0, 1, 2}, true, Qt::PartiallyChecked},
        {"no row: disabled, the state kept", {}, false, Qt::PartiallyChecked},
    };
    // The selection is cleared before each row. The order of the table matters: the last row
    // selects nothing and expects the partial state left by the row before it.
    for (const auto& c : selections) {
        SCOPED_TRACE(c.what);
        results->clearSelection();
        for (int row : c.rows)
            results->item(row)->setSelected(true);
        EXPECT_EQ(selection->isEnabled(), c.enabled);
        EXPECT_EQ(selection->checkState(), c.state);
    }

    // Clicks: the mixed selection box checks all three, a click on the checked box unchecks
    // them; the all box follows.
    for (int row : {0, 1, 2})
        results->item(row)->setSelected(true);
    // r1 to r3 are selected and only r2 is checked, so the box is mixed; a click on it checks all
    // three. r4 is not selected and stays unchecked, which keeps the all box partial.
    selection->click();
    EXPECT_EQ(selection->checkState(), Qt::Checked);
    for (int row : {0, 1, 2})
        EXPECT_EQ(results->item(row)->checkState(), Qt::Checked) << row;
    EXPECT_EQ(results->item(3)->checkState(), Qt::Unchecked);
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    all->click();
    EXPECT_EQ(all->checkState(), Qt::Checked);
    EXPECT_EQ(results->item(3)->checkState(), Qt::Checked);
    // Unchecks the three selected rows and leaves r4, so the all box falls back from checked to
    // partial.
    selection->click();
    EXPECT_EQ(selection->checkState(), Qt::Unchecked);
    for (int row : {0, 1, 2})
        EXPECT_EQ(results->item(row)->checkState(), Qt::Unchecked) << row;
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);

    // The other list shows with its own state; the results list keeps its checks.
    child<QRadioButton>("saveFilesRadio")->click();
    EXPECT_TRUE(results->isHidden());
    EXPECT_FALSE(list("saveFileList")->isHidden());
    // Nothing is selected in the save file list, so its selection box is off. The all box is full
    // because s1, its single row, is checked.
    EXPECT_FALSE(selection->isEnabled());
    EXPECT_EQ(all->checkState(), Qt::Checked);
    all->click(); // unchecks the only save file
    EXPECT_EQ(list("saveFileList")->item(0)->checkState(), Qt::Unchecked);
    child<QRadioButton>("resultFilesRadio")->click();
    // r4 kept its check while the other list was shown and changed, so clicks on the boxes reach
    // the shown list alone.
    EXPECT_EQ(results->item(3)->checkState(), Qt::Checked);
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);

    // The plot boxes work the same way over the plot list.
    QListWidget* plots = list("plotsList");
    // The project has one plot and no plot is stored as checked, so checking the selected row
    // takes the all box straight to checked.
    plots->item(0)->setSelected(true);
    box("includeSelPlotsCheck")->click();
    EXPECT_EQ(plots->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(box("includeAllPlotsCheck")->checkState(), Qt::Checked);
}

TEST_F(GenerateMoviesTest, GenerateNeedsACheckedFileACheckedPlotAndNoCompletedRun)
{
    // Only the list on show counts for the file half of the rule: with r checked but the save
    // files shown, Generate is disabled.
    const struct {
        const char* what;
        QStringList results;
        QStringList saves;
        QStringList plots;
        bool saveFilesShown;
        bool plotGone; // Plot02 leaves the project's list after the dialog opened
        bool enabled;
    } cases[] = {
        {"a checked file and plot", {"r"}, {}, {"Plot01"}, false, false, true},
        {"no checked plot", {"r"}, {}, {}, false, false, false},
        {"no checked file", {}, {}, {"Plot01"}, false, false, false},
        {"only the hidden list has a checked file", {"r"}, {}, {"Plot01"}, true, false, false},
        {"the save files shown and checked", {}, {"s"}, {"Plot01"}, true, false, true},
        {"the only checked plot has gone", {"r"}, {}, {"Plot02"}, false, true, false},
    };
    terminal_->getMutableResultFileList().addFile(QStringLiteral("r"));
    terminal_->getMutableSaveFileList().addFile(QStringLiteral("s"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The plots are built afresh for each case, since one case removes a name and adding to
        // the old object would list the plots twice.
        plots_ = MovieFakePlots();
        plots_.add(QStringLiteral("Plot01"));
        plots_.add(QStringLiteral("Plot02"));
        ProjectModule::MovieData data;
        data.useResults_ = !c.saveFilesShown;
        data.resultFiles_ = c.results;
        data.saveFiles_ = c.saves;
        data.plots_ = c.plots;
        ProjectModule::setMovieDefaults(data);
        open();
        if (c.plotGone) {
            // The dialog's row for Plot02 remains and is still checked. Generate goes off because
            // the project's current plot list is consulted as well as the rows.
            plots_.names_.removeAll(QStringLiteral("Plot02"));
            list("plotsList")
                ->item(0)
                ->setSelected(true); // any change brings the controls up to date
        }
        EXPECT_EQ(generate()->isEnabled(), c.enabled);
    }

    // After a completed run Generate stays disabled.
    dialog_.reset();
    // standardProject adds both plots again, so the ones from the table have to go first. The
    // files r and s stay in the project but are not checked.
    plots_ = MovieFakePlots();
    standardProject();
    GenerateMoviesDlg& d = open();
    ASSERT_TRUE(generate()->isEnabled());
    run();
    EXPECT_TRUE(d.generationComplete());
    // Unchecking and checking the row makes the dialog work out the button's state again. A file
    // and a plot are checked once more, so only the completed run can keep Generate disabled.
    list("plotsList")->item(0)->setCheckState(Qt::Unchecked);
    list("plotsList")->item(0)->setCheckState(Qt::Checked);
    EXPECT_FALSE(generate()->isEnabled());
    EXPECT_EQ(child<QPushButton>("cancelButton")->text(), QStringLiteral("Stop"));
}

// --- Files, folders and the stored choices

TEST_F(GenerateMoviesTest, AddedFilesAreAppendedCheckedAndTheLastSelected)
{
    terminal_->getMutableSaveFileList().addFile(path(QStringLiteral("project.sav")));
    const QString one = path(QStringLiteral("x/one.sav"));
    const QString two = path(QStringLiteral("x/two.sav"));
    touch(one);
    touch(two);
    ProjectModule::MovieData data;
    data.useResults_ = false;
    ProjectModule::setMovieDefaults(data);
    open();
    QStringList captions;
    QStringList filters;
    // The script takes the place of the user in the file dialog that the button opens. It captures
    // by reference, so it must not be run after this test's variables have gone.
    kelvor::KelvorFileDialog::setScript([&](kelvor::KelvorFileDialog* d) {
        captions << d->windowTitle();
        filters = d->nameFilters();
        // Several files are given the way the name field shows them, each in double quotes with a
        // space between.
        d->selectFile(QStringLiteral("\"%1\" \"%2\"").arg(one, two));
        // accept is protected in QFileDialog but public in QDialog. Being virtual, the call
        // through the base class still runs the file dialog's own version.
        static_cast<QDialog*>(d)->accept();
    });
    child<QPushButton>("addFilesButton")->click();
    EXPECT_EQ(captions, QStringList{QStringLiteral("Add Save Files")});
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.first().contains(QLatin1String("*.sav")));

    QListWidget* saves = list("saveFileList");
    ASSERT_EQ(saves->count(), 3);
    // Rows from the project carry no user data and rows added by hand carry true, which tells the
    // two kinds apart.
    EXPECT_EQ(saves->item(0)->data(Qt::UserRole), QVariant());
    for (int row : {1, 2}) {
        EXPECT_EQ(saves->item(row)->checkState(), Qt::Checked) << row;
        EXPECT_EQ(saves->item(row)->data(Qt::UserRole), QVariant(true)) << row;
    }
    EXPECT_EQ(saves->item(1)->text(), one);
    EXPECT_EQ(saves->item(2)->text(), two);
    // The new row is both the only selected one and the current one, so the selection boxes act on
    // it and not on both new files.
    ASSERT_EQ(saves->selectedItems().size(), 1);
    EXPECT_EQ(saves->selectedItems().first(), saves->item(2));
    EXPECT_EQ(saves->currentRow(), 2);
    // Two of the three rows are checked; project.sav was not among the stored choices.
    EXPECT_EQ(box("includeAllCheck")->checkState(), Qt::PartiallyChecked);
    // The project's own list is not changed.
    EXPECT_EQ(terminal_->getSaveFileList().getNames(),
              QStringList{path(QStringLiteral("project.sav"))});
    // A cancelled dialog adds nothing.
    kelvor::KelvorFileDialog::setScript([](kelvor::KelvorFileDialog* d) { d->reject(); });
    child<QPushButton>("addFilesButton")->click();
    EXPECT_EQ(saves->count(), 3);
}

TEST_F(GenerateMoviesTest, TheOutputFolderStartsAtTheProjectsFolder)
{
    // Only "proj" is created. The folder "gone" does not exist, and the dialog then starts at the
    // home folder.
    QDir().mkpath(path(QStringLiteral("proj")));
    const struct {
        const char* what;
        QString projectPath;
        QString storedFolder;
        QString shown;
    } cases[] = {
        {"a named project", path(QStringLiteral("proj/p.prj")), {}, path(QStringLiteral("proj"))},
        {"a project whose folder has gone",
         path(QStringLiteral("gone/p.prj")),
         {},
         QDir::homePath()},
        {"no project file", {}, {}, dir_.path()},
        {"a stored folder", path(QStringLiteral("proj/p.prj")), QStringLiteral("/frames"),
         QStringLiteral("/frames")},
    };
    // Without a project file the current folder is used, which SetUp made the temporary one. A
    // stored folder wins over the project's and is shown as stored, although the test does not
    // create it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window_->setProjectPath(c.projectPath);
        ProjectModule::MovieData data;
        data.outDir_ = c.storedFolder;
        // An empty stored template must stay empty in the dialog and not be filled in with a
        // default.
        data.outputFileName_.clear();
        ProjectModule::setMovieDefaults(data);
        open();
        // Compared as QDir so that a trailing separator or another spelling of the same folder
        // makes no difference.
        EXPECT_EQ(QDir(child<QLineEdit>("outputDirEdit")->text()), QDir(c.shown));
        EXPECT_EQ(child<QLineEdit>("outputNameEdit")->text(), QString());
    }
}

TEST_F(GenerateMoviesTest, ARunStoresTheChoicesTrimmedAndTheNextIndex)
{
    standardProject();
    open();
    // The spaces and the tab typed around these three texts must be gone from the stored values
    // and from the paths the run uses.
    child<QLineEdit>("outputDirEdit")->setText(path(QStringLiteral("out")) + "  ");
    child<QLineEdit>("outputNameEdit")->setText(QStringLiteral(" %1-%3 \t"));
    // The file does not exist, so the run leaves it out, but the choice is stored all the same.
    child<QLineEdit>("dataFilePathEdit")->setText(QStringLiteral("  missing.dat  "));
    list("plotsList")->item(1)->setCheckState(Qt::Unchecked);
    // The height keeps its stored 48, so both the frames and the stored size become 100 x 48.
    child<QSpinBox>("imageResWidth")->setValue(100);
    run();

    const ProjectModule::MovieData stored = ProjectModule::getMovieDefaults();
    EXPECT_TRUE(stored.useResults_);
    EXPECT_EQ(stored.outDir_, path(QStringLiteral("out")));
    EXPECT_EQ(stored.outputFileName_, QStringLiteral("%1-%3"));
    EXPECT_EQ(stored.dataFile_, QStringLiteral("missing.dat"));
    EXPECT_EQ(stored.size_, QSize(100, 48));
    EXPECT_EQ(stored.plots_, QStringList{QStringLiteral("Plot01")});
    EXPECT_EQ(stored.resultFiles_.size(), 2);
    // Two files with one plot used 7 and 8, so the next run begins at 9.
    EXPECT_EQ(stored.index_, 9);
    // The choices are kept with the project, so a run leaves the project modified.
    EXPECT_TRUE(window_->isWindowModified());
    EXPECT_EQ(frames(),
              (QStringList{QStringLiteral("Plot01-7.png"), QStringLiteral("Plot01-8.png")}));
    for (const MovieFakePlots::Save& s : plots_.saves_)
        EXPECT_EQ(s.size, QSize(100, 48));

    // The next dialog shows the same choices and continues the numbering.
    dialog_.reset();
    open();
    EXPECT_EQ(child<QSpinBox>("fileNameIndex")->value(), 9);
    EXPECT_EQ(child<QLineEdit>("outputNameEdit")->text(), QStringLiteral("%1-%3"));
    EXPECT_EQ(list("plotsList")->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list("plotsList")->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list("resultsList")->item(1)->checkState(), Qt::Checked);
}

TEST_F(GenerateMoviesTest, ClosingWithoutARunKeepsTheDefaults)
{
    standardProject();
    open();
    // Only a run stores the choices: 70 is typed here, but closing leaves the stored index at 7.
    child<QSpinBox>("fileNameIndex")->setValue(70);
    child<QPushButton>("cancelButton")->click();
    EXPECT_TRUE(dialog_->isHidden());
    EXPECT_EQ(ProjectModule::getMovieDefaults().index_, 7);
    EXPECT_FALSE(window_->isWindowModified());
    EXPECT_TRUE(commands_.isEmpty());
}

// --- The run: names, order, commands

TEST_F(GenerateMoviesTest, FramesAreNamedAndWrittenInOrder)
{
    // The run loads one file, saves all checked plots and goes on to the next file. In the
    // template %1 is the plot's tab name, %2 the file's name without folder and extension, and %3
    // an index that rises with each frame.
    const struct {
        const char* what;
        std::function<void(GenerateMoviesTest&)> arrange; // before the dialog opens
        std::function<void(GenerateMoviesTest&)> adjust;  // in the open dialog
        QStringList frames;
        QStringList loads; // the files loaded, in order (names in the temporary folder)
    } cases[] = {
        {"two files, two plots, from index 7",
         {},
         {},
         {"Plot01_a_7.png", "Plot02_a_8.png", "Plot01_b_9.png", "Plot02_b_10.png"},
         {"a.result", "b.result"}},
        {"an unchecked project row; a project entry without a row",
         {},
         [](GenerateMoviesTest& t) {
             t.list("resultsList")->item(0)->setCheckState(Qt::Unchecked);
             // Added after the dialog opened, so it has no row. The run leaves out a project file
             // without a checked row.
             t.terminal_->getMutableResultFileList().addFile(t.path(QStringLiteral("c.result")));
         },
         {"Plot01_b_7.png", "Plot02_b_8.png"},
         {"b.result"}},
        {"the project's order, not the rows'",
         {},
         [](GenerateMoviesTest& t) {
             // Taking a.result out and adding it again moves it behind b.result in the project,
             // while the dialog's rows keep the old order. The run follows the project.
             auto& files = t.terminal_->getMutableResultFileList();
             files.removeFile(t.path(QStringLiteral("a.result")));
             files.addFile(t.path(QStringLiteral("a.result")));
         },
         {"Plot01_b_7.png", "Plot02_b_8.png", "Plot01_a_9.png", "Plot02_a_10.png"},
         {"b.result", "a.result"}},
        {"a template without placeholders",
         {},
         [](GenerateMoviesTest& t) {
             // ".png" is added even after another extension. All four frames get the same name and
             // overwrite each other, yet the summary counts four.
             t.child<QLineEdit>("outputNameEdit")->setText(QStringLiteral("frame.jpg"));
         },
         {"frame.jpg.png", "frame.jpg.png", "frame.jpg.png", "frame.jpg.png"},
         {"a.result", "b.result"}},
        {"braces, %4 and %10 stay as typed",
         {},
         [](GenerateMoviesTest& t) {
             t.list("plotsList")->item(1)->setCheckState(Qt::Unchecked);
             // %10 is read as %1 followed by a plain 0, so Plot01 gives "Plot010". %4 is no
             // placeholder and stays.
             t.child<QLineEdit>("outputNameEdit")->setText(QStringLiteral("frame{}_{0}%4_%10"));
         },
         {"frame{}_{0}%4_Plot010.png", "frame{}_{0}%4_Plot010.png"},
         {"a.result", "b.result"}},
        {"plot names with separators and placeholders",
         [](GenerateMoviesTest& t) {
             // Slashes and the colon become underscores, so "../up/x" cannot lead out of the
             // output folder. The %2 inside the second name stays, because text that was put in is
             // not searched for placeholders again.
             t.plots_ = MovieFakePlots();
             t.plots_.add(QStringLiteral("Plot01"), QStringLiteral("../up/x"));
             t.plots_.add(QStringLiteral("Plot02"), QStringLiteral("p%2:q"));
         },
         [](GenerateMoviesTest& t) {
             t.list("resultsList")->item(1)->setCheckState(Qt::Unchecked);
             t.child<QLineEdit>("outputNameEdit")->setText(QStringLiteral("%1_%2"));
         },
         {".._up_x_a.png", "p%2_q_a.png"},
         {"a.result"}},
        {"a path with a double quote",
         [](GenerateMoviesTest& t) {
             // The path holds a double quote, so the command is expected to use single quotes. The
             // quote stays in the frame's name.
             auto& files = t.terminal_->getMutableResultFileList();
             files.clear();
             files.addFile(t.path(QStringLiteral("q\"uote.result")));
             ProjectModule::MovieData data = ProjectModule::getMovieDefaults();
             data.resultFiles_ = QStringList{t.path(QStringLiteral("q\"uote.result"))};
             data.plots_ = QStringList{QStringLiteral("Plot02")};
             ProjectModule::setMovieDefaults(data);
         },
         {},
         {"Plot02_q\"uote_7.png"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order of these steps matters: restart resets the project, arrange changes it before
        // the dialog reads it, and adjust works on the open dialog.
        restart();
        if (c.arrange)
            c.arrange(*this);
        open();
        if (c.adjust)
            c.adjust(*this);
        const Boxes boxes = run();
        EXPECT_EQ(frames(), c.frames);
        QStringList expectedCommands;
        for (const QString& file : c.loads)
            expectedCommands << load(file.toUtf8().constData());
        if (c.loads.isEmpty()) // the quoted path: single quotes around a double quote
            expectedCommands << QStringLiteral("model results import '%1'")
                                    .arg(path(QStringLiteral("q\"uote.result")));
        EXPECT_EQ(commands_, expectedCommands);
        EXPECT_EQ(boxes.texts, QStringList{complete(c.frames.size())});
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Generate Movie Frames")});
        for (const MovieFakePlots::Save& s : plots_.saves_) {
            EXPECT_EQ(QFileInfo(s.path).absolutePath(), path(QStringLiteral("out")));
            EXPECT_EQ(s.size, QSize(64, 48));
            EXPECT_TRUE(QFileInfo::exists(s.path)) << s.path.toStdString();
        }
        // The index moves on once per frame, so four frames from 7 store 11 and one frame stores
        // 8.
        EXPECT_EQ(ProjectModule::getMovieDefaults().index_, 7 + c.frames.size());
        EXPECT_TRUE(dialog_->isHidden());
    }
}

TEST_F(GenerateMoviesTest, SaveFilesAddedByHandAreNamedByTheirWholePath)
{
    standardProject();
    // Both files lie outside the project's list and reach the run only as rows added through the
    // file dialog.
    const QString added = path(QStringLiteral("x/run1.sav"));
    const QString unchecked = path(QStringLiteral("x/run2.sav"));
    touch(added);
    touch(unchecked);
    ProjectModule::MovieData data = ProjectModule::getMovieDefaults();
    data.useResults_ = false;
    data.saveFiles_ = QStringList{path(QStringLiteral("s2.sav"))};
    data.plots_ = QStringList{QStringLiteral("Plot01")};
    data.outputFileName_ = QStringLiteral("%2");
    ProjectModule::setMovieDefaults(data);
    open();
    kelvor::KelvorFileDialog::setScript([&](kelvor::KelvorFileDialog* d) {
        // The files are added in the order given here, behind s1 and s2, so run2.sav becomes row 2
        // and run1.sav row 3. Row 2 is the one unchecked below.
        d->selectFile(QStringLiteral("\"%1\" \"%2\"").arg(unchecked, added));
        static_cast<QDialog*>(d)->accept();
    });
    child<QPushButton>("addFilesButton")->click();
    list("saveFileList")->item(2)->setCheckState(Qt::Unchecked);
    run();

    // A project file is named by its base name, as in "s2". One added by hand uses its whole path:
    // "/tmp/x/run1.sav" would give "_tmp_x_run1", which keeps files of the same name in different
    // folders apart.
    QString underscored = added;
    underscored.replace(QLatin1Char('/'), QLatin1Char('_'));
    underscored.chop(4); // ".sav"
    EXPECT_EQ(frames(), (QStringList{QStringLiteral("s2.png"), underscored + ".png"}));
    // The project's files come first and the rows added by hand follow.
    EXPECT_EQ(
        commands_,
        (QStringList{QStringLiteral("model restore \"%1\"").arg(path(QStringLiteral("s2.sav"))),
                     QStringLiteral("model restore \"%1\"").arg(added)}));
    // Checked rows added by hand are stored with the choices.
    EXPECT_EQ(ProjectModule::getMovieDefaults().saveFiles_,
              (QStringList{path(QStringLiteral("s2.sav")), added}));
}

TEST_F(GenerateMoviesTest, TheIndexStopsAtItsMaximum)
{
    standardProject();
    open();
    // The first frame takes 999999998 and the second 999999999; the index then stands still, so
    // the third and fourth frames get the second one's name. The stored index stays at the maximum
    // too.
    child<QSpinBox>("fileNameIndex")->setValue(999999998);
    child<QLineEdit>("outputNameEdit")->setText(QStringLiteral("%3"));
    run();
    QStringList names;
    for (const MovieFakePlots::Save& s : plots_.saves_)
        names << QFileInfo(s.path).fileName();
    EXPECT_EQ(names,
              (QStringList{"999999998.png", "999999999.png", "999999999.png", "999999999.png"}));
    EXPECT_EQ(ProjectModule::getMovieDefaults().index_, 999999999);
}

TEST_F(GenerateMoviesTest, TheDataFileRunsAfterEachLoad)
{
    standardProject();
    // The double quotes in the name make the call use single quotes, and the space typed after it
    // below must be trimmed before the file is looked up.
    const QString dataFile = path(QStringLiteral("step \"1\".dat"));
    touch(dataFile);
    open();
    child<QLineEdit>("dataFilePathEdit")->setText(dataFile + ' ');
    child<QLineEdit>("outputNameEdit")->setText(QStringLiteral("%2_%3"));
    const Boxes boxes = run();
    const QString call = QStringLiteral("program call '%1'").arg(dataFile);
    // The data file is called once per loaded file, between the load and that file's frames, and
    // not once per frame.
    EXPECT_EQ(commands_, (QStringList{load("a.result"), call, load("b.result"), call}));
    EXPECT_EQ(frames().size(), 4);
    EXPECT_EQ(boxes.texts, QStringList{complete(4)});
}

// --- Failures

TEST_F(GenerateMoviesTest, FailuresEndTheRunWithAWarning)
{
    // The commands field counts what reached the kernel. It is 0 when the run fails before the
    // first load: the path cannot be put into a command, or the output folder cannot be made.
    const struct {
        const char* what;
        std::function<void(GenerateMoviesTest&)> arrange; // in the open dialog
        QString failing;                                  // the command that fails
        QStringList warnings;
        int commands;
        QStringList frames;
        bool byDialog;
    } cases[] = {
        {"the first load fails", {}, "model results import", {"Unable to open file."}, 1, {}, true},
        {"the data file fails on the first file",
         [](GenerateMoviesTest& t) {
             t.touch(t.path(QStringLiteral("step.dat")));
             t.child<QLineEdit>("dataFilePathEdit")->setText(t.path(QStringLiteral("step.dat")));
         },
         "program call",
         {"Unable to open file."},
         2,
         {},
         true},
        {"a data file that does not exist is skipped",
         [](GenerateMoviesTest& t) {
             // Nothing is called for a file that does not exist, so the failing answer set for
             // "program call" is not used and both loads go through.
             t.child<QLineEdit>("dataFilePathEdit")->setText(t.path(QStringLiteral("none.dat")));
         },
         "program call",
         {},
         2,
         {"Plot01_a_7.png", "Plot02_a_8.png", "Plot01_b_9.png", "Plot02_b_10.png"},
         false},
        {"a path that cannot be quoted",
         [](GenerateMoviesTest& t) {
             t.terminal_->getMutableResultFileList().addFile(t.path(QStringLiteral("q\"'.result")));
             ProjectModule::MovieData data = ProjectModule::getMovieDefaults();
             data.resultFiles_ = QStringList{t.path(QStringLiteral("q\"'.result"))};
             ProjectModule::setMovieDefaults(data);
             // The dialog was already open when the file and the defaults changed, so it is opened
             // again to pick them up.
             t.open();
         },
         {},
         {"holds both double and single quotes"},
         0,
         {},
         true},
        {"the output folder cannot be made",
         [](GenerateMoviesTest& t) {
             // "file" is a regular file, so no folder can be made beneath it.
             t.touch(t.path(QStringLiteral("file")));
             t.child<QLineEdit>("outputDirEdit")->setText(t.path(QStringLiteral("file/out")));
         },
         {},
         {"Can't create directory \"%DIR%/file/out\""},
         0,
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        open();
        if (c.arrange)
            c.arrange(*this);
        const QString failing = c.failing;
        // Every string starts with an empty prefix, so without the isEmpty test the rows that name
        // no failing command would fail all commands.
        onCommand_ = [failing](const QString& command) {
            return !failing.isEmpty() && command.startsWith(failing)
                       ? QStringLiteral("Unable to open file.")
                       : QString();
        };
        const Boxes boxes = run();
        onCommand_ = nullptr;
        EXPECT_EQ(commands_.size(), c.commands) << commands_.join('\n').toStdString();
        EXPECT_EQ(frames(), c.frames);
        // Each warning is one box and the summary is the last one. This is an ASSERT because the
        // loop below indexes into the texts.
        ASSERT_EQ(boxes.texts.size(), c.warnings.size() + 1)
            << boxes.texts.join('\n').toStdString();
        for (int i = 0; i < c.warnings.size(); ++i) {
            QString expected = c.warnings.at(i);
            expected.replace(QStringLiteral("%DIR%"), dir_.path());
            EXPECT_TRUE(boxes.texts.at(i).contains(expected)) << boxes.texts.at(i).toStdString();
            // Warnings carry the application's general dialog title, not the title of the movie
            // summary.
            EXPECT_EQ(boxes.titles.at(i), kelvor::Application::getDialogTitle());
        }
        // The warning box itself counts as a window that appeared, so the summary of a failed run
        // has the paragraph about a dialog.
        EXPECT_EQ(boxes.texts.last(), c.warnings.isEmpty()
                                          ? complete(c.frames.size())
                                          : interrupted(c.frames.size(), c.byDialog));
    }
}

TEST_F(GenerateMoviesTest, AFrameThatIsNotWrittenIsNotCounted)
{
    standardProject();
    // Plot01 is replaced by a page that fails. The names are the same, so the stored choices still
    // check both plots.
    plots_ = MovieFakePlots();
    plots_.add(QStringLiteral("Plot01"), {}, true);
    plots_.add(QStringLiteral("Plot02"));
    open();
    const Boxes boxes = run();
    // Its index is used up all the same.
    EXPECT_EQ(frames(), (QStringList{"Plot01_a_7.png", "Plot02_a_8.png", "Plot01_b_9.png",
                                     "Plot02_b_10.png"}));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out/Plot01_a_7.png"))));
    EXPECT_EQ(dialog_->numFramesGenerated(), 2);
    // A failed save neither ends the run nor brings up a warning: four frames were tried, two were
    // written, and the run counts as complete.
    EXPECT_EQ(boxes.texts, QStringList{complete(2)});
}

TEST_F(GenerateMoviesTest, AModelModifiedByALoadEndsTheRun)
{
    standardProject();
    open();
    // The load itself succeeds, but the kernel then reports a changed model. The run stops before
    // the first frame, and since no window appeared the summary does not mention one.
    onCommand_ = [this](const QString&) {
        program_.kernel().modelChanged_ = true;
        return QString();
    };
    const Boxes boxes = run();
    // Set back so that the window does not find a changed model when TearDown takes it down.
    program_.kernel().modelChanged_ = false;
    EXPECT_EQ(commands_, QStringList{load("a.result")});
    EXPECT_TRUE(frames().isEmpty());
    EXPECT_EQ(boxes.texts, QStringList{interrupted(0, false)});
}

TEST_F(GenerateMoviesTest, NoRunStartsInsideARun)
{
    standardProject();
    open();
    // A row checked while a file loads brings the controls up to date; Generate stays
    // disabled, and a click on it then starts nothing.
    QList<bool> enabled;
    onCommand_ = [&](const QString& command) {
        // The check on enabled makes this happen during the first load only.
        if (command.startsWith(QLatin1String("model")) && enabled.isEmpty()) {
            QListWidgetItem* row = list("plotsList")->item(1);
            row->setCheckState(Qt::Unchecked);
            row->setCheckState(Qt::Checked);
            enabled << generate()->isEnabled();
            // click does nothing on a disabled button, so the button is forced on to show that the
            // dialog itself refuses a second run.
            generate()->setEnabled(true);
            generate()->click();
        }
        return QString();
    };
    const Boxes boxes = run();
    onCommand_ = nullptr;
    EXPECT_EQ(enabled, QList<bool>{false});
    // A nested run would have added its own loads to this list.
    EXPECT_EQ(commands_, (QStringList{load("a.result"), load("b.result")}));
    EXPECT_EQ(boxes.texts, QStringList{complete(4)});
}

// --- Interruptions

TEST_F(GenerateMoviesTest, WindowsAndKeysDuringTheRun)
{
    // What happens during the first load or during the first file's data-file call (after
    // the load succeeded), and what the run makes of it.
    enum When { DuringLoad, AfterLoad };
    // For a run that completes, byDialog does not affect the expected text; it marks the case in
    // which a box was forgiven and the dialog's return is checked.
    const struct {
        const char* what;
        When when;
        std::function<void(GenerateMoviesTest&)> act;
        QStringList frames;
        bool complete;
        bool byDialog;
    } cases[] = {
        {"Escape while the first file loads",
         DuringLoad,
         [](GenerateMoviesTest& t) {
             QTest::keyClick(t.child<QLineEdit>("outputNameEdit"), Qt::Key_Escape);
         },
         {},
         false,
         false},
        {"Escape after the first load",
         AfterLoad,
         [](GenerateMoviesTest& t) {
             // The first file is already loaded, so both its frames are still written and the run
             // ends before any frame of the second.
             QTest::keyClick(t.child<QLineEdit>("outputNameEdit"), Qt::Key_Escape);
         },
         {"Plot01_a_7.png", "Plot02_a_8.png"},
         false,
         false},
        {"Stop while the first file loads",
         DuringLoad,
         [](GenerateMoviesTest& t) { t.child<QPushButton>("cancelButton")->click(); },
         {},
         false,
         false},
        {"a message box while a file loads is forgiven",
         DuringLoad,
         [](GenerateMoviesTest& t) {
             // The engine may ask questions while it loads a file, so a box at this point does not
             // end the run. The same kind of box during the data-file call does.
             QMessageBox box(QMessageBox::Question, QStringLiteral("Engine"),
                             QStringLiteral("Go on?"), QMessageBox::Ok, t.window_.get());
             box.show();
             box.close();
         },
         {"Plot01_a_7.png", "Plot02_a_8.png", "Plot01_b_9.png", "Plot02_b_10.png"},
         true,
         true},
        {"a message box between files",
         AfterLoad,
         [](GenerateMoviesTest& t) {
             QMessageBox box(QMessageBox::Information, QStringLiteral("Data"),
                             QStringLiteral("Note"), QMessageBox::Ok, t.window_.get());
             box.show();
             box.close();
         },
         {"Plot01_a_7.png", "Plot02_a_8.png"},
         false,
         true},
        {"another main window",
         AfterLoad,
         [](GenerateMoviesTest&) {
             // A window that is gone again by the end of the call still counts: what matters is
             // that it appeared.
             QMainWindow other;
             other.show();
         },
         {"Plot01_a_7.png", "Plot02_a_8.png"},
         false,
         true},
        {"a tool tip",
         AfterLoad,
         [](GenerateMoviesTest& t) {
             // A tool tip is a top-level window of its own, but it does not interrupt the run; nor
             // do the menus and pop-ups in the next case.
             QToolTip::showText(QPoint(20, 20), QStringLiteral("tip"), t.dialog_.get());
             QCoreApplication::processEvents();
             QToolTip::hideText();
         },
         {"Plot01_a_7.png", "Plot02_a_8.png", "Plot01_b_9.png", "Plot02_b_10.png"},
         true,
         false},
        {"a menu and the size list's pop-up",
         AfterLoad,
         [](GenerateMoviesTest& t) {
             QMenu menu;
             menu.addAction(QStringLiteral("entry"));
             menu.popup(QPoint(10, 10));
             menu.close();
             auto* combo = t.child<QComboBox>("resolutionCombo");
             combo->showPopup();
             combo->hidePopup();
         },
         {"Plot01_a_7.png", "Plot02_a_8.png", "Plot01_b_9.png", "Plot02_b_10.png"},
         true,
         false},
        {"a window shown off screen for rendering and a progress dialog",
         AfterLoad,
         [](GenerateMoviesTest&) {
             // A window with WA_DontShowOnScreen gets a show event without appearing to the user.
             // The progress dialog is let through even though it is a QDialog.
             QMainWindow render;
             render.setAttribute(Qt::WA_DontShowOnScreen);
             render.show();
             QProgressDialog progress;
             progress.show();
         },
         {"Plot01_a_7.png", "Plot02_a_8.png", "Plot01_b_9.png", "Plot02_b_10.png"},
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // The file has to exist: a missing data file is skipped, and the AfterLoad cases would
        // then have no call in which to act.
        touch(path(QStringLiteral("step.dat")));
        GenerateMoviesDlg& d = open();
        // Moves the dialog off its initial size, so that one coming back at the initial size would
        // be noticed.
        d.resize(d.size() + QSize(40, 30));
        const QSize before = d.size();
        child<QLineEdit>("dataFilePathEdit")->setText(path(QStringLiteral("step.dat")));
        bool done = false;
        QList<bool> visibleAtLoad; // the dialog's visibility as each later load begins
        QSize sizeAtLoad;
        onCommand_ = [&](const QString& command) {
            const bool isLoad = command.startsWith(QLatin1String("model"));
            // commands_ already includes the current command, so a size above 1 means a load after
            // the first. With two files that happens once.
            if (isLoad && commands_.size() > 1) {
                visibleAtLoad << d.isVisible();
                sizeAtLoad = d.size();
            }
            // A load acts for DuringLoad and the data-file call for AfterLoad. done limits the
            // action to the first match, so it does not repeat for the second file.
            if (!done && (isLoad == (c.when == DuringLoad))) {
                done = true;
                c.act(*this);
            }
            return QString();
        };
        const Boxes boxes = run();
        onCommand_ = nullptr;
        EXPECT_EQ(frames(), c.frames);
        EXPECT_EQ(boxes.texts.value(0), c.complete ? complete(c.frames.size())
                                                   : interrupted(c.frames.size(), c.byDialog));
        if (c.complete && c.byDialog) {
            // The dialog came back at its size after the forgiven box.
            EXPECT_EQ(visibleAtLoad, QList<bool>{true});
            EXPECT_EQ(sizeAtLoad, before);
        }
        // Every run ends with the dialog closed.
        EXPECT_TRUE(d.isHidden());
    }
}

// --- The Tools menu

TEST_F(GenerateMoviesTest, TheToolsMenuOpensTheDialogModally)
{
    standardProject();
    QAction* action = window_->findChild<QAction*>(QStringLiteral("GenerateMovieAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Generate &Movie Frames"));
    EXPECT_TRUE(window_->getToolsMenu()->actions().contains(action));

    // Disabled while a command runs.
    bool enabledDuringCommand = true;
    // The flag starts as true, so the test also fails if the command does not reach the kernel at
    // all.
    onCommand_ = [&](const QString&) {
        enabledDuringCommand = action->isEnabled();
        return QString();
    };
    GuiKernelInput::sendCommand(QStringLiteral("model new"), true, false);
    onCommand_ = nullptr;
    EXPECT_FALSE(enabledDuringCommand);
    EXPECT_TRUE(action->isEnabled());

    // Opened from the menu, modal while it exists, gone once it closes.
    EXPECT_FALSE(window_->isGeneratingMovieFrames());
    bool seen = false;
    // Queued before the trigger, because trigger does not return while the modal dialog is open.
    // The timer fires inside the dialog's event loop, looks at it and closes it with reject.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<GenerateMoviesDlg*>(QApplication::activeModalWidget());
        seen = d != nullptr && window_->isGeneratingMovieFrames() &&
               d->parentWidget() == window_.get();
        if (d)
            d->reject();
    });
    action->trigger();
    // seen stays false if no movie dialog came up, if the window did not report it, or if its
    // parent was another widget.
    EXPECT_TRUE(seen);
    EXPECT_FALSE(window_->isGeneratingMovieFrames());
}

} // namespace

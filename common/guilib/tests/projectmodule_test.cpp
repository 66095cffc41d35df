// The project module, offscreen, in the test main window over the fake engine: its record in
// the project file (order, defaults, any order on reading, the older single-string lists), the
// GUI commands the engine hands back, the support-tool test with stand-in scripts, and the
// object tree's options tab.
#include "guilib/src/projectmodule.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/stubmodules.h"
#include "guihost/src/testmainwindow.h"

#include "base/src/baseexception.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/projectoptions.h"
#include "guilib/src/projectpage.h"
#include "guilib/src/projecttreewidget.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/stream.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/src/optionsdialog.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using kelvor::Archive2;
using kelvor::Label;

namespace {

struct Record {
    ProjectModule* module;
    void save(Archive2& a) const { module->save(a, false); }
    bool restore(Archive2& a, uint64_t label) { return module->restore(a, label, false); }
};

std::string saveRecord(ProjectModule* module)
{
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
    a.init();
    a.saveObj("Project", Record{module});
    a.cleanup();
    return buffer.data();
}

// Writes a record object with the labels `write` puts there.
template <typename F>
std::string writeRecord(F write)
{
    struct Writer {
        F* f;
        void save(Archive2& a) const { (*f)(a); }
        bool restore(Archive2&, uint64_t) { return false; }
    };
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
    a.init();
    a.saveObj("Project", Writer{&write});
    a.cleanup();
    return buffer.data();
}

void restoreRecord(ProjectModule* module, const std::string& bytes)
{
    shared::StreamBuffer buffer(bytes);
    Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Project);
    a.init();
    ASSERT_EQ(a.restoreLabel(), Label("Project").encode_);
    Record record{module};
    ASSERT_TRUE(a.restoreObj(record));
    a.cleanup();
}

void saveList(Archive2& a, const Label& label, const QStringList& list)
{
    a.saveLabel(label);
    a.addDivider();
    {
        Archive2::ArraySave array(a, uint64_t(list.size()), Archive2::Type::QString, Archive2::Auto);
        for (const QString& s : list)
            a.save(Label(), s);
    }
    a.addCount();
}

class ProjectModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("projectmodule_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(kelvor::setCurrentDirectory(dir_.path()));
        GuiProgram::global_->setProgram(&program_);
        GuiKernelInput::global_->setKernel(&program_.kernel());
        window_ = std::make_unique<test::TestMainWindow>();
        window_->resize(900, 600);
        plots_ = std::make_unique<test::PlotModule>();
        editor_ = std::make_unique<EditorModule>();
        module_ = std::make_unique<ProjectModule>();
        module_->initialize(window_.get());
    }
    void TearDown() override
    {
        kelvor::KelvorFileDialog::setScript({});
        ProjectModule::optionsRunner_ = nullptr;
        ProjectModule::toolsFolder_ = nullptr;
        KelvorMainWindow::optionsRunner_ = nullptr;
        module_->resetProject(false);
        module_.reset();
        editor_.reset();
        plots_.reset();
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        kelvor::setCurrentDirectory(previousDir_);
    }
    // Runs the GUI command of the text as the engine hands it over.
    void command(const QString& text)
    {
        std::unique_ptr<kelvor::IParse> parse(program_.kernel().createStackAndParse(text));
        module_->guiCommand(*parse);
        // The command is the program's to the end of the line, read or not.
        EXPECT_FALSE(parse->isToken()) << text.toStdString();
    }
    // A stand-in support tool: a shell script with this body.
    void tool(const QByteArray& body)
    {
        QDir(dir_.path()).mkpath(QStringLiteral("Tools"));
        const QString path = dir_.filePath(QStringLiteral("Tools/Pelvantik"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ProjectModule::toolsFolder_ = [this] { return dir_.filePath(QStringLiteral("Tools")); };
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    test::FakeProgram program_;
    QTemporaryDir dir_;
    QString previousDir_;
    std::unique_ptr<test::TestMainWindow> window_;
    std::unique_ptr<test::PlotModule> plots_;
    std::unique_ptr<EditorModule> editor_;
    std::unique_ptr<ProjectModule> module_;
};

TEST_F(ProjectModuleTest, TheRecordOfANewProject)
{
    ProjectModule::MovieData changed;
    changed.outDir_ = QStringLiteral("/frames");
    changed.index_ = 7;
    changed.saveFiles_ = QStringList{QStringLiteral("a.sav")};
    ProjectModule::setMovieDefaults(changed);
    module_->resetProject(true);
    const QString text = QString::fromStdString(saveRecord(module_.get()));
    // The record's lines (Text mode): the labels at the first indentation, in order.
    QStringList labels;
    QStringList values;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("  ")) && line.at(2) != QLatin1Char(' ') &&
            line.at(2) != QLatin1Char(']')) {
            labels << line.mid(2).section(QLatin1Char(' '), 0, 0);
            values << line.mid(2).section(QLatin1Char(' '), 1);
        }
    EXPECT_EQ(labels, QStringList({"useResults", "movieOutDir", "movieXRes", "movieYRes",
                                   "result2Files", "save2Files", "plots2", "datafile",
                                   "movieIndex", "template", "expanded", "filtered", "watches",
                                   "objscale"}));
    EXPECT_EQ(values.mid(0, 10),
              QStringList({"Bool true", "QString \"\"", "Int32 1920", "Int32 1080",
                           "[QString 0:", "[QString 0:", "[QString 0:", "QString \"\"",
                           "Int32 1", "QString \"%1_%2\""}));
    EXPECT_EQ(values.value(13), "Double 1");
    EXPECT_EQ(ProjectModule::getMovieDefaults().index_, 1);
    EXPECT_TRUE(ProjectModule::getMovieDefaults().outDir_.isEmpty());
}

TEST_F(ProjectModuleTest, RestoreReadsTheLabelsInAnyOrderAndTheOlderLists)
{
    ProjectPage* page = module_->page();
    ASSERT_NE(page, nullptr);
    restoreRecord(module_.get(), writeRecord([](Archive2& a) {
                      a.save("objscale", 1.5);
                      saveList(a, "watches", {"ball count"});
                      a.save("template", QStringLiteral("f%1-%2"));
                      saveList(a, "plots2", {"P1", "P2"});
                      a.save("movieYRes", int32_t(600));
                      a.save("unknown", QStringLiteral("skipped"));
                      saveList(a, "filtered", {"Model State"});
                      a.save("movieIndex", int32_t(4));
                      a.save("datafile", QStringLiteral("m.dat"));
                      saveList(a, "save2Files", {"s.sav"});
                      saveList(a, "expanded", {"Project", "Data Files"});
                      saveList(a, "result2Files", {"r.res"});
                      a.save("movieXRes", int32_t(800));
                      a.save("movieOutDir", QStringLiteral("/out"));
                      a.save("useResults", false);
                  }));
    const ProjectModule::MovieData m = ProjectModule::getMovieDefaults();
    EXPECT_FALSE(m.useResults_);
    EXPECT_EQ(m.outDir_, "/out");
    EXPECT_EQ(m.size_, QSize(800, 600));
    EXPECT_EQ(m.resultFiles_, QStringList({"r.res"}));
    EXPECT_EQ(m.saveFiles_, QStringList({"s.sav"}));
    EXPECT_EQ(m.plots_, QStringList({"P1", "P2"}));
    EXPECT_EQ(m.dataFile_, "m.dat");
    EXPECT_EQ(m.index_, 4);
    EXPECT_EQ(m.outputFileName_, "f%1-%2");
    EXPECT_EQ(page->expanded_, QStringList({"Project", "Data Files"}));
    EXPECT_EQ(page->filtered_, QStringList({"Model State"}));
    EXPECT_EQ(page->model()->watch().keys(), QStringList({"ball count"}));
    EXPECT_DOUBLE_EQ(page->getScale(), 1.5);

    // A round trip keeps every value.
    const std::string saved = saveRecord(module_.get());
    module_->resetProject(false);
    restoreRecord(module_.get(), saved);
    EXPECT_EQ(ProjectModule::getMovieDefaults().plots_, QStringList({"P1", "P2"}));
    EXPECT_EQ(ProjectModule::getMovieDefaults().size_, QSize(800, 600));

    // Older records: one string per list, the entries separated by U+0001.
    const struct {
        const char* what;
        QString stored;
        QStringList list;
    } older[] = {
        {"three entries, one empty", QStringLiteral("a.sav\x01\x01" "b.sav"), {"a.sav", "", "b.sav"}},
        {"an empty string", QString(), {""}},
    };
    for (const auto& c : older) {
        restoreRecord(module_.get(), writeRecord([&c](Archive2& a) {
                          a.save("saveFiles", c.stored);
                          a.save("resultFiles", c.stored);
                          a.save("plots", c.stored);
                      }));
        EXPECT_EQ(ProjectModule::getMovieDefaults().saveFiles_, c.list) << c.what;
        EXPECT_EQ(ProjectModule::getMovieDefaults().resultFiles_, c.list) << c.what;
        EXPECT_EQ(ProjectModule::getMovieDefaults().plots_, c.list) << c.what;
    }
}

TEST_F(ProjectModuleTest, GuiCommands)
{
    const QString a = dir_.filePath(QStringLiteral("a.dat"));
    {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; a\n");
    }
    QStringList dialogs;
    kelvor::KelvorFileDialog::setScript([&dialogs](kelvor::KelvorFileDialog* d) {
        dialogs << d->windowTitle();
        d->reject();
    });
    const struct {
        const char* text;
        bool opened;        // a.dat is open in an editor page afterwards
        QStringList dialog; // the file dialogs shown
        int namings;        // plots named
        QStringList shown;  // plots shown
    } cases[] = {
        {"workspace", false, {}, 0, {}},
        {"workspace open", false, {}, 0, {}},
        {"workspace create", false, {}, 0, {}},
        {"workspace fly", false, {}, 0, {}},
        {"workspace open fly \"a.dat\"", false, {}, 0, {}},
        {"fly workspace open data-file \"a.dat\"", false, {}, 0, {}},
        {"workspace create data-file", false, {"Add New Data File"}, 0, {}},
        {"workspace create plot", false, {}, 1, {}},
        {"workspace open plot \"Stress 2\"", false, {}, 0, {"Stress 2 0"}},
        {"work op data \"a.dat\"", true, {}, 0, {}},
    };
    for (const auto& c : cases) {
        dialogs.clear();
        plots_->namings_ = 0;
        plots_->shown_.clear();
        EXPECT_NO_THROW(command(QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(editor_->getIfExists(a) != nullptr, c.opened) << c.text;
        EXPECT_EQ(dialogs, c.dialog) << c.text;
        EXPECT_EQ(plots_->namings_, c.namings) << c.text;
        EXPECT_EQ(plots_->shown_, c.shown) << c.text;
    }
}

TEST_F(ProjectModuleTest, TheSupportToolTest)
{
    const QString args = dir_.filePath(QStringLiteral("args.txt"));
    const struct {
        const char* what;
        QByteArray body; // empty: no tool there
        bool fails;
    } cases[] = {
        {"exits with 0", "echo \"$@\" > '" + args.toUtf8() + "'\nexit 0", false},
        {"exits with 1", "exit 1", true},
        {"crashes", "kill -SEGV $$", true},
        {"missing", "", true},
    };
    for (const auto& c : cases) {
        if (c.body.isEmpty()) {
            QFile::remove(dir_.filePath(QStringLiteral("Tools/Pelvantik")));
            ProjectModule::toolsFolder_ = [this] { return dir_.filePath(QStringLiteral("Tools")); };
        } else {
            tool(c.body);
        }
        QString error;
        try {
            command(QStringLiteral("test-support"));
        } catch (const Exception& e) {
            error = QString::fromStdString(std::string(e.what()));
        }
        EXPECT_EQ(error, c.fails ? QStringLiteral("Support test failed.") : QString()) << c.what;
    }
    QFile f(args);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(),
              QStringLiteral("REG=\"%1\" TEST").arg(KelvorApplication::getLabel(true).toUpper()));

    // The program keeps processing its events (a timer fires) while the tool runs.
    tool("sleep 0.4\nexit 0");
    bool fired = false;
    bool firedBeforeEnd = false;
    QTimer::singleShot(50, [&fired] { fired = true; });
    command(QStringLiteral("test-support"));
    firedBeforeEnd = fired;
    EXPECT_TRUE(firedBeforeEnd);

    // Without an engine the command does nothing.
    tool("exit 1");
    GuiProgram::global_->setProgram(nullptr);
    EXPECT_NO_THROW(command(QStringLiteral("test-support")));
    GuiProgram::global_->setProgram(&program_);
}

TEST_F(ProjectModuleTest, TheObjectTreeOptionsTab)
{
    ProjectPage* page = module_->page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->ntv(), nullptr);
    const auto boxes = [](kelvor::OptionsDialog* d) {
        auto* tab = qobject_cast<ProjectOptions*>(d->tabs().value(0));
        return tab ? QList<QCheckBox*>{tab->cyclePauseBox(), tab->doubleClickBox(), tab->copyViewBox()}
                   : QList<QCheckBox*>{};
    };
    const auto flags = [page] {
        return QList<bool>{page->cyclePause(), page->ntv()->doubleClick(), page->copyView()};
    };

    // Fresh settings: all three on. The pane's options button opens the tab alone.
    QStringList names;
    ProjectModule::optionsRunner_ = [&](kelvor::OptionsDialog* d) {
        for (kelvor::OptionsTab* t : d->tabs())
            names << t->getName() + "|" + t->getToolTip() + "|" + t->getIconNormalFilename();
        for (QCheckBox* b : boxes(d))
            EXPECT_TRUE(b->isChecked()) << b->text().toStdString();
        for (QCheckBox* b : boxes(d))
            b->click();
        d->reject();
    };
    Q_EMIT page->optionsRequested();
    EXPECT_EQ(names, QStringList({"Object Tree|Object tree options|:/Icons/objects.svg"}));
    EXPECT_EQ(flags(), (QList<bool>{true, true, true}));

    // The program's options dialog has the tab too; all three off and OK.
    KelvorMainWindow::optionsRunner_ = [&](kelvor::OptionsDialog* d) {
        kelvor::OptionsTab* tab = nullptr;
        for (kelvor::OptionsTab* t : d->tabs())
            if (t->getName() == QLatin1String("Object Tree"))
                tab = t;
        ASSERT_NE(tab, nullptr);
        for (QCheckBox* b : tab->findChildren<QCheckBox*>())
            b->click();
        d->accept();
    };
    window_->showOptionsDialog();
    EXPECT_EQ(flags(), (QList<bool>{false, false, false}));

    // The pane writes them when it goes; a new pane reads them.
    module_.reset();
    window_.reset();
    window_ = std::make_unique<test::TestMainWindow>();
    module_ = std::make_unique<ProjectModule>();
    module_->initialize(window_.get());
    page = module_->page();
    EXPECT_EQ(flags(), (QList<bool>{false, false, false}));
    page->cyclePause(true);
    page->copyView(true);
    page->ntv()->doubleClick(true);
}

} // namespace

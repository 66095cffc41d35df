// The project's file lists and the module registry, offscreen: rows and their state icons, the
// changes and exactly the signals they announce, the requests of the menu operations, the
// capabilities of each kind, the list's record (round trip, golden files, unknown labels, bad
// input), the set and data-file specifics, the live views, and the modules in name order.
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/filelistview.h"
#include "viewgrund/src/guimodule.h"

#include "viewgrund/src/application.h"
#include "base/src/baseexception.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/stream.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace kelvor;
using State = FileData::State;

// The suite shares one application, started before its first test and stopped after its last.
// Icons, pixmaps and views need it, so a test that uses them belongs in this fixture.
class FileLists : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("filelist_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    static inline guitest::SuiteApplication<Application> suite_;
};

// Each call paints a new pixmap, so two icons have different cache keys even for the same colour,
// while copies of one icon share its key. The icon tests rely on this to tell which icon a row
// shows.
QIcon colourIcon(Qt::GlobalColor c)
{
    QPixmap p(8, 8);
    p.fill(c);
    return QIcon(p);
}

// Every change signal and request of a list, one line each.
QStringList* recordSignals(FileListModel& list)
{
    // The log lives on the heap because the connected lambdas keep its address for as long as the
    // list exists. It is deleted with the list, so callers must read it before then and must not
    // delete it. A second call for the same list adds another log and leaves the first one
    // running.
    auto* log = new QStringList;
    QObject::connect(&list, &QObject::destroyed, [log] { delete log; });
    const auto name = [](FileListModel* l) { return l->name(); };
    QObject::connect(&list, &FileListModel::fileAdded,
                     [=](FileListModel* l, const QString& p) { *log << "added " + name(l) + " " + p; });
    QObject::connect(&list, &FileListModel::fileRemoved,
                     [=](FileListModel* l, const QString& p) { *log << "removed " + name(l) + " " + p; });
    QObject::connect(&list, &FileListModel::fileModified,
                     [=](FileListModel*, const QString& p) { *log << "modified " + p; });
    QObject::connect(&list, &FileListModel::fileNoLongerModified,
                     [=](FileListModel*, const QString& p) { *log << "unmodified " + p; });
    QObject::connect(&list, &FileListModel::fileRenamed,
                     [=](FileListModel*, const QString& o, const QString& n) {
                         *log << "renamed " + o + " " + n;
                     });
    QObject::connect(&list, &FileListModel::cleared, [=](FileListModel*) { *log << "cleared"; });
    // The state is logged as its number. In these tests 1 stands for opened, 2 closed, 3 modified,
    // 4 missing and 5 closed but modified, the same numbers rows() prints.
    QObject::connect(&list, &FileListModel::stateChanged,
                     [=](FileListModel*, const QString& p, int s) {
                         *log << "state " + p + " " + QString::number(s);
                     });
    // Builds a slot for the signals that carry just a path. It keeps the bare pointer to the word,
    // which is fine for the string literals passed below.
    const auto request = [log](const char* what) {
        return [log, what](const QString& p) { *log << QString(what) + " " + p; };
    };
    QObject::connect(&list, &FileListModel::openRequested, request("open"));
    QObject::connect(&list, &FileListModel::openRequestedSide, request("openside"));
    QObject::connect(&list, &FileListModel::closeRequested, request("close"));
    QObject::connect(&list, &FileListModel::removeRequested, request("remove"));
    QObject::connect(&list, &FileListModel::deleteRequested, request("delete"));
    QObject::connect(&list, &FileListModel::renameRequested, request("rename"));
    // Compression and decompression are announced once for a whole selection, so the paths are
    // joined into one line, as in "compress /x/a,/x/c".
    QObject::connect(&list, &FileListModel::compressionRequested,
                     [=](const QStringList& p) { *log << "compress " + p.join(","); });
    QObject::connect(&list, &FileListModel::decompressionRequested,
                     [=](const QStringList& p) { *log << "decompress " + p.join(","); });
    return log;
}

// The rows as "path:state".
QStringList rows(const FileListModel& list)
{
    // Path and state are put in one string, so a single comparison checks the number of rows,
    // their order and their states.
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.getPath(r) + ":" + QString::number(list.getState(r));
    return out;
}

// A list of two files: /p/a.sav closed, /p/b.sav open.
void fillTwo(FileListModel& list)
{
    // A file starts out closed when it is added, hence the separate openFile() for the second one.
    // The order matters too: cases that address rows by number expect a.sav at 0 and b.sav at 1.
    list.addFile("/p/a.sav");
    list.addFile("/p/b.sav");
    list.openFile("/p/b.sav");
}

TEST_F(FileLists, EachRowShowsTheIconOfItsState)
{
    FileListModel_SavedStates list("Saved States", nullptr, 1);
    const QIcon icons[] = {colourIcon(Qt::green), colourIcon(Qt::gray), colourIcon(Qt::yellow),
                           colourIcon(Qt::red)};
    const State states[] = {State::Opened, State::Closed, State::Modified, State::Missing};
    // Four states get an icon. ClosedModified is left out on purpose for the check at the end.
    for (int i = 0; i < 4; ++i)
        list.setIcon(states[i], icons[i]);
    // Rows in another order than the icons, so a row-for-icon mix-up shows.
    const struct {
        const char* path;
        int icon;
    } cases[] = {{"/s/m.sav", 3}, {"/s/o.sav", 0}, {"/s/u.sav", 2}, {"/s/c.sav", 1}};
    for (const auto& c : cases) {
        list.addFile(c.path);
        // The icon number indexes both arrays, so 3 means the Missing state and the red icon. The
        // row is looked up by path because the files are added in an order of their own.
        list.setState(list.findRow(c.path), states[c.icon]);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QModelIndex at = list.index(list.findRow(c.path));
        // QIcon has no comparison operator, so the cache keys are compared.
        EXPECT_EQ(list.data(at, Qt::DecorationRole).value<QIcon>().cacheKey(),
                  icons[c.icon].cacheKey());
        EXPECT_EQ(list.data(at, Qt::DisplayRole).toString(), QFileInfo(c.path).fileName());
    }
    // A state without an icon shows none.
    list.setState(0, State::ClosedModified);
    EXPECT_FALSE(list.data(list.index(0), Qt::DecorationRole).isValid());
}

// Each case runs one operation on a fresh list of two files and compares both the rows and the
// full log, so a signal too many fails as well as a missing one. Operations that change nothing
// must be silent: adding a listed or empty path, opening an open or absent file, renaming onto a
// path already in the list.
TEST_F(FileLists, ChangesAnnounceExactlyTheirSignals)
{
    const struct {
        const char* name;
        std::function<void(FileListModel&)> op;
        QStringList rows;
        QStringList signalLog;
    } cases[] = {
        {"add new", [](FileListModel& l) { l.addFile("/p/c.sav"); },
         {"/p/a.sav:2", "/p/b.sav:1", "/p/c.sav:2"}, {"added L /p/c.sav"}},
        {"add listed", [](FileListModel& l) { l.addFile("/p/a.sav"); },
         {"/p/a.sav:2", "/p/b.sav:1"}, {}},
        {"add empty", [](FileListModel& l) { l.addFile(""); }, {"/p/a.sav:2", "/p/b.sav:1"}, {}},
        {"open", [](FileListModel& l) { l.openFile("/p/a.sav"); },
         {"/p/a.sav:1", "/p/b.sav:1"}, {"state /p/a.sav 1"}},
        {"open open", [](FileListModel& l) { l.openFile("/p/b.sav"); },
         {"/p/a.sav:2", "/p/b.sav:1"}, {}},
        {"open absent", [](FileListModel& l) { l.openFile("/p/x.sav"); },
         {"/p/a.sav:2", "/p/b.sav:1"}, {}},
        {"close", [](FileListModel& l) { l.closeFile("/p/b.sav"); },
         {"/p/a.sav:2", "/p/b.sav:2"}, {"state /p/b.sav 2"}},
        {"modify open and closed",
         [](FileListModel& l) {
             // The open file goes to 3 and the closed one to 5. The third call finds b.sav already
             // modified and must not announce it again.
             l.fileHasBeenModified("/p/b.sav");
             l.fileHasBeenModified("/p/a.sav");
             l.fileHasBeenModified("/p/b.sav");
         },
         {"/p/a.sav:5", "/p/b.sav:3"}, {"modified /p/b.sav", "modified /p/a.sav"}},
        {"save after modify",
         [](FileListModel& l) {
             // Saving takes b.sav from 3 back to 1 and announces it. a.sav was never modified, so
             // saving it leaves its state and the log alone.
             l.fileHasBeenModified("/p/b.sav");
             l.fileHasBeenSaved("/p/b.sav");
             l.fileHasBeenSaved("/p/a.sav");
         },
         {"/p/a.sav:2", "/p/b.sav:1"}, {"modified /p/b.sav", "unmodified /p/b.sav"}},
        {"close a modified file", [](FileListModel& l) {
             // Closing a modified file ends in state 2, but is announced as "unmodified" and not
             // as a state change, unlike closing an unmodified one.
             l.fileHasBeenModified("/p/b.sav");
             l.closeFile("/p/b.sav");
         },
         {"/p/a.sav:2", "/p/b.sav:2"}, {"modified /p/b.sav", "unmodified /p/b.sav"}},
        {"set state", [](FileListModel& l) { l.setState(1, State::Missing); },
         {"/p/a.sav:2", "/p/b.sav:4"}, {"state /p/b.sav 4"}},
        {"set state out of range",
         [](FileListModel& l) {
             // The valid rows are 0 and 1. One past the end and one before the start are both
             // ignored, with no signal.
             l.setState(2, State::Missing);
             l.setState(-1, State::Missing);
         },
         {"/p/a.sav:2", "/p/b.sav:1"}, {}},
        {"remove", [](FileListModel& l) { l.removeFile("/p/a.sav"); }, {"/p/b.sav:1"},
         {"removed L /p/a.sav"}},
        {"remove absent", [](FileListModel& l) { l.removeFile("/p/A.sav"); },
         {"/p/a.sav:2", "/p/b.sav:1"}, {}},
        {"clear twice",
         [](FileListModel& l) {
             // Clearing announces itself once, with no "removed" line per file, and clearing an
             // empty list says nothing.
             l.clear();
             l.clear();
         },
         {}, {"cleared"}},
        {"rename", [](FileListModel& l) { l.fileHasBeenRenamed("/p/a.sav", "/q/z.sav"); },
         {"/q/z.sav:2", "/p/b.sav:1"}, {"renamed /p/a.sav /q/z.sav"}},
        {"rename onto a listed path",
         [](FileListModel& l) { l.fileHasBeenRenamed("/p/a.sav", "/p/b.sav"); },
         {"/p/a.sav:2", "/p/b.sav:1"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileListModel_SavedStates list("L", nullptr, 1);
        fillTwo(list);
        // Recording starts after the list is filled, so the signals of fillTwo() stay out of the
        // log.
        QStringList* log = recordSignals(list);
        c.op(list);
        EXPECT_EQ(rows(list), c.rows);
        EXPECT_EQ(*log, c.signalLog);
    }
}

TEST_F(FileLists, QueriesOverStates)
{
    FileListModel_Files list("Files", nullptr, 1);
    // The order fixes the row numbers used below: x.dat is 0, y.dat 1, z.dat 2, w.dat 3 and v.dat
    // 4.
    for (const char* p : {"/a/x.dat", "/a/y.dat", "/ab/z.dat", "/b/w.dat", "/a/v.dat"})
        list.addFile(p);
    list.setState(1, State::Missing);
    list.setState(3, State::Opened);
    list.setState(4, State::Modified);
    // A path that is not listed gives a negative row. The comparison is case-sensitive, so
    // "/A/x.dat" is not "/a/x.dat".
    EXPECT_LT(list.findRow("/a/none.dat"), 0);
    EXPECT_LT(list.findRow("/A/x.dat"), 0);
    EXPECT_EQ(list.findRow("/ab/z.dat"), 2);
    // Unbroken means any state but Missing here, so y.dat alone drops out. A modified file counts
    // as open, which is why v.dat is in the second list.
    EXPECT_EQ(list.getAllUnbrokenFiles(),
              (QStringList{"/a/x.dat", "/ab/z.dat", "/b/w.dat", "/a/v.dat"}));
    EXPECT_EQ(list.getOpenFiles(), (QStringList{"/b/w.dat", "/a/v.dat"}));
    // Rows out of range have harmless answers: an empty path for row 5 of five files, and
    // State::None for row -1.
    EXPECT_EQ(list.getPath(5), QString());
    EXPECT_EQ(list.getState(-1), State::None);

    // Only the rows under "/a/" change; "/ab/" shares the letters but not the prefix.
    list.setStateAllStarting("/a/", State::Closed);
    EXPECT_EQ(rows(list), (QStringList{"/a/x.dat:2", "/a/y.dat:2", "/ab/z.dat:2", "/b/w.dat:1",
                                       "/a/v.dat:2"}));
    // The prefix is compared as plain text, not as a folder. Without the closing slash "/ab" still
    // reaches "/ab/z.dat", and it does not reach the files under "/a/".
    list.setStateAllStarting("/ab", State::Missing);
    EXPECT_EQ(rows(list), (QStringList{"/a/x.dat:2", "/a/y.dat:2", "/ab/z.dat:4", "/b/w.dat:1",
                                       "/a/v.dat:2"}));
}

TEST_F(FileLists, MenuOperationsRequestForTheTarget)
{
    const struct {
        std::function<void(FileListModel_DataFiles&)> op;
        const char* expected;
    } cases[] = {
        {[](FileListModel_DataFiles& l) { l.openMenu(); }, "open /d/m.dat"},
        {[](FileListModel_DataFiles& l) { l.openSideMenu(); }, "openside /d/m.dat"},
        {[](FileListModel_DataFiles& l) { l.closeMenu(); }, "close /d/m.dat"},
        {[](FileListModel_DataFiles& l) { l.removeMenu(); }, "remove /d/m.dat"},
        {[](FileListModel_DataFiles& l) { l.deleteMenu(); }, "delete /d/m.dat"},
        {[](FileListModel_DataFiles& l) { l.renameMenu(); }, "rename /d/m.dat"},
        {[](FileListModel_DataFiles& l) { l.compressMenu(); }, "compress /d/m.dat"},
        {[](FileListModel_DataFiles& l) { l.decompressMenu(); }, "decompress /d/m.dat"},
        {[](FileListModel_DataFiles& l) { l.callMenu(); }, "call /d/m.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        FileListModel_DataFiles list("Data Files", nullptr, 1);
        list.addFile("/d/m.dat");
        QStringList* log = recordSignals(list);
        // callRequested is declared by the data-file list, not by the base class, so
        // recordSignals() cannot connect it.
        QObject::connect(&list, &FileListModel_DataFiles::callRequested,
                         [log](const QString& p) { *log << "call " + p; });
        // The menu operations take no argument and act on the path set here, so it has to be set
        // before the operation runs.
        list.setMenuTarget("/d/m.dat");
        c.op(list);
        EXPECT_EQ(*log, QStringList{c.expected});
        // An operation asks and does not act: even after "remove" and "delete" the row is still
        // there, and it is up to whoever receives the request to change the list.
        EXPECT_EQ(list.rowCount(), 1);
    }
}

TEST_F(FileLists, EachKindAnswersItsCapabilities)
{
    FileListModel_Files files("F", nullptr, 1);
    FileListModel_DataFiles data("D", nullptr, 1);
    FileListModel_Plots plots("P", nullptr, 1);
    FileListModel_SavedStates saves("S", nullptr, 1);
    FileListModel_ResultStates results("R", nullptr, 1);
    FileListModel_Sets sets("T", nullptr, 1);
    // call, restore, explore, compress, rename, remove, delete
    const struct {
        const FileListModel* list;
        // One digit per question in the order given above. For example "1010111" for data files
        // means call, explore, rename, remove and delete, but neither restore nor compress.
        const char* caps;
    } cases[] = {
        {&files, "0010011"}, {&data, "1010111"}, {&plots, "0000101"},
        {&saves, "0111011"}, {&results, "0110011"}, {&sets, "0000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list->name().toStdString());
        // The order of these calls must stay the same as that of the digits in the table.
        const bool got[] = {c.list->canCall(),     c.list->canRestore(), c.list->canExplore(),
                            c.list->canCompress(), c.list->canRename(),  c.list->canRemove(),
                            c.list->canDelete()};
        // Built as text so that a failure prints both patterns and shows which capability differs.
        std::string s;
        for (bool b : got)
            s += b ? '1' : '0';
        EXPECT_EQ(s, c.caps);
    }
}

// The record of a list with rows in every state and a typed row, saved as "SaveFiles".
std::string saveList(const FileListModel& list, Archive2::Mode mode, Archive2::FileFormat format)
{
    // The save format is set before init(), and the bytes are taken after cleanup() has finished
    // the archive. The label is fixed and independent of the list's name, because restoreList()
    // expects exactly this one.
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, mode, Archive2::Project);
    a.setSaveFormat(format);
    a.init();
    list.saveAs(a, "SaveFiles");
    a.cleanup();
    return buffer.data();
}

// Returns nothing because the ASSERT macros need a void function. A failed one leaves this helper,
// not the calling test, which goes on to its own checks. Errors thrown by the list's restore pass
// through to the caller.
void restoreList(const std::string& bytes, FileListModel& list)
{
    shared::StreamBuffer buffer(bytes);
    // Opened as Text for every record, though callers also pass binary and byte-packed ones, so
    // reading depends on the bytes and not on this argument.
    Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Project);
    a.init();
    // The label has to be read before the object that follows it. It is compared in its encoded
    // form.
    ASSERT_EQ(a.restoreLabel(), Label("SaveFiles").encode_);
    ASSERT_TRUE(a.restoreObj(list));
    a.cleanup();
}

void fillSample(FileListModel& list)
{
    const char* paths[] = {"/m/none.sav", "/m/open.sav", "/m/closed.sav", "/m/mod.sav",
                           "/m/missing.sav", "/m/closedmod.sav", "/m/\"quoted\" é.sav"};
    // The list must be empty at the start, since file i is expected in row i. The seven files take
    // the states 0 to 5 in turn and the last one gets 6 % 6 = 0 again; its name adds quotes, a
    // space and a letter outside ASCII to the record.
    for (int i = 0; i < 7; ++i) {
        list.addFile(paths[i]);
        list.setState(i, State(i % 6));
    }
}

// The layouts a list can be saved in, each with the file that holds its golden record. Binary and
// BytePack share the mode and differ in the format, so both values must be passed on when saving.
const struct {
    const char* name;
    Archive2::Mode mode;
    Archive2::FileFormat format;
    const char* golden;
} recordLayouts[] = {
    {"Text", Archive2::Text, Archive2::Original, "filelist-v1-text.kva"},
    {"Binary", Archive2::Binary, Archive2::Original, "filelist-v1-binary.kva"},
    {"BytePack", Archive2::Binary, Archive2::BytePack, "filelist-v1-bytepack.kva"},
};

TEST_F(FileLists, RecordRestoresIntoAFreshList)
{
    FileListModel_SavedStates list("Saved States", nullptr, 1);
    fillSample(list);
    for (const auto& layout : recordLayouts) {
        SCOPED_TRACE(layout.name);
        FileListModel_SavedStates fresh("Other", nullptr, 1);
        // An entry from before the restore, which must be gone afterwards: a record replaces the
        // list and is not merged into it.
        fresh.addFile("/old/gone.sav");
        QStringList* log = recordSignals(fresh);
        restoreList(saveList(list, layout.mode, layout.format), fresh);
        EXPECT_EQ(rows(fresh), rows(list));
        // The name belongs to the list and is not taken from the record.
        EXPECT_EQ(fresh.name(), QStringLiteral("Other"));
        // One "cleared" and seven "added" lines, one for each file of the sample. The states come
        // with the files and are not announced separately. The check also guards first() and
        // last() below.
        ASSERT_EQ(log->size(), 8);
        EXPECT_EQ(log->first(), QStringLiteral("cleared"));
        EXPECT_EQ(log->last(), QString("added Other /m/\"quoted\" é.sav"));
    }
}

TEST_F(FileLists, SetRecordKeepsTheEntriesTypes)
{
    FileListModel_Sets sets("Cuts", nullptr, 1);
    // "Cut" is also the beginning of "CutPlane", so "CutPlaneA" fits both types and must be given
    // the longer one.
    sets.setTypes({"Cut", "CutPlane"});
    sets.addFile("CutPlaneA");
    sets.addFile("Cutb");
    sets.openFile("Cutb");
    for (const auto& layout : recordLayouts) {
        SCOPED_TRACE(layout.name);
        // No types are set on this list, so the types checked below can come from nowhere but the
        // record.
        FileListModel_Sets fresh("Cuts", nullptr, 1);
        restoreList(saveList(sets, layout.mode, layout.format), fresh);
        EXPECT_EQ(rows(fresh), (QStringList{"CutPlaneA:2", "Cutb:1"}));
        EXPECT_EQ(fresh.getType(0), QStringLiteral("CutPlane"));
        EXPECT_EQ(fresh.getType(1), QStringLiteral("Cut"));
    }
}

// Binary mode keeps the bytes as they are, with no line-end translation. A file that cannot be
// opened is reported and gives an empty string; EXPECT is used because ASSERT does not work in a
// function that returns a value.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The entries of a view's context menu ("" for a separator) for the selected rows, and what
// the chosen entry requests.
TEST_F(FileLists, ViewMenuFollowsTheCapabilitiesAndRequestsForTheSelection)
{
    // Any kind not named here, such as "data", gives a data-file list. The caller owns the result.
    const auto make = [](const QString& kind) -> FileListModel* {
        if (kind == "saves")
            return new FileListModel_SavedStates("S", nullptr, 1);
        if (kind == "results")
            return new FileListModel_ResultStates("R", nullptr, 1);
        if (kind == "plots")
            return new FileListModel_Plots("P", nullptr, 1);
        if (kind == "sets")
            return new FileListModel_Sets("T", nullptr, 1);
        return new FileListModel_DataFiles("D", nullptr, 1);
    };
    // Rows 0 and 1 are closed and row 2 is open. "Close" appears when the selection includes the
    // open file, and opening, restoring, renaming or showing the folder need a single row.
    // Restoring is requested as "open". Deletion sends one request per file, compression one for
    // all, in row order even when row 2 was selected first.
    const struct {
        const char* kind;
        QList<int> selected;
        QStringList entries;
        const char* chosen;
        QStringList requests;
    } cases[] = {
        {"saves", {0}, {"Restore", "Compress", "Decompress", "Show Containing Folder", "",
                        "Remove from List", "Delete"},
         "Restore", {"open /x/a"}},
        {"saves", {0}, {"Restore", "Compress", "Decompress", "Show Containing Folder", "",
                        "Remove from List", "Delete"},
         "Delete", {"delete /x/a"}},
        {"saves", {2, 0}, {"Close", "Compress", "Decompress", "", "Remove from List", "Delete"},
         "Compress", {"compress /x/a,/x/c"}},
        {"saves", {0, 2}, {"Close", "Compress", "Decompress", "", "Remove from List", "Delete"},
         "Delete", {"delete /x/a", "delete /x/c"}},
        {"saves", {1, 2}, {"Close", "Compress", "Decompress", "", "Remove from List", "Delete"},
         "Decompress", {"decompress /x/b,/x/c"}},
        {"results", {1}, {"Restore", "Show Containing Folder", "", "Remove from List", "Delete"},
         "Remove from List", {"remove /x/b"}},
        {"plots", {2}, {"Open", "Close", "Rename", "", "Delete"}, "Rename", {"rename /x/c"}},
        {"plots", {0}, {"Open", "Rename", "", "Delete"}, "Open", {"open /x/a"}},
        {"sets", {0, 1}, {"", "Delete"}, "Delete", {"delete /x/a", "delete /x/b"}},
        {"data", {0}, {"Open", "Call", "Rename", "Show Containing Folder", "", "Remove from List",
                       "Delete"},
         "Call", {"call /x/a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.chosen);
        std::unique_ptr<FileListModel> list(make(c.kind));
        for (const char* p : {"/x/a", "/x/b", "/x/c"})
            list->addFile(p);
        // Opened before recording starts, so the log holds nothing but what the menu entry
        // requests.
        list->openFile("/x/c");
        QStringList* log = recordSignals(*list);
        if (auto* data = qobject_cast<FileListModel_DataFiles*>(list.get()))
            QObject::connect(data, &FileListModel_DataFiles::callRequested,
                             [log](const QString& p) { *log << "call " + p; });
        // Declared after the list and so destroyed before it, which means the view goes before the
        // model it shows.
        QWidget host;
        auto* view = static_cast<FileListView*>(list->getView(&host));
        // Nothing is selected yet, and without a selection there is no menu to build.
        EXPECT_EQ(view->buildContextMenu(&host), nullptr);
        for (int row : c.selected)
            view->selectionModel()->select(list->index(row), QItemSelectionModel::Select);
        // The menu is handed the host widget but also owned here. It is declared after the host
        // and so is deleted first, which takes it off its parent and rules out a second deletion.
        std::unique_ptr<QMenu> menu(view->buildContextMenu(&host));
        ASSERT_TRUE(menu);
        QStringList entries;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            // A separator has an empty text, which gives the "" in the expected entries.
            entries << a->text();
            if (a->text() == c.chosen)
                chosen = a;
        }
        EXPECT_EQ(entries, c.entries);
        ASSERT_TRUE(chosen);
        chosen->trigger();
        EXPECT_EQ(*log, c.requests);
        // The menu too just sends requests, so the three files remain whatever was chosen.
        EXPECT_EQ(list->rowCount(), 3);
    }
}

// The project files keep these records: they must keep reading, and the writer must still
// produce them (a change of layout needs a new version). KELVOR_REGENERATE=1 rewrites them.
TEST_F(FileLists, GoldenRecordsKeepReading)
{
    FileListModel_SavedStates list("Saved States", nullptr, 1);
    fillSample(list);
    // The variable counts as soon as it exists, so an empty value or 0 also rewrites the files.
    const bool regenerate = std::getenv("KELVOR_REGENERATE") != nullptr;
    for (const auto& layout : recordLayouts) {
        SCOPED_TRACE(layout.golden);
        const std::string path = std::string(FILELIST_TEST_DATA) + "/" + layout.golden;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is read back below.
        if (regenerate)
            std::ofstream(path, std::ios::binary) << saveList(list, layout.mode, layout.format);
        const std::string golden = fileBytes(path);
        FileListModel_SavedStates fresh("Saved States", nullptr, 1);
        restoreList(golden, fresh);
        EXPECT_EQ(rows(fresh), rows(list));
        // Reading alone would not notice a changed writer, so the bytes must be equal as well.
        // EXPECT_TRUE keeps a mismatch from printing the binary content.
        EXPECT_TRUE(saveList(list, layout.mode, layout.format) == golden);
    }
}

// A record written by a later program with labels this one does not know, in the list and in
// a row.
struct FutureRow {
    QString path;
    void save(Archive2& a) const
    {
        // The unknown label stands between the two known ones, so skipping it wrongly would lose
        // the state that follows.
        a.save("Path", path);
        a.save("Colour", QString("blue"));
        a.save("State", 3);
    }
};
struct FutureList {
    // The first member, so FutureList{2} gives a record of version 2 while FutureList{} stays at
    // version 1.
    int version = 1;
    int state = 2;
    void save(Archive2& a) const
    {
        a.save("Version", version);
        // Unknown labels come before the rows here and after them at the end, so the reader has to
        // skip values on both sides.
        a.save("Shown", true);
        a.saveLabel("Rows");
        a.addDivider();
        {
            // The count must match the number of objects saved inside the block, and the block
            // ends the array before addCount() is called.
            Archive2::ArraySave array(a, 2, Archive2::Type::Object, Archive2::Auto);
            a.saveObj(Label(), FutureRow{"/f/one.sav"});
            a.saveObj(Label(), FutureRow{"/f/two.sav"});
        }
        a.addCount();
        a.save("Sorted", 7);
    }
};
// A record with one row that is well formed except for its state: 9 lies outside the states 0 to 5
// that the lists here use. It also has no version entry, and the expected error is still the one
// about the state.
struct BadStateList {
    void save(Archive2& a) const
    {
        a.saveLabel("Rows");
        a.addDivider();
        {
            Archive2::ArraySave array(a, 1, Archive2::Type::Object, Archive2::Auto);
            struct Row {
                void save(Archive2& b) const
                {
                    b.save("Path", QString("/f/bad.sav"));
                    b.save("State", 9);
                }
            };
            a.saveObj(Label(), Row{});
        }
        a.addCount();
    }
};

// Does for any object with a save(Archive2&) what saveList() does for a list, under the same
// label, so that restoreList() can read hand-made records too.
template <typename T>
std::string saveObject(const T& obj, Archive2::Mode mode)
{
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, mode, Archive2::Project);
    a.init();
    a.saveObj("SaveFiles", obj);
    a.cleanup();
    return buffer.data();
}

TEST_F(FileLists, UnknownLabelsAreSkippedAndBadRecordsChangeNothing)
{
    for (Archive2::Mode mode : {Archive2::Text, Archive2::Binary}) {
        SCOPED_TRACE(int(mode));
        FileListModel_SavedStates list("L", nullptr, 1);
        // The record with unknown labels is read first and leaves two rows, which the bad records
        // below must not disturb.
        restoreList(saveObject(FutureList{}, mode), list);
        EXPECT_EQ(rows(list), (QStringList{"/f/one.sav:3", "/f/two.sav:3"}));

        const struct {
            const char* name;
            std::string bytes;
            const char* message;
        } bad[] = {
            {"unknown state", saveObject(BadStateList{}, mode),
             "File list \"L\": unknown state 9 of \"/f/bad.sav\"."},
            {"newer version", saveObject(FutureList{2}, mode),
             "File list \"L\": record version 2 is newer than this program reads."},
        };
        for (const auto& c : bad) {
            SCOPED_TRACE(c.name);
            // A new log for each bad record starts out empty, so it shows just what this attempt
            // announces.
            QStringList* log = recordSignals(list);
            try {
                restoreList(c.bytes, list);
                // Reached when the record was accepted without an exception, which would otherwise
                // pass unnoticed.
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            // A failed restore leaves the old rows in place and sends no signal, not even
            // "cleared". The record therefore has to be read and checked completely before the
            // list is touched.
            EXPECT_EQ(rows(list), (QStringList{"/f/one.sav:3", "/f/two.sav:3"}));
            EXPECT_TRUE(log->isEmpty()) << log->join("|").toStdString();
        }
    }
}

TEST_F(FileLists, SetListsTypeTheirEntriesAndRemoveAllOnRequest)
{
    FileListModel_Sets sets("Groups", nullptr, 1);
    sets.setTypes({"Cut", "CutPlane"});
    sets.setTypeDescriptions({"Cut", "Cut Plane"});
    const QIcon plain = colourIcon(Qt::gray), plane = colourIcon(Qt::blue);
    // The icon without a type is the fallback, used for entries of type "Cut" and for the one with
    // no type. "CutPlane" has its own for the same state.
    sets.setIcon(State::Closed, plain);
    sets.setIcon(State::Closed, plane, "CutPlane");
    for (const char* n : {"Cuta", "CutPlaneb", "Cutc", "Otherd"})
        sets.addFile(n);
    // The type is the longest known beginning of the name and the text shown is the rest:
    // "CutPlaneb" has the type "CutPlane" and shows "b". A name that fits no type, such as
    // "Otherd", has an empty type and is shown whole.
    const struct {
        int row;
        const char* type;
        const char* text;
        qint64 icon;
    } cases[] = {{0, "Cut", "a", plain.cacheKey()},
                 {1, "CutPlane", "b", plane.cacheKey()},
                 {2, "Cut", "c", plain.cacheKey()},
                 {3, "", "Otherd", plain.cacheKey()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(sets.getType(c.row), QString(c.type));
        EXPECT_EQ(sets.data(sets.index(c.row)).toString(), QString(c.text));
        EXPECT_EQ(sets.data(sets.index(c.row), Qt::DecorationRole).value<QIcon>().cacheKey(),
                  c.icon);
    }

    // The empty-name removal: without the flag, a name not listed removes nothing.
    EXPECT_FALSE(sets.removeFile("CutPlane"));
    EXPECT_EQ(sets.rowCount(), 4);
    // With the flag set, a name that is not listed but is a type removes the entries of that type,
    // here "CutPlaneb". The removal uses the flag up, so it has to be set again before each such
    // call.
    sets.setRemovingAll(true);
    EXPECT_TRUE(sets.removeFile("CutPlane"));
    EXPECT_EQ(sets.getNames(), (QStringList{"Cuta", "Cutc", "Otherd"}));
    EXPECT_FALSE(sets.removingAll());
    // A listed name is removed alone even with the flag.
    sets.addFile("Cut");
    // "Cut" is now both an entry and a type. The entry wins, so "Cuta" and "Cutc" stay although
    // they are of that type.
    sets.setRemovingAll(true);
    EXPECT_TRUE(sets.removeFile("Cut"));
    EXPECT_EQ(sets.getNames(), (QStringList{"Cuta", "Cutc", "Otherd"}));
}

TEST_F(FileLists, DataFileMastersAreAnnouncedWhenTheyChange)
{
    FileListModel_DataFiles list("Data Files", nullptr, 1);
    int changes = 0;
    QObject::connect(&list, &FileListModel_DataFiles::masterFilesChanged, [&] { ++changes; });
    // The steps work on one list and build on each other, and the count is a running total, so
    // their order matters. The file name decides, not the folder: "/master/run.dat" is no master,
    // nor is "Master2.dat" with its capital letter. Adding or removing such a file leaves the
    // count alone, while clearing a list that has a master adds one.
    const struct {
        std::function<void()> op;
        int changes;
        QStringList masters;
    } steps[] = {
        {[&] { list.addFile("/d/run.dat"); }, 0, {}},
        {[&] { list.addFile("/master/run.dat"); }, 0, {}},
        {[&] { list.addFile("/d/master1.dat"); }, 1, {"/d/master1.dat"}},
        {[&] { list.addFile("/d/Master2.dat"); }, 1, {"/d/master1.dat"}},
        {[&] { list.removeFile("/d/run.dat"); }, 1, {"/d/master1.dat"}},
        {[&] { list.removeFile("/d/master1.dat"); }, 2, {}},
        {[&] { list.addFile("/e/master.dat"); }, 3, {"/e/master.dat"}},
        {[&] { list.clear(); }, 4, {}},
    };
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        s.op();
        EXPECT_EQ(changes, s.changes);
        EXPECT_EQ(list.getMasterFiles(), s.masters);
    }
}

TEST_F(FileLists, ViewListHoldsTheLiveViewsOnly)
{
    FileListModel_Plots plots("Plots", nullptr, 1);
    plots.addFile("Plot01");
    QWidget host;
    QTreeView* a = plots.getView(&host);
    QTreeView* b = plots.getView(&host);
    // A hidden view is still alive and must stay in the list; just deletion takes a view out.
    b->hide();
    EXPECT_EQ(plots.getViewList(), (QList<QTreeView*>{a, b}));
    delete a;
    EXPECT_EQ(plots.getViewList(), (QList<QTreeView*>{b}));
    // The remaining view must still show the list's rows after its sibling has been deleted.
    EXPECT_EQ(b->model()->data(b->model()->index(0, 0)).toString(), QStringLiteral("Plot01"));
}

// The smallest usable module: it supplies a name and leaves the other answers to the base class,
// which the end of the test checks.
class NamedModule : public GuiModule {
public:
    explicit NamedModule(const QString& n) : name_(n) {}
    QString getPluginName() const override { return name_; }
    QString name_;
};

TEST_F(FileLists, ModulesIterateInNameOrderAndSkipEmptyEntries)
{
    // The list registers itself as the instance when it is built and withdraws when it is
    // destroyed, so none may be left over from elsewhere when this test starts.
    ASSERT_EQ(GuiModuleList::instance(), nullptr);
    {
        GuiModuleList list;
        EXPECT_EQ(GuiModuleList::instance(), &list);
        // These live on the stack and are destroyed before the list, so the list must not delete
        // its modules.
        NamedModule terminal("Terminal"), editor("Editor");
        auto* gone = new NamedModule("Gone");
        list.add("Terminal", &terminal);
        // An entry may be added without a module; its name keeps its place in the order.
        list.add("Reserved", nullptr);
        list.add("Editor", &editor);
        list.add("Gone", gone);
        // Deleting a module leaves its entry behind with a null pointer. Iterating still visits
        // "Gone", while find() answers null for it and modules() leaves it out.
        delete gone;
        QStringList order;
        for (const auto& [name, module] : list)
            order << name + (module ? "=" + module->getPluginName() : QString("-"));
        EXPECT_EQ(order, (QStringList{"Editor=Editor", "Gone-", "Reserved-", "Terminal=Terminal"}));
        // Two of the four entries have a module, and they come in name order although "Terminal"
        // was added first.
        EXPECT_EQ(list.modules(), (QList<GuiModule*>{&editor, &terminal}));
        EXPECT_EQ(list.find("Terminal"), &terminal);
        EXPECT_EQ(list.find("Gone"), nullptr);
        // Names are looked up case-sensitively.
        EXPECT_EQ(list.find("terminal"), nullptr);
        // The neutral set-owner answers.
        EXPECT_FALSE(terminal.registerAsSetType());
        EXPECT_EQ(terminal.createPage(), nullptr);
        // By default a module uses none of the arguments and hands them all back.
        EXPECT_EQ(terminal.processArguments({"a", "b"}), (QStringList{"a", "b"}));
    }
    EXPECT_EQ(GuiModuleList::instance(), nullptr);
}

} // namespace

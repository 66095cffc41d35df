// Project bundles, offscreen: a pack and unpack round trip (relative paths, bytes, hashes,
// times, the project file), the sniff test over damaged files, writer refusals, and hostile
// hand-made bundles (a ".." step, an absolute path, symbolic links leading out of the folder,
// damaged bytes, an existing file) that must write nothing outside the chosen folder.
#include "viewgrund/src/bundlereportdialog.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

using kelvor::BundleReportDialog;

namespace {

// The assertion needs a function returning void, and on failure it leaves only this helper, so the
// calling test still runs on. Missing parent folders are made first; the file is flushed and
// closed when f goes out of scope, so callers can read it back at once.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Every file below the folder, relative, sorted.
QStringList filesBelow(const QString& folder)
{
    QStringList out;
    QDir dir(folder);
    for (const QFileInfo& i :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden)) {
        // A link to a folder is listed by its own name and not entered; otherwise the listing
        // would run through it into another folder. A folder with nothing in it adds no line.
        if (i.isDir() && !i.isSymLink()) {
            for (const QString& below : filesBelow(i.filePath()))
                out << i.fileName() + '/' + below;
        } else {
            out << i.fileName();
        }
    }
    out.sort();
    return out;
}

// A bundle made by hand after docs/formats.md, for entries the writer would refuse.
struct HandEntry {
    QByteArray path;
    QByteArray bytes;
    uchar flags = 0x03;
    bool damage = false; // the stored hash does not match the bytes
};

// Lays out a 16-byte header, the table, then the entries' bytes in table order, without checking
// any path. A table row takes 61 bytes plus its path: for a.dat with "abc" and b.dat with "defg"
// the table ends at 16 + 66 + 66 = 148, so the offsets are 148 and 151 and the bundle is 155 bytes
// long.
QByteArray handBundle(const QList<HandEntry>& entries)
{
    QByteArray table;
    qint64 tableSize = 8 + 4 + 4;
    for (const HandEntry& e : entries)
        tableSize += 4 + e.path.size() + 1 + 8 + 8 + 8 + 32;
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, so this must come before the first
    // number.
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("KVBUNDLE", 8);
    s << quint32(1) << quint32(entries.size());
    quint64 offset = quint64(tableSize);
    for (const HandEntry& e : entries) {
        s << quint32(e.path.size());
        // writeRawData adds no length of its own; streaming the QByteArray with << would put a
        // second length before the path.
        s.writeRawData(e.path.constData(), e.path.size());
        s << quint8(e.flags) << quint64(e.bytes.size()) << qint64(0) << offset;
        QByteArray hash = QCryptographicHash::hash(e.bytes, QCryptographicHash::Sha256);
        // Flipping one bit guarantees a mismatch with the bytes, whatever their hash is.
        if (e.damage)
            hash[0] = char(hash[0] ^ 1);
        s.writeRawData(hash.constData(), 32);
        offset += quint64(e.bytes.size());
    }
    for (const HandEntry& e : entries)
        s.writeRawData(e.bytes.constData(), e.bytes.size());
    return out;
}

class Bundle : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and outlive this function.
        static int argc = 1;
        static char name[] = "bundle_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() { delete app_; }
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        // The three folders are siblings, so a path that climbs one step out of target lands in
        // tmp_, where the tests look for it.
        project_ = tmp_.filePath("project");
        target_ = tmp_.filePath("target");
        outside_ = tmp_.filePath("outside");
        QDir().mkpath(project_);
        QDir().mkpath(target_);
        QDir().mkpath(outside_);
    }
    // Packs the files (relative to the project folder) with their flags.
    BundleReportDialog::PackingError
    pack(const QString& bundle, const QList<QPair<QString, uchar>>& files, QString* error = nullptr)
    {
        std::vector<std::string> abs, rel;
        std::vector<uchar> flags;
        for (const auto& f : files) {
            // filePath() returns an absolute name unchanged and joins a relative one as it stands,
            // so "/etc/x.dat" and "../x.dat" reach the writer undisturbed.
            abs.push_back(QDir(project_).filePath(f.first).toStdString());
            rel.push_back(f.first.toStdString());
            flags.push_back(f.second);
        }
        BundleReportDialog dialog("Pack", "label", project_ + "/p.prj", QMap<QString, uchar>(),
                                  nullptr);
        QString written;
        return dialog.packBundle(bundle, project_ + "/p.prj", abs, rel, flags, error, &written);
    }
    QString hostile(const QList<HandEntry>& entries)
    {
        const QString path = tmp_.filePath("hostile.bdl");
        write(path, handBundle(entries));
        return path;
    }

    static inline QApplication* app_ = nullptr;
    QTemporaryDir tmp_;
    QString project_, target_, outside_;
};

// Five entries go in but four files come out: gone.dat was never written and carries 0x01 instead
// of 0x03, so it is recorded as missing, and unpacking neither creates nor refuses it.
TEST_F(Bundle, PackAndUnpackRoundTrip)
{
    write(project_ + "/p.prj", "project bytes");
    write(project_ + "/a.dat", "; a\nmodel new\n");
    write(project_ + "/sub/b.dat", QByteArray(3 * 1024 * 1024 + 17, 'b')); // several chunks
    // The length is given because the text starts with a null byte, at which a QByteArray made
    // without one would stop: 3 control bytes and 4 letters make 7.
    write(project_ + "/stage.sav", QByteArray("\0\1\2save", 7));
    const QString bundle = tmp_.filePath("out.bdl");
    ASSERT_EQ(pack(bundle, {{"a.dat", 0x03},
                            {"gone.dat", 0x01},
                            {"p.prj", 0x13},
                            {"stage.sav", 0x0B},
                            {"sub/b.dat", 0x03}}),
              BundleReportDialog::NoError);

    std::vector<std::pair<qint64, qint64>> items;
    QString report;
    ASSERT_TRUE(BundleReportDialog::bundleSniffTest(bundle, items, report));
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1].second, 0); // the missing file has no bytes
    EXPECT_TRUE(report.contains("gone.dat  0  (missing)")) << report.toStdString();
    EXPECT_FALSE(report.contains("refused"));

    QStringList refused;
    QString projectFile;
    ASSERT_EQ(BundleReportDialog::extractBundle(bundle, target_, nullptr, &refused, &projectFile),
              BundleReportDialog::NoError);
    EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
    EXPECT_EQ(filesBelow(target_), QStringList({"a.dat", "p.prj", "stage.sav", "sub/b.dat"}));
    for (const QString& f : filesBelow(target_)) {
        EXPECT_EQ(read(target_ + '/' + f), read(project_ + '/' + f)) << f.toStdString();
        EXPECT_EQ(QFileInfo(target_ + '/' + f).lastModified().toSecsSinceEpoch(),
                  QFileInfo(project_ + '/' + f).lastModified().toSecsSinceEpoch());
    }
    // The reported path is canonical, so the expected one is too; they could differ as text if the
    // temporary folder were reached through a link.
    EXPECT_EQ(projectFile, QFileInfo(target_).canonicalFilePath() + "/p.prj");

    // Unpacking again: an existing file is replaced only when the user agrees.
    write(target_ + "/a.dat", "edited here");
    QStringList asked;
    refused.clear();
    BundleReportDialog::extractBundle(
        bundle, target_,
        [&asked](const QString& p) {
            asked << QFileInfo(p).fileName();
            return QFileInfo(p).fileName() != "a.dat";
        },
        &refused, &projectFile);
    // One question per file already there, in table order; gone.dat brings none, and b.dat is the
    // bare name of sub/b.dat.
    EXPECT_EQ(asked, QStringList({"a.dat", "p.prj", "stage.sav", "b.dat"}));
    EXPECT_EQ(read(target_ + "/a.dat"), "edited here");
    EXPECT_EQ(refused, QStringList({"a.dat: not replaced"}));
}

TEST_F(Bundle, TheWriterRefuses)
{
    const QString bundle = tmp_.filePath("out.bdl");
    // No project file.
    EXPECT_EQ(pack(bundle, {{"a.dat", 0x01}}), BundleReportDialog::ProjectFileNotFoundError);
    write(project_ + "/p.prj", "p");
    // The last row is the counterpart of gone.dat in the round trip: flagged 0x03 and absent it is
    // an error, flagged 0x01 and absent it packs.
    const struct {
        const char* what;
        QString relative;
        BundleReportDialog::PackingError code;
    } cases[] = {
        {"a step up", "../x.dat", BundleReportDialog::ErrorGeneratingPath},
        {"absolute", "/etc/x.dat", BundleReportDialog::ErrorGeneratingPath},
        {"an existing file that is not there", "none.dat", BundleReportDialog::FileNotFoundError},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(pack(bundle, {{"p.prj", 0x13}, {c.relative, 0x03}}, &error), c.code) << c.what;
        // The good p.prj entry comes first, so this also catches a bundle left half written when
        // the next entry fails.
        EXPECT_FALSE(QFileInfo::exists(bundle)) << c.what;
    }
}

TEST_F(Bundle, TheSniffTestRejectsWhatIsNoBundle)
{
    const QByteArray good = handBundle({{"a.dat", "abc"}, {"b.dat", "defg"}});
    QByteArray newer = good;
    // Byte 8 is the first after the signature and the low byte of the little-endian format number,
    // so this turns 1 into 2.
    newer[8] = 2;
    QByteArray beyond = good;
    beyond.chop(2); // the last entry's bytes run past the end
    // The good bundle is 155 bytes long. Cut to 30 it ends inside the first row's size field,
    // which spans bytes 26 to 33; without its last 2 bytes it ends at 153, while the table puts
    // the end of b.dat at 155.
    const struct {
        const char* what;
        QByteArray bytes;
        bool bundle;
    } cases[] = {
        {"a bundle", good, true},
        {"text", "model new\nzone create brick\n", false},
        {"empty", "", false},
        {"the signature only", "KVBUNDLE", false},
        {"a table cut short", good.left(30), false},
        {"a later format", newer, false},
        {"bytes beyond the end", beyond, false},
    };
    for (const auto& c : cases) {
        const QString path = tmp_.filePath("sniff.bdl");
        write(path, c.bytes);
        std::vector<std::pair<qint64, qint64>> items;
        QString report;
        EXPECT_EQ(BundleReportDialog::bundleSniffTest(path, items, report), c.bundle) << c.what;
        // A file that is no bundle extracts nothing.
        if (!c.bundle) {
            EXPECT_EQ(BundleReportDialog::extractBundle(path, target_, nullptr, nullptr, nullptr),
                      BundleReportDialog::NotABundleError)
                << c.what;
        }
    }
    // Holds for the good row too, since that one is only sniffed and not extracted.
    EXPECT_TRUE(filesBelow(target_).isEmpty());
}

// Of ten entries seven are refused and three written: here/kept.txt, ok.txt and p.prj. A refusal
// ends only its own entry, as the good ones come last in the table.
TEST_F(Bundle, HostileBundlesWriteNothingOutsideTheFolder)
{
    // In the target: a link to the outside folder, a link to an outside file, and a link
    // inside the folder.
    write(outside_ + "/victim.txt", "untouched");
    QDir().mkpath(target_ + "/inner");
    ASSERT_TRUE(QFile::link(outside_, target_ + "/away"));
    ASSERT_TRUE(QFile::link(outside_ + "/victim.txt", target_ + "/victim.txt"));
    ASSERT_TRUE(QFile::link(target_ + "/inner", target_ + "/here"));
    const QString bundle = hostile({
        {"../escape.txt", "x"},
        {"sub/../../escape2.txt", "x"},
        {QByteArray(outside_.toUtf8() + "/absolute.txt"), "x"},
        {"away/through-link.txt", "x"},
        {"victim.txt", "overwritten"},
        {"a//b.txt", "x"},
        {"damaged.txt", "bytes", 0x03, true},
        {"here/kept.txt", "inside"},
        {"ok.txt", "fine"},
        {"p.prj", "project", 0x13},
    });
    std::vector<std::pair<qint64, qint64>> items;
    QString report;
    ASSERT_TRUE(BundleReportDialog::bundleSniffTest(bundle, items, report));
    EXPECT_TRUE(report.contains("../escape.txt  1  refused: a path that leaves the folder"))
        << report.toStdString();

    QStringList refused;
    QString projectFile;
    BundleReportDialog::extractBundle(
        bundle, target_, [](const QString&) { return true; }, &refused, &projectFile);
    // The list keeps table order. victim.txt is refused for being a link itself even though
    // replacing was agreed to, and away/through-link.txt for a link further up its path.
    EXPECT_EQ(refused, QStringList({
                           "../escape.txt: a path that leaves the folder",
                           "sub/../../escape2.txt: a path that leaves the folder",
                           outside_ + "/absolute.txt: an absolute path",
                           "away/through-link.txt: a symbolic link leads out of the folder",
                           "victim.txt: the file is a symbolic link",
                           "a//b.txt: a path with an empty step",
                           "damaged.txt: its bytes are damaged",
                       }));
    EXPECT_EQ(filesBelow(outside_), QStringList({"victim.txt"}));
    EXPECT_EQ(read(outside_ + "/victim.txt"), "untouched");
    EXPECT_FALSE(QFileInfo::exists(tmp_.filePath("escape.txt")));
    EXPECT_FALSE(QFileInfo::exists(tmp_.filePath("escape2.txt")));
    EXPECT_FALSE(QFileInfo::exists(target_ + "/damaged.txt"));
    EXPECT_EQ(read(target_ + "/ok.txt"), "fine");
    // Refusal depends on where a link leads: here points to inner, inside the target, so the file
    // is written through it.
    EXPECT_EQ(read(target_ + "/inner/kept.txt"), "inside");
    EXPECT_EQ(projectFile, QFileInfo(target_).canonicalFilePath() + "/p.prj");

    // unpackBundle names the refused entries in its box.
    QStringList shown;
    // These static hooks answer in place of the boxes and the file dialog, which would otherwise
    // wait for a user in an offscreen run.
    BundleReportDialog::refusedBox_ = [&shown](const QStringList& r) { shown = r; };
    kelvor::KelvorFileDialog::setScript([this](kelvor::KelvorFileDialog* d) {
        d->selectFile(target_);
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(d)->accept();
    });
    BundleReportDialog::replaceQuestion_ = [](const QString&) { return true; };
    BundleReportDialog::unpackBundle(nullptr, "Unpack", bundle, items, &projectFile);
    // The hooks outlive the test while refusedBox_ holds a reference to shown, so they are cleared
    // before it goes out of scope.
    kelvor::KelvorFileDialog::setScript({});
    BundleReportDialog::refusedBox_ = nullptr;
    BundleReportDialog::replaceQuestion_ = nullptr;
    EXPECT_EQ(shown.size(), 7);
    EXPECT_EQ(read(outside_ + "/victim.txt"), "untouched");
}

TEST_F(Bundle, TheReportDialogs)
{
    // QMap iterates in key order, so a.dat comes first in the text though it is inserted second.
    // The flags give the endings: 0x23 the changed note, 0x13 the project note.
    QMap<QString, uchar> lines;
    lines.insert("p.prj      13 17/12/26 10:00", 0x13);
    lines.insert("a.dat       5 17/12/26 10:00", 0x23);
    BundleReportDialog pack("Pack", "Kelvor", "/p/p.prj", lines, nullptr);
    EXPECT_EQ(pack.getLoadProject(), nullptr);
    EXPECT_EQ(pack.reportView()->toPlainText(),
              "a.dat       5 17/12/26 10:00  (changed since saved)\n"
              "p.prj      13 17/12/26 10:00  (project)");
    EXPECT_TRUE(pack.isModal());
    // The report takes the room the dialog has (its rows sit in the caption row's content).
    pack.show();
    QCoreApplication::processEvents();
    EXPECT_GT(pack.reportView()->height(), pack.height() / 2);
    pack.hide();
    BundleReportDialog unpack("Unpack", "Kelvor", "/p/x.bdl", "a.dat  5", nullptr);
    ASSERT_NE(unpack.getLoadProject(), nullptr);
    EXPECT_TRUE(unpack.getLoadProject()->isChecked());
    // Command files: one per save file, in a folder of this process.
    const QString one = BundleReportDialog::getCommandFilePath("/a/stage.sav");
    const QString two = BundleReportDialog::getCommandFilePath("/b/stage.sav");
    // Both save files are called stage.sav and differ only in folder, so the file name alone
    // cannot decide the command file.
    EXPECT_NE(one, two);
    EXPECT_TRUE(QFileInfo(one).fileName().startsWith("stage-"));
    EXPECT_TRUE(QFileInfo(QFileInfo(one).absolutePath()).isDir());
}

TEST_F(Bundle, CommandFilesLiveInAFolderNobodyElseCanEnter)
{
    // Not at a name others can guess and make beforehand (with links where a command file
    // would go), and closed to everyone else.
    const QString guessed =
        QDir::tempPath() + "/kelvor-bundle-" + QString::number(QCoreApplication::applicationPid());
    const QString path = BundleReportDialog::getCommandFilePath(project_ + "/stage.sav");
    const QFileInfo folder(QFileInfo(path).absolutePath());
    EXPECT_NE(folder.absoluteFilePath(), guessed);
    EXPECT_EQ(folder.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(folder.isDir() && !folder.isSymLink());
    // The six group and other bits; masking with them leaves the owner's rights out of the check.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(folder.permissions() & others, QFileDevice::Permissions());
    // The same save file keeps its command file.
    EXPECT_EQ(BundleReportDialog::getCommandFilePath(project_ + "/stage.sav"), path);
}

} // namespace

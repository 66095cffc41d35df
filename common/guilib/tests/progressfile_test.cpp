// Project and save-file headers and progress reading, offscreen: header round trips in both
// archive modes, the dimension and type refusals in the warning box, the state-information
// lines, the header dialog's text and lifetime, and the per-mille progress rule.
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/progressfile.h"
#include "guilib/src/projectsaveheader.h"

#include "guilib/tests/consoletestapp.h"
#include "guilib/tests/qstringprint.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/file.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>

#include <functional>
#include <vector>

namespace {

using kelvor::Archive2;
using kelvorxd::KelvorApplication;
using kelvorxd::ProgressFile;
using kelvorxd::ProjectSaveHeader;
using kelvorxd::SaveHeaderProgressDialog;
using kelvorxd::SaveInfoHeader;

const char* const engine = KELVOR_DIM == 3 ? "zorv3d" : "zorv2d";

class Headers : public consoletest::Widgets {
protected:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
};

// Writes an archive whose items write makes, to path.
void writeArchive(const QString& path, Archive2::Mode mode,
                  const std::function<void(Archive2&)>& write)
{
    shared::FileWriteErr file(IString(path.toStdString()));
    file.open();
    Archive2 a(file, Archive2::State::Save, mode, Archive2::Project);
    a.init();
    write(a);
    a.cleanup();
    file.close();
}

// Answers the next message box, keeping its title and text.
struct BoxCatcher {
    QString title;
    QString text;
    void arm()
    {
        QTimer::singleShot(0, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                box->accept();
            }
        });
    }
};

// A save-file header with the cycle counts and information lines under the engine's labels.
class LinesHeader : public kelvor::GenericSaveFileHeader {
public:
    LinesHeader(const std::string& type, QStringList lines, bool withLines = true)
        : GenericSaveFileHeader(type, engine, 9.0, 184, false), lines_(std::move(lines)),
          withLines_(withLines)
    {
    }
    void save(Archive2& a) const override
    {
        GenericSaveFileHeader::save(a);
        a.save(kelvor::headerlabel::superCycles, uint64_t(7));
        a.save(kelvor::headerlabel::totalCycles, uint64_t(1234567890123ull));
        if (withLines_)
            a.save(kelvor::headerlabel::stateInformation, lines_);
    }

private:
    QStringList lines_;
    bool withLines_;
};

bool readProject(const QString& file, ProjectSaveHeader& header)
{
    ProgressFile in(file);
    if (!in.open())
        return false;
    Archive2 a(in, Archive2::State::Restore, Archive2::Text, Archive2::Project);
    a.init();
    return ProjectSaveHeader::restoreHeader(a, &header);
}

// A header written and read back, in both modes; a version stored as the code version itself
// (900) reads as 9.0. The body after the header reads on from where the header ended.
TEST_F(Headers, ProjectHeaderRoundTrip)
{
    struct Case {
        Archive2::Mode mode;
        float stored;
    };
    const Case cases[] = {{Archive2::Text, 9.0f},
                          {Archive2::Binary, 9.0f},
                          {Archive2::Text, 900.0f},
                          {Archive2::Binary, 900.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " version " << c.stored);
        const QString file = path("round.prj");
        writeArchive(file, c.mode, [&](Archive2& a) {
            ProjectSaveHeader header;
            header.setVersion(c.stored);
            kelvor::GenericSaveFileHeader::saveHeader(a, header);
            a.save("After", QStringLiteral("body"));
        });
        ProjectSaveHeader back;
        back.dimension_ = 0;
        back.setVersion(0);
        ProgressFile in(file);
        ASSERT_TRUE(in.open());
        Archive2 a(in, Archive2::State::Restore, Archive2::Text, Archive2::Project);
        a.init();
        ASSERT_TRUE(ProjectSaveHeader::restoreHeader(a, &back));
        EXPECT_EQ(back.type(), "PROJECT");
        EXPECT_EQ(back.engineName(), engine);
        EXPECT_EQ(back.version(), 9.0f);
        EXPECT_EQ(back.build(), 184u);
        EXPECT_EQ(back.dimension_, uint32_t(KELVOR_DIM));
        EXPECT_EQ(a.restoreLabel(), kelvor::Label("After").encode_);
        QString body;
        a.restore(body);
        EXPECT_EQ(body, QStringLiteral("body"));
    }
}

// A project of the other dimension, a save file and a file with no header: the reader's reason
// in a warning box titled with the application name, and false.
TEST_F(Headers, ProjectHeaderRefusals)
{
    struct Case {
        int which;
        QString reason;
    };
    const Case cases[] = {
        {0, QStringLiteral("The project dimension is %1 and the code version is %2.")
                .arg(5 - KELVOR_DIM)
                .arg(KELVOR_DIM)},
        {1, QStringLiteral("The file holds a \"SAVE\" record where a \"PROJECT\" record was "
                           "expected.")},
        {2, QStringLiteral("The file does not begin with a header record.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        const QString file = path("refused.prj");
        writeArchive(file, Archive2::Text, [&](Archive2& a) {
            if (c.which == 0) {
                ProjectSaveHeader header;
                header.dimension_ = 5 - KELVOR_DIM;
                kelvor::GenericSaveFileHeader::saveHeader(a, header);
            } else if (c.which == 1) {
                kelvor::GenericSaveFileHeader::saveHeader(a, LinesHeader("SAVE", {}));
            } else {
                a.save("Something", QStringLiteral("else"));
            }
        });
        BoxCatcher box;
        box.arm();
        ProjectSaveHeader header;
        EXPECT_FALSE(readProject(file, header));
        EXPECT_EQ(box.title, KelvorApplication::getApplicationName());
        EXPECT_EQ(box.text, c.reason);
    }
}

QStringList flat(const kelvor::StateInfoOutput& info)
{
    QStringList out;
    for (const QString& key : info.keys())
        out << key + QLatin1Char('=') + info.value(key).join(QLatin1Char('|'));
    return out;
}

// The information lines of a save file: the first line dropped, the "Program Settings" switch,
// the ": " split, " " for a missing value, a later entry of the same name in another case
// replacing the earlier one.
TEST_F(Headers, SaveInformationLines)
{
    struct Case {
        QStringList lines;
        int entries;
        int maxLength;
        QStringList model;
        QStringList program;
    };
    const Case cases[] = {
        {{}, 0, 0, {}, {}},
        {{"Model State"}, 3, 0, {}, {}},
        {{"Model State", "a: 1"}, 4, 4, {"a=1"}, {}},
        {{"Model State", "b"}, 4, 1, {"b= "}, {}},
        {{"Model State", "a: 1", "A: 2"}, 5, 4, {"a=2"}, {}},
        {{"Model State", "gravity: 9.81", "Program Settings", "threads: 4", "x: y: z", ": "},
         7,
         13,
         {"gravity=9.81"},
         {"threads=4", "x=y"}},
        {{"Model State", "program settings"}, 4, 16, {"program settings= "}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char('/')).toStdString());
        const QString file = path("info.sav");
        writeArchive(file, Archive2::Binary, [&](Archive2& a) {
            kelvor::GenericSaveFileHeader::saveHeader(
                a, LinesHeader("SAVE", c.lines, !c.lines.isEmpty()));
        });
        shared::FileRead in(IString(file.toStdString()));
        ASSERT_TRUE(in.open());
        Archive2 a(in, Archive2::State::Restore, Archive2::Text, Archive2::Save);
        a.init();
        SaveInfoHeader header;
        ASSERT_TRUE(SaveInfoHeader::restoreHeader(a, &header));
        EXPECT_EQ(header.superCycles_, uint64_t(7));
        EXPECT_EQ(header.totalCycles_, uint64_t(1234567890123ull));
        EXPECT_EQ(header.numEntries_, c.entries);
        EXPECT_EQ(header.maxLength_, c.maxLength);
        EXPECT_EQ(flat(header.modelInfo_), c.model);
        EXPECT_EQ(flat(header.programInfo_), c.program);
    }
}

// A save file that the engine wrote (the kernel tests' kept text save): the reader takes the
// engine's header with its state lines, passes over the labels it does not know and stops
// before the body.
TEST_F(Headers, EngineSaveFile)
{
    shared::FileRead in(KELVOR_ENGINE_SAVE);
    ASSERT_TRUE(in.open());
    Archive2 a(in, Archive2::State::Restore, Archive2::Text, Archive2::Save);
    a.init();
    SaveInfoHeader header;
    ASSERT_TRUE(SaveInfoHeader::restoreHeader(a, &header));
    EXPECT_EQ(header.type(), "SAVE");
    EXPECT_EQ(header.engineName(), "zorv3d");
    EXPECT_EQ(header.build(), 184u);
    EXPECT_EQ(header.superCycles_, uint64_t(0));
    // The state lines the engine wrote: the model's symbols and the program settings.
    EXPECT_EQ(header.modelInfo_.value("tavi symbol x"), QStringList{"1.5 (float)"});
    EXPECT_EQ(header.programInfo_.value("echo"), QStringList{"on"});
    EXPECT_EQ(header.numEntries_, 3 + header.modelInfo_.size() + header.programInfo_.size());
    EXPECT_EQ(a.restoreLabel(), kelvor::Label("InputRecord").encode_);
}

// The header dialog's text; a small project keeps it 2 s after reading ends, a slow read keeps
// it until reading ends.
TEST_F(Headers, HeaderDialogTextAndLifetime)
{
    const QString file = path("small.prj");
    writeArchive(file, Archive2::Text, [&](Archive2& a) {
        kelvor::GenericSaveFileHeader::saveHeader(a, ProjectSaveHeader());
    });
    QPointer<SaveHeaderProgressDialog> dialog;
    {
        ProjectSaveHeader header;
        ASSERT_TRUE(readProject(file, header));
        ProgressFile in(file);
        ASSERT_TRUE(in.open());
        in.startDialog(header, nullptr);
        dialog = in.headerDialog();
        ASSERT_TRUE(dialog && dialog->isVisible());
        const QString text = dialog->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Restoring Project file small.prj.<br><br>")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Created by <b><i>%1</i></b> version 9.00.184.")
                                      .arg(QString::fromLatin1(engine).toUpper())))
            << text.toStdString();
        EXPECT_TRUE(text.contains(
            QStringLiteral("from directory %1.<br><br>").arg(QFileInfo(file).absolutePath())))
            << text.toStdString();
        char buffer[4096];
        while (in.read(buffer, sizeof buffer) > 0) {
        }
        EXPECT_EQ(dialog->value(), 1000);
    }
    ASSERT_TRUE(dialog);
    QTest::qWait(1000);
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000));

    {
        ProjectSaveHeader header;
        ProgressFile in(file);
        ASSERT_TRUE(in.open());
        in.startDialog(header, nullptr);
        dialog = in.headerDialog();
        QTest::qWait(2200);
        EXPECT_TRUE(dialog);
    }
    EXPECT_TRUE(dialog.isNull());
}

// 10 MB in 4 KiB reads touch the dialog at most 1000 times and end at 1000.
TEST_F(Headers, PerMilleRule)
{
    const QString file = path("large.prj");
    {
        shared::FileWriteErr out(IString(file.toStdString()));
        out.open();
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 10; ++i)
            out.write(block.data(), block.size());
        out.close();
    }
    QWidget target;
    ProjectSaveHeader header;
    ProgressFile in(file);
    ASSERT_TRUE(in.open());
    in.startDialog(header, &target);
    std::vector<char> buffer(4096);
    uint64_t total = 0;
    while (const uint64_t n = in.read(buffer.data(), buffer.size()))
        total += n;
    EXPECT_EQ(total, uint64_t(10 << 20));
    EXPECT_LE(in.updates(), 1000);
    EXPECT_GE(in.updates(), 900);
    EXPECT_EQ(in.headerDialog()->value(), 1000);

    // The plain dialog, with a message: the same rule, and the bar ends at 1000.
    ProgressFile plain(file);
    ASSERT_TRUE(plain.open());
    plain.startDialog(QStringLiteral("project"), &target, QStringLiteral("Please wait"));
    EXPECT_EQ(plain.dialog()->labelText(),
              QStringLiteral("Reading project file %1...\nPlease wait").arg(file));
    while (plain.read(buffer.data(), buffer.size())) {
    }
    EXPECT_LE(plain.updates(), 1000);
    EXPECT_EQ(plain.dialog()->value(), 1000);
}

// A file of 0 bytes reports against a size of 1; the plain dialog's title.
TEST_F(Headers, EmptyFileAndPlainDialog)
{
    const QString file = path("empty.prj");
    {
        shared::FileWriteErr out(IString(file.toStdString()));
        out.open();
        out.close();
    }
    ProgressFile in(file);
    ASSERT_TRUE(in.open());
    in.startDialog(QStringLiteral("project"), nullptr, QString());
    ASSERT_TRUE(in.dialog());
    EXPECT_EQ(in.dialog()->labelText(), QStringLiteral("Reading project file %1...").arg(file));
    EXPECT_EQ(in.dialog()->value(), 0);
    char c = 0;
    EXPECT_EQ(in.read(&c, 1), uint64_t(0));
    EXPECT_EQ(in.updates(), 0);
}

} // namespace

// A project bundle made over the real engine, in a child process of the whole program
// (offscreen): two data files run and a model saved at the console, the project saved, one data
// file edited afterwards; packing enters the save file with the commands the engine recorded in
// it and marks the edited file; unpacking into an empty folder gives back every file with its
// relative path and bytes and opens the extracted project, whose lists name the unpacked files
// (the packer's folder is gone by then).
#include "vurude/src/mainwindowzuz.h"

#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/projectmodule.h"
#include "viewgrund/src/guimodule.h"
#include "viewgrund/src/bundlereportdialog.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "shared/src/returncode.h"
#include "shared/src/settings.h"
#include "shared/tests/childfiles.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using kelvorxd::GuiKernel;
using shared::test::ChildFiles;
using kelvorxd::GuiKernelInput;
using kelvorxd::KelvorMainWindow;

namespace {

// Runs the program as main() does; `atStart` runs on the start-up notice. Ends the process
// with main()'s return code.
[[noreturn]] void runProgram(const std::function<void(KelvorMainWindow&)>& atStart)
{
    ChildFiles::begin();
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    static int argc = 1;
    static char name[] = "bundleprogram_test";
    static char* argv[] = {name, nullptr};
    int status = 0;
    {
        kelvorxd::KelvorApplication app(argc, argv);
        auto* window = new kelvorxd::MainWindowZUZ;
        QObject::connect(GuiKernel::instance(), &GuiKernel::startupNotice, window,
                         [&] { atStart(*window); });
        window->start({});
        status = app.exec();
        delete window;
    }
    ChildFiles::end(kelvor::system::exitCode(status) & 0xFF);
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ChildFiles::end(10);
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
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

[[noreturn]] void fail(int code, const QString& what)
{
    std::fprintf(stderr, "failed: %s\n", qPrintable(what));
    ChildFiles::end(code);
}

TEST(BundleProgram, PackAndUnpackAProjectSavedByTheEngine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        runProgram([](KelvorMainWindow& w) {
            // Every box the program shows is answered (Discard, else closed) and noted.
            static QStringList boxes;
            auto* timer = new QTimer;
            QObject::connect(timer, &QTimer::timeout, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    boxes << box->text();
                    if (QAbstractButton* discard = box->button(QMessageBox::Discard))
                        discard->click();
                    else
                        box->close();
                }
            });
            timer->start(20);
            const QString root = QFileInfo(ChildFiles::folder()).canonicalFilePath();
            const QString p = root + QStringLiteral("/tunnel");
            const QString a = p + QStringLiteral("/a.dat");
            const QString b = p + QStringLiteral("/sub/b.dat");
            write(b, "model title \"stage one\"\n");
            write(a, "model title \"bundle\"\nprogram call \"" + b.toUtf8() + "\"\n");
            const QString save = p + QStringLiteral("/stage1.sav");
            for (const QString& line : {QStringLiteral("program call \"%1\"").arg(a),
                                        QStringLiteral("model save \"%1\"").arg(save)}) {
                const QString reply = GuiKernelInput::sendCommand(line);
                if (!reply.isEmpty())
                    fail(11, line + QStringLiteral(" -> ") + reply);
            }
            const QString prj = p + QStringLiteral("/tunnel.prj");
            if (const QString why = w.saveProject(prj, false); !why.isEmpty())
                fail(12, why);
            if (!boxes.isEmpty())
                fail(22, boxes.join(QLatin1Char('|')));
            // Edited after the save: the save's record of it no longer matches.
            write(b, "model title \"stage two\"\n; edited\n");

            QStringList reports;
            kelvorxd::ProjectModule::reportRunner_ = [&reports](kelvor::BundleReportDialog* d) {
                reports << d->reportView()->toPlainText();
                return true;
            };
            const QString bundle = root + QStringLiteral("/out/tunnel.bdl");
            const QString into = root + QStringLiteral("/unpacked");
            QDir().mkpath(root + QStringLiteral("/out"));
            QDir().mkpath(into);
            kelvor::KelvorFileDialog::setScript([&](kelvor::KelvorFileDialog* d) {
                d->selectFile(d->windowTitle() == QLatin1String("Save Bundle As") ? bundle : into);
                static_cast<QDialog*>(d)->accept();
            });

            kelvorxd::ProjectModule* module = kelvorxd::ProjectModule::instance();
            if (!module)
                fail(13, QStringLiteral("no project module"));
            const QString written = module->onBundlePack();
            if (written != bundle)
                fail(14, QStringLiteral("packed [%1], boxes [%2]")
                             .arg(written, boxes.join(QLatin1Char('|'))));
            const QString report = reports.value(0);
            std::fprintf(stderr, "pack report:\n%s\n", qPrintable(report));
            // The edited data file is marked; the save file and its command file are there.
            const QStringList lines = report.split(QLatin1Char('\n'));
            auto line = [&lines](const QString& start) {
                for (const QString& l : lines) {
                    if (l.startsWith(start))
                        return l;
                }
                return QString();
            };
            if (!line(QStringLiteral("sub/b.dat ")).contains(QStringLiteral("changed since saved")))
                fail(15, QStringLiteral("b.dat not marked"));
            if (line(QStringLiteral("a.dat ")).contains(QStringLiteral("changed since saved")))
                fail(16, QStringLiteral("a.dat marked"));
            if (!line(QStringLiteral("stage1.sav ")).contains(QStringLiteral("(save")))
                fail(17, QStringLiteral("no save file"));

            // The packer's folder goes away (as on another computer), after the files to
            // compare with are kept.
            const QString kept = root + QStringLiteral("/kept");
            if (!QDir(p).rename(p, kept))
                fail(23, QStringLiteral("cannot move the packed folder"));
            module->bundleUnpack(bundle);
            const QStringList got = filesBelow(into);
            std::fprintf(stderr, "unpacked: %s; boxes [%s]\n",
                         qPrintable(got.join(QLatin1Char(' '))),
                         qPrintable(boxes.join(QLatin1Char('|'))));
            QString commands;
            for (const QString& f : got) {
                if (f.startsWith(QLatin1String("external/stage1")))
                    commands = f;
            }
            if (got != QStringList({QStringLiteral("a.dat"), commands, QStringLiteral("stage1.sav"),
                                    QStringLiteral("sub/b.dat"), QStringLiteral("tunnel.prj")}) ||
                commands.isEmpty())
                fail(18, QStringLiteral("unexpected files"));
            for (const QString& f : {QStringLiteral("a.dat"), QStringLiteral("sub/b.dat"),
                                     QStringLiteral("stage1.sav"), QStringLiteral("tunnel.prj")}) {
                // The project file names the files where they were unpacked.
                if (f != QLatin1String("tunnel.prj") &&
                    read(into + QLatin1Char('/') + f) != read(kept + QLatin1Char('/') + f))
                    fail(19, f);
            }
            // The command file holds what the engine recorded: the data file run at the
            // console.
            const QByteArray recorded = read(into + QLatin1Char('/') + commands);
            std::fprintf(stderr, "commands:\n%s\n", recorded.constData());
            if (!recorded.contains("program call") || !recorded.contains("a.dat"))
                fail(20, QStringLiteral("command file"));
            // The extracted project is the one open now.
            if (QFileInfo(w.getProjectPath()).canonicalFilePath() !=
                into + QStringLiteral("/tunnel.prj"))
                fail(21, QStringLiteral("open project [%1]").arg(w.getProjectPath()));
            // Every file the opened project lists is there, below the folder it was unpacked in.
            QStringList listed;
            for (const kelvor::GuiModule* m : kelvor::GuiModuleList::instance()->modules()) {
                const kelvor::FileDataList files = m->getProjectFileList();
                for (auto it = files.cbegin(); it != files.cend(); ++it)
                    listed << it.key();
            }
            std::fprintf(stderr, "listed: %s\n", qPrintable(listed.join(QLatin1Char(' '))));
            if (listed.size() < 3)
                fail(24, QStringLiteral("too few files listed"));
            for (const QString& f : listed) {
                if (!f.startsWith(into + QLatin1Char('/')) || !QFileInfo(f).isFile())
                    fail(25, QStringLiteral("listed but not found: ") + f);
            }
            w.close();
        }),
        ::testing::ExitedWithCode(0), "");
}

} // namespace

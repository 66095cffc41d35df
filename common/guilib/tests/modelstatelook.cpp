// The State Record pane in the test main window's console tab area over the fake engine's input
// record, for a look under a real display (xvfb-run -a bin/modelstate_look3d [shot.png]): a
// short record with lines 2 to 5 and 9 to 10 copied as a data file (tinted), a selection in
// the remainder, the "Unrepeatable" marker, and the Input Files table with one file in each
// state (opened, opened and changed, closed, closed and changed on disk, missing). The screen
// is grabbed to the named PNG, and the program ends.
#include "guilib/src/modelstatepage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guilib/tests/fakeinputrecord.h"

#include "guiengine/src/guiprogram.h"
#include "guiengine/src/guisettings.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelstatetext.h"
#include "module/src/kernelsettings.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QTextBlock>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>

#include <utility>

using namespace kelvorxd;

int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    KelvorApplication app(argc, argv);
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("staterecord.png");

    test::FakeProgram program;
    test::FakeInputRecord record;
    program.registerInterface(QStringLiteral("N6kelvor12IInputRecordE"), &record, false);
    GuiProgram::global_->setProgram(&program);
    kelvorxd::Settings engineSettings;
    if (GuiSettings::global_) {
        GuiSettings::global_->attach(&engineSettings);
        engineSettings.setUnrepeatable(true);
    }

    record.lines_ = QStringList{
        "program echo off",
        "model new",
        "model large-strain off",
        "zone create brick size 20 10 10",
        "zone cmodel assign mohr-coulomb",
        "zone property bulk 1e8 shear 3e7 friction 30",
        "",
        "call 'geometry.dat'",
        "table 'load' import 'load.tab'",
        "zone face apply velocity-normal 0 range union position-x 0 position-x 20",
        "model gravity 9.81",
        "model solve ratio 1e-5",
        "model save 'stage1'",
        "zone initialize-stresses ratio 0.5",
        "model solve elastic",
    };

    // One file in each state: an editor entry for the opened ones, a recorded time an hour
    // before the disk's for the changed ones, none on disk for the missing one.
    const QDateTime disk(QDate(2026, 3, 14), QTime(9, 26, 53));
    struct Entry {
        const char* name;
        const char* role;
        qint64 size;
        bool onDisk;
        bool changed;
        kelvor::FileData::State entry;
    };
    const Entry entries[] = {
        {"master.dat", "Data File", 1536, true, false, kelvor::FileData::Opened},
        {"geometry.dat", "Call", 48213, true, false, kelvor::FileData::Modified},
        {"load.tab", "Table", 900, true, false, kelvor::FileData::None},
        {"materials.dat", "Call", 3145728, true, true, kelvor::FileData::None},
        {"old-mesh.f3grid", "Import", 1073741824, false, false, kelvor::FileData::None},
    };
    QTemporaryDir dir;
    test::TestMainWindow window;
    auto* module = new test::FileListModule;
    window.registerModule(module);
    quint32 order = 1;
    for (const Entry& e : entries) {
        const QString path = dir.filePath(QString::fromLatin1(e.name));
        if (e.onDisk) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("x");
            f.close();
            f.open(QIODevice::ReadWrite);
            f.setFileTime(disk, QFileDevice::FileModificationTime);
            f.close();
        }
        if (e.entry != kelvor::FileData::None) {
            kelvor::FileData d;
            d.name_ = path;
            d.state_ = e.entry;
            module->list_.insert(path, d);
        }
        kelvor::IInputRecord::FileData f;
        f.name_ = path;
        f.time_ = e.changed ? disk.addSecs(-3600) : disk;
        f.size_ = e.size;
        f.role_ = QString::fromLatin1(e.role);
        f.order_ = order++;
        record.files_ << f;
    }

    auto* pane = new ModelStatePage(nullptr);
    window.addPage(pane);
    window.resize(1200, 900);
    window.move(0, 0);
    window.show();
    ModelStateText* view = pane->textEdit();
    // Whole lines first to last copied as a data file (selected to the start of the next).
    for (const auto& [first, last] : {std::pair{2, 5}, std::pair{9, 10}}) {
        QTextCursor c(view->document());
        c.setPosition(view->document()->findBlockByNumber(first).position());
        c.setPosition(view->document()->findBlockByNumber(last + 1).position(),
                      QTextCursor::KeepAnchor);
        view->setTextCursor(c);
        view->copyAsDataFile();
    }
    view->onSelectRemainder();
    // Order column ascending, as a click on its header sorts it.
    pane->tableWidget()->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);

    bool grabbed = false;
    QTimer::singleShot(900, [&] {
        grabbed =
            QGuiApplication::primaryScreen()->grabWindow(0).copy(0, 0, 1200, 900).save(out, "PNG");
        app.quit();
    });
    app.exec();
    if (GuiSettings::global_)
        GuiSettings::global_->attach(nullptr);
    GuiProgram::global_->setProgram(nullptr);
    return grabbed ? 0 : 1;
}

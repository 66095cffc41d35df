// The attribute dialog over a history chart whose engine has three histories, grabbed to a PNG
// (xvfb-run -a tests/attributedialog_look3d shot.png). A look, not a test.
#include "guilib/src/attributedialog.h"
#include "guilib/src/plotitemhist.h"

#include "guilib/tests/chartfakes.h"

#include "guihost/src/fakeprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "shared/tests/testsettings.h"

#include "viewshape/src/display.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

using namespace kelvorxd;
using namespace kelvorxd::test;

int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    // Runs before the application object is built, so keep it ahead of the next line.
    Display::prepareApplication();
    KelvorApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("attributedialog.png");

    FakeHistoryList histories;
    histories.add(QStringLiteral("vel"), QStringLiteral("Velocity"));
    histories.add(QStringLiteral("force"), QStringLiteral("Unbalanced force"));
    histories.add(QStringLiteral("disp"), QStringLiteral("Displacement"));
    FakeProgram program;
    program.registerInterface(QString::fromLatin1(historyListName), static_cast<IHistoryList*>(&histories), false);
    GuiProgram::global_->setProgram(&program);

    bool saved = false;
    {
        // The inner block destroys the dialog and the item before the program pointer is cleared
        // below. The dialog is declared after the item whose address it holds, so it goes first.
        PlotItemHist item;
        item.addHistory(QStringLiteral("vel"));
        AttributeDialog dialog(nullptr, &item, false);
        dialog.resize(560, 720);
        dialog.show();
        // Handles the events that show() has queued, so the dialog is laid out before it is
        // grabbed.
        QCoreApplication::processEvents();
        saved = dialog.grab().toImage().save(out, "PNG");
        dialog.reject();
    }
    // The program is a local of main, so the global pointer is reset before that object goes out
    // of scope.
    GuiProgram::global_->setProgram(nullptr);
    // A failed save of the image becomes exit code 1.
    return saved ? 0 : 1;
}

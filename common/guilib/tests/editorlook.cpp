// An editor page's text widget with a coloured data file, for a look under a real display
// (xvfb-run -a ./editor_look<dim> shot.png): commands, comments, a tavi definition with a loop
// and a conditional, an inline expression, a continued command, line numbers and the fold
// margin, with the second definition collapsed. Grabbed to the named PNG after a second.
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/scintaxhighlighter.h"
#include "guilib/src/sckelvorwidget_2.h"

#include "shared/tests/testsettings.h"

#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

namespace {

class LookPage final : public kelvorxd::EditorPage {
public:
    LookPage() : EditorPage(QStringLiteral("look.dat")) {}
    QString getTypeName() const override { return QStringLiteral("Edit"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    shared::test::SettingsRedirect settings;
    kelvorxd::KelvorApplication app(argc, argv);
    app.setPeriodicInterval(0);
    kelvorxd::EditorModule module;
    LookPage page;
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* widget = new SckelvorWidget_2(&page);
    layout->addWidget(widget);
    new ScintaxHighlighter(module.info_, widget);
    widget->setUpStyles();
    widget->setText(QStringLiteral(
        "; a small model run\n"
        "model new\n"
        "model title 'Run'\n"
        "zone create brick size 10 10 10\n"
        "zone cmodel assign mohr-coulomb range group 'soil' &\n"
        "    position-z -5 0\n"
        "zone property bulk 1.5e8 shear [shearMod * 0.6] friction 30\n"
        "define setup(a, b)\n"
        "    local x = math.sqrt(a^2 + b^2)\n"
        "    loop n (1, 10)\n"
        "        if x <= 5 then\n"
        "            s = \"text\" + string(n)\n"
        "        endif\n"
        "    endloop\n"
        "end\n"
        "define check\n"
        "    command\n"
        "        model solve ratio-local 1e-5\n"
        "    endcommand\n"
        "end\n"
        "[setup(1, 2)]\n"
        ";; a double comment\n"
        "model cycle 1000\n"
        "program pause\n"));
    widget->scendMessage(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    widget->scendMessage(QsciScintillaBase::SCI_FOLDLINE, 15, QsciScintillaBase::SC_FOLDACTION_CONTRACT);
    widget->moveCursor(0);
    page.resize(720, 460);
    page.show();
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 0;
    QTimer::singleShot(1000, &page, [&] {
        status = page.grab().save(file) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}

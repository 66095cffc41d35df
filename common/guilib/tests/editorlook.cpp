// Two editor pages side by side, for a look under a real display (xvfb-run -a
// ./editor_look<dim> shot.png): a coloured data file (commands, comments, a tavi definition
// with a loop and a conditional, an inline expression, a continued command, line numbers and
// the fold margin, the second definition collapsed) and a Python file (keywords, builtins,
// comments, def names, a triple-quoted string) on its own background. Grabbed after a second.
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/pythonsyntaxhighlighter.h"
#include "guilib/src/scintaxhighlighter.h"
#include "guilib/src/sckelvorwidget_2.h"

#include "shared/tests/testsettings.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

namespace {

// The least an EditorPage needs to be shown: the two overrides and one text widget that fills it.
// The widget is public so that main() can style and fill it directly.
class LookPage final : public kelvorxd::EditorPage {
public:
    explicit LookPage(const QString& file) : EditorPage(file)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        widget_ = new SckelvorWidget_2(this);
        layout->addWidget(widget_);
    }
    QString getTypeName() const override { return QStringLiteral("Edit"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
    SckelvorWidget_2* widget_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    // Stands before the application and the module, so the redirect is in place when they are
    // built and still there when they go.
    shared::test::SettingsRedirect settings;
    kelvorxd::KelvorApplication app(argc, argv);
    app.setPeriodicInterval(0);
    kelvorxd::EditorModule module;
    QWidget window;
    auto* sides = new QHBoxLayout(&window);
    sides->setContentsMargins(0, 0, 0, 0);

    auto* page = new LookPage(QStringLiteral("look.dat"));
    sides->addWidget(page);
    SckelvorWidget_2* widget = page->widget_;
    // The highlighter comes first, then the styles, then the text, so that the text is coloured
    // with the styles already set.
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
    // Styles the whole document now (0 to -1 is start to end) instead of when it is first painted.
    // The fold command below needs this, because the fold levels come out of the styling.
    widget->scendMessage(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    // Scintilla counts lines from 0, so 15 is the sixteenth line, "define check".
    widget->scendMessage(QsciScintillaBase::SCI_FOLDLINE, 15,
                         QsciScintillaBase::SC_FOLDACTION_CONTRACT);
    // Brings the caret, and with it the view, back to the first line before the picture is taken.
    widget->moveCursor(0);

    auto* pythonPage = new LookPage(QStringLiteral("look.py"));
    sides->addWidget(pythonPage);
    SckelvorWidget_2* python = pythonPage->widget_;
    new PythonSyntaxHighlighter(python);
    python->setUpStyles();
    python->setText(QStringLiteral(
        "# a small script\n"
        "import os.path as osp\n"
        "\n"
        "class Model(object):\n"
        "    '''Holds the run.'''\n"
        "    def __init__(self, n=10):\n"
        "        self.n = n  # zones per side\n"
        "\n"
        "    def run(self, steps):\n"
        "        for i in range(steps):\n"
        "            if i % 100 == 0:\n"
        "                print(\"step\", i, len(self.data))\n"
        "        return 0x1F + 1.5e-3\n"
        "\n"
        "text = \"\"\"a string\n"
        "over two lines\"\"\"\n"
        "Model().run(1000)\n"));
    // As on the other side, the whole text is styled before the window shows, so the picture does
    // not depend on what was painted so far.
    python->scendMessage(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    python->moveCursor(0);

    window.resize(1280, 460);
    window.show();
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 0;
    // With the window as context the call is dropped if the window goes first. The lambda refers
    // to locals of main(), which stay alive because exec() runs in the same function.
    QTimer::singleShot(1000, &window, [&] {
        // Grabs the window itself, not the screen. The exit code is 1 when the picture could not
        // be saved.
        status = window.grab().save(file) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}

// KelvorApplication: the product's application object. It makes the program-side engine
// objects in start-up order (notice listener, program control with its poll thread, kernel
// input, kernel output, settings mirror, engine wrapper), answers the program's label and
// names, opens help pages, and catches what escapes an event handler (notify).
#pragma once

#include "viewgrund/src/application.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QIcon>

#include <functional>

namespace kelvorxd {

class GuiKernel;
class GuiKernelInput;
class GuiKernelOutput;
class GuiProgram;
class GuiSettings;
class Listen;

class KelvorApplication : public kelvor::Application {
    Q_OBJECT
public:
    KelvorApplication(int& argc, char** argv);
    // Deletes the listener, then the engine wrapper (and so the engine), then the other
    // program-side objects; the program control stops its poll thread last.
    ~KelvorApplication() override;

    static KelvorApplication* global_;

    // "zorv3d" / "zorv2d".
    static QString getEngineName();
    static uint32_t getCodeVersion() { return 900; }
    static uint32_t getUpdateVersion() { return 184; }
    static QString getApplicationName();
    // "ZORV3D 9.00"; with withTotal ".184" follows, then a blank and the code type when it
    // is not empty.
    static QString getLabel(bool withTotal);
    // The engine's code type text ("" for a release build), read at binding.
    static void setCodeType(const QString& text) { codeType_ = text; }
    static QString getDocDirectory() { return QStringLiteral("doc"); }

    bool useObjectTree() const override { return true; }
    QString getHelpFileFrontPage() const override;
    // ":/Icons/saveopen.svg", ":/Icons/saveclosed.svg", ":/Icons/saveunsaved.svg",
    // ":/Icons/savebroken.svg".
    static QList<QIcon> getSaveIcons();

    // Opens a documentation page (relative to the documentation folder; a web address as it
    // is). The program has no help viewer, so every page opens in the system's browser and
    // `search` is not used; an empty `file` means the program's own help.
    void showContextHelp(const QString& page, const QString& file,
                         const QString& search) override;
    void showMainHelp(const QString& page, const QString& search)
    {
        showContextHelp(page, QString(), search);
    }
    // Test seam: what opens a help address (QDesktopServices::openUrl unless replaced).
    static void setUrlOpener(std::function<bool(const QUrl&)> opener);

    // Delivers every event; an exception escaping a handler shows its text in a critical box
    // over the main window titled with the full label, or in automatic-test mode ends the
    // program with return code -1. The event loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Listen* listen_ = nullptr;
    GuiProgram* program_ = nullptr;
    GuiKernelInput* input_ = nullptr;
    GuiKernelOutput* output_ = nullptr;
    GuiSettings* settings_ = nullptr;
    GuiKernel* kernel_ = nullptr;
    static QString codeType_;
};

} // namespace kelvorxd

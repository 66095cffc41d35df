// GuiKernel: the program's engine wrapper. bind() loads the engine library of the build
// through the dynamic loader, creates and initialises the engine with the program's input and
// output objects, subscribes to its notices and reads its identity; it owns the engine and
// destroys it (inside the library) when it is destroyed, or at once when binding fails.
// Each engine notice is re-emitted as the Qt signal of the same name ending "Notice". Right
// after the engine's initialisation it builds the inline help's trees (HelpTreeContainer) from
// the engine's two documentation texts, and frees them (the container takes its models along)
// with itself.
#pragma once

#include "shared/src/signal.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>

namespace kelvor {
class IKernel;
class IProgram;
} // namespace kelvor

namespace kelvorxd {

class HelpTreeContainer;

class GuiKernel : public QObject, public shared::Connector {
    Q_OBJECT
public:
    explicit GuiKernel(QObject* parent = nullptr);
    ~GuiKernel() override;

    static GuiKernel* instance() { return global_; }
    static GuiKernel* global_;

    // The engine library file: "lib" + the engine key + ".so" beside the program, unless the
    // environment variable KELVOR_ENGINE_FILE names another (tests).
    static QString engineFile();
    // Loads, creates and initialises the engine. Throws Exception with the reason on any
    // failure ("Kernel failed to initialize." when initialize reports one), having destroyed
    // whatever engine it made.
    void bind();
    kelvor::IProgram* program() const { return program_; }
    kelvor::IKernel* kernel() const;

    // The engine's current step, 0 without an engine.
    uint64_t getStepNumber() const;
    // The masks of data files for file dialogs.
    QStringList getDataFileMasks() const;
    // The end of start-up: emits startupNotice().
    void startupDone() { Q_EMIT startupNotice(); }
    // Marks the program done once (see GuiProgram::done); the engine is freed later, when
    // this object is destroyed.
    void shutdown();

Q_SIGNALS:
    void pushInputItemNotice(const char* type, const QString& name, bool start);
    void popInputItemNotice(const char* type, const QString& name);
    void saveModelStateNotice(const QString& path);
    void startProcessingFileNotice(const QString& fullPathName, const QString& type);
    void modelChangedNotice(bool changed);
    void projectChangedNotice(bool changed);
    void restoreModelStateStartNotice();
    void restoreModelStateEndNotice(const QString& path);
    void restoreModelStateNotice(const QString& path);
    void resetModelStateNotice();
    void exportResultFileNotice(const QString& path);
    void importResultFileNotice(const QString& path);
    void tagInEditor(const QString& source, long long line, long long columnStart,
                     long long columnEnd);
    void startupNotice();
    // The engine ends the program (its quit, also after a fault it cannot recover from);
    // emitted before the program winds down.
    void engineQuitNotice();

private:
    void subscribe();
    void destroyEngine();

    kelvor::IProgram* program_ = nullptr;
    std::unique_ptr<HelpTreeContainer> helpTrees_;
    bool shutdown_ = false;
};

} // namespace kelvorxd

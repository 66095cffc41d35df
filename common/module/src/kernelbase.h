// KernelBase: the kernel's base in the module framework, over the kernel input. It keeps what
// every command may ask of the running kernel: the position and permissions of the input line
// being executed, the auto-test, in-cycle, model-changed and project-changed flags (announced
// through the IKernelBase signals), the home path, the test folders, and callbacks deferred to
// the end of a command. The kernel derives from it.
#pragma once

#include "module/src/kernelinput.h"

#include "base/src/istring.h"

#include <QtCore/QString>

#include <functional>
#include <string>
#include <vector>

namespace kelvor {
class IProgram;
}

namespace kelvorxd {

class KernelBase : public kelvor::KernelInput {
public:
    // How loudly a file-level save or restore runs.
    enum SaveNotice { Normal = 0, Quiet = 1, Hidden = 2 };

    // Becomes instance() while it lives. Installs the input record's masker, which hides the
    // password of "program mail password" lines (also in continued commands).
    explicit KernelBase(kelvor::IKernelInput* input = nullptr);
    ~KernelBase() override;

    static KernelBase* global_;
    // Null while no kernel exists.
    static KernelBase* instance() { return global_; }

    // The own auto-test flag when set, else the program's switch, else false.
    bool autoTestMode() const override;
    void setAutoTestMode(bool on) { autoTest_ = on; }

    virtual void logEvent(const QString& event);
    virtual void usesClean(bool on) { usesClean_ = on; }
    virtual bool usesClean() const { return usesClean_; }
    virtual bool modelChanged() const { return modelChanged_; }
    virtual bool projectChanged() const { return projectChanged_; }
    // Adds the folders of a ";"-separated list (blanks around entries ignored, empty entries
    // and folders already known skipped).
    virtual void addTestDirectory(const std::string& directories);
    virtual kelvor::IProgram* getIProgram() = 0;
    // The automatic results files of a solve: resultsIntervalInit once when it starts,
    // checkResultsInterval after each step. Nothing happens here; the kernel writes the files.
    virtual void resultsIntervalInit() {}
    virtual void checkResultsInterval() {}
    // The automatic model saves of a solve, called alike: autoModelSaveInit once when it
    // starts, checkAutoModelSave after each step.
    virtual void autoModelSaveInit() {}
    virtual void checkAutoModelSave() {}

    // Each change of a flag emits its notice (modelChangedNotice, projectChangedNotice,
    // cyclingChangeNotice) with the new value.
    void setModelChanged();
    void clearModelChanged();
    void setProjectChanged();
    void clearProjectChanged();
    void setInCycle(bool on);
    bool getInCycle() const { return inCycle_; }

    // The line being executed, written by the command loop before each dispatch.
    void setCurrentInput(const kelvor::InputLine& line);
    void setCurrentInput(int line, const QString& source, bool interactive, bool newAllowed,
                         bool safeInterruptAllowed)
    {
        line_ = line;
        // Line after line of one source: the text is shared already.
        if (!source_.isSharedWith(source))
            source_ = source;
        interactive_ = interactive;
        newAllowed_ = newAllowed;
        safeInterruptAllowed_ = safeInterruptAllowed;
    }
    int inputLine() const { return line_; }
    QString inputSource() const { return source_; }
    bool interactiveSource() const { return interactive_; }
    bool newAllowed() const { return newAllowed_; }
    bool safeInterruptAllowed() const { return safeInterruptAllowed_; }

    // Callbacks run once at the end of the current command, also when it failed. All run, in
    // the order added; the first exception one of them throws is raised after the last.
    void addDeferredCallback(std::function<void()> callback);
    void executeDeferredCallbacks()
    {
        if (!deferred_.empty())
            runDeferredCallbacks();
    }

    QString getHomePath() const { return homePath_; }
    void setHomePath(const QString& path) { homePath_ = path; }
    const StringList& getTestDirectories() const { return testDirectories_; }

private:
    void runDeferredCallbacks();

    bool autoTest_ = false;
    bool inCycle_ = false;
    bool modelChanged_ = false;
    bool projectChanged_ = false;
    bool usesClean_ = false;
    int line_ = 0;
    QString source_;
    bool interactive_ = false;
    bool newAllowed_ = true;
    bool safeInterruptAllowed_ = true;
    std::vector<std::function<void()>> deferred_;
    QString homePath_;
    StringList testDirectories_;
};

} // namespace kelvorxd

// The files of a test's child process (a death test's child, or a process a test starts) that
// runs the program and ends with _Exit, which runs no destructors, so a temporary folder of its
// own would stay. What the child makes for itself goes through ChildFiles, which removes it
// before the process ends, also when a check fails and ends it early.
#pragma once

#include "shared/tests/testsettings.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace shared::test {

class ChildFiles {
public:
    // Redirects the settings stores (SettingsRedirect) and makes the child's folder.
    static void begin() { state() = std::make_unique<State>(); }
    // The child's folder, removed at its end; empty before begin().
    static QString folder() { return state() ? state()->folder.path() : QString(); }
    // Removes the stores and the folder, then ends the process with the status.
    [[noreturn]] static void end(int status)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        state().reset();
        std::_Exit(status);
    }

private:
    struct State {
        SettingsRedirect settings;
        QTemporaryDir folder;
    };
    static std::unique_ptr<State>& state()
    {
        static std::unique_ptr<State> files;
        return files;
    }
};

} // namespace shared::test

// One application per test suite, offscreen: the settings it reads and writes go to a folder
// of its own, the periodic update is off, and it is made only when no application is there yet
// (another suite in the same program may still hold one).
#pragma once

#include "shared/tests/testsettings.h"

#include <QtCore/QCoreApplication>

#include <memory>

namespace guitest {

template <class App>
class SuiteApplication {
public:
    void start(const char* name)
    {
        if (QCoreApplication::instance())
            return;
        static int argc = 1;
        static char* argv[] = {nullptr, nullptr};
        argv[0] = const_cast<char*>(name); // the application reads it, never writes it
        settings_ = std::make_unique<shared::test::SettingsRedirect>();
        app_ = std::make_unique<App>(argc, argv);
        app_->setPeriodicInterval(0);
    }
    // The application goes first: it may still write its settings.
    void stop()
    {
        app_.reset();
        settings_.reset();
    }
    App* app() const { return app_.get(); }

private:
    std::unique_ptr<shared::test::SettingsRedirect> settings_;
    std::unique_ptr<App> app_;
};

} // namespace guitest

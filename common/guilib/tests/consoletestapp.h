// Test fixture of the console widget tests: one application for the whole run (offscreen) and,
// per test, a fresh settings folder, since every output view writes its settings when it goes.
#pragma once

#include "viewgrund/src/application.h"

#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace consoletest {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "console_widgets_test";
    static char* argv[] = {name, nullptr};
    if (!kelvor::Application::global_) {
        shared::Settings::useApplication(KELVOR_ENGINE_KEY);
        new kelvor::Application(argc, argv);
    }
}

class Widgets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override { settings_ = std::make_unique<shared::test::SettingsRedirect>(); }
    void TearDown() override { settings_.reset(); }
    std::unique_ptr<shared::test::SettingsRedirect> settings_;
};

} // namespace consoletest

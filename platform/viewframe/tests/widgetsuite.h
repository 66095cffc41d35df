// A test suite base with a widget application (offscreen under ctest), made only when no
// application is there yet: another suite in the same test program may hold one.
#pragma once

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace viewframetest {

class WidgetSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    static void TearDownTestSuite() { app_.reset(); }

private:
    static inline int argc_ = 1;
    static inline char name_[] = "viewframe_test";
    static inline char* argv_[] = {name_, nullptr};
    static inline std::unique_ptr<QApplication> app_;
};

} // namespace viewframetest

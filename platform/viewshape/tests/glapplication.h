// The base of GL test suites: one application per suite, made after the GL setup every display
// needs (shared contexts, the compatibility profile).
#pragma once

#include "viewshape/src/display.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace viewshapetest {

class GlApplicationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance())
            return;
        kelvorxd::Display::prepareApplication();
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    static void TearDownTestSuite() { app_.reset(); }

private:
    static inline int argc_ = 1;
    static inline char name_[] = "viewshape_test";
    static inline char* argv_[] = {name_, nullptr};
    static inline std::unique_ptr<QApplication> app_;
};

} // namespace viewshapetest

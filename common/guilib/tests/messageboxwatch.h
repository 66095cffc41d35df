// Calls a function for each message box that a test shows, every 5 ms while it lives: the base of
// the tests' box answerers.
#pragma once

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <utility>

namespace kelvorxd::test {

// onBox sees each visible top-level message box.
class MessageBoxWatch {
public:
    explicit MessageBoxWatch(std::function<void(QMessageBox*)> onBox) : onBox_(std::move(onBox))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible())
                    onBox_(box);
            }
        });
        timer_.start();
    }

private:
    std::function<void(QMessageBox*)> onBox_;
    QTimer timer_;
};

} // namespace kelvorxd::test

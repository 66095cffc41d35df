// Closes every message box that shows while it lives with the given button (or rejects it when
// the box has no such button) and records the boxes' texts.
#pragma once

#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

namespace kelvorxd::test {

class BoxAnswers {
public:
    explicit BoxAnswers(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer)
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                texts_ << box->text();
                if (QAbstractButton* b = box->button(answer_))
                    b->click();
                else
                    box->reject();
            }
        });
        timer_.start();
    }
    QStringList texts_;

private:
    QMessageBox::StandardButton answer_;
    QTimer timer_;
};

} // namespace kelvorxd::test

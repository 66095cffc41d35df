// The tests' answerers of message boxes: each acts on every visible message box while it lives
// and records the boxes' texts.
#pragma once

#include "guilib/tests/messageboxwatch.h"

#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

namespace kelvorxd::test {

// Closes each box with the given button, or rejects it when the box has no such button.
class BoxAnswers {
public:
    explicit BoxAnswers(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer)
    {
    }
    QStringList texts_;

private:
    QMessageBox::StandardButton answer_;
    MessageBoxWatch watcher_{[this](QMessageBox* box) {
        texts_ << box->text();
        if (QAbstractButton* b = box->button(answer_))
            b->click();
        else
            box->reject();
    }};
};

// Ends each box with the result Ok, whatever its buttons, and records its title too.
class BoxCloser {
public:
    QStringList titles_;
    QStringList texts_;

private:
    MessageBoxWatch watcher_{[this](QMessageBox* box) {
        titles_ << box->windowTitle();
        texts_ << box->text();
        box->done(QMessageBox::Ok);
    }};
};

} // namespace kelvorxd::test

// Closes every message box that shows while it lives with the given button (or rejects it when
// the box has no such button) and records the boxes' texts.
#pragma once

#include "guilib/tests/messageboxwatch.h"

#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

namespace kelvorxd::test {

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

} // namespace kelvorxd::test

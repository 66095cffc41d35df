// InformationBoxHistory: a query window that remembers the objects it showed, oldest first,
// and steps back through them with a button at the start of its button row (disabled while
// there is nothing to go back to). Going back shows the previous object again through the
// type manager; from the first object it only empties the history, leaving the box as it is.
#pragma once

#include "drawitem/src/informationbox.h"

#include <vector>

class QToolButton;

namespace kelvorxd {

class InformationBoxHistory : public InformationBox {
    Q_OBJECT
public:
    explicit InformationBoxHistory(QWidget* parent = nullptr);
    ~InformationBoxHistory() override;

    // Shows pick and pushes it on the history.
    void setPickObject(const PickObject& pick) override;
    const std::vector<PickObject>& stack() const { return stack_; }
    QToolButton* backButton() const { return back_; }

public Q_SLOTS:
    void goBack();

Q_SIGNALS:
    // True when the history held nothing before the object just pushed.
    void stackEmpty(bool empty);

private:
    std::vector<PickObject> stack_;
    QToolButton* back_ = nullptr;
};

} // namespace kelvorxd

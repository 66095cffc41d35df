// TypeManager: the program's type manager (TypeManagerBase::global_ while it lives; the main
// window makes the one instance before the modules). Besides the registered entries it
// answers for labels (position and query window) and gives the engine's type codes of labels
// and histories, which the label and history items put in their picks.
//
// The two codes are read from the engine's lists through a claimed program and kept once
// found; while no program is bound or the list is missing they read 0 and the next call tries
// again. Query windows are InformationBoxHistory boxes, with a back button.
#pragma once

#include "drawitem/src/typemanager.h"

namespace kelvorxd {

class TypeManager : public TypeManagerBase {
public:
    TypeManager() = default;
    ~TypeManager() override;

    bool supportsPosition(uint32_t type) const override;
    bool supportsQuery(uint32_t type) const override;
    // A label's location; the zero vector when it cannot be found.
    DVect getPosition(const PickObject& pick) const override;
    // A label's window only when the label is found; nothing happens otherwise.
    bool query(QWidget* parent, const PickObject& pick) override;
    InformationBox* createInformationBox(QWidget* parent) override;
    // Labels: title "Label <name>", then name, type, position, end, arrow, text and ID.
    void fillInformationBox(InformationBox* box, const PickObject& pick) override;

    static uint32_t getLabelType();
    static uint32_t getHistoryType();

private:
    static uint32_t labelType_;
    static uint32_t historyType_;
};

} // namespace kelvorxd

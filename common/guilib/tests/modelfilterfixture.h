// The range chooser's tests' engine elements: a range element that answers only what the
// chooser reads (name, category, script-defined, offered to the Model pane).
#pragma once

#include "plugshape/include/rangeelement.h"

#include <QtCore/QString>

namespace kelvorxd::test {

class ChooserElement final : public RangeElement {
public:
    ChooserElement(const QString& name, Category category, bool script, bool modelPane)
        : RangeElement(nullptr), name_(name), category_(category), script_(script), modelPane_(modelPane)
    {
    }
    TType getType() const override { return 4242; }
    QString getName() const override { return name_; }
    Category getCategory() const override { return category_; }
    bool isGeometric() const override { return category_ == GeometricCategory; }
    bool getIsTavi() const override { return script_; }
    bool isModelPaneCompatible() const override { return modelPane_; }
    bool isIn(const DVect&, const kelvor::IThing*) const override { return false; }
    RangeElement* parse(const kelvor::IParse&, kelvor::IParse::IMark*) const override { return nullptr; }
    QString getKeywordTable() const override { return name_.toLower(); }

private:
    QString name_;
    Category category_;
    bool script_;
    bool modelPane_;
};

} // namespace kelvorxd::test

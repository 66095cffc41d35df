// A plot item of the tests and looks that uses a range (and draws nothing).
#pragma once

#include "drawitem/src/plotitem.h"

namespace kelvorxd::test {

class RangedItem : public PlotItem {
public:
    using PlotItem::PlotItem;
    bool usesRange() const override { return true; }
    QString getPluginName() const override { return QStringLiteral("Ranged"); }
    IString getName() const override { return IString("Zones"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override { return new RangedItem(parent, code); }
    QString getKeyword() const override { return QStringLiteral("ranged"); }
};

} // namespace kelvorxd::test

// PlotItemTable: the chart of engine tables ("chart-table"). Each series stands for one table,
// named by its ID (the table's name as the user gave it), and holds all of the table's points
// in its order; the caption is the table's label once the table is found, else the ID. The
// tables come from the engine's table list, found through a claimed program.
//
// Words (modify, one per call): the chart's, else "table name" followed by that series' words.
// Legend, panels beyond the table's, archive: the chart's.
#pragma once

#include "drawitem/src/plotitemchart.h"

namespace kelvorxd {

class PlotItemTable : public PlotItemChart {
    Q_OBJECT
public:
    explicit PlotItemTable(QObject* parent = nullptr);
    ~PlotItemTable() override;

    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override;
    QString getPluginName() const override;
    IString getName() const override;
    QStringList getTreeNames2() const override;
    bool isDataAvailable() const override;

    bool modify(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void generate(RenderTarget* target) override;

    int getSize() const;
    QString getTable(int index) const;
    void removeTable(int index);

public Q_SLOTS:
    // The new series' index; no lookup is made.
    int addTable(const QString& name);
};

} // namespace kelvorxd

// ControlPanelEntryModel: the control-panel entry of a Model page. It owns the sets every model
// entry has (the information about the objects under the mouse, the view shift with its reset
// to the selection, the scripting globals), follows the page's view, and has one slot for each
// notice the page raises; here those slots do nothing. The page is held through a guard, so
// once it is destroyed the entry no longer reaches it.
//
// ControlPanelEntryKelvorModel, the entry the page makes, arranges its sets into the panels
// "Model Objects" (the objects tree, the colour labels, the range tools; shown first) and
// "Model Views" (view shift, view statistics, information), the scripting globals third, and
// forwards the page's notices to its sets; each forward does nothing while its set is missing.
#pragma once

#include "viewframe/src/attcolormap.h"
#include "viewgrund/src/controlpanel.h"

#include <QtCore/QPointer>

#include <cstdint>
#include <memory>

namespace kelvorxd {

namespace guimodule {
class ControlSetTaviGlobals;
}

class ControlSetColorLabels;
class ControlSetModelObjects;
class ControlSetModelRange;
class ControlSetShift;
class ControlSetViewStats;
class CutPlaneInformation;
class InteractiveTarget;
class ModelObjectType;
class ModelPage;
class ModelPlotItem;
class ModelPlotItemWidget;
class PlotItem;
class View;

class ControlPanelEntryModel : public kelvor::ControlPanelEntrySetContainer {
    Q_OBJECT
public:
    ControlPanelEntryModel(ModelPage* modelPage, QWidget* parent, const QString& defaultPanel);
    ~ControlPanelEntryModel() override;

    ModelPage* modelPage() const;
    ControlSetShift* getControlSetShift() const { return viewShift_; }
    guimodule::ControlSetTaviGlobals* getControlSetTaviGlobals() const { return controlSetTaviGlobals_; }
    // True when the object is a ControlPanelEntryModel and nothing derived.
    bool instanceOfFinalClass() const;

    kelvor::IPage* getPage() override;
    kelvor::ControlSet* getInformationControlSet() override;

    // The page must not be null.
    virtual void setPage(ModelPage* page);
    virtual void connectToPage(ModelPage* page);
    virtual PlotItem* plotItemForDataType(const ModelObjectType* mot, bool activate);
    virtual void getListedPlotItems(QList<ModelPlotItem*>* list);
    virtual void getPlotItemsByType(uint32_t type, QList<ModelPlotItem*>* list);
    virtual void updateIcons();

public Q_SLOTS:
    virtual void onClearVisualAids() {}
    virtual void onAddVisualAidAxes(kelvorxd::PlotItem* pi) { Q_UNUSED(pi) }
    virtual void onAddVisualAidCutPlane() {}
    virtual void onAddVisualAidClipBox() {}
    virtual void onClearVisualAidSelection() {}
    virtual void onListPlotItem(const QString& plotItemId, int motID)
    {
        Q_UNUSED(plotItemId)
        Q_UNUSED(motID)
    }
    virtual void onDelistPlotItem(const QString& plotItemId) { Q_UNUSED(plotItemId) }
    virtual void onDelistAllPlotItems() {}
    virtual void onCurrentManipulateTargetChanged(kelvorxd::InteractiveTarget* target) { Q_UNUSED(target) }
    virtual void onClipBoxActivated(bool active) { Q_UNUSED(active) }
    virtual void onCutPlaneActivated(bool active) { Q_UNUSED(active) }
    virtual void onColorNamesChanged(const AttColorMap::ColorMap* map) { Q_UNUSED(map) }
#if KELVOR_DIM == 3
    virtual void onCutTypeChanged(kelvorxd::CutPlaneInformation* info) { Q_UNUSED(info) }
#endif
    virtual void onTargetDataTypeChanged(kelvorxd::ModelObjectType* mot, bool activate)
    {
        Q_UNUSED(mot)
        Q_UNUSED(activate)
    }
    virtual void setView(kelvorxd::View* view);
    void mouseOverMessage(const QStringList& lines, const QPoint& pos);

protected:
    // arrangeSets: the entry shows its three sets itself (the plain entry); a derived entry
    // arranges them. (Inside the base's constructor the object is not yet of its final class,
    // so instanceOfFinalClass cannot tell.)
    ControlPanelEntryModel(ModelPage* modelPage, QWidget* parent, const QString& defaultPanel, bool arrangeSets);

    QPointer<ModelPage> modelPage_;
    ControlSetShift* viewShift_ = nullptr;
    kelvor::ControlSetInfo* info_ = nullptr;
    guimodule::ControlSetTaviGlobals* controlSetTaviGlobals_ = nullptr;

private:
    QMetaObject::Connection resetConnection_;
};

class ControlPanelEntryKelvorModel : public ControlPanelEntryModel {
    Q_OBJECT
public:
    ControlPanelEntryKelvorModel(ModelPage* modelPage, QWidget* parent);
    ~ControlPanelEntryKelvorModel() override;

    void setPage(ModelPage* page) override;
    void connectToPage(ModelPage* page) override;
    PlotItem* plotItemForDataType(const ModelObjectType* mot, bool activate) override;
    void getListedPlotItems(QList<ModelPlotItem*>* list) override;
    void getPlotItemsByType(uint32_t type, QList<ModelPlotItem*>* list) override;
    void updateIcons() override;
    // The model display calls this after the user reordered rows in sourceWidget.
    void reorderPlotItems(const ModelPlotItemWidget* sourceWidget, const QStringList& names);

    ControlSetViewStats* viewStats() const { return viewStats_; }
    ControlSetModelObjects* modelObjects() const { return modelObjects_; }
    ControlSetModelRange* modelRange() const { return modelRange_; }
    ControlSetColorLabels* colorLabels() const { return colorLabels_; }
    kelvor::ControlSetStacker* objectsPanel() const { return objectsPanel_; }
    kelvor::ControlSetStacker* viewsPanel() const { return viewsPanel_; }

public Q_SLOTS:
    void onClearVisualAids() override;
    void onAddVisualAidAxes(kelvorxd::PlotItem* pi) override;
    void onAddVisualAidCutPlane() override;
    void onAddVisualAidClipBox() override;
    void onClearVisualAidSelection() override;
    void onListPlotItem(const QString& plotItemId, int motID) override;
    void onDelistPlotItem(const QString& plotItemId) override;
    void onDelistAllPlotItems() override;
    void onCurrentManipulateTargetChanged(kelvorxd::InteractiveTarget* target) override;
    void onClipBoxActivated(bool active) override;
    void onCutPlaneActivated(bool active) override;
    void onColorNamesChanged(const AttColorMap::ColorMap* map) override;
#if KELVOR_DIM == 3
    void onCutTypeChanged(kelvorxd::CutPlaneInformation* info) override;
#endif
    void onTargetDataTypeChanged(kelvorxd::ModelObjectType* mot, bool activate) override;
    void setView(kelvorxd::View* view) override;
    void onGetActiveColorMap(bool* gotMap, std::unique_ptr<AttColorMap::ColorMap>* colorMap);

private:
    ControlSetViewStats* viewStats_ = nullptr;
    ControlSetModelObjects* modelObjects_ = nullptr;
    ControlSetModelRange* modelRange_ = nullptr;
    ControlSetColorLabels* colorLabels_ = nullptr;
    QPointer<kelvor::ControlSetStacker> objectsPanel_;
    QPointer<kelvor::ControlSetStacker> viewsPanel_;
};

} // namespace kelvorxd

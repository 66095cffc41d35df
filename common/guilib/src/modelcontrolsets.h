// The control sets of the Model pane's "Model Objects" panel:
// - ControlSetModelObjects ("Objects"): the plot-item tree above the attribute panel, whose
//   title names what is selected; it relays the page's notices to the tree and wires the tree's
//   queries to the page.
// - ControlSetColorLabels ("Color Labels"): the used labels of the colour map of the current
//   data type's plot item, with their colours, sorted by hue, then by a combined saturation and
//   darkness code; filled a portion at a time in idle time; a map of more labels than
//   maxColorLabels shows one refusal row.
// - ControlSetModelRange ("Range"): the "Visual" and "Property-Based" range tool lists; a double
//   click starts that tool on the current Model page.
#pragma once

#include "viewframe/src/attcolormap.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/controlpanel.h"
#include "viewshape/src/displaymodule.h"

#include <QtCore/QPointer>

#include <cstdint>
#include <map>
#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace kelvorxd {

class ClipBox;
class CutPlaneInformation;
class InteractiveTarget;
class ModelObjectType;
class ModelPage;
class ModelPlotItem;
class ModelPlotItemAttributes;
class ModelPlotItemWidget;
class PlotItem;
class SelectionListWidget;

class ControlSetModelObjects : public kelvor::ControlSet {
    Q_OBJECT
public:
    ControlSetModelObjects(DisplayModule* displayModule, QWidget* parent, const QString& owner);
    ~ControlSetModelObjects() override;

    QString getName() const override { return QStringLiteral("ModelObjectsControl"); }
    QString getCaption() const override;
    QString getToolTip() const override { return QStringLiteral("Model Objects"); }
    QIcon getIcon() const override;

    // The plot item below the module's last active display whose tree-entry id is id.
    PlotItem* findPlotItem(const QString& id) const;
    void listPlotItem(const QString& id, int motID);
    void delistPlotItem(const QString& id);
    void delistAllPlotItems();
    void onCurrentManipulateTargetChanged(InteractiveTarget* target);
    void onClipBoxActivated(bool active);
    void onCutPlaneActivated(bool active);
#if KELVOR_DIM == 3
    void onCutTypeChanged(CutPlaneInformation* info);
#endif
    void onTargetDataTypeChanged(const ModelObjectType* mot, bool activate);
    void getListedPlotItems(QList<ModelPlotItem*>* list);
    void getPlotItemsByType(uint32_t type, QList<ModelPlotItem*>* list);
    PlotItem* plotItemForDataType(const ModelObjectType* mot, bool activate);
    void clearVisualAids();
    void addVisualAidAxes(PlotItem* pi);
    void addVisualAidCutPlane();
    void addVisualAidClipBox();
    void clearVisualAidSelection();
    void updateIcons();
    void connectToPage(ModelPage* page);

    ModelPlotItemWidget* getModelPlotItemWidget() const { return modelPlotItemWidget_; }
    ModelPlotItemAttributes* getModelPlotItemAttributes() const { return modelPlotItemAttributes_; }
    QLabel* attributesLabel() const { return attLabel_; }
    View* view() const { return view_; }
    // An icon-only, auto-raised, unchecked tool button without focus.
    QToolButton* makeToolButton(const QString& activeIcon, const QString& normalIcon,
                                const QString& toolTip);

public Q_SLOTS:
    void setView(kelvorxd::View* view);
    void viewChanged() {}
    void onHelpTool();
    void setAttributesTitleForAxes(kelvorxd::PlotItem* pi);
    void setAttributesTitleForPlotItem(kelvorxd::PlotItem* pi);
#if KELVOR_DIM == 3
    void setAttributesTitleForCutPlane(kelvorxd::CutPlaneInformation* cpi);
    void setAttributesTitleForClipBox(kelvorxd::ClipBox* cb);
#endif
    void setAttributesTitleForNothing();
    void onOpenChanged(bool open) { Q_UNUSED(open) }

private:
    QPointer<DisplayModule> displayModule_;
    QPointer<View> view_;
    kelvor::ControlSetCaption* caption_ = nullptr;
    ModelPlotItemWidget* modelPlotItemWidget_ = nullptr;
    QLabel* attLabel_ = nullptr;
    ModelPlotItemAttributes* modelPlotItemAttributes_ = nullptr;
};

class ControlSetModelRange : public kelvor::ControlSet {
    Q_OBJECT
public:
    ControlSetModelRange(DisplayModule* displayModule, QWidget* parent, const QString& owner);
    ~ControlSetModelRange() override;

    QString getName() const override { return QStringLiteral("ModelRangeControl"); }
    QString getCaption() const override;
    QString getToolTip() const override { return QStringLiteral("Model Range"); }
    QIcon getIcon() const override;

    virtual void onCurrentManipulateTargetChanged(InteractiveTarget* target) { Q_UNUSED(target) }
    virtual void connectToPage(ModelPage* page) { Q_UNUSED(page) }

    SelectionListWidget* visualList() const { return visualList_; }
    SelectionListWidget* propertyList() const { return propertyList_; }

public Q_SLOTS:
    void setView(kelvorxd::View* view);
    void viewChanged() {}
    void onRangeToolSelected(QListWidgetItem* item);

private:
    QPointer<DisplayModule> displayModule_;
    QPointer<View> view_;
    kelvor::ControlSetCaption* caption_ = nullptr;
    SelectionListWidget* visualList_ = nullptr;
    SelectionListWidget* propertyList_ = nullptr;
};

class ControlSetColorLabels : public kelvor::ControlSet {
    Q_OBJECT
public:
    // The most used labels listed; a map with more shows only "Too many labels.".
    static constexpr int maxColorLabels = 1590;
    // Entries visited per idle turn.
    static constexpr int idlePortion = 10;

    ControlSetColorLabels(QWidget* parent, const QString& owner);
    ~ControlSetColorLabels() override;

    QString getName() const override { return QStringLiteral("ColorLabels"); }
    QString getCaption() const override;
    QString getToolTip() const override { return QStringLiteral("Color Labels"); }
    QIcon getIcon() const override;

    void redisplay();
    // Hue in the high word (achromatic last), then saturation and darkness interleaved.
    static uint64_t colorSortValue(const QColor& color);
    // Bit i of an 8-bit x moved to bit 3i.
    static uint64_t split(int x);

    QListWidget* listWidget() const { return listWidget_; }
    // Entries still to be added in idle time.
    bool filling() const;

public Q_SLOTS:
    void colorNamesChanged(const AttColorMap::ColorMap* map);
    void onPeriodicUpdate();
    void onSingleShot();

Q_SIGNALS:
    void getActiveColorMap(bool* gotMap, std::unique_ptr<AttColorMap::ColorMap>* colorMap);

private:
    using SortedMap = std::multimap<uint64_t, const AttColorMap::Entry*>;
    void scheduleSingleShot();

    QListWidget* listWidget_ = nullptr;
    std::unique_ptr<AttColorMap::ColorMap> colorMap_;
    bool redisplayInIdleTime_ = false;
    kelvor::ControlSetCaption* caption_ = nullptr;
    SortedMap mapSortedByColor_;
    SortedMap::iterator idleMapIt_;
};

} // namespace kelvorxd

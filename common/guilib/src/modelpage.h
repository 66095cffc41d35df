// ModelPage: the Model pane's page. It shows the model in a view, lets the user choose the
// data type the tools act on (the data-type combo), offers the selection and hiding tools, the
// one-shot tools and the model operations in its tool bar, and raises the notices its
// control-panel entry follows. The newest page is current_; the module and the pane's other
// classes reach the page only through it, so the program works with one Model page at a time.
//
// The page takes in every registered model operation and model object type (its own copies,
// one connection per type) and keeps taking in those registered later. The target data type is
// the type whose public name the combo shows, as the page's operations know it.
//
// KelvorModelPage is the page the "Model" pane action makes.
#pragma once

#include "guilib/src/modeldisplay.h"
#include "guilib/src/page.h"
#include "shared/src/signal.h"
#include "viewframe/src/attcolormap.h"
#include "viewgrund/src/guibase.h"
#include "viewshape/src/modelobject.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QCursor>
#include <QtGui/QKeySequence>

#include <map>
#include <set>
#include <memory>
#include <utility>
#include <vector>

class QActionGroup;
class QKeyEvent;
class QMenu;
class QVBoxLayout;

namespace kelvor {
class ControlPanelEntrySetContainer;
class PageSplitter;
} // namespace kelvor

namespace kelvorxd {

class DataTypeComboAction;
class Disambiguator;
class Display;
class DisplayTarget;
class InteractiveTarget;
class InteractiveTargetManipulate;
class InteractiveTargetModel;
class InteractiveTargetModelCenter;
class InteractiveTargetModelMeasure;
class InteractiveTargetModelQuery;
class ModelFilterPropertiesDlg;
class ModelFrame;
class ModelPlotItem;
class PlotItem;
class RenderTarget;
class ToolMenuAction;
class View;

// What the page hands to ModelOperation::operate: the working set going in, and the one the
// operation gives back (empty: the page keeps its own).
struct ModelPageOperationParams : OperationParams {
    const QStringList* matDbWorkingSet_ = nullptr;
    QStringList workingSetOut_;
};

class ModelPage : public Page, public shared::Connector {
    Q_OBJECT
public:
    // Throws Exception "Cannot create a model pane using native OpenGL under RDP." while the
    // main window reports native drawing unusable; nothing is built then.
    explicit ModelPage(QWidget* parent);
    ~ModelPage() override;

    static ModelPage* current_;
    static const int version_;
    // Pairs of type ids whose plot items exclude each other; empty in this program.
    static std::vector<std::pair<int, int>> mutexMotEnabledList_;

    // Called once by the creator after the constructor: the entry, the splitter, the
    // registries' operations and types, the axes, the first mode.
    void finishConstruction() override;
    virtual int getVersion() const { return 0; }
    virtual kelvor::ControlPanelEntrySetContainer* createControlPanelEntry();
    // Floating navigation and, in 3D, the perspective view (the 2D view has no perspective).
    bool handlesStatus(int statusBarToggle) const override
    {
        return statusBarToggle == 0 || (KELVOR_DIM == 3 && statusBarToggle == 2);
    }
    bool shouldSave() const override { return true; }
    bool canDestroy() const override { return true; }
    bool canClose() const override { return true; }
    void addToContextToolBar(QToolBar* bar) override;
    QDockWidget* getStartingTab() const override;
    QIcon getActionIcon(PageAction action) const override;
    kelvor::PageSplitter* getMainSplitter() const override { return pageSplitter_; }
    void close() override;
    virtual void emitRequestActionList(QList<QAction*>* list, bool flag);
    virtual bool getSurfacePosition(const QPoint& pos, DVect* out, int pixels);

    QString getTypeName() const override { return QStringLiteral("Model"); }
    kelvor::ControlPanelEntry* getEntry() override;
    QList<QAction*> getToolbarActionList() override;
    bool isTilePage() const override { return true; }
    void setActive(bool active) override;

    // The frame's view, or null.
    ModelDisplay* currentModelDisplay() const;
    View* getView() const;
    ModelFrame* modelFrame() const { return modelFrame_; }
    DataTypeComboAction* dataTypeComboAction() const { return dataTypeComboAction_; }
    ToolMenuAction* mopAction() const { return mopAction_; }
    Disambiguator* disambiguator() const { return disambiguator_; }
    kelvor::ControlPanelEntrySetContainer* controlPanelEntry() const { return controlPanelEntry_; }
    PlotItem* axesPlotItem() const { return axesPlotItem_; }
    // The checkable mouse modes the page's types offer (one option each in the options tab).
    QList<QAction*> optionalTools() const;

    // The type the tools act on: the one of the combo's text among the page's operations'
    // types; null when none matches.
    ModelObjectType* determineTargetDataType() const;
    // The connection of the page's type with the same id; null for null or none.
    ModelObjectConnection* mocForMot(const ModelObjectType* type) const;
    // The page's operations in list order.
    const std::vector<ModelOperation*>& modeList() const { return *modeList_; }

    // Takes in an operation or a type (the registries' and the later plug-ins').
    ModelOperation* addMop(const ModelOperation* op);
    void addMot(const ModelObjectType* type);
    void mopPluginAdded(const QString& name);
    void motPluginAdded(const QString& name);
    void updatePlotItemListing(ModelObjectType* type, bool exists);
    void showOrHideTools(bool, bool);
    static void motExcludes_Enabled(int motID, std::set<int>* out);

    // ---- Types, operations, the view's plot items and the project record ----
    // The model plot items the entry lists, in its order (none without a model entry).
    virtual void getListedPlotItems(QList<ModelPlotItem*>* list) const;
    // The page's overlay in the view's 3D pass; nothing here.
    virtual void renderTargetViewSquare(RenderTarget* target);
    // Keeps the item's clip box (cut plane) equal to those of the view's other items, both
    // ways (3D; nothing in 2D).
    void addClipBox(PlotItem* item);
    void addCutPlane(PlotItem* item);
    // "Display" (the view as a nested object), then "WorkingSet"; restore takes either in
    // any order and answers false for other labels.
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, quint64 label) override;
    // The working set handed to operations and saved with the project.
    const QStringList& workingSet() const { return matDbWorkingSet_; }

    bool isBeingDeleted_ = false;

    // The fixed actions, for the page's collaborators.
    QAction* primarySelectionAction() const { return primarySelectionAction_; }
    QAction* disambiguatorAction() const { return disambiguatorAction_; }
    QAction* disambiguatorContextAction() const { return disambiguatorContextAction_; }
    QAction* filterAction() const { return filterAction_; }
    QAction* hideByColorAction() const { return hideByColorAction_; }
    QAction* sepStartMotMouseModesAction() const { return sepStartMotMouseModesAction_; }
    QAction* sepEndMouseModesAction() const { return sepEndMouseModesAction_; }
    QAction* showAllAction() const { return showAllAction_; }
    QAction* showSelectedOnlyAction() const { return showSelectedOnlyAction_; }
    QAction* deselectAndHideAction() const { return deselectAndHideAction_; }
    QAction* contextMenuShowAllAction() const { return contextMenuShowAllAction_; }
    QAction* queryAction() const { return queryAction_; }
    QAction* centerToolAction() const { return centerToolAction_; }
    QAction* measureDistanceToolAction() const { return measureDistanceToolAction_; }
    QAction* oneShotQueryAction() const { return oneShotQueryAction_; }
    QAction* oneShotCenterAction() const { return oneShotCenterAction_; }
    QAction* oneShotMeasureDistanceAction() const { return oneShotMeasureDistanceAction_; }
    QAction* separatorAction1() const { return separatorAction1_; }
    QAction* separatorAction2() const { return separatorAction2_; }
    QAction* nopAction() const { return nopAction_; }
    bool isOneShotAction() const { return isOneShotAction_; }

Q_SIGNALS:
    void fillContextToolBar(kelvor::IPage* page);
    void requestActionList(QList<QAction*>* list, bool flag);
    void targetDataTypeChanged(ModelObjectType* type, bool activate);
    void clearVisualAids();
    void addVisualAidAxes(PlotItem* item);
    void addVisualAidCutPlane();
    void addVisualAidClipBox();
    void clearVisualAidSelection();
    void listPlotItem(const QString& plotItemId, int motID);
    void delistPlotItem(const QString& plotItemId);
    void delistAllPlotItems();
    void currentManipulateTargetChanged(InteractiveTarget* target);
    void clipBoxActivated(bool active);
    void cutPlaneActivated(bool active);
    // Types and operations: the colour names of the target type's plot item.
    void colorNamesChanged(const AttColorMap::ColorMap* map);

public Q_SLOTS:
    // The deferred refresh after a model restore or reset; nothing while the engine runs a
    // command (then once when it is done).
    void onModelChanged();
    void playbackActiveChanged(bool active);
    void dataTypeComboChanged();
    void userMousedDataTypeCombo(int index);
    void onRequestActionList(QList<QAction*>* list);
    void getTargetDataType(ModelObjectType** out) const;
    void clearMode();
    void resetInteractiveTarget();
    void cancelAllModes();
    void startOneShotAction();
    void onOneShotCompleted();
    void onToolActivated(InteractiveTarget* target);
    void onF1Help();
    virtual void showContextHelp(const QString& page);
    void onMOPModeSelected(const QString& pluginName);
    void onSetDataType(int typeId);
    void aboutToShowMopMenu();
    void onDoButton();
    void onMotExists(ModelObjectConnection* connection, bool exists);
    void onHasSelection(ModelObjectConnection* connection, bool selected);
    void onMotMouseModeSelected();

    // ---- Types and operations: slots of the connections, the items and the entry ----
    void getPlotItemsByType(uint32_t type, QList<ModelPlotItem*>* list);
    void plotItemVisibilityChanged(bool active);
    void onColorNamesChanged(const AttColorMap::ColorMap* map);
    void onPlotItemsActiveChanged();
    void onCutTypeChanged(const QString& type);
    // Enables the tools for the type, its plot item and the view.
    void updateToolButtons(ModelObjectType* type, PlotItem* typeItem, ModelDisplay* display);
    // A copy of the colour map last announced by the target type's plot item; both left
    // untouched when there is none.
    void getActiveColorMap(bool* got, std::unique_ptr<AttColorMap::ColorMap>* out);

    // The tools' handlers; what they do to the selection and the view is the mouse and key
    // handling's.
    void onPrimaryToolSelected();
    void onDisambiguatorToolSelected();
    void onDisambiguatorContextSelected();
    void filterToGroup(const QString& group);
    void disambiguatorClosed(DisambiguatorAction action, bool useHidden);
    void onHideByColorTool();
    void onFilterToolSelected(const QString& name = QString(), bool showRangeDlg = true,
                              QMouseEvent* startEvent = nullptr);
    void onShowAll();
    void onShowSelectedOnly();
    void onDeselectAndHide();
    void mouseModeEntered(QAction* action);


    // ---- Selection, hiding, mouse modes and cursors (modelpageselection.cpp) ----
    // Every change to the selection or visibility is a call on the target type's connection;
    // nothing happens without a target type, its connection, its plot item or a display.

    // The Shift, Ctrl and Alt of modifiers; the others are dropped.
    static Qt::KeyboardModifiers selectionModifiers(Qt::KeyboardModifiers modifiers);
    // The ray under pos in model coordinates: origin at the near plane, direction towards the
    // far plane, of unit length unless near and far map to one point (then zero).
    static void clickRay(const RenderTarget* target, const QPoint& pos, DVect* origin,
                         DVect* direction);
    // A left press in the view that hit no object; true when the page acted on it.
    virtual bool unhandledLeftMousePress(QMouseEvent* event);
    // Lists the groups of the object in the disambiguator at globalPos.
    void disambiguate(ModelPlotItem* item, const QPoint& globalPos, quint64 id, quint64 sub,
                      const QString& slot, StandardColorBy colorBy);
    // The groups of the target type in slot (through the engine's group list).
    QStringList onFilterGroupsBySlot(const QStringList& groups, const QString& slot);
    bool canSelectAll() const;
    void getManipulationTarget(InteractiveTarget** out) const;
    InteractiveTarget* getInteractiveTarget() const;
    void setInteractiveTarget(InteractiveTarget* target);
    bool isInDefaultMode() const;
    bool isInHideMode() const;
    bool isHideModeSelected() const;
    void updateCursor(Display* display, ModelObjectType* type, PlotItem* item);
    // The cursor a checked type-supplied mouse mode asks for; false when none.
    bool getMouseModeCursor(Qt::KeyboardModifiers modifiers, QCursor* out) const;
    // The plot item of the type in the view (userMoused: the combo was used by hand); null
    // when there is none.
    PlotItem* plotItemForType(const ModelObjectType* type, bool userMoused) const;
    // The current view and its display target (null when there is none).
    virtual Display* currentDisplay() const;
    virtual DisplayTarget* getDisplayTarget() const;

    InteractiveTargetModelCenter* centerTool() const { return centerTool_; }
    InteractiveTargetModelQuery* queryTool() const { return queryTool_; }
    InteractiveTargetModelMeasure* measureTool() const { return measureTool_; }
    InteractiveTargetManipulate* manipulateTool() const { return itManip_; }
    // The range dialog the page keeps for its lifetime (made with the tools).
    ModelFilterPropertiesDlg* rangeDialog() const { return rangeDialog_; }
    int modelFilterDialogHeight() const { return modelFilterDialogHeight_; }
    const QCursor& disambiguatorCursor() const { return disambiguatorCursor_; }
    const QCursor& disambiguateCursor() const { return disambiguateCursor_; }
    const QCursor& hideCursor() const { return hideCursor_; }
    const QCursor& hideByColorCursor() const { return hideByColorCursor_; }
    const QCursor& selectWithinColorCursor() const { return selectWithinColorCursor_; }
    const QCursor& invertSelectWithinColorCursor() const { return invertSelectWithinColorCursor_; }
    const QCursor& invertSelectCursor() const { return invertSelectCursor_; }
    const QCursor& hideWithinColorCursor() const { return hideWithinColorCursor_; }
    const QCursor& arrowHideWithinColorCursor() const { return arrowHideWithinColorCursor_; }

public Q_SLOTS:
    void plotItemClicked(PlotItem* item, QMouseEvent* event, quint64 id, quint32 sub,
                         const QString& slot, StandardColorBy colorBy);
    void onDisambiguateByMouseOver(ModelPlotItem* item);
    void onHideByMouseOver(ModelPlotItem* item);
    void onClearSelection();
    void onZoomToSelection();
    void showAllByDataType();
    void selectAll();
    void onParentDefaultTool(bool on);
    void selectHideTool();
    void selectInteractiveTargetForDataType(ModelObjectType* type, bool activate);
    void setCurrentManipulateTarget(InteractiveTarget* target);
    void updateCursor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The modifiers held now (the cursor asks at each update).
    virtual Qt::KeyboardModifiers queryModifiers() const;

private:
    // Makes the one-shot tools and the range dialog (from the constructor).
    void makeTools();
    // The item is one the page made for the type.
    bool createdForType(const ModelObjectType* type, const PlotItem* item) const;
    // Opens the operations tool's menu under its button; false when no usable button shows.
    bool showOperationsMenu();
    void updateCursorAfterKey();
    // The refusal to hide a selected object.
    void showNotHiddenMessage();
    void disambiguateWithType(ModelObjectType* type, ModelPlotItem* item, const QPoint& globalPos,
                              quint64 id, quint64 sub, const QString& slot, StandardColorBy colorBy);
    void applyCursor(Display* display, const QCursor& cursor);
    void resetCursor(Display* display);

    InteractiveTargetModelCenter* centerTool_ = nullptr;
    InteractiveTargetModelQuery* queryTool_ = nullptr;
    InteractiveTargetModelMeasure* measureTool_ = nullptr;
    ModelFilterPropertiesDlg* rangeDialog_ = nullptr;
    // The display shows its default cursor (so it is not unset again).
    bool defaultCursorSet_ = false;
    // ---- end of selection, hiding, mouse modes and cursors ----

private:
    struct Private {
        QList<QAction*> toolbarActionList_;
    };
    QAction* makeAction(const QString& text, const QString& icon, const QString& toolTip,
                        bool checkable);
    // The tool's mode action (made by the tool) and its one-shot action.
    void makeOneShotTool(InteractiveTargetModel* tool, const QString& onceText,
                         const QKeySequence& shortcut, QAction** mode, QAction** once);
    ModelObjectType* typeOf(const ModelObjectConnection* connection) const;
    void refreshAfterProcessing(bool processing);

    // ---- Types and operations: the last colour names per model plot item type.
    std::map<unsigned, AttColorMap::ColorMap> plotItemColorMaps_;

    std::unique_ptr<Private> p_;
    QVBoxLayout* topLayout_ = nullptr;
    kelvor::PageSplitter* pageSplitter_ = nullptr;
    ModelFrame* modelFrame_ = nullptr;
    kelvor::ControlPanelEntrySetContainer* controlPanelEntry_ = nullptr;
    kelvor::guibase::IIcon nopIcon_;
    std::unique_ptr<std::vector<ModelOperation*>> modeList_;
    ToolMenuAction* mopAction_ = nullptr;
    QAction* nopAction_ = nullptr;
    QList<QAction*> mopMouseModesList_;
    QList<QAction*> mopCommandsList_;
    DataTypeComboAction* dataTypeComboAction_ = nullptr;
    QActionGroup* mouseModeActionGroup_ = nullptr;
    QAction* primarySelectionAction_ = nullptr;
    QAction* disambiguatorAction_ = nullptr;
    QAction* disambiguatorContextAction_ = nullptr;
    QAction* filterAction_ = nullptr;
    QAction* hideByColorAction_ = nullptr;
    QAction* sepStartMotMouseModesAction_ = nullptr;
    QAction* sepEndMouseModesAction_ = nullptr;
    QAction* showAllAction_ = nullptr;
    QAction* showSelectedOnlyAction_ = nullptr;
    QAction* deselectAndHideAction_ = nullptr;
    QAction* contextMenuShowAllAction_ = nullptr;
    QAction* queryAction_ = nullptr;
    QAction* centerToolAction_ = nullptr;
    QAction* measureDistanceToolAction_ = nullptr;
    QAction* separatorAction1_ = nullptr;
    QAction* oneShotQueryAction_ = nullptr;
    QAction* oneShotCenterAction_ = nullptr;
    QAction* oneShotMeasureDistanceAction_ = nullptr;
    QAction* separatorAction2_ = nullptr;
    Disambiguator* disambiguator_ = nullptr;
    int modelFilterDialogHeight_ = 250;
    // The page's own types and their connections, both ways.
    std::map<ModelObjectType*, ModelObjectConnection*> motToMoc_;
    std::map<ModelObjectConnection*, ModelObjectType*> mocToMot_;
    std::vector<std::pair<int, QString>> motPlotList_;
    std::map<int, ModelActionList> motMouseModes_;
    std::map<int, ModelActionList> motCommands_;
    InteractiveTargetManipulate* itManip_ = nullptr;
    PlotItem* axesPlotItem_ = nullptr;
    bool isOneShotAction_ = false;
    QCursor disambiguatorCursor_;
    QCursor disambiguateCursor_;
    QCursor hideCursor_;
    QCursor hideByColorCursor_;
    QCursor selectWithinColorCursor_;
    QCursor invertSelectWithinColorCursor_;
    QCursor invertSelectCursor_;
    QCursor hideWithinColorCursor_;
    QCursor arrowHideWithinColorCursor_;
    bool userMousedDataTypeCombo_ = false;
    QStringList matDbWorkingSet_;
    // A refresh skipped while the engine ran a command, run when it is done.
    bool refreshPending_ = false;
    QMetaObject::Connection f1Connection_;
};

class KelvorModelPage : public ModelPage {
    Q_OBJECT
public:
    explicit KelvorModelPage(QWidget* parent);

    kelvor::ControlPanelEntrySetContainer* createControlPanelEntry() override;
    static kelvor::ControlPanelEntrySetContainer* makeControlPanelEntry();
};

} // namespace kelvorxd

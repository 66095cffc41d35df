// The demo model type of the tests, looks and data-file runs: balls of radius 0.3 on the grid
// {-1, 0, 1} in x, y and z (27, IDs 1 to 27; in 2D 9 discs on {-1, 0, 1} in x and y), each in
// a group of the slot "Kind" (corner, edge, face, centre: how many of its coordinates are not
// 0) and of the slot "Layer" (bottom, middle, top by z; by y in 2D).
//
// DemoBallConnection keeps its own selected and hidden sets, logs every call it gets with its
// arguments (log()) and, for every change it makes, pushes one comment line through
// GuiKernelInput::pushCommand (";demo select 1 5 9", ";demo hide group Layer top"), so that the
// console and the input record show what was asked. The engine's model reset (a notice the
// connection reserves, sent through Listen) empties both sets. DemoBallPlotItem draws the balls
// that are not hidden as spheres, coloured by their group in the chosen slot through its
// colour map, the selected ones in the highlight colour.
//
// The program never links this library: with KELVOR_MODEL_DEMO naming its file the program
// loads it and calls kelvorRegisterViewDemo, which registers the type, DemoOperation and the
// plot item's prototype.
#pragma once

#include "viewshape/src/modelobject.h"
#include "viewshape/src/modelplotitem.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

class QAction;

namespace kelvorxd {

class DemoBallConnection;

namespace demoball {
#if KELVOR_DIM == 3
constexpr quint64 count = 27;
#else
constexpr quint64 count = 9;
#endif
constexpr double radius = 0.3;
// The type's id and engine type code.
constexpr int typeId = 901;
constexpr uint32_t ttype = 0x44424C31u;
extern const QString kindSlot;
extern const QString layerSlot;
// The highlight of selected balls.
extern const QColor selectedColor;
bool valid(quint64 id);
// The centre of ball id (1 to count).
DVect3 centre(quint64 id);
// The ball's group in slot ("Kind" or "Layer"); empty for another slot or an unknown ball.
QString group(quint64 id, const QString& slot);
} // namespace demoball

class DemoBallType : public ModelObjectType {
public:
    DemoBallType();
    ModelObjectType* instantiate() const override;
    QString publicName() const override { return QStringLiteral("Demo Ball"); }
    QString publicNamePlural() const override { return QStringLiteral("Demo Balls"); }
    uint32_t getTType() const override { return demoball::ttype; }
    QStringList plotItemIDs() const override;
    // The extent of the balls the newest connection has selected.
    DExtent getSelectionExtent() const override;
    ModelObjectConnection* createModelObjectConnection(QObject* parent, ModelActionList* mouseModes,
                                                       ModelActionList* commands) const override;
};

class DemoBallConnection : public ModelObjectConnection {
    Q_OBJECT
public:
    explicit DemoBallConnection(QObject* parent = nullptr);
    ~DemoBallConnection() override;

    // The newest connection alive (null when none).
    static DemoBallConnection* latest();

    const std::set<quint64>& selected() const { return selected_; }
    const std::set<quint64>& hidden() const { return hidden_; }
    // Every call received, "name(arguments)", in order.
    const QStringList& log() const { return log_; }
    void clearLog() { log_.clear(); }

    QString dataTypeKeyword() const override { return QStringLiteral("demo"); }
    bool existsInModel() const override;
    using ModelObjectConnection::hasSelection; // the signal
    bool hasSelection() const override;
    bool isSelected(quint64 id, quint64 sub) const override;
    QList<QPair<QString, QString>> getGroupNameList(quint64 id, quint64 sub,
                                                    const kelvor::ISlotID& slot,
                                                    StandardColorBy colorBy,
                                                    bool useHidden) const override;
    bool doesColorBy(StandardColorBy colorBy) const override;
    bool select(quint64 id, quint64 sub, bool select, bool keepOthers) override;
    bool inverseSelect(quint64 id, quint64 sub) override;
    bool selectAll(StandardColorBy colorBy, const QString& slot) override;
    bool selectGroup(const QString& slot, const QString& group, bool useHidden,
                     StandardColorBy colorBy) override;
    bool selectByColor(bool select, bool keepOthers, quint64 id, quint64 sub,
                       const kelvor::ISlotID& slot, StandardColorBy colorBy, bool useHidden,
                       const DVect& origin, const DVect& direction) override;
    bool clearSelection() override;
    bool deleteSelection() override;
    bool hide(quint64 id, quint64 sub) override;
    bool hideGroup(const QString& slot, const QString& group, bool useHidden,
                   StandardColorBy colorBy) override;
    bool hideByColor(bool hide, quint64 id, quint64 sub, const kelvor::ISlotID& slot,
                     StandardColorBy colorBy, const DVect& origin, const DVect& direction) override;
    bool deselectAndHide() override;
    bool showSelectionOnly(StandardColorBy colorBy) override;
    bool showAll() override;
    bool plotItemClicked(QObject* origin, QAction* mode, PlotItem* item, QMouseEvent* event,
                         quint64 id, quint64 sub, const QString& slot,
                         StandardColorBy colorBy) override;
    bool unhandledLeftMousePress(QMouseEvent* event, QAction* mode) override;
    void updateToolButtons(const ModelActionList& mouseModes, const ModelActionList& commands,
                           bool enable, bool hasSelection) override;
    // A DemoBallPlotItem draws this connection's sets from now on.
    void connectToPlotItem(QObject* item) override;

public Q_SLOTS:
    // The engine's model reset: nothing selected or hidden.
    void onModelReset();

Q_SIGNALS:
    // The selected or hidden set changed.
    void setsChanged();

private:
    void note(const QString& call) const;
    // The balls of group in slot; useHidden keeps the hidden ones.
    std::set<quint64> members(const QString& slot, const QString& group, bool useHidden) const;
    // Takes the new selection; pushes its line and tells of the change when it differs.
    bool setSelection(const std::set<quint64>& selection);
    // Hides the balls given that are neither hidden nor selected; pushes `line` when one is.
    bool hideBalls(const std::set<quint64>& balls, const QString& line);
    bool showBalls(const std::set<quint64>& balls, const QString& line);

    std::set<quint64> selected_;
    std::set<quint64> hidden_;
    mutable QStringList log_; // queries are logged too
};

class DemoBallPlotItem : public ModelPlotItem {
    Q_OBJECT
public:
    explicit DemoBallPlotItem(QObject* parent = nullptr, uint32_t type = 0);
    ~DemoBallPlotItem() override;

    // The slot whose groups colour the balls ("Kind" at first).
    void setColorSlot(const QString& slot);
    const QString& colorSlot() const { return colorSlot_; }
    void setConnection(DemoBallConnection* connection);
    DemoBallConnection* connection() const { return connection_; }
    const AttColorMap& colorMap() const { return *colorMap_; }
    // The ids drawn by the last render, by local pick.
    const std::vector<quint64>& drawnIds() const { return drawn_; }

    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    DExtent getExtent() const override;
    QString getPluginName() const override { return QStringLiteral("DemoBalls"); }
    IString getName() const override { return IString("Demo balls"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override { return QStringLiteral("demoballs"); }
    PickObject getPickObject(uint32_t localPick) const override;
    QStringList processMouseOver(RenderTarget* target, const QPoint& pos,
                                 uint32_t localPick) override;

    int getMpiType() const override { return demoball::typeId; }
    uint32_t getFilterType() const override { return demoball::ttype; }
    StandardColorBy convertColorByToStandard() const override { return scbColorByGroup; }
    StandardColorBy getColorByGroupSlot(QString* slot) const override;
    bool supportsColorMap() const override { return true; }
    bool canSelectAll() const override { return true; }

private:
    QString colorSlot_;
    AttColorMap* colorMap_;
    QPointer<DemoBallConnection> connection_;
    std::vector<quint64> drawn_;
};

class DemoOperation : public ModelOperation {
    Q_OBJECT
public:
    explicit DemoOperation(QObject* parent = nullptr);
    ModelOperation* instantiate(ModelOperation* parent) const override;
    QString getPluginName() const override { return QStringLiteral("DemoOperation"); }
    QString publicName() const override { return QStringLiteral("Demo Operation"); }
    QAction* getDoAction() const override { return doAction_; }
    // Pushes ";demo operate" with the selected balls; false without a demo connection or a
    // selection.
    bool operate(ModelObjectType* type, ModelObjectConnection* connection,
                 OperationParams* params) override;

private:
    QAction* doAction_;
};

} // namespace kelvorxd

// Registers the demo type, DemoOperation and the DemoBalls prototype, making the model
// registries when there are none yet (those then last as long as the process). A second call
// does nothing.
extern "C" __attribute__((visibility("default"))) void kelvorRegisterViewDemo();

// The model-object framework of the Model pane: object types (ModelObjectType), one connection
// per type and page that turns selection and hiding into engine commands
// (ModelObjectConnection), operations on the selection (ModelOperation) and the two registries
// that hold the types and operations the program and its plug-ins make. The pane knows model
// objects only through these classes.
//
// Objects are addressed as the plot items report them: an object id and a sub-id (64 bits), a
// group slot and a colour-by. Every selection and hiding operation answers false when it
// refused or did nothing; the base refuses everything.
#pragma once

#include "base/src/extent.h"
#include "base/src/vect.h"
#include "shared/src/signal.h"
#include "utility/interface/igroupid.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QMouseEvent;

namespace kelvorxd {

class PlotItem;
class ModelObjectConnection;
class ModelPlotItem;

// How a model plot item colours its objects; types add their own from scbColorByUserDefBase.
enum StandardColorBy {
    scbColorByNone = 0,
    scbColorByGroup = 1,
    scbColorByUniform = 2,
    scbColorByModel = 3,
    scbColorBySurface_FaceGroup = 4,
    scbColorBySurface_ZoneGroup = 5,
    scbColorBySurface_Uniform = 6,
    scbColorBySurface_Model = 7,
    scbColorBySkin = 8,
    scbColorByGroupedFaces = 9,
    scbColorByUserDefBase = 1000
};

// What the disambiguator does with the group chosen in it.
enum DisambiguatorAction { daNoAction = 0, daSelect = 1, daHide = 2 };

// The parameters a page hands to ModelOperation::operate; pages derive their own record.
struct OperationParams {
    virtual ~OperationParams();
};

// (text, action) pairs of the mouse modes and commands a type contributes to a page.
using ModelActionList = std::vector<std::pair<QString, QAction*>>;

class ModelObjectType {
public:
    explicit ModelObjectType(int id, int parentId = 0);
    virtual ~ModelObjectType();

    // The identity by which pages match types (never the pointer); 0 parent: none.
    int id_ = 0;
    int parentId_ = 0;

    // A copy for a page, owned by the caller.
    virtual ModelObjectType* instantiate() const = 0;
    virtual QString publicName() const = 0;
    virtual QString publicNamePlural() const = 0;
    // The engine type code of the objects; 0 in the base.
    virtual uint32_t getTType() const;
    // The plug-in names of the model plot items that show the type; none in the base.
    virtual QStringList plotItemIDs() const;
    // The extent of the selected objects; the empty extent (DExtent::nothing()) when there is
    // no selection, as in the base.
    virtual DExtent getSelectionExtent() const;
    // The type's connection for a page (a Qt child of parent) with the mouse modes and commands
    // it offers appended to the lists given; the base makes a base connection and no actions.
    virtual ModelObjectConnection* createModelObjectConnection(QObject* parent,
                                                               ModelActionList* mouseModes,
                                                               ModelActionList* commands) const;

    bool operator==(const ModelObjectType& other) const { return id_ == other.id_; }
};

class ModelObjectConnection : public QObject {
    Q_OBJECT
public:
    explicit ModelObjectConnection(QObject* parent = nullptr);
    ~ModelObjectConnection() override;

    // The name of the dynamic property of a mouse-mode action that holds its cursor: a QCursor,
    // or a QVariantMap keyed by QString::number(modIndex(modifiers)).
    static const char* const mouseCursorProperty_;
    // The modifier combination as 0 to 7: Shift 1, Ctrl 2, Alt 4, added.
    static int modIndex(Qt::KeyboardModifiers modifiers);
    // Makes name safe between double quotes of a command line: a backslash before every
    // double quote and backslash, so that the parser reads back the name as given.
    static void applyEscapeSequence(QString* name);

    // Command text.
    virtual QString dataTypeKeyword() const;
    // The range switches that limit a command to the objects in use; empty in the base.
    virtual QString cmdModifierPreFilter(bool useHidden, bool useInternal, bool useRange,
                                         bool useNamed) const;
    virtual bool canUseInternal() const;

    // Model queries.
    virtual bool existsInModel() const;
    virtual bool hasSelection() const;
    virtual bool isSelected(quint64 id, quint64 sub) const;
    // (slot, group) of the object's groups; with a slot given only that slot's.
    virtual QList<QPair<QString, QString>> getGroupNameList(quint64 id, quint64 sub,
                                                            const kelvor::ISlotID& slot,
                                                            StandardColorBy colorBy,
                                                            bool useHidden) const;
    virtual bool doesColorBy(StandardColorBy colorBy) const;

    // Selection.
    virtual bool select(quint64 id, quint64 sub, bool select, bool keepOthers);
    virtual bool inverseSelect(quint64 id, quint64 sub);
    virtual bool selectAll(StandardColorBy colorBy, const QString& slot);
    virtual bool selectGroup(const QString& slot, const QString& group, bool useHidden,
                             StandardColorBy colorBy);
    virtual bool selectByColor(bool select, bool keepOthers, quint64 id, quint64 sub,
                               const kelvor::ISlotID& slot, StandardColorBy colorBy, bool useHidden,
                               const DVect& origin, const DVect& direction);
    virtual bool clearSelection();
    virtual bool deleteSelection();

    // Hiding and showing.
    virtual bool hide(quint64 id, quint64 sub);
    virtual bool hideGroup(const QString& slot, const QString& group, bool useHidden,
                           StandardColorBy colorBy);
    virtual bool hideByColor(bool hide, quint64 id, quint64 sub, const kelvor::ISlotID& slot,
                             StandardColorBy colorBy, const DVect& origin, const DVect& direction);
    virtual bool deselectAndHide();
    virtual bool showSelectionOnly(StandardColorBy colorBy);
    virtual bool showAll();

    // Mouse and tools.
    virtual bool plotItemClicked(QObject* origin, QAction* mode, PlotItem* item, QMouseEvent* event,
                                 quint64 id, quint64 sub, const QString& slot,
                                 StandardColorBy colorBy);
    virtual bool unhandledLeftMousePress(QMouseEvent* event, QAction* mode);
    virtual void updateToolButtons(const ModelActionList& mouseModes,
                                   const ModelActionList& commands, bool enable, bool hasSelection);
    virtual void connectToPlotItem(QObject* item);

Q_SIGNALS:
    void motExists(ModelObjectConnection* connection, bool exists);
    void hasSelection(ModelObjectConnection* connection, bool selected);
    void setDataType(int typeId);
    void getPlotItemsByType(uint32_t type, QList<ModelPlotItem*>* items);
};

class ModelOperation : public QObject {
    Q_OBJECT
public:
    ModelOperation(int operationId, QObject* parent = nullptr);
    ~ModelOperation() override;

    int operationId() const { return operationId_; }
    // Lower weights are listed first.
    float sortWeight() const { return sortWeight_; }
    void setSortWeight(float weight) { sortWeight_ = weight; }

    // A copy for a page with the same types, a Qt child of parent.
    virtual ModelOperation* instantiate(ModelOperation* parent) const = 0;
    virtual QString getPluginName() const = 0;
    virtual QString publicName() const = 0;
    // The text of the operation in the data-type combo; the public name in the base.
    virtual QString comboChoiceLabel() const;
    // The checkable action that shows the operation's mode; null in the base.
    virtual QAction* getModeAction() const;
    // The action that runs the operation; null in the base.
    virtual QAction* getDoAction() const;
    virtual QList<QAction*> getActionList() const;
    // Enables the do-action when okToEnable and hasSelection.
    virtual void enableCommands(bool okToEnable, bool hasSelection);
    // Runs on the selection of type through connection; false when nothing was done (the base).
    virtual bool operate(ModelObjectType* type, ModelObjectConnection* connection,
                         OperationParams* params);
    virtual void selectionChanged(ModelObjectType* type, bool hasSelection);

    // The types the operation works on, matched by id, in the order added (not owned).
    bool doesMOT(const ModelObjectType* type) const;
    const QList<const ModelObjectType*>& objectTypes() const { return types_; }
    void addObjectType(const ModelObjectType* type);
    // Takes in the types of other that this one lacks.
    void addMots(const ModelOperation* other);
    const ModelObjectType* motFromMotPublicName(const QString& name) const;

public Q_SLOTS:
    // Checks the mode action.
    virtual void onShowMode();

private:
    int operationId_ = 0;
    float sortWeight_ = 1.0f;
    QList<const ModelObjectType*> types_;
};

// The registered types, by public name (exact, case-sensitive), in registration order. The
// constructor makes the registry global_, the destructor resets it.
class ModelObjectTypeRegistry {
public:
    ModelObjectTypeRegistry();
    ~ModelObjectTypeRegistry();
    ModelObjectTypeRegistry(const ModelObjectTypeRegistry&) = delete;
    ModelObjectTypeRegistry& operator=(const ModelObjectTypeRegistry&) = delete;

    static ModelObjectTypeRegistry* global_;

    // Takes ownership and raises pluginAdded with the name once the type is in. The same type
    // again does nothing; another type of a name already registered is refused with an
    // Exception and stays the caller's (pages and operations hold the registered one).
    void registerModelObjectType(ModelObjectType* type);
    const ModelObjectType* find(const QString& name) const;
    QStringList getNames() const;
    int size() const { return int(types_.size()); }

    shared::Signal<const QString&> pluginAdded;

private:
    std::vector<std::unique_ptr<ModelObjectType>> types_;
};

// The registered operations, by plug-in name (exact, case-sensitive), in registration order;
// global_ as for the types.
class ModelOperationRegistry {
public:
    ModelOperationRegistry();
    ~ModelOperationRegistry();
    ModelOperationRegistry(const ModelOperationRegistry&) = delete;
    ModelOperationRegistry& operator=(const ModelOperationRegistry&) = delete;

    static ModelOperationRegistry* global_;

    // Takes ownership unless the operation has a Qt parent (which then owns it), and raises
    // pluginAdded. The same operation again does nothing; another of a plug-in name already
    // registered is refused with an Exception and stays the caller's.
    void registerModelOperation(ModelOperation* operation);
    const ModelOperation* findOp(const QString& name) const;
    QStringList getNames() const;
    QList<const ModelOperation*> operations() const;
    int size() const { return int(operations_.size()); }

    shared::Signal<const QString&> pluginAdded;

private:
    struct Entry {
        QString name_;
        QPointer<ModelOperation> operation_; // null once its parent deleted it
        bool owned_ = false;
    };
    std::vector<Entry> operations_;
};

} // namespace kelvorxd

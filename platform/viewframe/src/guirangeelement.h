// GuiRangeElement: the program's side of one engine range element. It shows the element's
// values as controls that change the element, follows the element's signals (and leaves it
// alone once the element is destroyed), takes the view's mouse as an interactive target while
// it is edited, and colours a range preview as its render filter.
//
// GuiRangeElementUIntPtrList and GuiRangeElementIDList stand on the engine's list elements:
// entries by id, each on or off. getAllEntries(true) gives every entry, getAllEntries(false)
// only those that are on. A click in the view (mode 16) adds the objects under the mouse.
//
// GuiRangeElementRegistry: the prototypes under their display names, in order, each with a
// code text and the engine element kind it serves; create makes the counterpart of an engine
// element through clone, the generic counterpart when no prototype serves its kind.
#pragma once

#include "viewframe/src/interactivetarget.h"
#include "viewframe/src/pickobject.h"

#include "viewgrund/src/guibase.h"

#include "shared/src/signal.h"
#include "utility/interface/ithing.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace kelvor {
class IProgram;
}

namespace kelvorxd {

class IRangeElement;
class IRangeElementUIntPtrList;
class IView;
class RangeElement;

class GuiRangeElement : public QObject, public InteractiveTarget, public IRenderFilter {
    Q_OBJECT
public:
    // element may be null (a prototype).
    GuiRangeElement(IRangeElement* element, QObject* parent);
    ~GuiRangeElement() override;

    virtual GuiRangeElement* clone(IRangeElement* element, QObject* parent) const = 0;
    virtual kelvor::guibase::IIcon getIcon() const;
    // The engine element's name; empty without one.
    virtual QString getName() const;
    virtual bool usesDefaultButton() const;
    // The base's panel: the element's "not" and "extent" qualifiers.
    virtual QList<QWidget*> addControls(QWidget* parent);
    // Puts the element where the view shows it; the base does nothing.
    virtual void calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane);
    virtual void setForModelPane();
    QString getColorTitle() const override;
    QString getColorLabel(const PickObject& object) const override;
    virtual std::vector<uint32_t> getInterestedIn() const;
    // The engine element goes away: from now on the counterpart is inert.
    virtual void rangeElementDestroyed(shared::Connector* connector);

    IRangeElement* getElement() const { return element_; }
    bool getNot() const;
    bool isExtent() const;
    // Holds back (true) or releases (false) the regeneration that changes ask for; a release
    // asks once when something was held back.
    void suppressRegenerate(bool on);
    uint32_t getType() const { return type_; }
    void setType(uint32_t type) { type_ = type; }

public Q_SLOTS:
    void setNot(bool on);
    void setExtent(bool on);

Q_SIGNALS:
    void regenerateRequired();
    void changed();
    void notChanged(bool on);
    void byChanged(const QString& by);
    void extentChanged(bool on);

protected:
    // The element as the engine class that provides interface I (I::type_), or null.
    template <class I>
    I* as() const
    {
        return static_cast<I*>(convert(I::type_));
    }
    void* convert(uint32_t type) const;
    RangeElement* rangeElement() const;
    // The receiver of this object's connections to the engine element's signals.
    shared::ConnectorBase* listener() { return &listener_; }
    // Asks for a regeneration unless held back.
    void requestRegenerate();
    // Runs f, which passes the element's new values to the controls; the setters ignore what
    // the controls hand back meanwhile, so a value is never written back rounded.
    template <class F>
    void echo(F&& f)
    {
        const bool outer = echoing_;
        echoing_ = true;
        f();
        echoing_ = outer;
    }
    bool echoing() const { return echoing_; }

private:
    IRangeElement* element_ = nullptr;
    shared::Connector listener_;
    uint32_t type_ = 0;
    bool suppressed_ = false;
    bool pending_ = false;
    bool echoing_ = false;
};

class GuiRangeElementUIntPtrList : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementUIntPtrList(IRangeElement* element, QObject* parent);
    ~GuiRangeElementUIntPtrList() override;

    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    bool usesDefaultButton() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    // Switches every entry off (the ids stay).
    void calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane) override;
    void rangeElementDestroyed(shared::Connector* connector) override;
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    void interactiveFinish(RenderTarget* target) override;

    // The ids of the objects drawn under pos (of the element's object type when one is set).
    QList<quint64> getIDList(RenderTarget* target, const QPoint& pos) const;
    // Adds id in that state, or sets the state of an id already listed.
    void addEntry(const quint64& id, bool state);
    void setEntryState(const quint64& id, bool state);
    QVector<quint64> getAllEntries(bool all) const;
    bool getEntryState(const quint64& id) const;

Q_SIGNALS:
    void entriesChanged();

protected:
    IRangeElementUIntPtrList* list() const { return list_; }

private:
    int indexOf(quint64 id) const;
    IRangeElementUIntPtrList* list_ = nullptr;
};

class GuiRangeElementIDList : public GuiRangeElementUIntPtrList {
    Q_OBJECT
public:
    GuiRangeElementIDList(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
};

class GuiRangeElementRegistry {
public:
    struct Entry {
        QString name_;
        QString code_;
        // The engine element kind (type code) the prototype serves; 0 for none.
        TType kind_ = 0;
        std::unique_ptr<GuiRangeElement> prototype_;
    };

    // Becomes global_ while it lives.
    GuiRangeElementRegistry();
    ~GuiRangeElementRegistry();
    GuiRangeElementRegistry(const GuiRangeElementRegistry&) = delete;
    GuiRangeElementRegistry& operator=(const GuiRangeElementRegistry&) = delete;

    static GuiRangeElementRegistry* global_;

    // Takes the prototype; false (and the prototype deleted) for a null one or a name already
    // registered.
    bool add(const QString& name, const QString& code, TType kind, GuiRangeElement* prototype);
    // The same, placed right after the entry `after`; at the end when there is none (false).
    bool insertAfter(const QString& after, const QString& name, const QString& code, TType kind,
                     GuiRangeElement* prototype);
    // By display name, else by the name of an engine element kind a prototype serves.
    const Entry* find(const QString& name) const;
    QStringList getNames() const;
    const std::vector<Entry>& entries() const { return entries_; }
    // The counterpart of element's kind, the generic one when none is registered; null only
    // for a null element.
    GuiRangeElement* create(IRangeElement* element, QObject* parent) const;
    // create through global_, or the generic counterpart without a registry.
    static GuiRangeElement* make(IRangeElement* element, QObject* parent);
    // The program's prototypes, in their order.
    void addStandard();

private:
    std::vector<Entry> entries_;
};

} // namespace kelvorxd

// GuiRange: the program's range of a plot item or a filter. It holds an engine Range and, for
// each of its elements, a GUI counterpart (GuiRangeElementRegistry::make: the generic one where
// none is registered), kept in step with the engine range whatever changed it.
//
// Besides the engine range: the object type it filters, whether the filter is active (an
// inactive one passes everything), whether the range draws in a render mode of its own
// ("specific"), and whether its extent is the model's (else the screen's).
//
// modify reads "range <phrase>" with the engine's phrase parser: the phrase (up to the first
// word no element or qualifier claims) replaces the range, and an error leaves it as it was. getCommandSwitches gives the engine range's words
// after "range". Record (a nested object): "Range" (the engine range's own record), "Type",
// "Active", "RenderSpecific", "ExtentModel". saveElement writes one element as "Type" and
// "Element" (its record); restoreElement reads that pair and appends the element.
#pragma once

#include "plugshape/include/range.h"

#include "shared/src/signal.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

class QWidget;

namespace kelvor {
class Archive2;
class IParse;
class IThing;
} // namespace kelvor

namespace kelvorxd {

class GuiRangeElement;
class IRangeElement;

class GuiRange : public QObject {
    Q_OBJECT
public:
    explicit GuiRange(QObject* parent = nullptr);
    ~GuiRange() override;
    // Copies the elements (cloned), the settings and the name; not the connections.
    GuiRange& operator=(const GuiRange& other);
    GuiRange(const GuiRange&) = delete;

    // True while the filter is inactive; else the engine range's answer.
    bool isIn(const kelvor::IThing* thing) const;
    int getNumberOfElements() const;
    // Null outside 0 .. getNumberOfElements() - 1.
    IRangeElement* getIRangeElement(int index) const;
    GuiRangeElement* getGuiRangeElement(int index) const;
    // The engine range (an IRange; its union signal, recursion check and copy are Range's).
    Range* getIRange() { return &range_; }
    const Range* getIRange() const { return &range_; }
    uint32_t getType() const { return type_; }
    // The object type it filters; given to the elements' counterparts too.
    void setType(uint32_t type);

    // Appends an element of the engine's prototype named name, with the GUI counterpart
    // registered as name2 (by the element's kind when empty or unknown). Null, nothing added,
    // for a name no prototype has.
    IRangeElement* addElement(const QString& name, const QString& name2);
    void removeElement(int index);
    void removeAllElements();
    bool getUnion() const { return range_.getUnion(); }
    void setUnion(bool on);
    bool isExtentModel() const { return extentModel_; }
    void setExtentModel(bool on);
    bool isRenderModeSpecific() const { return renderSpecific_; }
    void setRenderModeSpecific(bool on);
    bool getActive() const { return active_; }
    void setActive(bool on);
    // Makes the filter active.
    void activate() { setActive(true); }
    bool getUseHidden() const { return range_.getUseHidden(); }
    QString getName() const { return range_.getRangeName(); }
    void setName(const QString& name) { range_.setName(name); }

    void saveElement(int index, kelvor::Archive2& archive) const;
    // False, nothing added, for an element kind the engine lacks; a record that is not an
    // element's raises Exception.
    bool restoreElement(kelvor::Archive2& archive);
    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);
    bool modify(const kelvor::IParse& parse);
    QStringList getCommandSwitches() const;
    // The range's panel: union, active, the render mode and extent, and loading and storing
    // named ranges.
    QList<QWidget*> addControls(QWidget* parent);

Q_SIGNALS:
    void elementListChanged(int count);
    void elementChanged(IRangeElement* element, int index);
    void notChanged(IRangeElement* element, bool on);
    void byChanged(IRangeElement* element, const QString& by);
    void renderModeChanged(bool specific);
    void activeChanged(bool active);
    void extentModelChanged(bool model);
    void unionChanged(bool on);
    void loadRange();
    void storeRange();

private:
    // Makes the counterparts match the engine range's elements (after anything that may have
    // replaced them) and follows the new elements' signals.
    void sync() const;
    void follow(IRangeElement* element) const;
    int indexOf(const IRangeElement* element) const;
    // Replaces the elements and settings of the engine range with other's.
    void replaceRange(const Range& other);

    Range range_;
    mutable std::vector<GuiRangeElement*> gui_;
    mutable shared::Connector listener_;
    uint32_t type_ = 0;
    bool active_ = true;
    bool renderSpecific_ = false;
    bool extentModel_ = true;
};

} // namespace kelvorxd

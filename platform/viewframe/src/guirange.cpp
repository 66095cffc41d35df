/*
 * Keeps two parallel lists in step: the engine range's elements and the QObject counterparts that
 * present them, counterpart i belonging to element i. getIRange hands the engine range out, so it
 * can change without passing through here; methods that rely on the pairing therefore call sync
 * first, which rebuilds the counterparts from the first mismatch on. Element signals are passed on
 * through listener_, with the index looked up when they fire. Assignment, restore and modify
 * replace the contents through replaceRange, and the list change is announced once both lists
 * agree again.
 */
#include "viewframe/src/guirange.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/guirangeelement.h"

#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangelist.h"

#include "base/src/baseexception.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <memory>

namespace kelvorxd {

GuiRange::GuiRange(QObject* parent) : QObject(parent)
{
    range_.unionChanged.connect(&listener_, [this](bool on) { Q_EMIT unionChanged(on); });
}

// ~QObject would delete the children as well, but only after the members range_ and listener_ are
// gone; deleting them here lets them disconnect while both still exist.
GuiRange::~GuiRange()
{
    // The counterparts are children: they go with the range, which they stop following first.
    for (GuiRangeElement* g : gui_)
        delete g;
    gui_.clear();
}

// type_ is written directly and before replaceRange, because sync hands it to the counterparts it
// makes for the copied elements. The flag setters emit only where a flag differs, whereas
// elementListChanged comes even when the element count stays the same.
GuiRange& GuiRange::operator=(const GuiRange& other)
{
    if (&other == this)
        return *this;
    type_ = other.type_;
    setName(other.getName());
    setActive(other.active_);
    setRenderModeSpecific(other.renderSpecific_);
    setExtentModel(other.extentModel_);
    replaceRange(other.range_);
    return *this;
}

bool GuiRange::isIn(const kelvor::IThing* thing) const { return !active_ || range_.isIn(thing); }

int GuiRange::getNumberOfElements() const { return int(range_.getNumberOfElements()); }

IRangeElement* GuiRange::getIRangeElement(int index) const
{
    // A negative index would turn into a huge uint32_t in the cast, so it is caught here; the
    // upper bound is left to the engine's getElement.
    if (index < 0)
        return nullptr;
    return const_cast<IRangeElement*>(range_.getElement(uint32_t(index)));
}

GuiRangeElement* GuiRange::getGuiRangeElement(int index) const
{
    if (index < 0 || index >= getNumberOfElements())
        return nullptr;
    // The bounds check used the engine's count; only after sync does gui_ have that many entries
    // too.
    sync();
    return gui_[size_t(index)];
}

// type_ is set first, so counterparts that sync makes get the new value as well; the loop then
// reaches the ones that were kept.
void GuiRange::setType(uint32_t type)
{
    type_ = type;
    sync();
    for (GuiRangeElement* g : gui_)
        g->setType(type);
}

// Clones the engine prototype, then looks for a counterpart: first the GUI prototype found under
// name2, if it fits the element, else whatever the registry makes for the element's kind.
IRangeElement* GuiRange::addElement(const QString& name, const QString& name2)
{
    const RangeElementRegistry* registry = RangeElementRegistry::global_;
    const RangeElement* prototype = registry ? registry->findWithName(name) : nullptr;
    RangeElement* element = prototype ? prototype->clone() : nullptr;
    if (!element)
        return nullptr;
    // Must come before the engine range grows: the counterpart is appended with push_back, which
    // lands at the new element's index only if the lists matched beforehand.
    sync();
    range_.addElement(element);
    GuiRangeElement* gui = nullptr;
    const GuiRangeElementRegistry* guiRegistry = GuiRangeElementRegistry::global_;
    if (!name2.isEmpty() && guiRegistry) {
        const GuiRangeElementRegistry::Entry* entry = guiRegistry->find(name2);
        // An entry of kind 0 fits an element of whatever kind; another entry must have the
        // element's own kind, or it is passed over.
        if (entry && (entry->kind_ == 0 || entry->kind_ == element->getType()))
            gui = entry->prototype_->clone(element, const_cast<GuiRange*>(this));
    }
    if (!gui)
        gui = GuiRangeElementRegistry::make(element, this);
    gui->setType(type_);
    gui_.push_back(gui);
    follow(element);
    Q_EMIT elementListChanged(getNumberOfElements());
    return element;
}

// sync makes index mean the same element in both lists before one entry is taken from each. The
// counterpart is deleted later, since the removal may have been started from one of its own
// signals.
void GuiRange::removeElement(int index)
{
    if (index < 0 || index >= getNumberOfElements())
        return;
    sync();
    GuiRangeElement* gui = gui_[size_t(index)];
    gui_.erase(gui_.begin() + index);
    range_.removeElement(uint32_t(index));
    gui->deleteLater();
    Q_EMIT elementListChanged(getNumberOfElements());
}

// Takes the elements from the end, for three of them at 2, 1 and 0, so no remaining index shifts.
// Listeners hear once, with 0, and nothing if the range was already empty.
void GuiRange::removeAllElements()
{
    if (getNumberOfElements() == 0)
        return;
    while (getNumberOfElements() > 0) {
        const int last = getNumberOfElements() - 1;
        sync();
        gui_[size_t(last)]->deleteLater();
        gui_.pop_back();
        range_.removeElement(uint32_t(last));
    }
    Q_EMIT elementListChanged(0);
}

// Emits nothing itself: the engine range's own unionChanged is passed on by the connection made in
// the constructor.
void GuiRange::setUnion(bool on) { range_.setUnion(on); }

void GuiRange::setExtentModel(bool on)
{
    if (on == extentModel_)
        return;
    extentModel_ = on;
    Q_EMIT extentModelChanged(on);
}

void GuiRange::setRenderModeSpecific(bool on)
{
    if (on == renderSpecific_)
        return;
    renderSpecific_ = on;
    Q_EMIT renderModeChanged(on);
}

void GuiRange::setActive(bool on)
{
    if (on == active_)
        return;
    active_ = on;
    Q_EMIT activeChanged(on);
}

void GuiRange::saveElement(int index, kelvor::Archive2& a) const
{
    // The range holds RangeElements only.
    const auto* e = static_cast<const RangeElement*>(getIRangeElement(index));
    // Indices count from 0, but the message counts from 1.
    if (!e)
        throw Exception("There is no range element %1 to copy.", index + 1);
    a.save("Type", uint32_t(e->getType()));
    a.saveObj("Element", *e);
}

// Expects the two labels in the order saveElement writes them. The element joins the range only
// after its record has been read completely, so an exception on the way leaves both lists
// unchanged.
bool GuiRange::restoreElement(kelvor::Archive2& a)
{
    using kelvor::Label;
    if (a.restoreLabel() != Label("Type").encode_)
        throw Exception("The data is not a range element.");
    uint32_t type = 0;
    a.restore(type);
    if (a.restoreLabel() != Label("Element").encode_)
        throw Exception("The data is not a range element.");
    const RangeElementRegistry* registry = RangeElementRegistry::global_;
    const RangeElement* prototype = registry ? registry->findWithType(type) : nullptr;
    // Engine elements are freed with destroy(), not delete; holding the clone this way frees it if
    // restoreObj throws. release() below then hands it to the range.
    std::unique_ptr<RangeElement, void (*)(RangeElement*)> element(
        prototype ? prototype->clone() : nullptr, [](RangeElement* e) {
            if (e)
                e->destroy();
        });
    if (!element) {
        // A kind this engine lacks: its record is read over.
        a.restoreObjFunc([](kelvor::Archive2&, uint64_t) { return false; });
        return false;
    }
    a.restoreObj(*element);
    sync();
    RangeElement* e = element.release();
    range_.addElement(e);
    GuiRangeElement* gui = GuiRangeElementRegistry::make(e, this);
    gui->setType(type_);
    gui_.push_back(gui);
    follow(e);
    Q_EMIT elementListChanged(getNumberOfElements());
    return true;
}

void GuiRange::save(kelvor::Archive2& a) const
{
    a.saveObj("Range", range_);
    a.save("Type", uint32_t(type_));
    a.save("Active", active_);
    a.save("RenderSpecific", renderSpecific_);
    a.save("ExtentModel", extentModel_);
}

// Handles one label per call and returns false for a label it does not know, leaving that record
// to the caller.
bool GuiRange::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("Range").encode_: {
        // Read into a range of its own, so that a damaged record leaves this one as it was.
        Range read;
        a.restoreObj(read);
        setName(read.getRangeName());
        replaceRange(read);
        return true;
    }
    // save writes this after "Range", so the elements are usually there already and setType has to
    // pass the value on to their counterparts.
    case Label("Type").encode_: {
        uint32_t type = 0;
        a.restore(type);
        setType(type);
        return true;
    }
    case Label("Active").encode_: {
        bool on = true;
        a.restore(on);
        setActive(on);
        return true;
    }
    case Label("RenderSpecific").encode_: {
        bool on = false;
        a.restore(on);
        setRenderModeSpecific(on);
        return true;
    }
    case Label("ExtentModel").encode_: {
        bool on = true;
        a.restore(on);
        setExtentModel(on);
        return true;
    }
    default:
        return false;
    }
}

bool GuiRange::modify(const kelvor::IParse& parse)
{
    // The phrase is parsed into a separate range, so a failed parse never touches range_.
    Range read;
    if (!RangeList::findAndParse(&read, parse, nullptr, false))
        return false;
    replaceRange(read);
    return true;
}

// Trims the engine's words and drops those that are blank.
QStringList GuiRange::getCommandSwitches() const
{
    QStringList words;
    for (const QString& w : range_.getCommandSwitches()) {
        const QString t = w.trimmed();
        if (!t.isEmpty())
            words << t;
    }
    return words;
}

// Each boolConnect belongs to the addBoolTool before it and names both the setter and the signal
// that reports the same setting.
QList<QWidget*> GuiRange::addControls(QWidget* parent)
{
    auto* combine = new AttributeWidget(tr("Range"), parent);
    combine->setWhatsThis(tr("\"Union\": an object passes when it passes one of the elements (else "
                             "it must pass all); \"Active\": the range filters at all."));
    combine->addBoolTool(getUnion(), tr("Union"));
    combine->boolConnect(this, &GuiRange::setUnion, &GuiRange::unionChanged);
    combine->addBoolTool(active_, tr("Active"));
    combine->boolConnect(this, &GuiRange::setActive, &GuiRange::activeChanged);
    combine->addStretchTool(1);
    auto* render = new AttributeWidget(tr("Render"), parent);
    render->setWhatsThis(tr("\"Specific\": the range draws in a render mode of its own; \"Model "
                            "Extent\": its extent is the model's, else the screen's."));
    render->addBoolTool(renderSpecific_, tr("Specific"));
    render->boolConnect(this, &GuiRange::setRenderModeSpecific, &GuiRange::renderModeChanged);
    render->addBoolTool(extentModel_, tr("Model Extent"));
    render->boolConnect(this, &GuiRange::setExtentModel, &GuiRange::extentModelChanged);
    render->addStretchTool(1);
    auto* named = new AttributeWidget(tr("Named Range"), parent);
    named->setWhatsThis(tr("loads a named range into this range, or stores this range as a named "
                           "range of the project"));
    const QStyle* style = QApplication::style();
    // The buttons report 0 and 1.
    named->addButtonTool(style->standardIcon(QStyle::SP_DialogOpenButton), 0, tr("Load a named range"));
    named->addButtonTool(style->standardIcon(QStyle::SP_DialogSaveButton), 1, tr("Store as a named range"));
    connect(named, &AttributeWidget::buttonPressed, this, [this](int index) {
        if (index == 0)
            Q_EMIT loadRange();
        else if (index == 1)
            Q_EMIT storeRange();
    });
    named->addStretchTool(1);
    return {combine, render, named};
}

// Keeps the leading counterparts that still point at the right element and remakes the rest. With
// elements A, B, D and counterparts for A, B, C, same ends at 2: C's counterpart goes and D gets a
// new one. It is const because const getters need it; gui_ and listener_ are mutable for that
// reason.
void GuiRange::sync() const
{
    const size_t n = range_.getNumberOfElements();
    size_t same = 0;
    while (same < n && same < gui_.size() &&
           gui_[same]->getElement() == range_.getElement(uint32_t(same)))
        ++same;
    if (same == n && same == gui_.size())
        return;
    // Deleted later, as sync may run inside a signal of one of these counterparts.
    for (size_t i = same; i < gui_.size(); ++i)
        gui_[i]->deleteLater();
    gui_.resize(same);
    auto* self = const_cast<GuiRange*>(this);
    for (size_t i = same; i < n; ++i) {
        IRangeElement* e = getIRangeElement(int(i));
        GuiRangeElement* gui = GuiRangeElementRegistry::make(e, self);
        gui->setType(type_);
        gui_.push_back(gui);
        follow(e);
    }
}

// The index is looked up when the signal fires, not captured, because earlier insertions and
// removals may have moved the element.
void GuiRange::follow(IRangeElement* element) const
{
    auto* self = const_cast<GuiRange*>(this);
    element->changed.connect(&listener_, [self, element] {
        Q_EMIT self->elementChanged(element, self->indexOf(element));
    });
    element->notChanged.connect(&listener_, [self, element](bool on) { Q_EMIT self->notChanged(element, on); });
    element->byChanged.connect(&listener_,
                               [self, element](const QString& by) { Q_EMIT self->byChanged(element, by); });
}

int GuiRange::indexOf(const IRangeElement* element) const
{
    for (uint32_t i = 0; i < range_.getNumberOfElements(); ++i) {
        if (range_.getElement(i) == element)
            return int(i);
    }
    return -1;
}

// sync runs before the signal, so a listener that asks for a counterpart finds the new ones.
void GuiRange::replaceRange(const Range& other)
{
    range_.copy(other);
    sync();
    Q_EMIT elementListChanged(getNumberOfElements());
}

} // namespace kelvorxd

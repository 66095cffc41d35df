/*
 * Adds labels to what the type manager can locate and show in a query window, and looks up the
 * engine's type codes for labels and histories. Requests about a label are handled here by finding
 * it through a claimed program; other picks go to the base class. The two codes are static and
 * shared by all callers, and 0 in them means not found yet.
 */
#include "guilib/src/typemanager.h"
#include "guilib/src/informationboxhistory.h"

#include "guiengine/src/claimprogram.h"
#include "kernel/interface/ihistorylist.h"
#include "kernel/interface/ilabel.h"
#include "kernel/interface/iprogram.h"

#include <typeinfo>

namespace kelvorxd {

// 0 doubles as "not known yet", which is why the code below tests for type 0 before comparing with
// a label code.
uint32_t TypeManager::labelType_ = 0;
uint32_t TypeManager::historyType_ = 0;

namespace {

template <typename List>
const List* findList(ClaimProgram& claim)
{
    if (!claim)
        return nullptr;
    // The interface is looked up under the run-time name of the same List the result is cast to.
    return static_cast<const List*>(claim->findInterface(QString::fromLatin1(typeid(List).name())));
}

// The label of the pick's ID, through a claimed program; null when any step fails.
const ILabel* findLabel(ClaimProgram& claim, uint64_t id)
{
    const ILabelList* list = findList<ILabelList>(claim);
    const kelvor::IContainer* container = list ? list->getIContainer() : nullptr;
    const kelvor::IThing* thing = container ? container->findWithID(id) : nullptr;
    return thing ? static_cast<const ILabel*>(thing->convertToType(ILabel::type_)) : nullptr;
}

} // namespace

TypeManager::~TypeManager() = default;

uint32_t TypeManager::getLabelType()
{
    // The program is claimed just until the code is known; later calls return the stored value.
    if (labelType_ == 0) {
        ClaimProgram claim;
        if (const ILabelList* list = findList<ILabelList>(claim))
            labelType_ = list->getLabelGeneralType();
    }
    return labelType_;
}

uint32_t TypeManager::getHistoryType()
{
    if (historyType_ == 0) {
        ClaimProgram claim;
        if (const IHistoryList* list = findList<IHistoryList>(claim))
            historyType_ = list->getGeneralType();
    }
    return historyType_;
}

bool TypeManager::supportsPosition(uint32_t type) const
{
    // Without the test for 0, a type of 0 would count as a label while the label code is still
    // unknown.
    return TypeManagerBase::supportsPosition(type) || (type != 0 && type == getLabelType());
}

bool TypeManager::supportsQuery(uint32_t type) const
{
    return TypeManagerBase::supportsQuery(type) || (type != 0 && type == getLabelType());
}

DVect TypeManager::getPosition(const PickObject& pick) const
{
    if (pick.type_ == 0 || pick.type_ != getLabelType())
        return TypeManagerBase::getPosition(pick);
    ClaimProgram claim;
    const ILabel* label = findLabel(claim, pick.id_);
    return label ? label->getIThing()->getLocation() : DVect(0.0);
}

bool TypeManager::query(QWidget* parent, const PickObject& pick)
{
    if (pick.type_ != 0 && pick.type_ == getLabelType()) {
        ClaimProgram claim;
        // Checked before the base class is called, so a pick of a deleted label opens no window.
        // This claim ends with the block, before the base query starts.
        if (!findLabel(claim, pick.id_))
            return false;
    }
    return TypeManagerBase::query(parent, pick);
}

InformationBox* TypeManager::createInformationBox(QWidget* parent)
{
    return new InformationBoxHistory(parent);
}

void TypeManager::fillInformationBox(InformationBox* box, const PickObject& pick)
{
    // A null box also takes this way, so the code below can use box freely.
    if (!box || pick.type_ == 0 || pick.type_ != getLabelType()) {
        TypeManagerBase::fillInformationBox(box, pick);
        return;
    }
    ClaimProgram claim;
    const ILabel* label = findLabel(claim, pick.id_);
    // Returns before clear(), so the box keeps its former contents when the label is gone.
    if (!label)
        return;
    const kelvor::IThing* thing = label->getIThing();
    // Old lines go first and finish() comes last, after the final entry.
    box->clear();
    box->setPickObject(pick);
    box->setTitle(QStringLiteral("Label %1").arg(QString(thing->getName())));
    box->addEntry(QStringLiteral("Name:"), QString(thing->getName()));
    box->addEntry(QStringLiteral("Type:"), QStringLiteral("Label"));
    box->addVector(QStringLiteral("Position:"), label->getPos());
    box->addVector(QStringLiteral("End:"), label->getEnd());
    box->addEntry(QStringLiteral("Arrow:"), label->isArrow() ? QStringLiteral("on") : QStringLiteral("off"));
    box->addEntry(QStringLiteral("Text:"), label->getText());
    box->addEntry(QStringLiteral("ID:"), QString::number(thing->getID()));
    box->finish();
}

} // namespace kelvorxd

// hideSelectCommand<List, T>: the hide and select sub-commands of an object list's command
// (the user-defined data). After the sub-command keyword:
//   undo                      every object's hide (select) state one step back
//   [on|off] <range>          hide (on) or restore (off) the objects in range   (hide)
//   [new | on|off] <range>    select or deselect them; "new" also deselects the others (select)
// The range is "range <phrase>", "id <n>", "group <name> [slot <slot>]" or a phrase. Every
// command that gets past its checks is one undo step of every object (their histories
// advance), so up to 11 undos in a row take effect.
//
// One object by ID: it is changed directly ("user-defined 2 hidden."); an ID no object has, or
// a selected object to hide or restore, is refused before any history moves. Otherwise the
// objects in range are marked on the thread pool (the range is evaluated once per object,
// before any changes), then changed; the counts are reported and the list's notice tagged.
#pragma once

#include "plugshape/include/range.h"
#include "plugshape/include/rangeelementgroup.h"
#include "plugshape/include/rangeelementuintptr.h"
#include "plugshape/include/rangelist.h"

#include "module/src/noticecode.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"

#include "base/src/baseexception.h"

#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace kelvorxd {

// What the two passes of hideSelectCommand share.
struct HideSelectData {
    const Range& filter_;
    bool hide_;
    bool on_;
    bool newSetting_;
    std::atomic<std::uint64_t> onCount_{0};
    std::atomic<std::uint64_t> offCount_{0};
};

namespace hideselect {

enum Keyword : std::uint32_t { kwRange = 1, kwID = 2, kwGroup = 3 };

template <typename Iterator>
void mark(Iterator& begin, Iterator& end, std::uint32_t, std::uint32_t, HideSelectData* d)
{
    for (Iterator it = begin; it != end; ++it)
        it->rangeMark(d->filter_.isIn(&*it));
}

template <typename Iterator>
void apply(Iterator& begin, Iterator& end, std::uint32_t, std::uint32_t, HideSelectData* d)
{
    for (Iterator it = begin; it != end; ++it) {
        auto& obj = *it;
        if (obj.rangeMark()) {
            const bool current = d->hide_ ? obj.getHidden() : obj.getSelected();
            if (current == d->on_)
                continue;
            if (d->hide_)
                obj.setHidden(d->on_);
            else
                obj.setSelected(d->on_);
            (d->on_ ? d->onCount_ : d->offCount_).fetch_add(1, std::memory_order_acquire);
        } else if (d->newSetting_ && obj.getSelected()) {
            obj.setSelected(false);
            d->offCount_.fetch_add(1, std::memory_order_acquire);
        }
    }
}

template <typename List>
void advance(List& list, bool hide)
{
    for (auto& obj : list) {
        auto* p = obj.d();
        (hide ? p->hide_ : p->select_).advance();
    }
}

} // namespace hideselect

template <typename List, typename T>
void hideSelectCommand(List* list, Parse& par, bool hide, const QString& typeName,
                       const QString& undo)
{
    using namespace hideselect;
    using RC = kelvor::IParse::RetCode;
    if (!list)
        return;
    using Obj = typename List::object_type;
    NoticeCode& noticeCode = hide ? Obj::hideNotice_ : Obj::selectNotice_;
    const std::uint32_t notice = noticeCode.get();
    NoticeManager* notices = NoticeManager::global_;

    if (par.isKeyword("undo") == RC::rcOK) {
        for (auto& obj : *list) {
            auto* p = obj.d();
            (hide ? p->hide_ : p->select_).undo();
        }
        if (notices && notice)
            notices->tag(notice, true);
        return;
    }

    bool on = true;
    bool newSetting = false;
    if (!hide && par.isKeyword("new") == RC::rcOK) {
        newSetting = true;
    } else {
        bool value = true;
        if (par.isBool(&value) == RC::rcOK)
            on = value;
    }

    Range range;
    switch (par.keywordTestEnum("-filter range,-id,-group")) {
    case kwID: {
        const std::uint64_t id = par.toULong(nullptr, 1, UINT64_MAX);
        auto e = std::make_unique<RangeElementID>(nullptr);
        e->setRange(id, id);
        range.addElement(e.release());
        break;
    }
    case kwGroup: {
        par.decrement();
        RangeElementGroup prototype(nullptr);
        if (RangeElement* e = prototype.parse(par, nullptr))
            range.addElement(e);
        break;
    }
    default: break;
    }
    RangeList::parse(&range, par, nullptr, true);
    if (par.isToken())
        par.checkError(RC::rcBad);

    if (hide)
        range.setDeselected(true);
    if (!on)
        range.setUseHidden(true);

    // One object by ID: refused before the histories move.
    if (range.getNumberOfElements() == 1 && !newSetting) {
        const auto* idElement = static_cast<const RangeElementID*>(
            range.getElement(0)->convertToType(RangeElementID::type_));
        if (idElement && idElement->getFirst() == idElement->getSecond()) {
            const std::uint64_t id = idElement->getFirst();
            Obj* obj = list->findWithID(id);
            if (!obj)
                throw Exception(IString("%1 %2 does not exist."), IString(typeName), id);
            const bool current = hide ? obj->getHidden() : obj->getSelected();
            if (current != on && hide && obj->getSelected())
                throw Exception(IString("%1 %2 is selected, you cannot change the hide state of "
                                        "a selected object with a single ID as the range."),
                                IString(typeName), id);
            advance(*list, hide);
            if (current == on)
                return;
            if (hide)
                obj->setHidden(on);
            else
                obj->setSelected(on);
            const char* word = hide ? (on ? "hidden" : "restored") : (on ? "selected" : "deselected");
            par.information("%1 %2 %3.", IString(typeName), id, IString(word));
            return;
        }
    }

    advance(*list, hide);
    HideSelectData data{range, hide, on, newSetting};
    using It = typename List::iterator;
    list->multiLoopData(&mark<It>, &data, true, 0);
    list->multiLoopData(&apply<It>, &data, true, 0);
    const std::uint64_t onCount = data.onCount_.load();
    const std::uint64_t offCount = data.offCount_.load();
    if (onCount || offCount) {
        if (notices && notice)
            notices->tag(notice, true);
        if (onCount)
            par.information("%1 %2 %3.", onCount, IString(typeName),
                            IString(hide ? "hidden" : "selected"));
        if (offCount)
            par.information("%1 %2 %3.", offCount, IString(typeName),
                            IString(hide ? "restored" : "unselected"));
    } else if (on && range.getNumberOfElements() > 0) {
        par.warning(5, "No valid %1s found in range.", IString(typeName));
    } else {
        return;
    }
    if (notices)
        notices->tagLastInputForSmartUndo(undo, 11, undo);
}

} // namespace kelvorxd

// The label intrinsics.
#include "kernel/src/labellibrary.h"

#include "tavi/src/deferred.h"
#include "tavi/src/pointerthing.h"

namespace kelvorxd {

// The list pointer handed over is the one current at registration, while get reads
// LabelList::global_ anew on each call.
void LabelLibrary::registerAll()
{
    LabelList* list = LabelList::global_;
    LibraryThing::registerAll<LabelLibrary>(list, "data.label", true, "label");
#if KELVOR_DIM == 3
    tavi::Library::createVector3Intrinsic<LabelLibrary, LabelList>(
        list, iPos, "vec := data.label.pos(label_pnt) := vec");
    tavi::Library::createVector3Intrinsic<LabelLibrary, LabelList>(
        list, iEnd, "vec := data.label.end(label_pnt) := vec");
#else
    tavi::Library::createVector2Intrinsic<LabelLibrary, LabelList>(
        list, iPos, "vec := data.label.pos(label_pnt) := vec");
    tavi::Library::createVector2Intrinsic<LabelLibrary, LabelList>(
        list, iEnd, "vec := data.label.end(label_pnt) := vec");
#endif
    // A second ":=" in a signature stands for an assignable intrinsic. Those are text and arrow
    // here and the two vectors above, the same four codes that set accepts.
    static const struct {
        std::uint32_t code;
        const char* signature;
    } rows[] = {
        {iHead, "label_pnt := data.label.head()"},
        {iNext, "label_pnt := data.label.next(label_pnt)"},
        {iText, "str := data.label.text(label_pnt) := str"},
        {iArrow, "bool := data.label.arrow(label_pnt) := bool"},
        {iCreate, "label_pnt := data.label.create(vec+,<str/int>) "},
        {iDelete, "bool := data.label.delete(label_pnt)"},
        {iName, "str := data.label.name(label_pnt)"},
    };
    for (const auto& r : rows)
        tavi::Main::global_->registerLibrary(new LabelLibrary(list, r.code, r.signature), false);
}

namespace {

// Turns a label into the base pointer that a parameter is built from; null stays null.
const kelvor::Thing* thing(const Label* l) { return l; }

// Null when the parameter holds no pointer, when the pointer is empty, or when the thing is not a
// label. The cast is valid because convertToType answers Label::type_ with a Label pointer.
Label* alive(const tavi::Parameter& v)
{
    if (!v.is(tavi::ParameterType::Pointer))
        return nullptr;
    const kelvor::Thing* t = v.asPointer().get();
    return t ? static_cast<Label*>(const_cast<void*>(t->convertToType(Label::type_))) : nullptr;
}

} // namespace

void LabelLibrary::get(const tavi::GetArgument& arg, tavi::Parameter* result)
{
    LibraryThing::get(arg, result);
    const std::uint32_t c = code();
    // The codes below iPos belong to LibraryThing and were answered by the call above, so iPos
    // must remain the lowest of the label codes.
    if (c < iPos)
        return;
    LabelList* list = LabelList::global_;
    // Head and create come before arg[0] is read as a label, since neither takes one there.
    if (c == iHead) {
        *result = thing(list ? list->getFirst() : nullptr);
        return;
    }
    if (c == iCreate) {
        int next = 0;
        const DVect p = toVect(arg, 0, &next);
        const QString name = arg.size() > next ? QString(arg[next].toString()) : QString();
        if (!list)
            return;
        // While threads run, the list must not be changed under them, so the creation is queued.
        // The values travel as parameters because the locals are gone when the action runs, and
        // the new label cannot be returned from here.
        if (tavi::LocalRuntime::threading()) {
            tavi::Library::deferredAction(
                {tavi::Parameter(p), tavi::Parameter(IString(name))},
                [](std::vector<tavi::Parameter>& v) {
                    if (LabelList* l = LabelList::global_)
#if KELVOR_DIM == 3
                        l->create(v[0].toVect3(), QString(v[1].toString()));
#else
                        l->create(v[0].toVect2(), QString(v[1].toString()));
#endif
                },
                arg.local().block_);
            return;
        }
        *result = thing(list->create(p, name));
        return;
    }
    Label* l = arg[0].toPointer<Label>();
    if (c == iDelete) {
        if (!list)
            return;
        if (tavi::LocalRuntime::threading()) {
            tavi::Library::deferredAction(
                {tavi::Parameter(thing(l))},
                [](std::vector<tavi::Parameter>& v) {
                    // Resolved again when the action runs: if the pointer no longer leads to a
                    // label by then, nothing is erased.
                    Label* target = alive(v[0]);
                    if (target && LabelList::global_)
                        LabelList::global_->erase(target);
                },
                arg.local().block_);
        } else {
            list->erase(l);
        }
        return;
    }
    // Taken only after the delete branch has returned, so a label is not erased while its own lock
    // is held.
    tavi::ThreadingLock lock(l->thingLock_);
    switch (c) {
    case iPos: setVectorIntrinsic(result, l->getPos(), arg, 1); return;
    case iEnd: setVectorIntrinsic(result, l->getEnd(), arg, 1); return;
    case iNext: *result = thing(l->getNext()); return;
    case iText: result->setString(IString(l->getText())); return;
    case iArrow: result->setBool(l->isArrow()); return;
    case iName: result->setString(l->getName()); return;
    default: return;
    }
}

void LabelLibrary::set(const tavi::SetArgumentList& arg)
{
    LibraryThing::set(arg);
    const std::uint32_t c = code();
    if (c != iPos && c != iEnd && c != iText && c != iArrow)
        return;
    Label* l = arg[0].toPointer<Label>();
    // Held across both the read of the old value and the write of the new one, so no other holder
    // of this lock can change the label in between.
    tavi::ThreadingLock lock(l->thingLock_);
    if (c == iText) {
        l->setText(QString(arg.newValue(IString(l->getText())).toString()));
        return;
    }
    if (c == iArrow) {
        l->setArrow(arg.newValue(l->isArrow()).toBool());
        return;
    }
    const DVect current = c == iPos ? l->getPos() : l->getEnd();
    // Starts from the current vector so that assigning one component keeps the others. With
    // (1,2,3), subID 2 gives k = 1, and a new value of 9 yields (1,9,3).
    DVect v = current;
    std::uint32_t k = 0;
    // subID counts components from 1, and 0 means that none is fixed; then the argument after the
    // label may choose one, and otherwise the whole vector is replaced.
    if (subID() > 0) {
        k = subID() - 1;
        v[k] = arg.newValue(current[k]).toDouble();
    } else if (getDOF(arg, &k, KELVOR_DIM, 1)) {
        v[k] = arg.newValue(current[k]).toDouble();
    } else {
#if KELVOR_DIM == 3
        v = arg.newValue(current).toVect3();
#else
        v = arg.newValue(current).toVect2();
#endif
    }
    // Unlike the label command, setting the position here does not move an implicit end. Setting
    // the end, even one component of it, marks it as defined.
    if (c == iPos)
        l->setPos(v);
    else
        l->setEnd(v);
}

} // namespace kelvorxd

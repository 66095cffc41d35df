// The scripting intrinsics of the user-defined data, "data.scalar", "data.vector" and
// "data.tensor": the ten list functions of every object list (LibraryThing), then
//   100 head, 101 next, 102 near(vec+, <radius>), 103 create(vec+), 104 pos (settable, with
//   components), 106 delete (answers 0),
// and the value of each type (200; vectors also dip 201 and dip direction 202, no dip
// direction in 2D). Assigning pos stores silently; value, dip and dip direction go through
// setValue (the value notice). While scripts run on several threads the object's thingLock_
// is held around pos and value, and create and delete are queued as deferred actions (the
// created object is answered at once and added when the actions run).
#pragma once

#include "plugshape/include/udtypelist.h"

#include "module/src/librarything.h"
#include "tavi/src/deferred.h"
#include "tavi/src/pointerthing.h"

#include "base/src/orientation.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>

namespace kelvorxd {

template <typename List, typename T>
class UDTypeLibrary : public LibraryThing<List, T> {
public:
    using Base = LibraryThing<List, T>;
    enum TAVIIndex : std::uint32_t {
        iHead = 100,
        iNext = 101,
        iNear = 102,
        iCreate = 103,
        iPos = 104,
        iRemove = 105, // reserved, never registered
        iDelete = 106,
        iFirstUser = 200
    };

    using Base::Base;

    // The list functions and 100-106 for family `name` ("data.scalar") with pointer stem
    // `typeName` ("data_scalar"; the name when empty).
    template <typename F>
    static void registerAll(const IString& name, IString typeName)
    {
        if (typeName.isEmpty())
            typeName = name;
        List* list = List::global_;
        Base::template registerAll<F>(list, name, true, typeName);
        tavi::Main* runtime = tavi::Main::global_;
        static const struct {
            std::uint32_t code;
            const char* pattern; // {0} the stem, {1} the family
        } rows[] = {
            {iHead, "{0}_pnt := {1}.head()"},
            {iNext, "{0}_pnt := {1}.next({0}_pnt)"},
            {iNear, "{0}_pnt := {1}.near(vec+,<flt>)"},
            {iCreate, "{0}_pnt := {1}.create(vec+)"},
        };
        for (const auto& r : rows)
            runtime->registerLibrary(new F(list, r.code, build(r.pattern, typeName, name)), false);
        const IString pos = build("vec/flt := {0}.pos({1}_pnt) := vec/flt", name, typeName);
#if KELVOR_DIM == 3
        tavi::Library::createVector3Intrinsic<F, List>(list, iPos, pos);
#else
        tavi::Library::createVector2Intrinsic<F, List>(list, iPos, pos);
#endif
        runtime->registerLibrary(
            new F(list, iDelete, build("{0}_pnt := {1}.delete({0}_pnt)", typeName, name)), false);
    }

    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override
    {
        Base::get(arg, result);
        List* list = this->list_;
        switch (this->code()) {
        case iHead:
            if (list)
                *result = thing(list->getFirst());
            return;
        case iNext: {
            T* t = arg[0].template toPointer<T>();
            *result = thing(t->getNext());
            return;
        }
        case iNear: {
            if (!list)
                return;
            int next = 0;
            const DVect p = this->toVect(arg, 0, &next);
            const double radius = arg.size() > next ? arg[next].toDouble() : DBL_MAX;
            *result = thing(list->findNear(p, radius));
            return;
        }
        case iCreate: {
            if (!list)
                return;
            auto made = std::make_unique<T>();
            made->position(this->toVect(arg, 0, nullptr));
            T* t = made.get();
            if (tavi::LocalRuntime::threading()) {
                tavi::Parameter value(thing(made.release()));
                tavi::Library::deferredAction(
                    {value},
                    [list](std::vector<tavi::Parameter>& v) {
                        if (T* obj = alive(v[0]))
                            list->push_back(obj, 0);
                    },
                    arg.local().block_);
            } else {
                list->push_back(made.release(), 0);
            }
            *result = thing(t);
            return;
        }
        case iPos: {
            const T* t = arg[0].template toPointer<T>();
            DVect p;
            {
                tavi::ThreadingLock lock(t->thingLock_);
                p = t->position();
            }
            this->setVectorIntrinsic(result, p, arg, 1);
            return;
        }
        case iDelete: {
            T* t = arg[0].template toPointer<T>();
            if (list) {
                if (tavi::LocalRuntime::threading()) {
                    tavi::Library::deferredAction(
                        {tavi::Parameter(thing(t))},
                        [list](std::vector<tavi::Parameter>& v) {
                            // Null when the object went in the meantime.
                            if (T* obj = alive(v[0]))
                                list->erase(obj);
                        },
                        arg.local().block_);
                } else {
                    list->erase(t);
                }
            }
            result->setInt(0);
            return;
        }
        default: return;
        }
    }

    void set(const tavi::SetArgumentList& arg) override
    {
        Base::set(arg);
        if (this->code() != iPos)
            return;
        T* t = arg[0].template toPointer<T>();
        tavi::ThreadingLock lock(t->thingLock_);
        t->position(assignedVector(arg, t->position()));
    }

protected:
    static const kelvor::Thing* thing(const T* t) { return t; }
    // The object of class T a pointer value still refers to, or null.
    static T* alive(const tavi::Parameter& v)
    {
        if (!v.is(tavi::ParameterType::Pointer))
            return nullptr;
        const kelvor::Thing* t = v.asPointer().get();
        return t ? static_cast<T*>(const_cast<void*>(t->convertToType(T::type_))) : nullptr;
    }

    // The vector an assignment stores, given the current one: a component intrinsic or a
    // component index replaces one component.
    DVect assignedVector(const tavi::SetArgumentList& arg, const DVect& current) const
    {
        DVect v = current;
        std::uint32_t c = 0;
        if (this->subID() > 0) {
            c = this->subID() - 1;
            v[c] = arg.newValue(current[c]).toDouble();
        } else if (tavi::Library::getDOF(arg, &c, KELVOR_DIM, 1)) {
            v[c] = arg.newValue(current[c]).toDouble();
        } else {
#if KELVOR_DIM == 3
            v = arg.newValue(current).toVect3();
#else
            v = arg.newValue(current).toVect2();
#endif
        }
        return v;
    }
};

class UDScalarLibrary : public UDTypeLibrary<UDScalarList, UDScalar> {
public:
    UDScalarLibrary(UDScalarList* list, std::uint32_t code, const IString& signature)
        : UDTypeLibrary(list, code, signature)
    {
    }
    static void registerAll();
    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override;
    void set(const tavi::SetArgumentList& arg) override;
};

class UDVectorLibrary : public UDTypeLibrary<UDVectorList, UDVector> {
public:
    enum : std::uint32_t { iValue = 200, iDip = 201, iDipDirection = 202 };
    UDVectorLibrary(UDVectorList* list, std::uint32_t code, const IString& signature)
        : UDTypeLibrary(list, code, signature)
    {
    }
    static void registerAll();
    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override;
    void set(const tavi::SetArgumentList& arg) override;
};

class UDTensorLibrary : public UDTypeLibrary<UDTensorList, UDTensor> {
public:
    UDTensorLibrary(UDTensorList* list, std::uint32_t code, const IString& signature)
        : UDTypeLibrary(list, code, signature)
    {
    }
    static void registerAll();
    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override;
    void set(const tavi::SetArgumentList& arg) override;
};

} // namespace kelvorxd

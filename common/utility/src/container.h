// Container<T>: the object container whose elements are all of one type T. Each element is
// saved as a plain object record (the object writes itself, its ID among its fields) and
// restored into a new default T, which keeps its saved ID.
//
// An element type without a default constructor specialises createFromType:
//   template <> inline Label* Container<Label>::createFromType(const TType&)
//   { return new Label(QString()); }
#pragma once

#include "utility/src/flexcontainer.h"

#include <memory>

namespace kelvor {

template <typename T>
class Container : public FlexContainer<T> {
public:
    // A new default T, whatever the type code.
    T* createFromType(const TType&) override { return new T(); }

    void saveObject(Archive2& a, const T* obj) const override { a.saveObj(Label(), *obj); }
    // A duplicate ID throws "ID number %1 is already in use." (the object is deleted); a null
    // object from createFromType skips the record.
    void restoreObject(Archive2& a) override
    {
        std::unique_ptr<T> obj(createFromType(0));
        if (!obj) {
            a.skipValue();
            return;
        }
        a.restoreObj(*obj);
        this->privateInsert(nullptr, obj.get(), 0);
        obj.release();
    }
};

} // namespace kelvor

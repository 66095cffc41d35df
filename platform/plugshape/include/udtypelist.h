// UDTypeList<T, I, IList>: the list of one kind of user-defined object (UDScalarList,
// UDVectorList, UDTensorList). The objects keep their order of insertion; push_back(obj, 0)
// gives the next free ID; loops over the list may run on the thread pool (MultiContainer).
// Each list is the singleton global_ while it lives.
//
// Record: the container's items ("Contents"), then "ResultsActive". The list is written with its
// command's block in model saves, and into results files only while resultsActive_ is set.
//
// Data files (".scalar", ".vector", ".tensor"; docs/udata-files.md): positions, values and
// group memberships, as text or binary. importFromFile reads the whole file before it adds
// anything and gives every new object the next free ID; a file that cannot be opened, read or
// written, or that is not a file of this kind, raises Exception naming the file.
#pragma once

#include "plugshape/include/range.h"

#include "module/src/grouplist.h"
#include "module/src/udtype.h"

#include "kernel/interface/iudtype.h"
#include "shared/src/multicontainer.h"
#include "utility/src/container.h"

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace kelvorxd {

namespace udfile {

// One object of a data file: position, value components, (slot, group) names.
struct Record {
    DVect position_;
    std::array<double, 6> value_{};
    std::vector<std::pair<QString, QString>> groups_;
};

// kind: "scalar", "vector" or "tensor"; components: the number of value components.
void write(const QString& file, bool binary, const char* kind, int components,
           const std::vector<Record>& records);
std::vector<Record> read(const QString& file, const char* kind, int components);

// The value components of each value type.
inline int components(double) { return 1; }
inline int components(const DVect&) { return KELVOR_DIM; }
inline int components(const SymTensor&) { return 6; }
inline void toArray(double v, std::array<double, 6>& a) { a[0] = v; }
inline void toArray(const DVect& v, std::array<double, 6>& a)
{
    for (unsigned i = 0; i < KELVOR_DIM; ++i)
        a[i] = v[i];
}
inline void toArray(const SymTensor& v, std::array<double, 6>& a)
{
    a = {v.d11_, v.d22_, v.d33_, v.d12_, v.d13_, v.d23_};
}
inline void fromArray(const std::array<double, 6>& a, double& v) { v = a[0]; }
inline void fromArray(const std::array<double, 6>& a, DVect& v)
{
    for (unsigned i = 0; i < KELVOR_DIM; ++i)
        v[i] = a[i];
}
inline void fromArray(const std::array<double, 6>& a, SymTensor& v)
{
    v = SymTensor(a[0], a[1], a[2], a[3], a[4], a[5]);
}

} // namespace udfile

template <typename T, typename I, typename IList>
class UDTypeList : public kelvor::MultiContainer<T, kelvor::Container<T>>, public IList {
public:
    using Base = kelvor::MultiContainer<T, kelvor::Container<T>>;
    using object_type = T;
    using value_type = typename T::value_type;

    static inline UDTypeList* global_ = nullptr;

    // name: the kind's word in messages and data files ("scalar").
    explicit UDTypeList(const char* name) : name_(name) { global_ = this; }
    ~UDTypeList() override
    {
        if (global_ == this)
            global_ = nullptr;
    }

    IString getName() const override { return IString(T::label_); }
    const char* kindName() const noexcept { return name_; }

    kelvor::IContainer* getIContainer() override { return Base::getIContainer(); }
    const kelvor::IContainer* getIContainer() const override { return Base::getIContainer(); }
    const void* convertToType(const TType& type) const override
    {
        if (type == IList::type_)
            return static_cast<const IList*>(this);
        return Base::convertToType(type);
    }

    T* getFirst() noexcept { return this->first(); }
    const T* getFirst() const noexcept { return this->first(); }
    const I* getFirstIUD() const override { return getFirst(); }
    // The object nearest to position with a distance of at most radius; the first of equally
    // near ones; null when there is none.
    const T* findNear(const DVect& position, double radius) const
    {
        const T* best = nullptr;
        double bestSq = std::numeric_limits<double>::infinity();
        const double limit = radius * radius; // infinite for the largest radius
        for (const T& t : *this) {
            const double d = (t.position() - position).mag2();
            if (d <= limit && d < bestSq) {
                best = &t;
                bestSq = d;
            }
        }
        return best;
    }
    T* findNear(const DVect& position, double radius)
    {
        return const_cast<T*>(std::as_const(*this).findNear(position, radius));
    }
    const I* findNearIUD(const DVect& position, double radius) const override
    {
        return findNear(position, radius);
    }

    std::uint32_t getExtraNotice() const override { return T::data_.extra_.get(); }
    std::uint32_t getGroupNotice() const override { return T::data_.group_.get(); }
    std::uint32_t getPositionNotice() const override { return T::data_.position_.get(); }
    std::uint32_t getValueNotice() const override { return T::data_.value_.get(); }
    std::uint32_t getHideNotice() const override { return T::hideNotice_.get(); }
    std::uint32_t getSelectNotice() const override { return T::selectNotice_.get(); }

    // Whether results files carry the list ("data scalar results active"); off until set.
    bool resultsActive_ = false;

    void save(kelvor::Archive2& a) const override
    {
        Base::save(a);
        a.save("ResultsActive", resultsActive_);
    }
    bool restore(kelvor::Archive2& a, std::uint64_t label) override
    {
        if (Base::restore(a, label))
            return true;
        if (label == kelvor::Label("ResultsActive").encode_)
            return a.restore(resultsActive_);
        return false;
    }

    // Writes the objects in range (every object for a null range).
    bool exportToFile(const QString& fileName, bool binary, const IRange* range,
                      const QString& = QString()) const
    {
        std::vector<udfile::Record> records;
        records.reserve(this->size());
        for (const T& t : *this) {
            if (range && !range->isIn(&t))
                continue;
            udfile::Record r;
            r.position_ = t.position();
            udfile::toArray(t.value(), r.value_);
            kelvor::IThing::GroupInfo info;
            t.getGroupInfo(&info);
            for (const auto& [slot, group] : info)
                r.groups_.emplace_back(QString(slot), QString(group));
            records.push_back(std::move(r));
        }
        udfile::write(fileName, binary, name_, udfile::components(value_type()), records);
        return true;
    }
    // Adds the file's objects, each also put into group when it names one; answers how many.
    std::uint64_t importObjects(const QString& fileName, const kelvor::IGroupID& group)
    {
        const std::vector<udfile::Record> records =
            udfile::read(fileName, name_, udfile::components(value_type()));
        for (const udfile::Record& r : records) {
            auto obj = std::make_unique<T>();
            obj->position(r.position_);
            udfile::fromArray(r.value_, obj->value());
            for (const auto& [slot, name] : r.groups_) {
                const kelvor::ISlotID s(nullptr, GroupList::namedSlot_, IString(slot));
                obj->addGroup(kelvor::IGroupID(s, IString(name)));
            }
            if (!group.groupName_.isEmpty() || group.group_)
                obj->addGroup(group);
            this->push_back(obj.release(), 0);
        }
        return records.size();
    }
    bool importFromFile(const QString& fileName, const kelvor::IGroupID& group)
    {
        importObjects(fileName, group);
        return true;
    }

private:
    const char* name_;
};

using UDScalarList = UDTypeList<UDScalar, IUDScalar, IUDScalarList>;
using UDVectorList = UDTypeList<UDVector, IUDVector, IUDVectorList>;
using UDTensorList = UDTypeList<UDTensor, IUDTensor, IUDTensorList>;

} // namespace kelvorxd

// RangeElementTavi ("tavi <function>"): an object passes when the script function, called with
// the object's position and the object, returns true (a boolean true, or a non-zero integer or
// real; any other value fails). The function must take exactly two arguments. It is found by
// name and kept; the runtime's symbol container tells the element when a function is added or
// removed, so a redefinition is used at the next test and, while no such function exists,
// every object passes (isValid is then false). Not thread-safe: a range holding it is tested
// on one thread.
//
// Record: "Name" after the base's labels; switches "tavi @<name> ", then the base's.
#pragma once

#include "plugshape/include/rangeelement.h"

#include <QtCore/QMutex>

namespace tavi {
class Symbol;
}

namespace kelvorxd {

class IRangeElementTavi {
public:
    static constexpr TType type_ = 1283546048;

    shared::Signal<const QString&> functionNameChanged;

    virtual QString getFunctionName() const = 0;
    virtual void setFunctionName(const QString& name) = 0;

protected:
    ~IRangeElementTavi() = default;
};

class RangeElementTavi : public RangeElement, public IRangeElementTavi {
public:
    static constexpr TType type_ = 1283546047;

    explicit RangeElementTavi(kelvor::IProgram* program);

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("TAVI"); }
    Category getCategory() const override { return PropertyBasedCategory; }
    bool getIsTavi() const override { return true; }
    bool isThreadSafe() const override { return false; }
    bool isGeometric() const override { return false; }
    bool isValid() const override;
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementTavi(getIProgram()); }
    void copy(const IRangeElement* other) override;
    void print(kelvor::TextStream& out) const override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeywordTable() const override { return QStringLiteral("tavi"); }
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    virtual IRangeElement* getIRangeElement() { return this; }
    QString getFunctionName() const override { return name_; }
    void setFunctionName(const QString& name) override;

    // Whether the symbol is a function of exactly two arguments.
    static bool isTwoArgumentFunction(const tavi::Symbol* symbol);

private:
    void look() const;
    void onSymbolAdded(const kelvor::IThing* symbol, const kelvor::IContainer* container);
    void onSymbolRemoved(const kelvor::IThing* symbol, const kelvor::IContainer* container);

    QString name_;
    mutable tavi::Symbol* func_ = nullptr;
    mutable bool looked_ = false;
    mutable QMutex mutex_;
};

} // namespace kelvorxd

// RangeElementName ("name"): an object passes when its name, lower-cased, is one of the
// element's names. Besides the names in use it keeps the names taken out of the set
// (removeName), so that the range editors can show them as available but switched off.
// Names from the phrase, addName and removeName are lower-cased; setNames takes the set as it
// is. Record: "Names" and "NotNames" after the base's labels; the switches are the base's only.
#pragma once

#include "kernel/interface/irangeelementname.h"
#include "plugshape/include/rangeelement.h"

#include <QtCore/QSet>

#include <memory>

namespace kelvorxd {

class RangeElementName : public RangeElement, public IRangeElementName {
public:
    static constexpr TType type_ = 1430164971;

    explicit RangeElementName(kelvor::IProgram* program);
    ~RangeElementName() override;

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Name"); }
    Category getCategory() const override { return PropertyBasedCategory; }
    bool isGeometric() const override { return false; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementName(getIProgram()); }
    void copy(const IRangeElement* other) override;
    void print(kelvor::TextStream& out) const override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeywordTable() const override { return QStringLiteral("name"); }
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    virtual uint64_t getMin() const { return 1; }
    virtual uint64_t getMax() const { return UINT64_MAX; }
    QSet<QString> getNames(bool inUse) const override;
    void setNames(const QSet<QString>& names) override;
    void addName(const QString& name) override;
    void removeName(const QString& name) override;
    IRangeElement* getIRangeElement() override { return this; }

    const QSet<QString>& names() const;
    const QSet<QString>& notNames() const;

private:
    struct Private;
    std::unique_ptr<Private> p_;
};

} // namespace kelvorxd

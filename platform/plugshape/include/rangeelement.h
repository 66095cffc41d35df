// RangeElement: the common base of the range elements. It keeps the qualifiers of
// IRangeElement and the program interface, and gives the defaults that the elements override:
// the base's part of copy, print, the command switches and the archive record.
//
// The contract of a derived element: copy runs the base copy first; print continues the base's
// line; getCommandSwitches puts its own entries first, then the base's; save writes the base's
// labels first; restore offers each label to the base first. restore is also offered the
// archive's start and finish labels (Archive2::start_, Archive2::finish_), for which the base
// answers false.
//
// The base's record: "Not", "By", "ByAll" and "Extent" (bools and the by text).
#pragma once

#include "plugshape/include/irangeelement.h"

#include "kernel/interface/iparse.h"
#include "utility/src/textstream.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <string>

namespace kelvor {
class Archive2;
class IProgram;
} // namespace kelvor

namespace kelvorxd {

class RangeElement : public IRangeElement {
public:
    static constexpr TType type_ = 1283546012;

    explicit RangeElement(kelvor::IProgram* program) : program_(program) {}
    RangeElement(const RangeElement&) = delete;
    RangeElement& operator=(const RangeElement&) = delete;
    ~RangeElement() override = default;

    kelvor::IProgram* getIProgram() const { return program_; }

    // IRangeElement.
    void copy(const IRangeElement* other) override;
    // final, so that a range's test reads the flags without a virtual call.
    bool isNot() const final { return not_; }
    void setNot(bool on) override;
    bool isBy() const override { return !by_.isEmpty(); }
    void setBy(const QString& by) override;
    QString getByString() const override { return by_; }
    TType getByTType() const override { return byType_; }
    bool getIsTavi() const override { return false; }
    bool isThreadSafe() const override { return true; }
    bool isExtent() const final { return extent_; }
    void setExtent(bool on) override;
    bool isValid() const override { return true; }
    QStringList getAllByKeywords() const override { return {}; }
    void destroy() override { delete this; }

    // The element itself for its own type and its bases', null for others.
    virtual const void* convertToType(TType type) const;
    void* convertToTypeNC(TType type) { return const_cast<void*>(convertToType(type)); }
    // A new element of the same kind, without data; null for a class that makes none.
    virtual RangeElement* clone() const { return nullptr; }
    virtual void setByAll(bool on);
    void setByAny() { setByAll(false); }
    virtual bool getByAll() const { return byAll_; }
    // The element's listing line, without an end of line: its name and qualifiers here,
    // continued by the element.
    virtual void print(kelvor::TextStream& out) const;
    // Whether the object at pos passes the element's own test; the range applies "not".
    virtual bool isIn(const DVect& pos, const kelvor::IThing* thing) const = 0;
    // On a prototype: a new element for the words at the mark (moved past them), owned by the
    // caller, or null (nothing moved) when the words are not this element's.
    virtual RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const = 0;
    // The keyword table that parse claims (the range parser matches whole words first).
    virtual QString getKeywordTable() const = 0;
    // The words that recreate the element: the element's entries, then these of the base
    // ("not", "extent", "by <keyword>", "by-all").
    virtual QStringList getCommandSwitches() const;
    // True when the element refers, directly or not, to the named range `name`.
    virtual bool recursionCheck(const QString& name) const
    {
        (void)name;
        return false;
    }
    virtual bool validForList(const TType& type) const
    {
        (void)type;
        return true;
    }
    virtual void save(kelvor::Archive2& a) const;
    virtual bool restore(kelvor::Archive2& a, uint64_t label);
    virtual void remap(kelvor::Archive2& a) { (void)a; }

    // Tests an object's box through a point test: all its corners must pass.
    template <typename Test>
    static bool allCorners(const DExtent& e, Test&& test)
    {
#if KELVOR_DIM == 3
        for (int k = 0; k < 8; ++k) {
            const DVect p((k & 1) ? e.tx2_ : e.tx1_, (k & 2) ? e.ty2_ : e.ty1_,
                          (k & 4) ? e.tz2_ : e.tz1_);
            if (!test(p))
                return false;
        }
#else
        for (int k = 0; k < 4; ++k) {
            const DVect p((k & 1) ? e.tx2_ : e.tx1_, (k & 2) ? e.ty2_ : e.ty1_);
            if (!test(p))
                return false;
        }
#endif
        return true;
    }

protected:
    // Connects each element-specific signal to `changed`.
    template <typename... Signals>
    void forwardToChanged(const Signals&... signals)
    {
        (signals.connect0(changed), ...);
    }
    // The output precision p of the listings, and the field texts the elements print: a vector
    // in 3p+25 characters (2p+17 in two dimensions), a real in p+7, both in 'e' notation.
    static int precision();
    static std::string printVector(const DVect& v);
    static std::string printReal(double v);
    // A vector and a real as the command switches write them: "(x,y,z)" with the shortest
    // texts that read back to the same values.
    static QString switchVector(const DVect& v);
    static QString switchReal(double v);
    // Reads a vector of the build's dimension; the parser's error when there is none.
    static DVect readVector(const kelvor::IParse& parse, kelvor::IParse::IMark* mark);
    static bool isVector(const kelvor::IParse& parse, kelvor::IParse::IMark* mark, DVect* v);

private:
    kelvor::IProgram* program_ = nullptr;
    QString by_;
    TType byType_ = 0;
    bool not_ = false;
    bool byAll_ = false;
    bool extent_ = false;
};

} // namespace kelvorxd

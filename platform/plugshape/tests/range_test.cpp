// Range and its phrase parser over test elements: the object flags before the elements, "not",
// intersection and union, the thread-safety of a range, the value base's intervals and its
// signals, the list's lookups.
#include "plugshape/include/range.h"
#include "plugshape/include/rangeelementreal.h"
#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangeelementuintptr.h"
#include "plugshape/include/rangelist.h"

#include "module/src/parse.h"
#include "utility/src/thing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelvorxd {
namespace {

// An object at a place with hidden and selected flags.
class Spot : public kelvor::ThingID {
public:
    Spot(double x, bool hidden = false, bool selected = false, uint64_t id = 0)
        : x_(x), hidden_(hidden), selected_(selected)
    {
        this->id(id);
    }
    DVect getLocation() const override
    {
        DVect p;
        p[0] = x_;
        return p;
    }
    bool getHidden() const override { return hidden_; }
    bool getSelected() const override { return selected_; }

private:
    double x_;
    bool hidden_;
    bool selected_;
};

// "at-least <value>": x >= value. The test element of the phrase tests.
class AtLeast : public RangeElementReal {
public:
    explicit AtLeast(bool threadSafe = true) : RangeElementReal(nullptr), threadSafe_(threadSafe) {}
    TType getType() const override { return 77; }
    QString getName() const override { return QStringLiteral("At-Least"); }
    Category getCategory() const override { return PropertyBasedCategory; }
    bool isGeometric() const override { return false; }
    bool isThreadSafe() const override { return threadSafe_; }
    RangeElement* clone() const override { return new AtLeast(threadSafe_); }
    bool isIn(const DVect& pos, const kelvor::IThing*) const override
    {
        return RangeElementReal::isIn(pos[0]);
    }
    RangeElement* parse(const kelvor::IParse& p, kelvor::IParse::IMark* mark) const override
    {
        if (p.isKeyword(getKeywordTable(), nullptr, mark) != kelvor::IParse::rcOK)
            return nullptr;
        auto e = std::make_unique<AtLeast>(threadSafe_);
        e->parseRest(p, mark);
        return e.release();
    }
    QString getKeyword() const override
    {
        return threadSafe_ ? QStringLiteral("interval") : QStringLiteral("interval-serial");
    }

private:
    bool threadSafe_;
};

class RangeTest : public ::testing::Test {
protected:
    RangeTest()
    {
        registry_.add(new AtLeast(true));
        registry_.add(new AtLeast(false));
        registry_.add(new RangeElementID(nullptr));
    }
    std::unique_ptr<Range> range(const char* text)
    {
        Parse p(kelvor::InputLine(QString::fromUtf8(text), QStringLiteral("t.dat"), 1, false,
                                  false));
        auto r = std::make_unique<Range>();
        RangeList::parse(r.get(), p, nullptr, true);
        return r;
    }
    RangeElementRegistry registry_;
};

TEST_F(RangeTest, FlagsElementsAndUnion)
{
    struct Case {
        const char* phrase;
        double x;
        bool hidden;
        bool selected;
        bool inside;
    };
    const Case cases[] = {
        {"", 1e9, false, false, true}, // no elements: every object
        {"", 0, true, false, false},
        {"usehidden", 0, true, false, true},
        {"selected", 0, false, false, false},
        {"selected", 0, false, true, true},
        {"interval 0 10", 10, false, false, true},
        {"interval 0 10 not", 10, false, false, false},
        {"interval 0 10 not", 11, false, false, true},
        {"interval 0 10 interval 5 20", 3, false, false, false},
        {"interval 0 10 interval 5 20 union", 3, false, false, true},
        {"interval 0 10 interval 5 20 union", 30, false, false, false},
        {"interval 0 10 not interval 5 20 union", 30, false, false, true},
        {"interval 2 tolerance 0.5", 2.5, false, false, true},
        {"interval 2 tolerance -0.5", 1.5, false, false, true},
        {"interval 2 tolerance 0.5", 2.6, false, false, false},
        {"interval 10 0", 5, false, false, true},
    };
    for (const Case& c : cases) {
        const Spot spot(c.x, c.hidden, c.selected);
        EXPECT_EQ(range(c.phrase)->isIn(&spot), c.inside) << c.phrase;
    }

    Range hide;
    hide.setDeselected(true);
    const Spot selected(0, false, true);
    EXPECT_FALSE(hide.isIn(&selected));
}

TEST_F(RangeTest, IdentifiersByOneNumberOrAnInterval)
{
    struct Case {
        const char* phrase;
        uint64_t id;
        bool inside;
        const char* switches;
    };
    const Case cases[] = {
        {"id 7", 7, true, "id 7"},
        {"id 7", 8, false, "id 7"},
        {"id 9 3", 3, true, "id 3 9"},
        {"id 3 9", 10, false, "id 3 9"},
        {"id 18446744073709551615", 18446744073709551615ull, true, "id 18446744073709551615"},
        {"id 2 not", 2, false, "id 2|not"},
    };
    for (const Case& c : cases) {
        const auto r = range(c.phrase);
        const Spot spot(0, false, false, c.id);
        EXPECT_EQ(r->isIn(&spot), c.inside) << c.phrase;
        EXPECT_EQ(r->getCommandSwitches().join('|').toStdString(), c.switches) << c.phrase;
    }
}

TEST_F(RangeTest, WholeWordsBeforeAbbreviations)
{
    // "interval" abbreviates "interval-serial" too; the whole word wins whatever the order.
    RangeElementRegistry reversed;
    reversed.add(new AtLeast(false));
    reversed.add(new AtLeast(true));
    const auto r = range("interval 1 2 interval-s 3 4");
    ASSERT_EQ(r->getNumberOfElements(), 2u);
    EXPECT_TRUE(r->getElement(0u)->isThreadSafe());
    EXPECT_FALSE(r->getElement(1u)->isThreadSafe());
}

TEST_F(RangeTest, OneSerialElementMakesTheRangeSerial)
{
    EXPECT_TRUE(range("interval 0 1 interval 2 3")->isThreadSafe());
    EXPECT_FALSE(range("interval 0 1 interval-serial 2 3")->isThreadSafe());
    // Tested on one thread it still answers.
    const Spot s(0.5);
    EXPECT_FALSE(range("interval 0 1 interval-serial 2 3")->isIn(&s));
}

TEST_F(RangeTest, ValueSettersSignalOnChangeOnly)
{
    AtLeast e;
    std::vector<std::string> log;
    e.valueChanged.connect(nullptr, [&](const DVect2& v) {
        log.push_back("value " + std::to_string(v.x()) + " " + std::to_string(v.y()));
    });
    e.toleranceChanged.connect(nullptr, [&](bool t) { log.push_back(t ? "tol on" : "tol off"); });
    int changed = 0;
    e.changed.connect(nullptr, [&] { ++changed; });
    e.setRange(3, 1);
    e.setRange(1, 3);
    e.setTolerance(2, -1);
    EXPECT_EQ(log, (std::vector<std::string>{"value 1.000000 3.000000", "tol on"}));
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(e.getLow(), 1.0);
    EXPECT_EQ(e.getHigh(), 3.0);
}

TEST_F(RangeTest, ListLooksUpNamesIgnoringCase)
{
    RangeList list;
    list.push_back(new Range(QStringLiteral("East")));
    list.push_back(new Range(QStringLiteral("west")));
    ASSERT_NE(list.findRangeWithName(QStringLiteral("EAST")), nullptr);
    EXPECT_EQ(list.findRangeWithName(QStringLiteral("EAST"))->getRangeName(), "East");
    EXPECT_EQ(list.lookupWithName(QStringLiteral("north")), nullptr);
    EXPECT_EQ(list.getAllNames(), (QStringList{"East", "west"}));
    EXPECT_EQ(list.getFirstRange()->getRangeName(), "East");
    EXPECT_EQ(list.convertToType(IRangeList::type_), static_cast<const IRangeList*>(&list));
}

} // namespace
} // namespace kelvorxd

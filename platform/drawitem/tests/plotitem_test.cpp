// The plot-item base and the registry: defaults, the base words and the full command, safe
// clones, notices, pick passing through children, the axes item, lookup, creation from a
// command and plug-in loading that refuses paths and survives broken files.
#include "drawitem/src/plotitem.h"
#include "drawitem/src/plotitemaxes.h"
#include "drawitem/src/plotitemregistry.h"

#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace kelvorxd;

namespace {

// Each phrase gets a Parse of its own, held by the test and lent by reference to the registry, so
// several can be alive at once, as in the round trip below.
std::unique_ptr<Parse> parseOf(const QString& text)
{
    return std::make_unique<Parse>(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
}

// An item that takes picks of its own and passes the rest to its children; it can be told to
// fail when cloned.
class CountItem : public PlotItem {
public:
    // The type goes to the base unchanged; picks is how many pick numbers the item keeps for
    // itself before its children are numbered.
    explicit CountItem(QObject* parent = nullptr, uint32_t type = 0, uint32_t picks = 2)
        : PlotItem(parent, type), picks_(picks)
    {
    }
    // One flag for the whole class. A test that raises it must lower it again, or clones in later
    // tests of the same run throw too.
    static inline bool failClone_ = false;
    uint32_t picks_;

    void addChild(Entity* child) { insertEntityPrivate(child, nullptr); }
    // Keeps picks_ numbers by starting the base that much later. What the base returns is passed
    // on unchanged, so the result is the first number free after the item and its children: with 2
    // picks and a first pick of 1, the base starts at 3.
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override
    {
        return PlotItem::render(target, alpha, firstPick + picks_);
    }
    QString getPluginName() const override { return QStringLiteral("Counter"); }
    IString getName() const override { return IString("Counter"); }
    // Carries over the pick count and nothing else. Active state and transparency stay at their
    // defaults here, so a clone that shows the prototype's settings got them from safeClone.
    PlotItem* clone(QObject* parent, uint32_t code) const override
    {
        auto* item = new CountItem(parent, code, picks_);
        if (failClone_) {
            // Nobody else has the pointer yet. Without the delete the item would leak, or stay
            // behind as a child of the given parent.
            delete item;
            throw std::runtime_error("no memory for the counter");
        }
        return item;
    }
    QString getKeyword() const override { return QStringLiteral("counter"); }
};

} // namespace

// Checks what the base answers for an item that overrides little more than its names, keyword and
// clone.
TEST(PlotItemTest, DefaultsOfAClone)
{
    CountItem prototype;
    // The code 42 travels through safeClone into clone and comes back as the item's type.
    std::unique_ptr<PlotItem> item(prototype.safeClone(nullptr, 42));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getType(), 42u);
    EXPECT_EQ(item->getSpecificName(), QStringLiteral("Counter"));
    EXPECT_EQ(item->dimension(), 3);
    EXPECT_FALSE(item->isDataAvailable());
    EXPECT_FALSE(item->getRangePlotItemData().isValid());
    EXPECT_FALSE(item->usesRange());
    EXPECT_FALSE(item->usesCutPlane());
    EXPECT_FALSE(item->usesClipBox());
    EXPECT_FALSE(item->mixedSolidTransparent());
    // A part the item does not use is reported as null, not as an empty object, so callers have to
    // test the pointer.
    EXPECT_EQ(item->getRange(), nullptr);
    EXPECT_EQ(item->getCutPlaneInformation(), nullptr);
    EXPECT_EQ(item->getClipBox(), nullptr);
    EXPECT_EQ(item->getDrawingOffset(), 0.5f);
    EXPECT_TRUE(item->getSubtypeKeywordList().isEmpty());
    EXPECT_EQ(item->getTreeNames2(), (QStringList{"", "", "", ""}));
    EXPECT_EQ(item->treeEntry().id_, QStringLiteral("Counter"));
    EXPECT_TRUE(item->getExtent().isEmpty());
    EXPECT_TRUE(item->getModelExtent().isEmpty());
    EXPECT_EQ(item->getOverrideCursorForMode(1), nullptr);
    EXPECT_EQ(item->getCode(), QStringLiteral("Common"));
    EXPECT_EQ(item->getAlpha(), 255);
    item->setInPlotPane(true);
    EXPECT_TRUE(item->inPlotPane());
}

TEST(PlotItemTest, SafeCloneOfAFailingTypeIsNull)
{
    CountItem prototype;
    CountItem::failClone_ = true;
    // The exception thrown by clone has to end inside safeClone; the caller learns of the failure
    // from the null alone.
    EXPECT_EQ(prototype.safeClone(nullptr, 1), nullptr);
    // Lowered before the clones below, which would otherwise be null as well.
    CountItem::failClone_ = false;

    // A preset clone takes the prototype's settings.
    prototype.setActive(false);
    prototype.setTransparency(30);
    // Declared to own the clones made below: a QObject deletes its children, so neither pointer is
    // deleted by hand.
    QObject parent;
    PlotItem* preset = prototype.safeClone(&parent, 1, true);
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->parent(), &parent);
    EXPECT_FALSE(preset->getActive());
    EXPECT_EQ(preset->getTransparency(), 30);
    // Without the third argument the prototype's settings are left behind: the prototype is
    // inactive, yet this clone is active.
    PlotItem* plain = prototype.safeClone(&parent, 1);
    EXPECT_TRUE(plain->getActive());
}

// Goes from text to item, back to text and to a second item. Comparing the two commands shows that
// nothing the command writes is lost on the way.
TEST(PlotItemTest, WordsAndFullCommandRoundTrip)
{
    PlotItemRegistry registry;
    registry.add(new CountItem);
    registry.add(new PlotItemAxes);
    // The item word is shortened to "count" on purpose: the parser accepts it for "counter", and
    // the full command below must write the whole word.
    auto par = parseOf(QStringLiteral("count active off legend off transparency 40"));
    std::unique_ptr<PlotItem> item(registry.createFromParse(nullptr, *par));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getKeyword(), QStringLiteral("counter"));
    EXPECT_FALSE(item->getActive());
    EXPECT_FALSE(item->showLegend());
    EXPECT_EQ(item->getTransparency(), 40);
    EXPECT_TRUE(item->usesTransparency());
    // 40 percent transparent leaves 60 percent of 255, which is 153.
    EXPECT_EQ(item->getAlpha(), 153);

    const QString command = item->getFullCommand();
    EXPECT_EQ(command, QStringLiteral("counter active off legend off transparency 40"));
    auto again = parseOf(command);
    std::unique_ptr<PlotItem> copy(registry.createFromParse(nullptr, *again));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getFullCommand(), command);

    struct Bad {
        const char* text;
    };
    // In each text the item word is known and the fault lies after it: 101 is just past 100
    // percent, "maybe" is neither on nor off, and the axes take no word "colour". These must
    // throw.
    const Bad bad[] = {{"counter transparency 101"}, {"counter active maybe"}, {"axes colour red"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        auto p = parseOf(QString::fromLatin1(b.text));
        EXPECT_THROW(registry.createFromParse(nullptr, *p), Exception);
    }
    // An unknown item word is not an error but a null result, so callers have to tell the two
    // outcomes apart.
    auto unknown = parseOf(QStringLiteral("teapot"));
    EXPECT_EQ(registry.createFromParse(nullptr, *unknown), nullptr);
}

TEST(PlotItemTest, NoticesAndRegeneration)
{
    CountItem item;
    item.interestedIn(7);
    // Asking twice for the same notice must keep one entry, as the size below shows.
    item.interestedIn(7);
    EXPECT_EQ(item.getInterestedIn().size(), 1u);
    EXPECT_TRUE(item.isInterestedIn(7));
    EXPECT_FALSE(item.isInterestedIn(8));
    // Works as a wildcard: 8 was never asked for by itself, yet it now counts as wanted until the
    // wildcard is taken back.
    item.interestedIn(PlotItem::allNotices);
    EXPECT_TRUE(item.isInterestedIn(8));
    item.notInterestedIn(PlotItem::allNotices);
    EXPECT_FALSE(item.isInterestedIn(8));

    RenderTargetRecord target;
    // Generating clears the regenerate mark. Without this step the mark seen after tempFilter
    // could be an old one.
    item.generate(&target);
    EXPECT_FALSE(item.getRegenerate());
    // Attached after generate, so the count of one below belongs to tempFilter alone.
    QSignalSpy spy(&item, &Entity::renderRequired);
    item.tempFilter(QStringLiteral("group 'a'"));
    EXPECT_TRUE(item.getRegenerate());
    EXPECT_EQ(item.getTempFilter(), QStringLiteral("group 'a'"));
    EXPECT_EQ(spy.count(), 1);
}

TEST(PlotItemTest, RenderPassesPicksThroughActiveChildren)
{
    RenderTargetRecord target;
    CountItem item(nullptr, 0, 2);
    auto* a = new CountItem(nullptr, 0, 3);
    auto* b = new CountItem(nullptr, 0, 5);
    auto* c = new CountItem(nullptr, 0, 7);
    item.addChild(a);
    item.addChild(b);
    item.addChild(c);
    // An inactive child is passed over and uses up no numbers. The item moves the first pick from
    // 1 to 3, a moves it to 6, b's 5 are left out, and c ends at 13.
    b->setActive(false);
    EXPECT_EQ(item.render(&target, 255, 1), 1u + 2 + 3 + 7);
}

TEST(PlotItemTest, AxesDrawPickableLinesOfTheViewRadius)
{
    View view;
    view.setViewRadius(4.0);
    // The target is given the view because the axes take their length from its radius.
    RenderTargetRecord target(&view);
    PlotItemAxes axes;
    // One number for each axis. Starting at 255 puts the second axis at 256, which no longer fits
    // into one byte; the log is searched for that value below.
    EXPECT_EQ(axes.render(&target, 255, 255), 255u + PlotItemAxes::axisCount);
    ASSERT_EQ(target.primitives().size(), size_t(PlotItemAxes::axisCount));
    for (int i = 0; i < PlotItemAxes::axisCount; ++i) {
        const auto& p = target.primitives()[size_t(i)];
        EXPECT_EQ(p.object_, RenderTarget::LineSegmentsObject);
        ASSERT_EQ(p.vertices_.size(), 2u);
        // Line i must end on axis i at the view radius, so the order of the lines is fixed as well
        // as their length.
        EXPECT_EQ(p.vertices_[1][unsigned(i)], 4.0);
    }
    EXPECT_TRUE(target.log().contains(QStringLiteral("setColor(256)")));
    EXPECT_TRUE(target.log().contains(QStringLiteral("setLineWidth(2)")));
    // The extent stays empty even after drawing, so the axes add nothing to the size of a model.
    EXPECT_TRUE(axes.getExtent().isEmpty());
    // Not pickable when given no pick.
    EXPECT_EQ(axes.render(&target, 255, 0), 0u);
}

TEST(PlotItemRegistryTest, LookupAndInstance)
{
    // The test adds no item itself, so the axes found below must come with the instance.
    PlotItemRegistry* registry = PlotItemRegistry::instance();
    ASSERT_EQ(PlotItemRegistry::global_, registry);
    struct Case {
        const char* key;
        bool found;
    };
    // Lookup ignores case but wants the whole key: "ax" finds nothing, although the parser accepts
    // a shortened item word in a command.
    const Case cases[] = {{"axes", true}, {"AXES", true}, {"Axes", true}, {"ax", false}, {"teapot", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(registry->find(QString::fromLatin1(c.key)) != nullptr, c.found);
    }
    EXPECT_EQ(registry->getTreeNames2().front().id_, QStringLiteral("Axes"));
    // The test deletes the instance itself. The global pointer has to be cleared with it, or the
    // next user would follow a dangling one.
    delete registry;
    EXPECT_EQ(PlotItemRegistry::global_, nullptr);
}

// Model plot items: found by their exact plug-in name only, never as plot-pane types; one of
// a name already held replaces it (the old prototype is deleted).
TEST(PlotItemRegistryTest, ModelPlotItemsApartByExactName)
{
    PlotItemRegistry registry;
    // A QPointer turns null when its object is deleted, which lets the test see that the registry
    // has deleted the item.
    QPointer<PlotItem> first = new CountItem;
    registry.addModelPlotItem(first);
    // Adding the item already held must leave it alone. Deleting the old one without comparing
    // pointers would destroy the very item being kept.
    registry.addModelPlotItem(first);
    EXPECT_EQ(registry.getModelPlotItem(QStringLiteral("Counter")), first.data());
    // Case matters here, unlike in find.
    EXPECT_EQ(registry.getModelPlotItem(QStringLiteral("counter")), nullptr);
    EXPECT_EQ(registry.find(QStringLiteral("Counter")), nullptr);
    // The size counts plot-pane types and leaves model plot items out.
    EXPECT_EQ(registry.size(), 0);
    auto* second = new CountItem(nullptr, 0, 5);
    registry.addModelPlotItem(second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(registry.getModelPlotItem(QStringLiteral("Counter")), second);
}

TEST(PlotItemRegistryTest, PluginsOnlyFromTheFolderAndNeverACrash)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is a static setting shared by the registries, so it has to point at the temporary
    // folder before any plug-in is loaded.
    PlotItemRegistry::setPluginFolder(folder.path());
    PlotItemRegistry registry;
    EXPECT_TRUE(registry.loadAllPlugins().isEmpty());

    // A path, a space, an empty name and a dot are each refused as a name. The message differs
    // from the "not found" given below to a well-formed name without a file.
    for (const char* name : {"../evil", "/tmp/evil", "a b", "", "x.so"}) {
        SCOPED_TRACE(name);
        const auto [item, message] = registry.loadPlugin(QString::fromLatin1(name), 0, true);
        EXPECT_EQ(item, nullptr);
        EXPECT_TRUE(message.contains(QStringLiteral("is not the name")));
    }
    const auto [missing, why] = registry.loadPlugin(QStringLiteral("nothing"), 0, true);
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(why.contains(QStringLiteral("not found")));

    // A file of the right name that is no library: one warning, nothing registered.
    QFile junk(folder.filePath(QStringLiteral("libjunkplotitem%1d009.so").arg(KELVOR_DIM)));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    // Closed before loading, so that the bytes are on disk when the registry opens the file.
    junk.close();
    const QStringList messages = registry.loadAllPlugins();
    ASSERT_EQ(messages.size(), 1);
    // The first letter marks the message as a warning; the broken file is reported and the call
    // still returns normally.
    EXPECT_TRUE(messages[0].startsWith(QLatin1Char('W')));
    EXPECT_EQ(registry.size(), 0);
    // The temporary folder vanishes at the end of this test, so the static setting must not go on
    // pointing at it.
    PlotItemRegistry::setPluginFolder(QString());
}

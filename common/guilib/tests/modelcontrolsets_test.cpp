// The Model pane's Objects and Color Labels control sets, offscreen: the attribute titles for
// each selection, the plot item found below the module's last active display and listed, the
// colour sort keys against values worked out by hand, the idle-time fill in portions, the cap
// on labels, unused labels, and no colour map without a receiver; the Range set's lists over
// the engine's range elements and a double click starting that tool on the page.
#include "guilib/src/modelcontrolsets.h"

#include "guihost/src/fakeprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelfilterdialog.h"
#include "guilib/src/modelplotitemwidget.h"
#include "guilib/src/selectionlistwidget.h"
#include "guilib/tests/modeltreefixture.h"
#include "kernel/interface/irangeelementregistry.h"
#include "kernel/src/rangeelements.h"
#include "plugshape/include/rangeelementregistry.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/guirangeelement.h"
#include "viewgrund/tests/suiteapplication.h"
#include "viewshape/src/display.h"

#include "guilib/tests/qstringprint.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

class ModelControlSetsTest : public ModelPaneSuite {};

class TestDisplayModule : public DisplayModule {
public:
    QString getPluginName() const override { return QStringLiteral("TestDisplays"); }
};

AttColorMap::ColorMap mapOf(const std::vector<std::pair<QColor, QString>>& entries, bool used = true)
{
    AttColorMap::ColorMap map;
    for (const auto& [color, label] : entries) {
        AttColorMap::Entry e;
        e.color_ = color;
        e.label_ = label;
        e.used_ = used;
        map.array_.append(e);
    }
    return map;
}

QStringList rows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Runs the event loop until the set has added all its rows (at most about a second).
void waitFilled(const ControlSetColorLabels& set)
{
    for (int i = 0; i < 200 && set.filling(); ++i)
        QTest::qWait(5);
    ASSERT_FALSE(set.filling());
}

// A Color Labels set whose colour maps come from the test (as the Model page would answer).
struct Labels {
    Labels()
    {
        QObject::connect(&set, &ControlSetColorLabels::getActiveColorMap, &set,
                         [this](bool* got, std::unique_ptr<AttColorMap::ColorMap>* out) {
                             if (!answer)
                                 return;
                             *out = std::make_unique<AttColorMap::ColorMap>(map);
                             *got = true;
                         });
    }
    // Announces the map and lets the periodic update redisplay it.
    void announce(const AttColorMap::ColorMap& m)
    {
        map = m;
        set.colorNamesChanged(&map);
        set.onPeriodicUpdate();
    }
    ControlSetColorLabels set{nullptr, QStringLiteral("Model")};
    AttColorMap::ColorMap map;
    bool answer = true;
};

TEST_F(ModelControlSetsTest, SortKeysByHueThenSaturationAndDarkness)
{
    // Worked out by hand: the hue in the high word (an achromatic colour's -1 as 0xFFFFFFFF),
    // below it bit i of the saturation at bit 3i + 3 plus bit i of (255 - value) at bit 3i.
    const struct {
        QColor color;
        uint64_t key;
    } cases[] = {
        {QColor(255, 0, 0), 0x0000000001249248ull},       // s 255: bits 3..24
        {QColor(128, 0, 0), 0x0000000001292491ull},       // + 255-128 = 127: bits 0..18, added
        {QColor(255, 128, 128), 0x0000000000249248ull},   // s 127: bits 3..21
        {QColor(0, 255, 0), 0x0000007801249248ull},       // hue 120
        {QColor(0, 0, 255), 0x000000F001249248ull},       // hue 240
        {QColor(255, 255, 255), 0xFFFFFFFF00000000ull},   // achromatic, nothing below
        {QColor(128, 128, 128), 0xFFFFFFFF00049249ull},
        {QColor(0, 0, 0), 0xFFFFFFFF00249249ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color.name().toStdString());
        EXPECT_EQ(ControlSetColorLabels::colorSortValue(c.color), c.key);
    }
    // Every 8-bit value spreads bit by bit.
    for (int x = 0; x < 256; ++x) {
        uint64_t spread = 0;
        for (int i = 0; i < 8; ++i)
            if (x >> i & 1)
                spread |= uint64_t(1) << (3 * i);
        ASSERT_EQ(ControlSetColorLabels::split(x), spread) << x;
    }
}

TEST_F(ModelControlSetsTest, LabelsArriveInKeyOrderAPortionPerIdleTurn)
{
    Labels labels;
    // Colours before greys, equal keys in map order, unused labels never listed.
    AttColorMap::ColorMap map = mapOf({{QColor(0, 0, 0), "black"},
                                       {QColor(0, 0, 255), "blue"},
                                       {QColor(255, 0, 0), "red one"},
                                       {QColor(255, 255, 255), "white"},
                                       {QColor(255, 0, 0), "red two"},
                                       {QColor(128, 0, 0), "dark red"}});
    map.array_[1].used_ = false;
    labels.announce(map);
    waitFilled(labels.set);
    EXPECT_EQ(rows(labels.set.listWidget()), (QStringList{"red one", "red two", "dark red", "white", "black"}));
    EXPECT_EQ(labels.set.listWidget()->item(0)->icon().pixmap(16).toImage().pixelColor(8, 8), QColor(255, 0, 0));

    // 25 labels: 10, 10, then 5 per turn.
    std::vector<std::pair<QColor, QString>> many;
    for (int i = 0; i < 25; ++i)
        many.emplace_back(QColor::fromHsv(i * 10, 200, 200), QStringLiteral("L%1").arg(i));
    labels.announce(mapOf(many));
    EXPECT_EQ(labels.set.listWidget()->count(), 0);
    for (int expected : {10, 20, 25, 25}) {
        labels.set.onSingleShot();
        EXPECT_EQ(labels.set.listWidget()->count(), expected);
    }
    // The turns the set scheduled itself add nothing twice.
    QTest::qWait(20);
    const QStringList listed = rows(labels.set.listWidget());
    ASSERT_EQ(listed.size(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(listed[i], QStringLiteral("L%1").arg(i));
}

TEST_F(ModelControlSetsTest, AtMostTheCapOfLabelsIsListed)
{
    const struct {
        int used;
        int unused;
        int rowsExpected;
        bool refused;
    } cases[] = {
        {ControlSetColorLabels::maxColorLabels, 5, ControlSetColorLabels::maxColorLabels, false},
        {ControlSetColorLabels::maxColorLabels + 1, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.used);
        Labels labels;
        std::vector<std::pair<QColor, QString>> entries;
        for (int i = 0; i < c.used + c.unused; ++i)
            entries.emplace_back(QColor::fromHsv(i % 360, 100 + i % 100, 255), QStringLiteral("N%1").arg(i));
        AttColorMap::ColorMap map = mapOf(entries);
        for (int i = c.used; i < c.used + c.unused; ++i)
            map.array_[i].used_ = false;
        labels.announce(map);
        waitFilled(labels.set);
        ASSERT_EQ(labels.set.listWidget()->count(), c.rowsExpected);
        EXPECT_EQ(labels.set.listWidget()->item(0)->text() == QStringLiteral("Too many labels."), c.refused);
    }
}

TEST_F(ModelControlSetsTest, WithoutAReceiverTheListStaysEmpty)
{
    Labels labels;
    labels.announce(mapOf({{QColor(255, 0, 0), "red"}}));
    waitFilled(labels.set);
    ASSERT_EQ(labels.set.listWidget()->count(), 1);
    labels.answer = false;
    labels.announce(mapOf({{QColor(0, 255, 0), "green"}}));
    QTest::qWait(10);
    EXPECT_EQ(labels.set.listWidget()->count(), 0);
    labels.set.redisplay(); // asked again: still no map, nothing stale shown
    EXPECT_EQ(labels.set.listWidget()->count(), 0);
}

TEST_F(ModelControlSetsTest, TheAttributeTitleNamesTheSelection)
{
    ModelTreeWorld world;
    ControlSetModelObjects set(nullptr, nullptr, QStringLiteral("Model"));
    EXPECT_EQ(set.getName(), QStringLiteral("ModelObjectsControl"));
    EXPECT_EQ(set.getCaption(), QStringLiteral("Objects"));
    ModelPlotItemWidget* tree = set.getModelPlotItemWidget();
    TreeItem gamma(QStringLiteral("Gamma"), QStringLiteral("G"), gammaType, true, true);
    TreeItem axes(QStringLiteral("Axes"), QStringLiteral("axes"), 0);
    tree->listMutExPlotItem(&gamma, gammaType);
    tree->addVisualAidAxes(&axes);
    tree->addVisualAidCutPlane();
    tree->addVisualAidClipBox();
    if (QTreeWidgetItem* box = tree->topLevelItem(4))
        box->setHidden(false); // hidden in the pane; shown here to be selected
    const struct {
        int row; // -1: none
        const char* title;
    } cases[] = {
        {0, "Attributes for Gamma"},
        {2, "Attributes for Axes"},
#if KELVOR_DIM == 3
        {3, "Attributes for Cut Plane"},
        {4, "Attributes for Clip Box"},
#endif
        {-1, "Attributes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        tree->clearSelection();
        if (c.row >= 0)
            tree->topLevelItem(c.row)->setSelected(true);
        EXPECT_EQ(set.attributesLabel()->text(), QString::fromLatin1(c.title));
    }
    set.setAttributesTitleForPlotItem(nullptr);
    EXPECT_EQ(set.attributesLabel()->text(), QStringLiteral("Attributes"));
}

// An item with one panel of controls.
class PanelItem : public TreeItem {
public:
    using TreeItem::TreeItem;
    QList<QWidget*> addControls(QWidget* parent) override { return {new AttributeWidget(QStringLiteral("Colour"), parent)}; }
};

TEST_F(ModelControlSetsTest, TheAttributePanelShowsTheSelectedItemsControls)
{
    ModelTreeWorld world;
    ControlSetModelObjects set(nullptr, nullptr, QStringLiteral("Model"));
    ModelPlotItemWidget* tree = set.getModelPlotItemWidget();
    PanelItem item(QStringLiteral("Painted"), QStringLiteral("P"), gammaType);
    tree->listMutExPlotItem(&item, gammaType);
    const auto titles = [&set]() {
        QStringList out;
        for (const AttributeWidget* w : set.getModelPlotItemAttributes()->getBox()->getAttributeWidgets())
            out << w->getTitle();
        return out;
    };
    for (int round = 0; round < 2; ++round) { // shown again, not added twice
        tree->clearSelection();
        tree->setCurrentItem(tree->topLevelItem(0));
        EXPECT_EQ(titles(), QStringList{"Colour"});
    }
    tree->clearSelection();
    EXPECT_TRUE(titles().isEmpty());
}

TEST_F(ModelControlSetsTest, TheHelpButtonOpensTheObjectsPage)
{
    QList<QUrl> opened;
    KelvorApplication::setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    ControlSetModelObjects set(nullptr, nullptr, QStringLiteral("Model"));
    QToolButton* help = set.findChild<QToolButton*>();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->toolTip(), QStringLiteral("Help"));
    help->click();
    KelvorApplication::setUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().toString().endsWith(QStringLiteral("ui/doc/model_pane/csobjects/csobjects.html")))
        << opened.first().toString().toStdString();
}

TEST_F(ModelControlSetsTest, PlotItemsAreFoundBelowTheLastActiveDisplay)
{
    ModelTreeWorld world;
    TestDisplayModule module;
    Display display(nullptr);
    auto* direct = new TreeItem(QStringLiteral("Direct"), QStringLiteral("D"), 914, false, false, &display);
    auto* holder = new QObject(&display);
    auto* nested = new TreeItem(QStringLiteral("Nested"), QStringLiteral("N"), gammaType, false, false, holder);
    ControlSetModelObjects set(&module, nullptr, QStringLiteral("Model"));
    EXPECT_EQ(set.findPlotItem(QStringLiteral("N")), nullptr); // no display yet
    module.setLastActiveDisplay(&display);
    EXPECT_EQ(set.findPlotItem(QStringLiteral("D")), direct);
    EXPECT_EQ(set.findPlotItem(QStringLiteral("N")), nested);
    EXPECT_EQ(set.findPlotItem(QStringLiteral("n")), nullptr); // exact, case-sensitive
    set.listPlotItem(QStringLiteral("N"), gammaType);
    set.listPlotItem(QStringLiteral("X"), 914);
    ModelPlotItemWidget* tree = set.getModelPlotItemWidget();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->plotItemOf(tree->topLevelItem(0)), nested);
    set.delistPlotItem(QStringLiteral("N"));
    EXPECT_EQ(tree->topLevelItemCount(), 1);
}

TEST_F(ModelControlSetsTest, TheRangeSetListsTheRangeToolsAndStartsOneOnThePage)
{
    RangeElementRegistry engine;
    registration::addRangeElements(engine, nullptr);
    GuiRangeElementRegistry gui;
    program_->registerInterface(QString::fromLatin1(typeid(IRangeElementRegistry).name()),
                                static_cast<IRangeElementRegistry*>(&engine), false);
    ControlSetModelRange set(nullptr, nullptr, QStringLiteral("Model"));
    EXPECT_EQ(set.getName(), QStringLiteral("ModelRangeControl"));
    EXPECT_EQ(set.getCaption(), QStringLiteral("Range"));
    // The lists the range chooser offers, the same rows in the same order, each row with the
    // chooser's item type and element prototype.
    {
        ModelFilterDialog chooser(nullptr, 100);
        ASSERT_GT(chooser.visualListWidget()->count(), 0);
        ASSERT_GT(chooser.propertyBasedListWidget()->count(), 0);
        const std::pair<QListWidget*, QListWidget*> pairs[] = {
            {set.visualList(), chooser.visualListWidget()},
            {set.propertyList(), chooser.propertyBasedListWidget()},
        };
        for (const auto& [ours, theirs] : pairs) {
            ASSERT_EQ(rows(ours), rows(theirs));
            for (int i = 0; i < ours->count(); ++i) {
                EXPECT_EQ(ours->item(i)->type(), theirs->item(i)->type()) << ours->item(i)->text().toStdString();
                EXPECT_EQ(ours->item(i)->data(Qt::UserRole), theirs->item(i)->data(Qt::UserRole))
                    << ours->item(i)->text().toStdString();
            }
        }
        EXPECT_EQ(ModelFilterDialog::listNote(set.visualList()), QString());
    }
    QListWidgetItem* first = set.visualList()->item(0);
    // Without a Model page a double click does nothing; with one, the page cancels its modes
    // and starts the tool (each drops the visual-aid selection).
    Q_EMIT set.visualList()->itemDoubleClicked(first);
    {
        ModelTreeWorld world;
        int started = 0;
        QObject::connect(world.page_.get(), &ModelPage::clearVisualAidSelection, [&started]() { ++started; });
        Q_EMIT set.visualList()->itemDoubleClicked(first);
        EXPECT_EQ(started, 2);
    }
    program_->registerInterface(QString::fromLatin1(typeid(IRangeElementRegistry).name()), nullptr, false);
}

TEST_F(ModelControlSetsTest, WithoutTheEngineTheRangeSetsListsSayWhyTheyAreEmpty)
{
    GuiProgram::global_->setProgram(nullptr);
    ControlSetModelRange set(nullptr, nullptr, QStringLiteral("Model"));
    GuiProgram::global_->setProgram(program_);
    for (const SelectionListWidget* list : {set.visualList(), set.propertyList()}) {
        EXPECT_EQ(list->count(), 0);
        EXPECT_FALSE(ModelFilterDialog::listNote(list).isEmpty());
    }
}

} // namespace

// The plot item tree's clipboard, offscreen over real plot pages and the offscreen clipboard: a
// plot item copied from one page and pasted into another, an identifier the registry lacks,
// one type on the clipboard after each copy, the legend pasted only where there is one, and
// damaged payloads of each kind, which fail and leave the page and the item as they were.
#include "guilib/src/plotitemwidget.h"

#include "guilib/src/legend.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/tests/plotpagetesting.h"

#include "base/src/baseexception.h"
#include "base/tests/errorof.h"
#include "drawitem/src/plotitemregistry.h"
#include "shared/src/archivebuffer.h"
#include "viewframe/src/guirange.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <exception>
#include <functional>

namespace plotitemclipboard_test {

using namespace kelvorxd;
using namespace kelvorxd::plottest;

// A registered plot item type that uses a range.
class ClipItem final : public PlotItem {
public:
    explicit ClipItem(QObject* parent = nullptr) : PlotItem(parent) {}
    QString getPluginName() const override { return QStringLiteral("clipitem"); }
    IString getName() const override { return IString("Clip"); }
    QString getKeyword() const override { return QStringLiteral("clip"); }
    // Returns a default item and ignores the number passed, so the range settings of the item
    // being cloned do not carry over. Equal settings on a pasted item therefore cannot be
    // explained by a clone.
    PlotItem* clone(QObject* parent, uint32_t) const override { return new ClipItem(parent); }
    bool usesRange() const override { return true; }
};

// Two pages, a private item registry and up to two trees per test. Each test makes the trees it
// needs with treeOf() after putting its items on the page, and stores them in fromTree_ and
// toTree_ so that TearDown() deletes them even when an ASSERT leaves the test early.
class Clipboard : public PlotPageTest {
protected:
    void SetUp() override
    {
        PlotPageTest::SetUp();
        // The global registry is a raw pointer to an object this fixture does not own. It is kept
        // here and put back in TearDown(), because registry_ dies with the fixture and the global
        // would be left dangling.
        saved_ = PlotItemRegistry::global_;
        PlotItemRegistry::global_ = &registry_;
        registry_.add(new ClipItem);
        from_ = makePage(QStringLiteral("From"));
        to_ = makePage(QStringLiteral("To"));
        // The clipboard belongs to the application and outlives a test, so a type left by an
        // earlier test would show up in formats().
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // The trees were built over the pages, so they go before the base class tears down. A tree
        // the test never made is null, and deleting it does nothing.
        delete fromTree_;
        delete toTree_;
        PlotItemRegistry::global_ = saved_;
        PlotPageTest::TearDown();
    }
    static PlotItemWidget* treeOf(PlotPage* page)
    {
        // The tree has no parent widget, so the caller owns it.
        auto* tree = new PlotItemWidget(nullptr, page);
        tree->resize(300, 300);
        tree->show();
        tree->expandAll();
        return tree;
    }
    // Finds the first row of the kind in tree order, or null when there is none. Each page holds
    // at most one plot item in these tests, so the first match is the one meant.
    static QTreeWidgetItem* row(PlotItemWidget* tree, int kind)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->type() == kind)
                return *it;
        return nullptr;
    }
    static QStringList formats()
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data ? data->formats() : QStringList();
    }
    static QByteArray payload(const QString& type)
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data ? data->data(type) : QByteArray();
    }
    // Puts raw bytes on the clipboard under one type, replacing what was there. The clipboard
    // takes ownership of the new object, so the returned pointer must not be deleted and is good
    // only until the clipboard's content next changes.
    static const QMimeData* put(const QString& type, const QByteArray& bytes)
    {
        auto* data = new QMimeData;
        data->setData(type, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        return QGuiApplication::clipboard()->mimeData();
    }
    // A copied item's state, the range's settings changed so a paste shows.
    ClipItem* sourceItem()
    {
        auto* item = new ClipItem;
        item->getRange()->setUnion(true);
        item->getRange()->setRenderModeSpecific(true);
        // The settings are made before the item joins the page, and tests call this before
        // treeOf(), so the tree is built with the item already there.
        from_->add(item);
        return item;
    }

    PlotItemRegistry registry_;
    PlotItemRegistry* saved_ = nullptr;
    PlotPage* from_ = nullptr;
    PlotPage* to_ = nullptr;
    PlotItemWidget* fromTree_ = nullptr;
    PlotItemWidget* toTree_ = nullptr;
};

TEST_F(Clipboard, APlotItemCopiedIntoAnotherPage)
{
    ClipItem* source = sourceItem();
    fromTree_ = treeOf(from_);
    fromTree_->copyPlotItem(row(fromTree_, PlotItemWidget::PlotItem));
    // The whole list is compared, so a second format beside the expected one fails too.
    EXPECT_EQ(formats(), QStringList{PlotItemWidget::plotItemDataType_});
    EXPECT_EQ(PlotItemWidget::getDataTypeOnClipboard(), PlotItemWidget::plotItemDataType_);

    toTree_ = treeOf(to_);
    toTree_->pastePlotItem(QGuiApplication::clipboard()->mimeData());
    ASSERT_EQ(to_->getDisplay()->size(), 1);
    PlotItem* pasted = to_->getDisplay()->get(0);
    EXPECT_NE(pasted, source);
    EXPECT_EQ(pasted->getPluginName(), QStringLiteral("clipitem"));
    // A different object with the same archive bytes: the range settings made in sourceItem() came
    // across with the payload.
    EXPECT_EQ(kelvor::saveToBuffer(*pasted), kelvor::saveToBuffer(*source));
    // The paste leaves the new item's row as the sole selection.
    const QList<QTreeWidgetItem*> selected = toTree_->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(PlotItemWidget::plotItemOf(selected.first()), pasted);
    // The source page is as it was.
    EXPECT_EQ(from_->getDisplay()->size(), 1);
}

TEST_F(Clipboard, EachCopyLeavesOneType)
{
    sourceItem();
    fromTree_ = treeOf(from_);
    // The plot item comes first and again last, so its type is seen both on a cleared clipboard
    // and replacing the legend's.
    const struct {
        int kind;
        void (PlotItemWidget::*copy)(QTreeWidgetItem*);
        const QString* type;
    } copies[] = {
        {PlotItemWidget::PlotItem, &PlotItemWidget::copyPlotItem, &PlotItemWidget::plotItemDataType_},
        {PlotItemWidget::Range, &PlotItemWidget::copyRange, &PlotItemWidget::rangeDataType_},
        {PlotItemWidget::Legend, &PlotItemWidget::copyLegend, &PlotItemWidget::legendDataType_},
        {PlotItemWidget::PlotItem, &PlotItemWidget::copyPlotItem, &PlotItemWidget::plotItemDataType_},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE(c.type->toStdString());
        QTreeWidgetItem* entry = row(fromTree_, c.kind);
        // The row is handed straight to the copy method, so a missing one must stop the test here.
        ASSERT_TRUE(entry);
        (fromTree_->*c.copy)(entry);
        EXPECT_EQ(formats(), QStringList{*c.type});
        // A copy asked of an entry of another kind changes nothing.
        (fromTree_->*c.copy)(row(fromTree_, c.kind == PlotItemWidget::Legend ? PlotItemWidget::Range
                                                                              : PlotItemWidget::Legend));
        // The legend copy was just given the range row, and the other copies the legend row. After
        // a range copy, for example, the clipboard must still hold the range type alone.
        EXPECT_EQ(formats(), QStringList{*c.type});
    }
}

TEST_F(Clipboard, AnUnknownTypeFailsAndAddsNothing)
{
    sourceItem();
    fromTree_ = treeOf(from_);
    fromTree_->copyPlotItem(row(fromTree_, PlotItemWidget::PlotItem));
    // The copy is made while the type is still registered, so only the paste meets a registry
    // without it.
    PlotItemRegistry empty;
    PlotItemRegistry::global_ = &empty;
    toTree_ = treeOf(to_);
    EXPECT_EQ(QString::fromStdString(kelvor::test::errorOf<Exception>(
                  [&]() { toTree_->pastePlotItem(QGuiApplication::clipboard()->mimeData()); })),
              QStringLiteral("PlotItem clipitem not recognized, perhaps not loaded."));
    EXPECT_EQ(to_->getDisplay()->size(), 0);
    // The local registry is destroyed when the test body ends, before TearDown() deletes the
    // trees, so the global must stop pointing at it here.
    PlotItemRegistry::global_ = &registry_;
}

TEST_F(Clipboard, TheLegendGoesOnlyWhereThereIsOne)
{
    fromTree_ = treeOf(from_);
    // Set on the source page alone, so finding it on the other page at the end shows that the
    // payload carried it.
    from_->getProperties()->getLegend()->setPlacement(Legend::LegendFloat);
    fromTree_->copyLegend(row(fromTree_, PlotItemWidget::Legend));
    ASSERT_EQ(formats(), QStringList{PlotItemWidget::legendDataType_});
    toTree_ = treeOf(to_);
    // A widget gets the keyboard focus only while its window is the active one, so the window is
    // activated before setFocus(), and both come before canPaste() is asked.
    QApplication::setActiveWindow(toTree_);
    toTree_->setFocus();
    EXPECT_TRUE(toTree_->canPaste());
    toTree_->pasteLegend(QGuiApplication::clipboard()->mimeData());
    EXPECT_EQ(to_->getProperties()->getLegend()->getPlacement(), Legend::LegendFloat);
}

// Damaged payloads: the paste fails with the archive's error and nothing changes.
TEST_F(Clipboard, DamagedPayloadsChangeNothing)
{
    ClipItem* source = sourceItem();
    fromTree_ = treeOf(from_);
    toTree_ = treeOf(to_);
    auto* target = new ClipItem;
    to_->add(target);
    // The target was added after this tree was built, so the rows are made again; row() could
    // otherwise miss its range entry.
    toTree_->regenerate();
    toTree_->expandAll();

    const struct {
        const char* what;
        int kind;
        void (PlotItemWidget::*copy)(QTreeWidgetItem*);
        const QString* type;
    } kinds[] = {
        {"plot item", PlotItemWidget::PlotItem, &PlotItemWidget::copyPlotItem, &PlotItemWidget::plotItemDataType_},
        {"range", PlotItemWidget::Range, &PlotItemWidget::copyRange, &PlotItemWidget::rangeDataType_},
        {"legend", PlotItemWidget::Legend, &PlotItemWidget::copyLegend, &PlotItemWidget::legendDataType_},
    };
    const struct {
        // Each damage works on the good bytes and returns a new array, so the same good payload
        // serves the next one.
        const char* what;
        std::function<QByteArray(const QByteArray&)> damage;
    } damages[] = {
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"truncated", [](const QByteArray& p) { return p.left(p.size() / 2); }},
        {"garbled", [](const QByteArray& p) {
             // Keeps the length and both ends and overwrites the middle third: of 90 bytes,
             // numbers 30 to 59 become '#'.
             QByteArray g = p;
             for (int i = g.size() / 3; i < 2 * g.size() / 3; ++i)
                 g[i] = '#';
             return g;
         }},
        {"cut with a long tail", [](const QByteArray& p) { return p.left(p.size() / 2) + QByteArray(1 << 20, '9'); }},
    };
    for (const auto& k : kinds) {
        (fromTree_->*k.copy)(row(fromTree_, k.kind));
        // Taken right after the copy, because put() replaces the clipboard's content for each
        // damage below.
        const QByteArray good = payload(*k.type);
        // An empty payload would make the truncated and garbled cases the same as the empty one.
        ASSERT_FALSE(good.isEmpty()) << k.what;
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(k.what) + ", " + d.what);
            // Taken afresh for each damage, so a change made by one case is not reported again by
            // the next.
            const QByteArray itemBefore = kelvor::saveToBuffer(*target);
            const QByteArray legendBefore = kelvor::saveToBuffer(*to_->getProperties()->getLegend());
            const QMimeData* data = put(*k.type, d.damage(good));
            // Stays false when the paste returns normally, so a damaged payload that is quietly
            // accepted fails the check as well.
            bool failed = false;
            try {
                if (k.kind == PlotItemWidget::PlotItem)
                    toTree_->pastePlotItem(data);
                else if (k.kind == PlotItemWidget::Range)
                    toTree_->pasteRange(row(toTree_, PlotItemWidget::Range), data);
                else
                    toTree_->pasteLegend(data);
            } catch (const std::exception&) {
                failed = true;
            }
            EXPECT_TRUE(failed);
            // The one item is the target: a failed plot item paste must not leave a partly read
            // item on the page.
            EXPECT_EQ(to_->getDisplay()->size(), 1);
            EXPECT_EQ(kelvor::saveToBuffer(*target), itemBefore);
            EXPECT_EQ(kelvor::saveToBuffer(*to_->getProperties()->getLegend()), legendBefore);
        }
    }
    // The good range payload still pastes.
    fromTree_->copyRange(row(fromTree_, PlotItemWidget::Range));
    // Pasted into the same target that went through the failed pastes. Its range is the only one
    // on the page, so row() finds that entry.
    toTree_->pasteRange(row(toTree_, PlotItemWidget::Range), QGuiApplication::clipboard()->mimeData());
    EXPECT_TRUE(target->getRange()->getUnion());
    EXPECT_EQ(kelvor::saveToBuffer(*target->getRange()), kelvor::saveToBuffer(*source->getRange()));
}

} // namespace plotitemclipboard_test

// The plot dialogs' base and list widgets, offscreen: the signals of plain, Shift and Ctrl
// presses in both selection modes, the double-clicked item left unselected, the "Remove" menu
// (none over empty space), the frame lines, the header look and the always-selected header.
#include "guilib/src/plotitembasedlg.h"
#include "guilib/src/qheaderviewselected.h"
#include "guilib/src/selectionlistwidget.h"

#include "viewframe/tests/widgetsuite.h"

#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOptionHeader>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kelvorxd::AddItemListWidget;
using kelvorxd::PlotItemBaseDlg;
using kelvorxd::QHeaderViewSelected;
using kelvorxd::SelectionListWidget;

namespace {

// Sends synthetic mouse, menu and paint events to the plot dialogs' list and header widgets and
// checks the signals, selection states and style options that follow. Lists are shown first
// because row positions come from the laid-out view, and events go to the viewport, where item
// views receive them. A popup menu blocks the code that opened it, so the menu test arranges its
// answer with a timer beforehand. Header painting is observed through a recording style instead of
// by comparing pixels.
class PlotItemBaseDlgTest : public viewframetest::WidgetSuite {};

// Makes the base dialog's inherited helpers callable from the tests. They are called through the
// class name, so no dialog has to be built.
class OpenBaseDlg : public PlotItemBaseDlg {
public:
    OpenBaseDlg() : PlotItemBaseDlg(QStringLiteral("Base"), nullptr) {}
    using PlotItemBaseDlg::horzFrame;
    using PlotItemBaseDlg::setHeaderViewProperties;
    using PlotItemBaseDlg::vertFrame;
};

void send(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::KeyboardModifiers modifiers)
{
    // Qt reports the buttons still held after the event: left for a press or double click, none
    // for a release. The button that caused the event is left in each case.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons, modifiers);
    // Delivered synchronously, so signals and selection can be checked as soon as send() returns.
    QApplication::sendEvent(target, &event);
}

// A list of three rows, shown so that rows have places.
std::unique_ptr<SelectionListWidget> threeRows()
{
    // Has no parent, so the returned pointer is the sole owner.
    auto list = std::make_unique<SelectionListWidget>(nullptr);
    list->addItems({"a", "b", "c"});
    list->resize(200, 200);
    list->show();
    return list;
}

QPoint rowCentre(const QListWidget& list, int row)
{
    // In viewport coordinates, which is what send() needs when its target is the viewport. The row
    // must exist.
    return list.visualItemRect(list.item(row)).center();
}

} // namespace

TEST_F(PlotItemBaseDlgTest, PressSignals)
{
    // Shift or Ctrl gives one newSelection in both modes. A plain press gives singleSelection in
    // single mode and no signal in multi mode.
    const struct {
        const char* name;
        QAbstractItemView::SelectionMode mode;
        Qt::KeyboardModifiers modifiers;
        int single;
        int fresh;
    } cases[] = {
        {"multi, plain", QAbstractItemView::MultiSelection, Qt::NoModifier, 0, 0},
        {"multi, shift", QAbstractItemView::MultiSelection, Qt::ShiftModifier, 0, 1},
        {"multi, ctrl", QAbstractItemView::MultiSelection, Qt::ControlModifier, 0, 1},
        {"single, plain", QAbstractItemView::SingleSelection, Qt::NoModifier, 1, 0},
        {"single, shift", QAbstractItemView::SingleSelection, Qt::ShiftModifier, 0, 1},
        {"single, ctrl", QAbstractItemView::SingleSelection, Qt::ControlModifier, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, so no selection carries over.
        auto list = threeRows();
        // Checks the mode the widget starts in before the case replaces it.
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::MultiSelection);
        list->setSelectionMode(c.mode);
        // The spies start after the mode is set, so they count what the clicks cause and nothing
        // from the preparation.
        QSignalSpy single(list.get(), &SelectionListWidget::singleSelection);
        QSignalSpy fresh(list.get(), &SelectionListWidget::newSelection);
        send(list->viewport(), QEvent::MouseButtonPress, rowCentre(*list, 1), c.modifiers);
        send(list->viewport(), QEvent::MouseButtonRelease, rowCentre(*list, 1), c.modifiers);
        EXPECT_EQ(single.count(), c.single);
        EXPECT_EQ(fresh.count(), c.fresh);
        // A right press starts no selection in any mode.
        QMouseEvent right(QEvent::MouseButtonPress, rowCentre(*list, 0), Qt::RightButton, Qt::RightButton,
                          c.modifiers);
        QApplication::sendEvent(list->viewport(), &right);
        // Counts cannot go down, so an unchanged sum means that neither signal fired again.
        EXPECT_EQ(single.count() + fresh.count(), c.single + c.fresh);
    }
}

TEST_F(PlotItemBaseDlgTest, DoubleClickLeavesItemUnselected)
{
    for (const bool selectedBefore : {false, true}) {
        SCOPED_TRACE(selectedBefore ? "selected before" : "unselected before");
        auto list = threeRows();
        list->item(2)->setSelected(selectedBefore);
        // Row 0 is a witness: it has to stay selected, which shows that the double click clears
        // its own row and not the whole selection.
        list->item(0)->setSelected(true);
        bool selectedWhenReacting = !selectedBefore;
        // The count matters because selectedWhenReacting starts at the expected value; without it,
        // a slot that did not run would go unnoticed.
        int reactions = 0;
        QObject::connect(list.get(), &QListWidget::itemDoubleClicked, [&](QListWidgetItem* item) {
            ++reactions;
            selectedWhenReacting = item->isSelected();
        });
        const QPoint at = rowCentre(*list, 2);
        // The order in which Qt delivers a double click: press, release, double click, release.
        // With row 2 unselected at first, the press selects it, the slot sees it selected, and it
        // is unselected again at the end.
        send(list->viewport(), QEvent::MouseButtonPress, at, Qt::NoModifier);
        send(list->viewport(), QEvent::MouseButtonRelease, at, Qt::NoModifier);
        send(list->viewport(), QEvent::MouseButtonDblClick, at, Qt::NoModifier);
        send(list->viewport(), QEvent::MouseButtonRelease, at, Qt::NoModifier);
        EXPECT_EQ(reactions, 1);
        // The first press toggled the row, and the dialog saw that state.
        EXPECT_EQ(selectedWhenReacting, !selectedBefore);
        EXPECT_FALSE(list->item(2)->isSelected());
        EXPECT_TRUE(list->item(0)->isSelected());
        // A later single click selects again as usual.
        send(list->viewport(), QEvent::MouseButtonPress, at, Qt::NoModifier);
        send(list->viewport(), QEvent::MouseButtonRelease, at, Qt::NoModifier);
        // The row was left unselected, so one ordinary click in multi mode has to select it;
        // nothing from the double click may linger.
        EXPECT_TRUE(list->item(2)->isSelected());
    }
}

TEST_F(PlotItemBaseDlgTest, RemoveMenu)
{
    const struct {
        const char* name;
        bool overItem;
        bool choose;
        bool menu;
        int removed;
    } cases[] = {
        {"empty space", false, true, false, 0},
        {"item, Remove chosen", true, true, true, 1},
        {"item, menu closed", true, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddItemListWidget list(nullptr);
        list.addItems({"a", "b"});
        list.resize(200, 200);
        list.show();
        std::vector<QListWidgetItem*> removed;
        QObject::connect(&list, &AddItemListWidget::removeFromAddList,
                         [&](QListWidgetItem* item) { removed.push_back(item); });
        // The two short rows end well above y = 180 in the 200 pixel high list, so that point lies
        // over empty space.
        const QPoint at = c.overItem ? rowCentre(list, 1) : QPoint(100, 180);
        QStringList texts;
        QPoint menuAt;
        bool menuSeen = false;
        // Armed before the event is sent, because an open menu holds up sendEvent() until it
        // closes. The timer then fires inside the menu's own event loop.
        QTimer::singleShot(0, [&]() {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Over empty space no menu opens, and the timer fires in processEvents() below and
            // finds no popup.
            if (!menu)
                return;
            menuSeen = true;
            menuAt = menu->pos();
            for (QAction* a : menu->actions())
                texts << a->text();
            if (c.choose && !menu->actions().isEmpty()) {
                // The entry is made current first, so that Return triggers it as a user's key
                // press would.
                menu->setActiveAction(menu->actions().front());
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                // Closing without a choice lets the blocked call return, and no signal may follow.
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
        // Lets the timer run in the case without a menu, while the locals it refers to still
        // exist.
        QApplication::processEvents();
        EXPECT_EQ(menuSeen, c.menu);
        if (c.menu) {
            EXPECT_EQ(texts, QStringList({"Remove"}));
            // The menu opens five pixels right of and below the click, measured in global
            // coordinates.
            EXPECT_EQ(menuAt, list.viewport()->mapToGlobal(at) + QPoint(5, 5));
        }
        // Stops the test on a mismatch, since front() below needs an element.
        ASSERT_EQ(int(removed.size()), c.removed);
        if (c.removed) {
            // The signal names the item under the click, and that item is still row 1 afterwards:
            // the widget reports the wish and leaves the removal to the receiver.
            EXPECT_EQ(removed.front(), list.item(1));
        }
    }
}

TEST_F(PlotItemBaseDlgTest, FrameLines)
{
    const struct {
        bool vertical;
        int left;
        int right;
    } cases[] = {{true, 0, 2}, {true, 2, 0}, {false, 0, 0}, {false, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertical << " " << c.left << " " << c.right);
        // The frames come without a parent, so the test takes ownership here.
        std::unique_ptr<QFrame> frame(c.vertical ? OpenBaseDlg::vertFrame(c.left, c.right)
                                                 : OpenBaseDlg::horzFrame(c.left, c.right));
        EXPECT_EQ(frame->parent(), nullptr);
        EXPECT_EQ(frame->frameShape(), c.vertical ? QFrame::VLine : QFrame::HLine);
        EXPECT_EQ(frame->frameShadow(), QFrame::Plain);
        const QMargins m = frame->contentsMargins();
        // The two arguments become the left and right margins for both directions; top and bottom
        // stay zero.
        EXPECT_EQ(std::vector<int>({m.left(), m.top(), m.right(), m.bottom()}),
                  std::vector<int>({c.left, 0, c.right, 0}));
    }
}

TEST_F(PlotItemBaseDlgTest, HeaderProperties)
{
    QHeaderView header(Qt::Horizontal);
    QFont font = header.font();
    // A set font size, so that the height checked at the end has to follow the header's own font.
    font.setPointSize(20);
    header.setFont(font);
    OpenBaseDlg::setHeaderViewProperties(&header);
    EXPECT_TRUE(header.stretchLastSection());
    EXPECT_EQ(header.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(header.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(header.defaultAlignment(), Qt::AlignLeft);
    // The conversion cuts off the fraction: a line spacing of 31 gives 58.9 and so a height of 58.
    EXPECT_EQ(header.maximumHeight(), int(QFontMetrics(font).lineSpacing() * 1.9));
}

namespace {

// Records the header option of every section drawn.
class HeaderRecorder : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // A header view draws each section through this control, so one entry is kept per section.
        // The call is then passed on to the base style, so painting goes on as usual.
        if (element == CE_Header)
            if (const auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option))
                seen_.push_back({h->section, h->state, h->position, h->selectedPosition, h->text});
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Copies of the option's fields, because the option itself is valid only during the drawing
    // call.
    struct Seen {
        int section;
        QStyle::State state;
        QStyleOptionHeader::SectionPosition position;
        QStyleOptionHeader::SelectedPosition selected;
        QString text;
    };
    // Mutable because drawControl() is const.
    mutable std::vector<Seen> seen_;
};

} // namespace

TEST_F(PlotItemBaseDlgTest, HeaderPaintedSelected)
{
    // A lone section has a position of its own; with three, the first, middle and last differ.
    // Both cases must look selected throughout.
    const struct {
        QStringList labels;
        std::vector<QStyleOptionHeader::SectionPosition> positions;
    } cases[] = {
        {{"Contents"}, {QStyleOptionHeader::OnlyOneSection}},
        {{"A", "B", "C"}, {QStyleOptionHeader::Beginning, QStyleOptionHeader::Middle, QStyleOptionHeader::End}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels.join(",").toStdString());
        QStandardItemModel model(0, int(c.labels.size()));
        model.setHorizontalHeaderLabels(c.labels);
        QHeaderViewSelected header(Qt::Horizontal, nullptr);
        // setStyle() does not take ownership, so the test deletes the recorder itself at the end
        // of the pass.
        auto* recorder = new HeaderRecorder;
        header.setStyle(recorder);
        header.setModel(&model);
        header.resize(300, 30);
        // Three sections of 100 fill the width of 300 exactly, so all of them lie in the painted
        // area.
        for (int i = 0; i < model.columnCount(); ++i)
            header.resizeSection(i, 100);
        QImage image(300, 30, QImage::Format_ARGB32);
        // Paints into the image at once, without showing the header on screen.
        header.render(&image);
        // Has to hold before the loop below, which indexes the recorded sections by the expected
        // ones.
        ASSERT_EQ(recorder->seen_.size(), c.positions.size());
        for (size_t i = 0; i < c.positions.size(); ++i) {
            const auto& seen = recorder->seen_[i];
            EXPECT_TRUE(seen.state & QStyle::State_Selected);
            EXPECT_TRUE(seen.state & QStyle::State_Enabled);
            EXPECT_EQ(seen.position, c.positions[i]);
            // Each section claims selected neighbours on both sides, even the first, the last and
            // a lone one.
            EXPECT_EQ(seen.selected, QStyleOptionHeader::NextAndPreviousAreSelected);
            EXPECT_EQ(seen.text, c.labels[seen.section]);
        }
        // The header goes back to the default style before the recorder is deleted, so it does not
        // keep a dangling pointer.
        header.setStyle(nullptr);
        delete recorder;
    }
}

// The check list, offscreen: the title row, ticked rows and the overall state, presses, keys
// typed into the open list, rows removed by combo-box index, the wheel over the closed box,
// the minimum width and the delegate's highlight.
#include "guilib/src/checklist.h"

#include "viewframe/tests/widgetsuite.h"

#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyledItemDelegate>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>

using kelvorxd::CheckList;

namespace {

class CheckListTest : public viewframetest::WidgetSuite {};

// The tick of each check row from top to bottom. Row 0 is the title and is skipped, so entry i
// belongs to model row i + 1.
QList<Qt::CheckState> states(const CheckList& list)
{
    QList<Qt::CheckState> out;
    for (int r = 1; r < list.checkModel()->rowCount(); ++r)
        out << list.checkModel()->item(r)->checkState();
    return out;
}

} // namespace

TEST_F(CheckListTest, RowsAndPresses)
{
    CheckList list(QStringLiteral("Codes"), nullptr);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.currentText(), "Codes");
    // The title takes up row 0 of the model and is disabled, so a new list has a count of 1 but no
    // check rows.
    EXPECT_FALSE(list.checkModel()->item(0)->isEnabled());
    EXPECT_TRUE(list.checked().isEmpty());
    EXPECT_TRUE(list.all().isEmpty());
    // The overall state is 0 with no row ticked, 1 with some, 2 with all, and 3 when there are no
    // check rows or one is partly ticked.
    EXPECT_EQ(list.globalCheckState(), 3);
    // Clears the minimum, so that the bound checked below comes from the added rows alone: three
    // rows at 15 pixels each make 45.
    list.setMinimumWidth(0);
    list.addCheckItem("P", "p", Qt::Checked);
    list.addCheckItem("Q", "q", Qt::Unchecked);
    list.addCheckItem("R", "r", Qt::Checked);
    EXPECT_EQ(list.checked(), QStringList({"p", "r"}));
    EXPECT_EQ(list.all(), QStringList({"p", "q", "r"}));
    EXPECT_EQ(list.globalCheckState(), 1);
    EXPECT_GE(list.minimumWidth(), 45);
    QSignalSpy changed(&list, &CheckList::globalCheckStateChanged);
    // Model row 2 is Q, the only unticked row. The first press ticks it and the state goes from 1
    // to 2; the second press unticks it again.
    list.itemPressed(list.checkModel()->index(2, 0));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list.globalCheckState(), 2);
    list.itemPressed(list.checkModel()->index(2, 0));
    EXPECT_EQ(list.checked(), QStringList({"p", "r"}));
    // A press on the title is ignored: the count stays at the 2 signals from the presses on Q.
    list.itemPressed(list.checkModel()->index(0, 0));
    EXPECT_EQ(changed.count(), 2);
}

// Each case builds a fresh list, checks its state, then presses the first check row. A press
// unticks a ticked row and ticks an unticked or partly ticked one, so {partly, ticked} goes from 3
// to 2.
TEST_F(CheckListTest, OverallState)
{
    const struct {
        const char* name;
        QList<Qt::CheckState> rows;
        int state;
        // The state after a press on the first row.
        int pressed;
    } cases[] = {
        {"all ticked", {Qt::Checked, Qt::Checked}, 2, 1},
        {"none ticked", {Qt::Unchecked, Qt::Unchecked}, 0, 1},
        {"both kinds", {Qt::Unchecked, Qt::Checked}, 1, 2},
        {"a partly ticked row", {Qt::Checked, Qt::PartiallyChecked}, 3, 3},
        {"a partly ticked row pressed", {Qt::PartiallyChecked, Qt::Checked}, 3, 2},
        {"one partly ticked row", {Qt::PartiallyChecked}, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckList list(QStringLiteral("Codes"), nullptr);
        for (int i = 0; i < c.rows.size(); ++i)
            list.addCheckItem(QString::number(i), QString::number(i), c.rows[i]);
        EXPECT_EQ(list.globalCheckState(), c.state);
        QSignalSpy changed(&list, &CheckList::globalCheckStateChanged);
        list.itemPressed(list.checkModel()->index(1, 0));
        EXPECT_EQ(list.globalCheckState(), c.pressed);
        // One signal is expected for each press even if the state keeps its value, as in the case
        // that goes from 3 to 3. The assertion also guards the at(0) below.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toInt(), c.pressed);
    }
}

TEST_F(CheckListTest, KeysInTheOpenListChangeNothing)
{
    CheckList list(QStringLiteral("Codes"), nullptr);
    list.addCheckItem("Alpha", "a", Qt::Checked);
    list.addCheckItem("Beta", "b", Qt::Unchecked);
    list.addCheckItem("Gamma", "c", Qt::Checked);
    list.show();
    list.showPopup();
    QAbstractItemView* view = list.view();
    ASSERT_TRUE(view->isVisible());
    // Puts the view's current row on Beta, in the middle, so that a key moving up or down, or a
    // typed G for Gamma, would show as a changed row.
    view->setCurrentIndex(list.checkModel()->index(2, 0));
    const QList<Qt::CheckState> before = states(list);
    QSignalSpy changed(&list, &CheckList::globalCheckStateChanged);
    QSignalSpy activated(&list, qOverload<int>(&QComboBox::activated));
    // Typed keys, through the window system: while the list is open they go to the list.
    for (const Qt::Key key :
         {Qt::Key_Space, Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown,
          Qt::Key_G, Qt::Key_B, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(list.windowHandle(), key);
        // In a standard combo box Return and Enter close the open list. It must still be open
        // after each key, or the following keys would not reach it.
        ASSERT_TRUE(view->isVisible()) << key;
    }
    // The select key, which the test's key simulation cannot type, straight to the list.
    QKeyEvent select(QEvent::KeyPress, Qt::Key_Select, Qt::NoModifier);
    QApplication::sendEvent(view, &select);
    EXPECT_EQ(states(list), before);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(activated.count(), 0);
    // The box's current index and the view's current row are separate: the box stays on the title
    // at 0 while the view stays on row 2.
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(view->currentIndex().row(), 2);
    list.hidePopup();
}

TEST_F(CheckListTest, RemovingRowsByComboIndex)
{
    CheckList list(QStringLiteral("Codes"), nullptr);
    list.addCheckItem("A", "a", Qt::Checked);
    list.addCheckItem("B", "b", Qt::Unchecked);
    list.addCheckItem("C", "c", Qt::Checked);
    list.addCheckItem("D", "d", Qt::Unchecked);
    // Check row i of all() is combo-box index i + 1.
    list.removeItem(int(list.all().indexOf("b")) + 1);
    EXPECT_EQ(list.all(), QStringList({"a", "c", "d"}));
    EXPECT_EQ(list.checked(), QStringList({"a", "c"}));
    // Ticked a and c with unticked d give the mixed state 1. Once d is removed, only ticked rows
    // are left and the state becomes 2.
    EXPECT_EQ(list.globalCheckState(), 1);
    list.removeItem(int(list.all().indexOf("d")) + 1);
    EXPECT_EQ(list.all(), QStringList({"a", "c"}));
    EXPECT_EQ(list.globalCheckState(), 2);
    // The same index twice: removing a moves c up to index 1. The title at index 0 remains.
    list.removeItem(1);
    list.removeItem(1);
    EXPECT_TRUE(list.all().isEmpty());
    EXPECT_EQ(list.globalCheckState(), 3);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.itemText(0), "Codes");
}

TEST_F(CheckListTest, TheWheelKeepsTheCurrentRow)
{
    CheckList list(QStringLiteral("Codes"), nullptr);
    for (const char* t : {"A", "B", "C", "D"})
        list.addCheckItem(t, t, Qt::Unchecked);
    // A row in the middle leaves room to move both ways. The spy is made after this call, so this
    // change is not counted.
    list.setCurrentIndex(2);
    QSignalSpy current(&list, qOverload<int>(&QComboBox::currentIndexChanged));
    const QPointF at(list.width() / 2.0, list.height() / 2.0);
    // A usual wheel notch is 120 units, so these are one notch each way, then three one way and
    // four the other.
    for (const int delta : {120, -120, 360, -480}) {
        QWheelEvent wheel(at, list.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The flag is cleared first, so that finding it set afterwards shows the event was taken
        // in delivery.
        wheel.setAccepted(false);
        QApplication::sendEvent(&list, &wheel);
        EXPECT_TRUE(wheel.isAccepted()) << delta;
    }
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_EQ(current.count(), 0);
}

TEST_F(CheckListTest, EveryRowWidensTheMinimum)
{
    CheckList list(QStringLiteral("Codes"), nullptr);
    list.setMinimumWidth(0);
    const QString widest = QStringLiteral("Wide");
    // The widest text comes first, so the narrower rows after it must add width too: four rows at
    // 15 pixels each give the 60 expected beyond the text.
    for (const QString& t : {widest, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        list.addCheckItem(t, t, Qt::Checked);
    EXPECT_GE(list.minimumWidth(), list.fontMetrics().horizontalAdvance(widest) + 60);
    // A width set larger by the owner is a floor too.
    CheckList wide(QStringLiteral("Codes"), nullptr);
    wide.setMinimumWidth(300);
    wide.addCheckItem("x", "x", Qt::Checked);
    // The owner's 300 plus 15 for the one added row.
    EXPECT_EQ(wide.minimumWidth(), 315);
}

// The current row's highlight leaves the check box out: the delegate paints as the standard
// one does with show-decoration-selected off, whatever the option says.
TEST_F(CheckListTest, TheDelegateKeepsTheHighlightOffTheCheckBox)
{
    CheckList list(QStringLiteral("Codes"), nullptr);
    list.addCheckItem("Alpha", "a", Qt::Checked);
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    ASSERT_NE(fusion, nullptr);
    QWidget host;
    // A widget does not take ownership of its style. The host is declared after the style, so it
    // is destroyed before it.
    host.setStyle(fusion.get());
    const QModelIndex index = list.checkModel()->index(1, 0);
    QStyledItemDelegate standard;
    // Paints the row with the given delegate on a fresh white image, so that two results can be
    // compared pixel by pixel.
    const auto paint = [&](const QAbstractItemDelegate& delegate, bool decorationSelected) {
        QStyleOptionViewItem option;
        option.initFrom(&host);
        option.widget = &host;
        option.rect = QRect(0, 0, 120, 20);
        option.state |= QStyle::State_Selected | QStyle::State_Enabled | QStyle::State_Active;
        // Set after initFrom(), so that the case's value is the one in force.
        option.showDecorationSelected = decorationSelected;
        QImage image(120, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        return image;
    };
    QAbstractItemDelegate* own = list.itemDelegate();
    ASSERT_NE(own, nullptr);
    const QImage off = paint(standard, false);
    // If the style drew both settings alike, the comparisons below would pass whatever the list's
    // delegate did.
    ASSERT_NE(off, paint(standard, true)) << "the style draws both the same";
    EXPECT_EQ(paint(*own, true), off);
    EXPECT_EQ(paint(*own, false), off);
}

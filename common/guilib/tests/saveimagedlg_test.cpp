// The Save Image As dialog, offscreen, with the settings redirected: the size pairs, the
// two-way bindings of the spin boxes with their clamping, the file name per filter, and the
// settings that every dialog writes when it goes and the next one reads.
#include "guilib/src/saveimagedlg.h"

#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

using namespace kelvorxd;

namespace {

// Builds the dialog directly and compares its getters, its child widgets and the stored settings.
// Data goes in through store(), which has to run before a dialog is constructed, or through the
// setters and spin boxes; it comes out through getSize() and, once the dialog is destroyed,
// through stored(). QSettings is the state that tests and dialogs share, so the fixture and
// several loops clear it before seeding a new case. The spin boxes are found by the start of their
// tooltips, so changing those texts breaks the lookups.
const QString png = QString::fromLatin1(pngFilter);
const QString bmp = QString::fromLatin1(bmpFilter);

// Returns the first spin box whose tooltip starts with the given text, or null when none does. The
// null result is used as a check: it shows that the normal mode has no offset box.
QSpinBox* spin(const SaveImageDlg& d, const char* tipStart)
{
    for (QSpinBox* s : d.findChildren<QSpinBox*>())
        if (s->toolTip().startsWith(QLatin1String(tipStart)))
            return s;
    return nullptr;
}
QSpinBox* widthBox(const SaveImageDlg& d) { return spin(d, "Width"); }
QSpinBox* heightBox(const SaveImageDlg& d) { return spin(d, "Height"); }
QSpinBox* offsetBox(const SaveImageDlg& d) { return spin(d, "Plot offset"); }

// A missing key gives an invalid QVariant, which reads as 0, false or an empty string, so a
// comparison with a non-zero value also proves that the key was written.
QVariant stored(const char* key)
{
    QSettings s;
    return s.value(QStringLiteral("PlotModule/Bitmap Output/") + QLatin1String(key));
}
void store(const char* key, const QVariant& value)
{
    QSettings s;
    s.setValue(QStringLiteral("PlotModule/Bitmap Output/") + QLatin1String(key), value);
}

class SaveImageDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("saveimagedlg_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    // A dialog writes its settings when it is destroyed, so without this the last dialog of one
    // test would set the starting values of the next.
    void SetUp() override { QSettings().clear(); }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
};

TEST_F(SaveImageDlgTest, SizePairsPerWindowAspectAndDefinition)
{
    // The ratio is width over height, and the derived side is rounded: 3800 / 0.333 = 11411.4
    // gives 11411, and 333 / (4/3) = 249.75 gives 250. The custom aspect reports 0.0 because its
    // two sides are independent.
    const struct {
        QSize window;
        int aspect;
        bool hd;
        QSize size;
        double ratio;
    } cases[] = {
        {{1000, 500}, 0, false, {1000, 500}, 2.0},   {{1000, 500}, 0, true, {3800, 1900}, 2.0},
        {{1000, 500}, 1, false, {1000, 750}, 4.0 / 3.0}, {{1000, 500}, 1, true, {3800, 2850}, 4.0 / 3.0},
        {{1000, 500}, 2, false, {1024, 768}, 0.0},   {{1000, 500}, 2, true, {3800, 2850}, 0.0},
        {{333, 1000}, 0, true, {3800, 11411}, 0.333}, {{333, 1000}, 1, false, {333, 250}, 4.0 / 3.0},
    };
    for (const auto& c : cases) {
        // The dialog of the previous turn wrote its pairs as it was destroyed; they would replace
        // the defaults that this row expects.
        QSettings().clear();
        store("aspect type", c.aspect);
        store("high definition", c.hd);
        SaveImageDlg d(c.window, nullptr, false);
        EXPECT_EQ(d.getSize(), c.size) << c.window.width() << " " << c.aspect << " " << c.hd;
        EXPECT_EQ(d.sizeFromSettings(), c.size);
        // Starts as null so that the check below proves sizeAndRatio() set it. It then points at
        // the dialog's current pair, not at a copy made by the caller.
        QSize* member = nullptr;
        EXPECT_DOUBLE_EQ(d.sizeAndRatio(&member), c.ratio);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(*member, c.size);
        // The spin boxes show the pair, clamped to their range.
        EXPECT_EQ(widthBox(d)->value(), std::clamp(c.size.width(), 16, 10240));
        // The 11411 row separates the two values: the box stops at 10240 while getSize() still
        // reports 11411.
        EXPECT_EQ(heightBox(d)->value(), std::clamp(c.size.height(), 16, 10240));
    }
}

TEST_F(SaveImageDlgTest, ControlsAndDefaults)
{
    SaveImageDlg d(QSize(1000, 500), nullptr, false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Save Image As"));
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(d.nameFilters(), (QStringList{png, bmp}));
    EXPECT_EQ(d.selectedNameFilter(), png);
    EXPECT_EQ(d.getAspectType(), SaveImageDlg::WindowsAspect);
    EXPECT_TRUE(d.highDefinition());
    EXPECT_EQ(d.getOffset(), 4);
    auto* group = d.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    int row = -1, column = -1, rows = 0, columns = 0;
    // Qt reports row before column, while QRect takes x before y, hence the swapped order below.
    // The group starts in column 1 of row 4 and spans the remaining columns, which is
    // columnCount() - 1.
    d.gridLayout()->getItemPosition(d.gridLayout()->indexOf(group), &row, &column, &rows, &columns);
    EXPECT_EQ(QRect(column, row, columns, rows), QRect(1, 4, d.gridLayout()->columnCount() - 1, 1));
    QSpinBox* w = widthBox(d);
    EXPECT_EQ(w->whatsThis(), w->toolTip());
    EXPECT_EQ(w->minimum(), 16);
    EXPECT_EQ(w->maximum(), 10240);
    EXPECT_EQ(w->singleStep(), 128);
    QWidget* next = w->nextInFocusChain(); // past the box's own editor
    while (next && w->isAncestorOf(next))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, heightBox(d));
    EXPECT_EQ(offsetBox(d), nullptr);
    // The order of the buttons matters: the first is the window aspect, checked by default, and
    // another test clicks the third to get the custom aspect.
    const auto radios = group->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 3);
    EXPECT_TRUE(radios[0]->isChecked());
    EXPECT_EQ(group->layout()->sizeConstraint(), QLayout::SetFixedSize);
}

TEST_F(SaveImageDlgTest, EditsDeriveTheOtherSideByTheAspect)
{
    // With 4/3, a width of 1025 gives 768.75, rounded to 769, and a height of 600 gives 800. The
    // window aspect here is 2, so 1200 gives 600. The custom aspect leaves the other side at its
    // default of 1024 or 768.
    const struct {
        int aspect;
        bool width; // edit the width (else the height)
        int value;
        QSize size;
    } cases[] = {
        {1, true, 1025, {1025, 769}}, {1, false, 600, {800, 600}},
        {0, true, 1200, {1200, 600}}, {0, false, 300, {600, 300}},
        {2, true, 1200, {1200, 768}}, {2, false, 100, {1024, 100}},
    };
    for (const auto& c : cases) {
        QSettings().clear();
        SaveImageDlg d(QSize(1000, 500), nullptr, false);
        // High definition is on by default and has pairs of its own, so without this the edits
        // would land in those and the untouched custom sides would be 3800 and 2850.
        d.setHighDefinition(false);
        d.setAspectType(c.aspect);
        (c.width ? widthBox(d) : heightBox(d))->setValue(c.value);
        EXPECT_EQ(d.getSize(), c.size) << c.aspect << " " << c.width;
        EXPECT_EQ(widthBox(d)->value(), c.size.width());
        EXPECT_EQ(heightBox(d)->value(), c.size.height());
    }
}

TEST_F(SaveImageDlgTest, AValueBeyondTheRangeComesBackClamped)
{
    // Window aspect 0.1: a width of 2000 asks for a height of 20000, which the height box
    // clamps to 10240; that height fixes the width at 1024.
    SaveImageDlg d(QSize(100, 1000), nullptr, false);
    d.setHighDefinition(false);
    widthBox(d)->setValue(2000);
    EXPECT_EQ(d.getSize(), QSize(1024, 10240));
    EXPECT_EQ(widthBox(d)->value(), 1024);
    EXPECT_EQ(heightBox(d)->value(), 10240);
    // The other way: a height of 16 asks for a width of 2, clamped to 16, giving 160.
    heightBox(d)->setValue(16);
    // The exact width is 1.6, which rounds to 2 before the clamp to 16; 16 / 0.1 then gives 160.
    // The box that was edited therefore ends at a value other than the one typed.
    EXPECT_EQ(d.getSize(), QSize(16, 160));
    EXPECT_EQ(heightBox(d)->value(), 160);
}

// Each combination of aspect and definition keeps its own pair. Switching shows another pair and
// leaves the earlier one as it was edited, which the return to 3000 x 1500 at the end proves.
TEST_F(SaveImageDlgTest, TogglesSwitchThePairs)
{
    SaveImageDlg d(QSize(1000, 500), nullptr, false);
    auto* hd = d.findChild<QCheckBox*>();
    ASSERT_NE(hd, nullptr);
    EXPECT_EQ(hd->text(), QStringLiteral("High Definition"));
    widthBox(d)->setValue(3000); // the high-definition window pair
    EXPECT_EQ(d.getSize(), QSize(3000, 1500));
    hd->click();
    EXPECT_FALSE(d.highDefinition());
    EXPECT_EQ(widthBox(d)->value(), 1000);
    EXPECT_EQ(heightBox(d)->value(), 500);
    d.findChild<QGroupBox*>()->findChildren<QRadioButton*>()[2]->click();
    EXPECT_EQ(d.getAspectType(), SaveImageDlg::CustomAspect);
    EXPECT_EQ(widthBox(d)->value(), 1024);
    hd->click();
    EXPECT_EQ(d.getSize(), QSize(3800, 2850));
    d.setAspectType(0);
    EXPECT_EQ(d.getSize(), QSize(3000, 1500)); // kept its edit
}

TEST_F(SaveImageDlgTest, FileNameGetsTheFilterExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The extension is appended unless the name already ends in it, compared with case. So
    // "plot.PNG" gains a second extension, and a name ending in the other filter's extension is
    // extended, not changed.
    const struct {
        QString filter;
        const char* name;
        const char* file;
    } cases[] = {
        {png, "plot", "plot.png"}, {png, "plot.png", "plot.png"}, {png, "plot.PNG", "plot.PNG.png"},
        {bmp, "plot", "plot.bmp"}, {bmp, "plot.png", "plot.png.bmp"},
    };
    for (const auto& c : cases) {
        SaveImageDlg d(QSize(100, 100), nullptr, false);
        d.setDirectory(dir.path());
        d.selectNameFilter(c.filter);
        d.selectFile(QString::fromLatin1(c.name));
        EXPECT_EQ(QFileInfo(d.getFile()).fileName(), QString::fromLatin1(c.file)) << c.name;
    }
}

TEST_F(SaveImageDlgTest, SettingsAreWrittenHoweverTheDialogEnds)
{
    enum End { Accept, Cancel, NeverShown };
    for (End end : {Accept, Cancel, NeverShown}) {
        QSettings().clear();
        {
            // The inner scope matters: the dialog has to be destroyed before the settings are
            // read. In the NeverShown case destruction is the sole event that can write them.
            SaveImageDlg d(QSize(1000, 500), nullptr, false);
            d.setAspectType(2);
            d.setHighDefinition(false);
            widthBox(d)->setValue(640);
            heightBox(d)->setValue(480);
            d.selectNameFilter(bmp);
            if (end != NeverShown) {
                // open() returns at once, unlike exec(), so the test can end the dialog itself on
                // the next line.
                d.open();
                // QFileDialog makes done() protected while QDialog has it public. The cast passes
                // the access check, and the virtual call still reaches the most derived override.
                static_cast<QDialog&>(d).done(end == Accept ? QDialog::Accepted : QDialog::Rejected);
            }
        }
        EXPECT_EQ(stored("custom size x").toInt(), 640) << end;
        EXPECT_EQ(stored("custom size y").toInt(), 480);
        // The edits were made with high definition off, so the high-definition custom pair is
        // written with its defaults.
        EXPECT_EQ(stored("hd custom size x").toInt(), 3800);
        EXPECT_EQ(stored("hd custom size y").toInt(), 2850);
        EXPECT_EQ(stored("aspect type").toInt(), 2);
        EXPECT_FALSE(stored("high definition").toBool());
        EXPECT_EQ(stored("selected filter").toString(), bmp);
        EXPECT_EQ(stored("multi offset").toInt(), 4);
        // The next dialog, in either mode, starts from them.
        for (bool windowOnly : {false, true}) {
            // This dialog writes the settings too when it goes. It changes nothing, so the second
            // turn reads the same values as the first.
            SaveImageDlg next(QSize(1000, 500), nullptr, windowOnly);
            EXPECT_EQ(next.getSize(), QSize(640, 480)) << windowOnly;
            EXPECT_EQ(next.selectedNameFilter(), bmp);
        }
    }
}

TEST_F(SaveImageDlgTest, StoredValuesOutsideWhatTheDialogOffers)
{
    store("selected filter", QStringLiteral("JPEG (*.jpg)"));
    store("aspect type", 2);
    store("high definition", false);
    // Only the width is stored; the missing height falls back to the default of 768.
    store("custom size x", 20000);
    {
        SaveImageDlg d(QSize(1000, 500), nullptr, false);
        EXPECT_EQ(d.selectedNameFilter(), png);
        EXPECT_EQ(d.getSize(), QSize(20000, 768)); // as stored; the box shows it clamped
        EXPECT_EQ(widthBox(d)->value(), 10240);
    }
    // Stored after the previous dialog has gone, since its destructor writes the aspect type and
    // would overwrite the 7.
    store("aspect type", 7);
    SaveImageDlg d(QSize(1000, 500), nullptr, false);
    // An unknown aspect shows the window pair, which edits cannot change.
    EXPECT_EQ(d.getSize(), QSize(1000, 500));
    QSize* member = nullptr;
    EXPECT_EQ(d.sizeAndRatio(&member), 0.0);
    EXPECT_EQ(member, nullptr);
    widthBox(d)->setValue(700);
    EXPECT_EQ(d.getSize(), QSize(1000, 500));
    // The box is set back to the pair's width, so it does not keep showing a 700 that the dialog
    // has not taken.
    EXPECT_EQ(widthBox(d)->value(), 1000);
}

TEST_F(SaveImageDlgTest, WindowOnlyModeHasTheOffsetAndNoAspectButtons)
{
    store("aspect type", 1);
    store("multi offset", 9);
    SaveImageDlg d(QSize(1000, 500), nullptr, true);
    EXPECT_TRUE(d.findChildren<QRadioButton*>().isEmpty());
    QSpinBox* offset = offsetBox(d);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->value(), 9);
    EXPECT_EQ(offset->minimum(), 0);
    EXPECT_EQ(offset->maximum(), 50);
    EXPECT_EQ(offset->singleStep(), 1);
    // QSpinBox limits the value to its maximum, so 80 arrives as 50 and getOffset() returns the
    // limited value.
    offset->setValue(80);
    EXPECT_EQ(d.getOffset(), 50);
    // The stored 4/3 aspect still binds the sizes.
    d.setHighDefinition(false);
    widthBox(d)->setValue(1200);
    EXPECT_EQ(d.getSize(), QSize(1200, 900));
}

} // namespace

/*
 * Builds the two option pages from ordinary Qt widgets, loads them from the console page, its
 * output view and the PrintPage defaults, and writes the choices back on accept. In the console
 * tab each control's signal stores its value in a member at once; the sample widget reads font and
 * colours back through the tab, so a change there only needs a repaint. The listing tab keeps font
 * and colours in members but reads its check boxes and spin box directly in accept. The console
 * page is held by a guarded pointer, because it can be destroyed while the dialog is open.
 */
#include "guilib/src/terminaloptionstab.h"

#include "guilib/src/printpage.h"
#include "guilib/src/terminalpage.h"
#include "guilib/src/textoutput.h"
#include "viewgrund/src/colorbutton.h"

#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace kelvorxd {

// Empty by default, and an empty std::function tests false, so chooseFont then falls through to
// QFontDialog.
TerminalOptionsTab::FontChooser TerminalOptionsTab::fontChooser_;

namespace {

// Shared by both tabs. A cancelled dialog gives back the font passed in, so callers can assign the
// result without checking.
QFont chooseFont(const QFont& font, QWidget* parent)
{
    if (TerminalOptionsTab::fontChooser_)
        return TerminalOptionsTab::fontChooser_(font, parent);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    return ok ? chosen : font;
}

} // namespace

// --- Sample

TerminalTabWidget::TerminalTabWidget(TerminalOptionsTab* tab) : QWidget(tab), tp_(tab)
{
    setObjectName(QStringLiteral("TerminalTabWidget"));
    // paintEvent fills the whole rectangle itself from the palette's Window brush, so Qt need not
    // fill the background first.
    setAutoFillBackground(false);
}

// Baselines start one line of the widget's own font down and then advance by the line spacing of
// the chosen font. With an own spacing of 16 and a chosen spacing of 20 they fall at 16, 36, 56
// and 76, inside the minimum height of 5 * 20 = 100 that the tab sets.
void TerminalTabWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    const QFontMetrics own(font());
    const int x = own.horizontalAdvance(QLatin1Char('W'));
    int y = own.lineSpacing();
    // Through tp_ this calls the tab's own font(), which hides QWidget::font() and returns the
    // working copy; the plain font() above is this widget's interface font.
    const QFontMetrics metrics(tp_->font());
    // With a font this small only the background is painted.
    if (metrics.lineSpacing() < 6)
        return;
    painter.setFont(tp_->font());
    static const char* const texts[] = {"Normal Text", "Information Text", "Warning Text",
                                        "Error Text"};
    // The index picks both the text and the colour, so the texts must stay in the order of
    // colors_: normal, information, warning, error.
    for (int type = 0; type < 4; ++type) {
        painter.setPen(tp_->color(type));
        painter.drawText(x, y, QString::fromLatin1(texts[type]));
        y += metrics.lineSpacing();
    }
}

// --- Console options

TerminalOptionsTab::TerminalOptionsTab(QWidget* parent, TerminalPage* page)
    : kelvor::OptionsTab(parent), page_(page)
{
    setObjectName(QStringLiteral("TerminalOptionsTab"));
    // Without a page the member initialisers from the class stay in force: both dialogs on, level
    // 0, messages shown, and rows_ 0.
    if (page) {
        TextOutput* view = page->getTextOutput();
        font_ = view->getFont();
        for (int type = 0; type < 4; ++type)
            colors_[size_t(type)] = view->getColor(TextOutput::LineType(type));
        background_ = view->getBackground();
        linewrap_ = int(view->lineWrapMode());
        // QTextDocument uses 0 for "no limit", so rows_ may hold a value the spin box below cannot
        // show.
        rows_ = view->document()->maximumBlockCount();
        errorDialog_ = page->getErrorDialog();
        warningDialog_ = page->getWarningDialog();
        warningLevel_ = page->getWarningLevel();
        information_ = page->informationOn();
        warning_ = page->warningOn();
    }

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);
    // A strut in a vertical box sets a minimum width: twelve times the widest character of the
    // interface font, for example 240 pixels when that is 20.
    layout->addStrut(12 * fontMetrics().maxWidth());

    auto* fontButton = new QPushButton(QStringLiteral("Select &Font"), this);
    fontButton->setObjectName(QStringLiteral("SelectFont"));
    connect(fontButton, &QPushButton::clicked, this, &TerminalOptionsTab::selectFont);

    // One row of the colour grid. A row with flag set is created with an invalid colour and gets
    // background_ through setColor afterwards; flag is also handed to the ColorButton constructor.
    struct ColorRow {
        const char* text;
        const char* name;
        QColor color;
        bool flag;
        void (TerminalOptionsTab::*slot)(const QColor&);
    };
    // The first four rows follow the index order of colors_. The loop finds the warning button by
    // its position, so moving a row means changing that test too.
    const ColorRow colorRows[] = {
        {"&Normal:", "NormalColor", colors_[0], false, &TerminalOptionsTab::setNormalColor},
        {"&Information:", "NoticeColor", colors_[1], false, &TerminalOptionsTab::setNoticeColor},
        {"&Warning:", "WarningColor", colors_[2], false, &TerminalOptionsTab::setWarningColor},
        {"&Error:", "ErrorColor", colors_[3], false, &TerminalOptionsTab::setErrorColor},
        {"&Background:", "BackgroundColor", QColor(), true, &TerminalOptionsTab::setBackground},
    };
    auto* grid = new QGridLayout();
    int row = 0;
    kelvor::ColorButton* warningColor = nullptr;
    for (const ColorRow& c : colorRows) {
        auto* label = new QLabel(QString::fromLatin1(c.text), this);
        auto* button = new kelvor::ColorButton(c.color, this, c.flag);
        button->setObjectName(QString::fromLatin1(c.name));
        // Done before colorChanged is connected: the colour slots use widget_, which is still null
        // at this point and is created only after the controls.
        if (c.flag)
            button->setColor(background_);
        auto* name = new QLabel(QString(), this);
        button->setBuddy(name);
        label->setBuddy(button);
        connect(button, &kelvor::ColorButton::colorChanged, this, c.slot);
        grid->addWidget(label, row, 0);
        grid->addWidget(button, row, 1);
        grid->addWidget(name, row, 2);
        // Row 2 is the warning colour. The pointer is dereferenced without a check further down,
        // so this test must match one row of the table.
        if (row == 2)
            warningColor = button;
        ++row;
    }
    // Column 3 holds no widget; it takes the spare width and keeps labels, buttons and names
    // together on the left.
    grid->setColumnStretch(3, 1);

    auto* wrap = new QComboBox(this);
    wrap->setObjectName(QStringLiteral("LineWrap"));
    wrap->setEditable(false);
    wrap->addItems({QStringLiteral("No Wrap"), QStringLiteral("Wrap")});
    // Set before the signal is connected, so filling the box does not call setLineWrap. The entry
    // order matches QPlainTextEdit's NoWrap = 0 and WidgetWidth = 1.
    wrap->setCurrentIndex(lineWrapIndex());
    connect(wrap, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TerminalOptionsTab::setLineWrap);

    auto* rowsLabel = new QLabel(QStringLiteral("&Rows:"), this);
    auto* rows = new QSpinBox(this);
    rows->setObjectName(QStringLiteral("Rows"));
    rows->setRange(5, 100000);
    // QSpinBox clamps this to its range, and the connection comes later so that the clamped value
    // does not reach rows_. For a view without a limit the box shows 5 while rows_ stays 0, and
    // accept leaves the view's limit alone unless the user changes the number.
    rows->setValue(rows_);
    rowsLabel->setBuddy(rows);
    connect(rows, qOverload<int>(&QSpinBox::valueChanged), this, &TerminalOptionsTab::setRows);

    auto* information = new QCheckBox(QStringLiteral("Information messages"), this);
    information->setObjectName(QStringLiteral("InformationOn"));
    information->setChecked(information_);
    connect(information, &QCheckBox::toggled, this, &TerminalOptionsTab::setInformationOn);
    auto* warning = new QCheckBox(QStringLiteral("Warning messages"), this);
    warning->setObjectName(QStringLiteral("WarningOn"));
    warning->setChecked(warning_);
    connect(warning, &QCheckBox::toggled, this, &TerminalOptionsTab::setWarningOn);
    connect(warning, &QCheckBox::toggled, warningColor, &QWidget::setEnabled);
    // The toggled connection only reports later changes, so the starting state has to be set by
    // hand.
    warningColor->setEnabled(warning_);
    auto* errorDialog = new QCheckBox(QStringLiteral("Raise Dialog on Error"), this);
    errorDialog->setObjectName(QStringLiteral("ErrorDialog"));
    errorDialog->setChecked(errorDialog_);
    connect(errorDialog, &QCheckBox::toggled, this, &TerminalOptionsTab::setErrorDialog);
    auto* warningDialog = new QCheckBox(QStringLiteral("Raise Dialog on Warning"), this);
    warningDialog->setObjectName(QStringLiteral("WarningDialog"));
    warningDialog->setChecked(warningDialog_);
    warningDialog->setEnabled(warning_);
    connect(warningDialog, &QCheckBox::toggled, this, &TerminalOptionsTab::setWarningDialog);
    auto* levelLabel = new QLabel(QStringLiteral("Warning Level:"), this);
    levelLabel->setObjectName(QStringLiteral("WarningLevelLabel"));
    auto* level = new QSpinBox(this);
    level->setObjectName(QStringLiteral("WarningLevel"));
    level->setRange(0, 10);
    level->setValue(int(warningLevel_));
    levelLabel->setBuddy(level);
    // Same condition as the one sent by warningLevelEnabled; it is worked out here because that
    // signal is emitted only when one of the two check boxes changes.
    const bool levelOn = warningDialog_ && warning_;
    levelLabel->setEnabled(levelOn);
    level->setEnabled(levelOn);
    connect(level, qOverload<int>(&QSpinBox::valueChanged), this,
            &TerminalOptionsTab::setWarningLevel);
    connect(this, &TerminalOptionsTab::warningLevelEnabled, levelLabel, &QWidget::setEnabled);
    connect(this, &TerminalOptionsTab::warningLevelEnabled, level, &QWidget::setEnabled);

    auto* sampleLabel = new QLabel(QStringLiteral("Sample Output:"), this);
    widget_ = new TerminalTabWidget(this);
    // Room for the four sample lines below a blank one.
    widget_->setMinimumHeight(5 * std::max(QFontMetrics(font_).lineSpacing(),
                                           fontMetrics().lineSpacing()));
    QPalette palette = widget_->palette();
    // Set for all colour groups, so the sample keeps its background when the window is inactive or
    // the widget disabled.
    palette.setBrush(QPalette::All, QPalette::Window, background_);
    widget_->setPalette(palette);

    auto* rowsRow = new QHBoxLayout();
    rowsRow->addWidget(rowsLabel);
    rowsRow->addWidget(rows);
    rowsRow->addStretch();
    layout->addLayout(rowsRow);
    auto* wrapRow = new QHBoxLayout();
    wrapRow->addWidget(wrap);
    wrapRow->addStretch();
    layout->addLayout(wrapRow);
    layout->addWidget(information);
    layout->addWidget(warning);
    auto* warningRow = new QHBoxLayout();
    warningRow->addWidget(warningDialog);
    warningRow->addSpacing(3);
    warningRow->addWidget(levelLabel);
    warningRow->addWidget(level);
    warningRow->addStretch();
    layout->addLayout(warningRow);
    layout->addWidget(errorDialog);
    layout->addLayout(grid);
    auto* fontRow = new QHBoxLayout();
    fontRow->addWidget(fontButton);
    fontRow->addStretch();
    layout->addLayout(fontRow);
    layout->addWidget(sampleLabel);
    // The only item added with a stretch factor, so the sample takes the extra height when the
    // dialog grows.
    layout->addWidget(widget_, 1);
}

int TerminalOptionsTab::lineWrapIndex() const
{
    return linewrap_ == int(QPlainTextEdit::WidgetWidth) ? 1 : 0;
}

void TerminalOptionsTab::selectFont()
{
    font_ = chooseFont(font_, this);
    widget_->update();
}

// type indexes the array unchecked and must be 0 to 3; the four slots below pass fixed values.
void TerminalOptionsTab::setColor(int type, const QColor& color)
{
    colors_[size_t(type)] = color;
    widget_->update();
}

void TerminalOptionsTab::setNormalColor(const QColor& color)
{
    setColor(0, color);
}

void TerminalOptionsTab::setNoticeColor(const QColor& color)
{
    setColor(1, color);
}

void TerminalOptionsTab::setWarningColor(const QColor& color)
{
    setColor(2, color);
}

void TerminalOptionsTab::setErrorColor(const QColor& color)
{
    setColor(3, color);
}

// The sample paints from its palette, not from background_, so both have to be changed together.
void TerminalOptionsTab::setBackground(const QColor& color)
{
    background_ = color;
    QPalette palette = widget_->palette();
    palette.setBrush(QPalette::All, QPalette::Window, background_);
    widget_->setPalette(palette);
    widget_->update();
}

void TerminalOptionsTab::setRows(int rows)
{
    rows_ = rows;
}

void TerminalOptionsTab::setLineWrap(int index)
{
    // QComboBox reports -1 when nothing is selected; such an index leaves the mode as it was.
    if (index == 0 || index == 1)
        linewrap_ = index;
}

void TerminalOptionsTab::setErrorDialog(bool on)
{
    errorDialog_ = on;
}

// The level applies only when both conditions hold: with warning messages off, ticking this box
// still emits false.
void TerminalOptionsTab::setWarningDialog(bool on)
{
    warningDialog_ = on;
    Q_EMIT warningLevelEnabled(on && warning_);
}

void TerminalOptionsTab::setInformationOn(bool on)
{
    information_ = on;
}

// Counterpart of setWarningDialog: either check box can switch the level controls, so each
// combines its new value with the stored one of the other.
void TerminalOptionsTab::setWarningOn(bool on)
{
    warning_ = on;
    Q_EMIT warningLevelEnabled(warningDialog_ && on);
}

void TerminalOptionsTab::setWarningLevel(int level)
{
    // The cast cannot wrap for values from the spin box, whose range is 0 to 10.
    warningLevel_ = unsigned(level);
}

void TerminalOptionsTab::accept(const kelvor::IProgram*)
{
    // The page may have gone while the dialog was open: then there is nothing to apply to.
    TerminalPage* page = page_;
    if (!page)
        return;
    page->setErrorDialog(errorDialog_);
    page->setWarningDialog(warningDialog_);
    page->setWarningLevel(warningLevel_);
    page->setInformationOn(information_);
    page->setWarningOn(warning_);
    TextOutput* view = page->getTextOutput();
    // The page's message settings have already been applied here; only the view's appearance is
    // skipped.
    if (!view)
        return;
    // Font and line colours are set every time, while rows, background and wrapping below are set
    // only when they differ from the view's current state.
    view->setFont(font_);
    for (int type = 0; type < 4; ++type)
        view->setForeground(colors_[size_t(type)], TextOutput::LineType(type));
    if (rows_ != view->document()->maximumBlockCount())
        view->setRows(rows_);
    if (background_ != view->getBackground())
        view->setBackground(background_);
    if (linewrap_ != int(view->lineWrapMode()))
        view->setWrapMode(linewrap_);
    view->viewport()->update();
}

// --- Listing options

ListOptionsTab::ListOptionsTab(QWidget* parent, TerminalPage* page)
    : kelvor::OptionsTab(parent), page_(page)
{
    setObjectName(QStringLiteral("ListOptionsTab"));
    // Starting values come from the defaults shared by Listing pages, not from the console page,
    // so they are available even when page is null.
    font_ = PrintPage::defaultFont();
    color_ = PrintPage::defaultColor();
    background_ = PrintPage::defaultBackground();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);

    move_ = new QCheckBox(QStringLiteral("&Move lists to separate window"), this);
    move_->setObjectName(QStringLiteral("MoveLists"));
    // Without a page the controls start at fixed values: moving on, 30 lines, pagination on.
    move_->setChecked(page ? page->getMoveLists() : true);
    layout->addWidget(move_);

    auto* limitRow = new QHBoxLayout();
    auto* limitLabel = new QLabel(QStringLiteral("Lines before moving:"), this);
    lineLimit_ = new QSpinBox(this);
    lineLimit_->setObjectName(QStringLiteral("LineLimit"));
    lineLimit_->setRange(1, 100);
    // A limit outside 1 to 100 is clamped here, and accept reads the box back: a page limit of 250
    // would show as 100 and be stored as 100.
    lineLimit_->setValue(page ? page->getLineLimit() : 30);
    limitLabel->setBuddy(lineLimit_);
    limitRow->addWidget(limitLabel);
    limitRow->addWidget(lineLimit_);
    limitRow->addStretch();
    layout->addLayout(limitRow);
    connect(move_, &QCheckBox::toggled, lineLimit_, &QWidget::setEnabled);
    connect(move_, &QCheckBox::toggled, limitLabel, &QWidget::setEnabled);
    // The connections above act only on a later toggle, so the limit's starting state is set here.
    lineLimit_->setEnabled(move_->isChecked());
    limitLabel->setEnabled(move_->isChecked());

    pagination_ = new QCheckBox(QStringLiteral("Pause after each page of a list"), this);
    pagination_->setObjectName(QStringLiteral("Pagination"));
    pagination_->setChecked(page ? page->paginationOn() : true);
    layout->addWidget(pagination_);

    auto* grid = new QGridLayout();
    auto* colorLabel = new QLabel(QStringLiteral("Listing &text:"), this);
    colorButton_ = new kelvor::ColorButton(color_, this, false);
    colorButton_->setObjectName(QStringLiteral("ListColor"));
    auto* colorName = new QLabel(QString(), this);
    colorButton_->setBuddy(colorName);
    colorLabel->setBuddy(colorButton_);
    // Passing this as the context object ends the connection with the tab, so the lambda cannot
    // run on a destroyed one.
    connect(colorButton_, &kelvor::ColorButton::colorChanged, this,
            [this](const QColor& c) { color_ = c; });
    auto* backLabel = new QLabel(QStringLiteral("Listing bac&kground:"), this);
    backgroundButton_ = new kelvor::ColorButton(QColor(), this, true);
    backgroundButton_->setObjectName(QStringLiteral("ListBackground"));
    backgroundButton_->setColor(background_);
    auto* backName = new QLabel(QString(), this);
    backgroundButton_->setBuddy(backName);
    backLabel->setBuddy(backgroundButton_);
    connect(backgroundButton_, &kelvor::ColorButton::colorChanged, this,
            [this](const QColor& c) { background_ = c; });
    grid->addWidget(colorLabel, 0, 0);
    grid->addWidget(colorButton_, 0, 1);
    grid->addWidget(colorName, 0, 2);
    grid->addWidget(backLabel, 1, 0);
    grid->addWidget(backgroundButton_, 1, 1);
    grid->addWidget(backName, 1, 2);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    auto* fontRow = new QHBoxLayout();
    auto* fontButton = new QPushButton(QStringLiteral("Listing &Font"), this);
    fontButton->setObjectName(QStringLiteral("ListFont"));
    connect(fontButton, &QPushButton::clicked, this, &ListOptionsTab::selectFont);
    fontLabel_ = new QLabel(font_.family(), this);
    fontRow->addWidget(fontButton);
    fontRow->addWidget(fontLabel_);
    fontRow->addStretch();
    layout->addLayout(fontRow);
    layout->addStretch(1);
}

void ListOptionsTab::selectFont()
{
    font_ = chooseFont(font_, this);
    // This tab has no sample, so the family name beside the button is the feedback on the choice;
    // size and style are not shown.
    fontLabel_->setText(font_.family());
}

// The listing defaults are static and are stored first, even when the console page has gone; only
// the list handling after the check needs the page.
void ListOptionsTab::accept(const kelvor::IProgram*)
{
    PrintPage::setDefaultFont(font_);
    PrintPage::setDefaultColor(color_);
    PrintPage::setDefaultBackground(background_);
    TerminalPage* page = page_;
    if (!page)
        return;
    page->setMoveLists(move_->isChecked());
    // The box keeps its value while disabled, so the limit is stored even when moving lists is
    // switched off.
    page->setLineLimit(lineLimit_->value());
    page->setPaginationOn(pagination_->isChecked());
}

} // namespace kelvorxd

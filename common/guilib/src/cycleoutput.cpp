// The cycling panel and the floating cycling dialog.
#include "guilib/src/cycleoutput.h"

#include "guilib/src/textoutput.h"
#include "guiengine/src/guiprogram.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

// Shared by all instances and written when a dialog is destroyed, so the next one opens where the
// last one stood. While it is empty the constructor leaves the default placement.
QByteArray DialogCycleOutput::geometry_;

EmbeddedCycleOutput::EmbeddedCycleOutput(QWidget* parent, bool offerDialog, bool hideWhenIdle)
    : QFrame(parent), hideWhenIdle_(hideWhenIdle)
{
    setObjectName(QStringLiteral("CycleOutput"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("CycleInfo"));
    info_->setTextFormat(Qt::PlainText);
    top->addWidget(info_, 1);
    determinism_ = new QLabel(this);
    determinism_->setObjectName(QStringLiteral("CycleDeterminism"));
    determinism_->hide();
    top->addWidget(determinism_, 0, Qt::AlignTop);
    if (offerDialog) {
        dialogButton_ = new QToolButton(this);
        dialogButton_->setObjectName(QStringLiteral("CycleFloat"));
        dialogButton_->setText(QStringLiteral("Float"));
        dialogButton_->setToolTip(QStringLiteral("Show the cycling information in a window"));
        dialogButton_->setAutoRaise(true);
        connect(dialogButton_, &QToolButton::clicked, this, &EmbeddedCycleOutput::makeDialog);
        top->addWidget(dialogButton_, 0, Qt::AlignTop);
    }
    layout->addLayout(top);

    // Row 0 of the grid holds the headers, rows 1 and 2 the values; the columns are created on
    // demand by ensureColumns.
    grid_ = new QGridLayout;
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(0);
    layout->addLayout(grid_);
    if (hideWhenIdle_)
        hide();
}

// Grows the grid to at least n columns and never shrinks it. A header and both value labels are
// added together, so one column index is valid in headers_ and in both rows of values_.
void EmbeddedCycleOutput::ensureColumns(int n)
{
    while (headers_.size() < n) {
        const int column = headers_.size();
        auto* header = new QLabel(this);
        header->setFont(font_);
        header->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->addWidget(header, 0, column);
        headers_ << header;
        for (int row = 0; row < 2; ++row) {
            auto* value = new QLabel(this);
            value->setFont(font_);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid_->addWidget(value, row + 1, column);
            value->setVisible(row == 0 || secondRow_);
            values_[row] << value;
        }
    }
    // The columns keep their natural widths; the space left goes after them.
    for (int i = 0; i < headers_.size(); ++i)
        grid_->setColumnStretch(i, 0);
    // The stretch sits one past the last column, which becomes a real column when the grid grows;
    // hence the reset above. Going from 3 columns to 5 clears it on column 3 and sets it on column
    // 5.
    grid_->setColumnStretch(int(headers_.size()), 1);
}

void EmbeddedCycleOutput::showContent()
{
    if (hideWhenIdle_ && !isVisible())
        show();
}

// Mode 0 starts a new display with the info lines, 1 brings the headers, 2 and 3 the first and
// second value row, and 4 ends the display. Other modes change no label.
void EmbeddedCycleOutput::cycleOutput(uint mode, const QStringList& list)
{
    if (mode < received_.size())
        ++received_[mode];
    switch (mode) {
    case 0:
        info_->setText(list.join(QLatin1Char('\n')));
        info_->setVisible(!list.isEmpty());
        for (QLabel* l : headers_)
            l->clear();
        for (auto& row : values_)
            for (QLabel* l : row)
                l->clear();
        // The labels stay in the grid for reuse. With both members reset, headerTexts and
        // valueTexts(1) return nothing until modes 1 and 3 arrive again.
        headerCount_ = 0;
        secondRow_ = false;
        for (QLabel* l : values_[1])
            l->hide();
        showContent();
        return;
    case 1:
        ensureColumns(int(list.size()));
        headerCount_ = int(list.size());
        // Columns left over from a wider table are blanked and hidden: with 5 columns and 3
        // headers, columns 3 and 4 disappear.
        for (int i = 0; i < headers_.size(); ++i) {
            headers_[i]->setText(i < list.size() ? list[i] : QString());
            headers_[i]->setVisible(i < headerCount_);
            values_[0][i]->setVisible(i < headerCount_);
            values_[1][i]->setVisible(secondRow_ && i < headerCount_);
        }
        showContent();
        return;
    case 2:
    case 3: {
        const int row = mode == 2 ? 0 : 1;
        // Set before ensureColumns, which reads it to decide whether the second-row labels it
        // creates are visible.
        if (row == 1)
            secondRow_ = true;
        ensureColumns(int(list.size()));
        for (int i = 0; i < values_[row].size(); ++i) {
            values_[row][i]->setText(i < list.size() ? list[i] : QString());
            // The longer of headers and values decides what shows: 4 headers with 6 values show 6
            // labels, 4 headers with 2 values show 4, the last two blank.
            values_[row][i]->setVisible(i < std::max(headerCount_, int(list.size())));
        }
        showContent();
        return;
    }
    case 4:
        // The texts are kept, so the accessors still return the last output after the panel is
        // hidden.
        if (hideWhenIdle_)
            hide();
        return;
    default:
        return;
    }
}

QString EmbeddedCycleOutput::infoText() const
{
    return info_->text();
}

QStringList EmbeddedCycleOutput::headerTexts() const
{
    QStringList texts;
    for (int i = 0; i < headerCount_; ++i)
        texts << headers_[i]->text();
    return texts;
}

// Blank cells are skipped, so a position in the result need not be the column: "1", "", "3" gives
// two entries.
QStringList EmbeddedCycleOutput::valueTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row > 1 || (row == 1 && !secondRow_))
        return texts;
    for (QLabel* l : values_[row])
        if (!l->text().isEmpty())
            texts << l->text();
    return texts;
}

QString EmbeddedCycleOutput::determinismText() const
{
    return determinism_->text();
}

bool EmbeddedCycleOutput::determinismShown() const
{
    // isHidden looks at the label's own state, so the answer holds even while the panel around it
    // is not on screen.
    return !determinism_->isHidden();
}

void EmbeddedCycleOutput::setFont(const QFont& font)
{
    // Kept for the columns that ensureColumns adds later. The info label is left out; its font
    // comes from setNoticeFont.
    font_ = font;
    for (QLabel* l : headers_)
        l->setFont(font);
    for (auto& row : values_)
        for (QLabel* l : row)
            l->setFont(font);
    determinism_->setFont(font);
}

void EmbeddedCycleOutput::setNoticeFont(const QFont& font)
{
    info_->setFont(font);
}

void EmbeddedCycleOutput::setNoticeColor(const QColor& color)
{
    QPalette p = info_->palette();
    p.setColor(QPalette::WindowText, color);
    info_->setPalette(p);
}

void EmbeddedCycleOutput::onDeterminismChanged(bool deterministic)
{
    // Stored and written to the label even while the label is hidden, so it is already right when
    // onUseDeterminismChanged shows it.
    deterministic_ = deterministic;
    updateDeterminism();
}

void EmbeddedCycleOutput::onUseDeterminismChanged(bool use)
{
    useDeterminism_ = use;
    updateDeterminism();
}

void EmbeddedCycleOutput::updateDeterminism()
{
    // Only a run that uses the determinism switch says whether it is deterministic.
    determinism_->setText(deterministic_ ? QStringLiteral("Deterministic")
                                         : QStringLiteral("Not deterministic"));
    determinism_->setVisible(useDeterminism_);
}

DialogCycleOutput::DialogCycleOutput(QWidget* parent, TextOutput* output, bool deterministic)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CycleDialog"));
    setWindowTitle(QStringLiteral(" Cycling Info"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    cycleOutput_ = new EmbeddedCycleOutput(this, false, false);
    cycleOutput_->onDeterminismChanged(deterministic);
    layout->addWidget(cycleOutput_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    interrupt_ = new QPushButton(QStringLiteral("Interrupt"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
    // interrupt the run.
    interrupt_->setAutoDefault(false);
    connect(interrupt_, &QPushButton::clicked, this, [] {
        if (GuiProgram* program = ProgramAccess::instance())
            program->interrupt();
    });
    buttons->addWidget(interrupt_);
    embed_ = new QPushButton(QStringLiteral("Embed"), this);
    embed_->setAutoDefault(false);
    connect(embed_, &QPushButton::clicked, this, &DialogCycleOutput::makeEmbedded);
    buttons->addWidget(embed_);
    layout->addLayout(buttons);
    if (output) {
        // The signals report only later changes, so the current fonts and colour are copied first.
        cycleOutput_->setFont(output->getFont());
        cycleOutput_->setNoticeFont(output->getFont());
        cycleOutput_->setNoticeColor(output->getColor(TextOutput::NoticeLineType));
        connect(output, &TextOutput::fontChanged, cycleOutput_, &EmbeddedCycleOutput::setFont);
        connect(output, &TextOutput::fontChanged, cycleOutput_,
                &EmbeddedCycleOutput::setNoticeFont);
        connect(output, &TextOutput::noticeColorChanged, cycleOutput_,
                &EmbeddedCycleOutput::setNoticeColor);
    }
    if (!geometry_.isEmpty())
        restoreGeometry(geometry_);
}

DialogCycleOutput::~DialogCycleOutput()
{
    geometry_ = saveGeometry();
}

void DialogCycleOutput::cycleOutput(uint mode, const QStringList& list)
{
    cycleOutput_->cycleOutput(mode, list);
}

// Escape and the window's close button both end up here. The base class is not called, so the
// dialog stays open until whoever receives makeEmbedded acts on it.
void DialogCycleOutput::reject()
{
    Q_EMIT makeEmbedded();
}

} // namespace kelvorxd

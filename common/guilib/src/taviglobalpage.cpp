/*
 * Shows a table of scripting globals and frames it in two ways, as a control-panel set and as a
 * console page. A refresh copies the symbols from the engine into plain rows, sets the scroll
 * bar's range from them and asks for a repaint; painting then needs only those rows and the bar's
 * value. The bar's value is the first row shown, so the frame that builds table and bar must
 * connect the bar's valueChanged to the table's update; the table makes no such connection itself.
 */
#include "guilib/src/taviglobalpage.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guiengine/src/claimprogram.h"
#include "guiengine/src/listen.h"
#include "kernel/interface/inoticemanager.h"
#include "kernel/interface/iprogram.h"
#include "tavi/interface/imain.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/pagesplitter.h"

#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <typeinfo>

namespace kelvorxd {

namespace guimodule {

namespace {

constexpr int cellPadding = 6;

} // namespace

TaviSymbolTableWidget::TaviSymbolTableWidget(QScrollBar* bar, QWidget* parent)
    : QWidget(parent), bar_(bar)
{
    setObjectName(QStringLiteral("TaviSymbolTableWidget"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMinimumSize(100, 40);
    // The bar belongs to the frame around the table and may be null; the table then paints from
    // row 0.
    if (bar_) {
        bar_->setRange(0, 0);
        bar_->setSingleStep(1);
    }
    refresh();
}

// Runs at each refresh until it succeeds, so a table built before the engine is up subscribes
// later. The flag is set only after both registrations, and it then keeps a further refresh from
// registering the same notices twice.
void TaviSymbolTableWidget::listen()
{
    if (listening_ || !Listen::global_)
        return;
    ClaimProgram claim(0xFFFFFFFF);
    if (!claim)
        return;
    auto* notices = static_cast<kelvor::INoticeManager*>(
        claim->findInterface(QString::fromLatin1(typeid(kelvor::INoticeManager).name())));
    if (!notices)
        return;
    // The notices find their target by the slot's name as text, so renaming refresh() means
    // changing both strings here.
    Listen::global_->registerNotice(notices->getTAVISymbolNotice(), this, "refresh");
    Listen::global_->registerNotice(notices->getCommandNotice(), this, "refresh");
    listening_ = true;
}

void TaviSymbolTableWidget::refresh()
{
    // listen() has given up its own claim by the time the next one is made below. Without an
    // engine the old rows are still cleared, so no stale symbols stay on view.
    listen();
    rows_.clear();
    {
        ClaimProgram claim(0xFFFFFFFF);
        const tavi::IMain* main =
            claim ? static_cast<const tavi::IMain*>(claim->findInterface(
                        QString::fromLatin1(typeid(tavi::IMain).name())))
                  : nullptr;
        if (main) {
            for (const tavi::IMain::GlobalSymbol& s : main->getPublicGlobals())
                rows_.push_back({QString(s.name), QString(s.type), QString(s.value)});
        }
    }
    updateBar();
    update();
}

// The header takes one line, hence the minus one: a height of 200 with 16-pixel lines gives 200 /
// 16 - 1 = 11 rows. A height under one line would give -1 and is held at 0.
int TaviSymbolTableWidget::visibleRows() const
{
    const int line = fontMetrics().lineSpacing();
    return line > 0 ? std::max(0, height() / line - 1) : 0;
}

void TaviSymbolTableWidget::updateBar()
{
    if (!bar_)
        return;
    const int visible = visibleRows();
    // The largest value is the first row of the last full page: 30 rows with 11 visible give a
    // range of 0 to 19. If all rows fit, the range is 0 to 0.
    bar_->setRange(0, std::max(0, int(rows_.size()) - visible));
    bar_->setPageStep(std::max(1, visible));
}

void TaviSymbolTableWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateBar();
}

void TaviSymbolTableWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void TaviSymbolTableWidget::wheelEvent(QWheelEvent* event)
{
    if (!bar_) {
        QWidget::wheelEvent(event);
        return;
    }
    // Qt reports 120 per wheel notch, positive away from the user. Two notches up give 240 / 120 =
    // 2 steps and move the value by -6 rows; setValue keeps the result inside the range.
    const int steps = event->angleDelta().y() / 120;
    bar_->setValue(bar_->value() - 3 * steps);
    event->accept();
}

void TaviSymbolTableWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.lineSpacing();
    const QStringList headers{QStringLiteral("Name"), QStringLiteral("Type"),
                              QStringLiteral("Value")};
    // Column widths from the header and every row, so the columns stay put while scrolling.
    int nameWidth = metrics.horizontalAdvance(headers[0]);
    int typeWidth = metrics.horizontalAdvance(headers[1]);
    for (const Row& r : rows_) {
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(r.name));
        typeWidth = std::max(typeWidth, metrics.horizontalAdvance(r.type));
    }
    const int x0 = cellPadding;
    const int x1 = x0 + nameWidth + 2 * cellPadding;
    const int x2 = x1 + typeWidth + 2 * cellPadding;

    painter.fillRect(QRect(0, 0, width(), line), palette().brush(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const int ascent = metrics.ascent();
    painter.drawText(x0, ascent, headers[0]);
    painter.drawText(x1, ascent, headers[1]);
    painter.drawText(x2, ascent, headers[2]);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const int first = bar_ ? bar_->value() : 0;
    int y = line;
    for (int i = first; i < int(rows_.size()) && y < height(); ++i, y += line) {
        // Shading goes by place on screen, not by row number, so the stripes stand still while the
        // rows scroll.
        if ((i - first) % 2 == 1)
            painter.fillRect(QRect(0, y, width(), line), palette().brush(QPalette::AlternateBase));
        const Row& r = rows_[size_t(i)];
        painter.drawText(x0, y + ascent, r.name);
        painter.drawText(x1, y + ascent, r.type);
        painter.drawText(x2, y + ascent, r.value);
    }
}

ControlSetTaviGlobals::ControlSetTaviGlobals(QWidget* parent, const QString& name, bool caption)
    : kelvor::ControlSet(parent, nullptr, caption), name_(name)
{
    setObjectName(name);
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    bar_ = new QScrollBar(Qt::Vertical, holder);
    // The bar comes first because the table's constructor already sets its range.
    table_ = new TaviSymbolTableWidget(bar_, holder);
    row->addWidget(table_, 1);
    row->addWidget(bar_, 0);
    connect(bar_, &QScrollBar::valueChanged, table_, qOverload<>(&QWidget::update));
    contentLayout()->addWidget(holder, 1);
}

} // namespace guimodule

const QString TaviGlobalPage::typeName_ = QStringLiteral("TAVI Global Symbols");
TaviGlobalPage* TaviGlobalPage::global_ = nullptr;

TaviGlobalPage::TaviGlobalPage(QWidget* parent) : ConsoleTabsPage(parent)
{
    // The latest page built becomes the global one; the destructor clears the pointer only if it
    // still names that page.
    global_ = this;
    setObjectName(QStringLiteral("TaviGlobalPage"));
    setPageTitle(typeName_);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    initToolbar();
    if (QToolBar* bar = getToolBar())
        top->addWidget(bar);
    auto* row = new QHBoxLayout();
    top->addLayout(row, 1);
    layout_ = new QVBoxLayout();
    layout_->setContentsMargins(0, 0, 0, 0);
    row->addLayout(layout_, 1);

    contentSplitter_ = new kelvor::KelvorSplitter(this);
    contentSplitter_->setStyleSheet(QStringLiteral("background-color: rgb(222,232,246);"));
    layout_->addWidget(contentSplitter_, 1);
    bar_ = new QScrollBar(Qt::Vertical, this);
    auto* container = new QWidget(this);
    auto* inner = new QHBoxLayout(container);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    widget_ = new guimodule::TaviSymbolTableWidget(bar_, this);
    inner->addWidget(widget_, 1);
    inner->addWidget(bar_, 0);
    contentSplitter_->addWidget(container);
    connect(bar_, &QScrollBar::valueChanged, widget_, qOverload<>(&QWidget::update));
}

TaviGlobalPage::~TaviGlobalPage()
{
    if (global_ == this)
        global_ = nullptr;
}

QDockWidget* TaviGlobalPage::getStartingTab() const
{
    if (QDockWidget* dock = kelvor::KelvorDockWidget::getLargest(QStringLiteral("Console"), QString()))
        return dock;
    return kelvor::KelvorDockWidget::getLargest(QString(), QString());
}

void TaviGlobalPage::onPeriodicUpdate()
{
    ConsoleTabsPage::onPeriodicUpdate();
    if (isActive())
        KelvorMainWindow::updateMenus();
}

void TaviGlobalPage::onF1Help()
{
    if (kelvor::Application* app = kelvor::Application::global_)
        app->showContextHelp(QStringLiteral("ui/doc/staterecord_pane/staterecordoverview.html"),
                             QString(), QString());
}

} // namespace kelvorxd

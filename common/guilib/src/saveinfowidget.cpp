// The save-file information window.
#include "guilib/src/saveinfowidget.h"

#include "guilib/src/projectsaveheader.h"
#include "guilib/src/projecttreemodel.h"
#include "guilib/src/projecttreewidget.h"

#include <QtGui/QColor>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace kelvorxd {

// Shows a save-file header in a frameless window: a tree with its own model takes the header's
// entries and description lines as rows, inside a bordered container that replaces the window
// frame. The constructor does the work in order: rows first, then expanding and hiding them, then
// layout and close button. The header itself is not kept; sizeHint() needs only two numbers taken
// from it, and sizeText() formats byte counts in decimal units.
QString SaveInfoWidget::sizeText(uint64_t bytes)
{
    if (bytes <= 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB"};
    double value = double(bytes) / 1000.0;
    int divisions = 1;
    // Strictly greater, so 1,000,000 bytes give "1000 kB" while 2,500,000 give "2.5 MB". The bound
    // of 5 keeps the index inside units; larger values stay in PB.
    while (value > 1000.0 && divisions < 5) {
        value /= 1000.0;
        ++divisions;
    }
    return QString::number(value, 'g', 4) + QLatin1Char(' ') +
           QString::fromLatin1(units[divisions - 1]);
}

SaveInfoWidget::SaveInfoWidget(const QString& fileName, const SaveInfoHeader& header,
                               QWidget* parent)
    : MoveWidget(parent)
{
    auto* model = new ProjectTreeModel;
    infoTree_ = new ProjectTreeWidget(model, nullptr);
    infoTree_->setObjectName(QStringLiteral("ProjTree"));
    infoTree_->setStyleSheet(QStringLiteral("#ProjTree{}"));
    // The model was made without a parent; this ties its life to the window, as
    // setParent(container) does later for the tree.
    model->setParent(this);

    firstAdd(model, model->modelItem(), header.modelInfo_, true);
    firstAdd(model, model->programItem(), header.programInfo_, true);

    ProjectTreeItem* description = model->projectItem();
    description->setData(0, QStringLiteral("Description :"));
    const auto addRow = [model, description](const QString& text) {
        ProjectTreeItem* row = model->insertChild(description, description->childCount());
        row->setData(0, text);
        row->setData(1, text);
    };
    for (const std::string& line : header.describe()) {
        QString text = QString::fromUtf8(line.c_str()).simplified();
        // Only the first colon is replaced, so one later in the line, as in a time, stays. The
        // replacement follows simplified(), which would shrink runs of blanks in the inserted
        // text.
        const int colon = text.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            text.replace(colon, 1, addAfterName);
        addRow(text);
    }
    addRow(QStringLiteral("Total Cycles :  %1  (%2 SuperCycles)")
               .arg(header.totalCycles_)
               .arg(header.superCycles_));
    addRow(QStringLiteral("Size :  ") + sizeText(header.size_));
    addRow(QStringLiteral("Full Path :  ") + header.fullPath_);

    for (ProjectTreeItem* row : {model->projectItem(), model->modelItem(), model->programItem()})
        expandAllChildren(model, row, infoTree_);
    // Rows are picked by position below the root, so these numbers depend on the order of the
    // model's top-level items.
    infoTree_->setRowHidden(6, QModelIndex(), true);
    if (header.modelInfo_.isEmpty()) {
        infoTree_->setRowHidden(2, QModelIndex(), true);
        infoTree_->setRowHidden(4, QModelIndex(), true);
    }

    // Without a frame the window needs its own close button and size grip. The translucent
    // background lets the container's shadow show around it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(0, 0, 0, 0);
    auto* outer = new QVBoxLayout(this);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("container"));
    container->setStyleSheet(
        QStringLiteral("#container{background-color:#f9f9f9;border:1px solid #aaaaaa;}"));
    outer->addWidget(container);
    auto* inner = new QVBoxLayout(container);
    inner->setContentsMargins(5, 5, 5, 0);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Save File Information: ") + fileName, container);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    title->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(title);
    titleRow->addStretch();
    auto* close = new QPushButton(QIcon(QStringLiteral(":/Icons/close_off.svg")), QString(), container);
    close->setFlat(true);
    close->setFixedSize(15, 15);
    close->setContentsMargins(0, 0, 0, 0);
    close->setStyleSheet(QStringLiteral("QPushButton{border: none;border-width: 0px;} "));
    close->setToolTip(QStringLiteral("Close inline help"));
    titleRow->addWidget(close, 1);
    inner->addLayout(titleRow);
    infoTree_->setParent(container);
    infoTree_->setWindowFlags(Qt::Widget);
    inner->addWidget(infoTree_);
    inner->addWidget(new QSizeGrip(container), 0, Qt::AlignBottom | Qt::AlignRight);
    auto* shadow = new QGraphicsDropShadowEffect(container);
    shadow->setBlurRadius(3);
    shadow->setOffset(3, 3);
    shadow->setColor(QColor(QStringLiteral("#aaaaaa")));
    container->setGraphicsEffect(shadow);
    // Deferred, because the button that sends the signal is itself inside the window being
    // deleted. The window therefore has to be made with new.
    connect(close, &QPushButton::clicked, this, &QObject::deleteLater);

    numEntries_ = header.numEntries_ > 0 ? header.numEntries_ : 10;
    maxLength_ = header.numEntries_ > 0 ? header.maxLength_ + 15 : 15;
}

SaveInfoWidget::~SaveInfoWidget() = default;

QSize SaveInfoWidget::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(QString(numEntries_ + 25, QLatin1Char('X')));
    // Rounded up to whole pixels: for a header without entries maxLength_ is 15, and a line
    // spacing of 16 gives 240 / 1.4 = 171.4, so 172.
    const int height = int(std::ceil(metrics.lineSpacing() * maxLength_ / 1.4));
    return {width, height};
}

} // namespace kelvorxd

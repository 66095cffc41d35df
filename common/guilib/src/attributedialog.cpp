#include "guilib/src/attributedialog.h"

#include "drawitem/src/plotitem.h"
#include "viewframe/src/attributewidget.h"

#include "base/src/baseexception.h"
#include "shared/src/archivebuffer.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

namespace {

// A wait cursor for the time of a scope.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

AttributeDialog::AttributeDialog(QWidget* parent, PlotItem* item, bool okOnly)
    : QDialog(parent, Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint), originalPiPtr_(item)
{
    if (!item)
        throw Exception("There is no plot item to set the attributes of.");
    stopper.emplace();
    originalPiCopy_ = kelvor::saveToBuffer(*item);
    modifiablePI_ = item->safeClone(this, 0);
    if (!modifiablePI_)
        throw Exception("The attributes of %1 cannot be edited.", IString(item->getSpecificName()));
    kelvor::restoreFromBuffer(kelvor::saveToBuffer(*item), *modifiablePI_, true);
    // A new copy asks for regeneration; only what is changed in the dialog may, so that a
    // change that needs only a redraw does not regenerate the item. The base generate clears
    // the flag without building anything (the copy is never drawn).
    modifiablePI_->PlotItem::generate(nullptr);

    setWindowTitle(QStringLiteral("Set Attributes : %1").arg(item->getSpecificName()));

    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("If your plot takes a long time to generate after you set each attribute, "
                                           "you can use this dialog to generate the plot only once after you have all "
                                           "the attributes set the way you want them."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    auto* column = new QVBoxLayout(inner);
    column->setSpacing(0);
    attributeFrame_ = new QWidget(inner);
    auto* frameLayout = new QVBoxLayout(attributeFrame_);
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    attributeFrame_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column->addWidget(attributeFrame_);
    auto* line = new QFrame(inner);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:silver"));
    column->addWidget(line);
    column->addStretch(1);
    scroll->setWidget(inner);
    layout->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* apply = new QPushButton(QStringLiteral("&Apply"), this);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    cancel->setVisible(!okOnly);
    apply->setVisible(!okOnly);
    connect(okButton_, &QPushButton::clicked, this, &AttributeDialog::onOKButton);
    connect(cancel, &QPushButton::clicked, this, &AttributeDialog::reject);
    connect(apply, &QPushButton::clicked, this, &AttributeDialog::onApplyButton);

    auto* active = new AttributeWidget(QStringLiteral("Active"), attributeFrame_);
    active->addBoolTool(modifiablePI_->getActive());
    active->addStretchTool(1);
    active->boolConnect(static_cast<Entity*>(modifiablePI_), &Entity::setActive, &Entity::activeChanged);
    frameLayout->addWidget(active);
    for (QWidget* w : modifiablePI_->addControls(attributeFrame_)) {
        // A control made inside another panel of the frame shows inside it: that panel takes
        // its place in the column (once), rather than the control being taken out of it.
        QWidget* top = w;
        if (w && attributeFrame_->isAncestorOf(w))
            while (top->parentWidget() != attributeFrame_)
                top = top->parentWidget();
        if (top && frameLayout->indexOf(top) < 0)
            frameLayout->addWidget(top);
    }
    // Controls made only as children of the frame go into the column too, below the others,
    // rather than lying over them at the frame's corner.
    for (AttributeWidget* w : attributeFrame_->findChildren<AttributeWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (frameLayout->indexOf(w) < 0)
            frameLayout->addWidget(w);

    setMinimumWidth(fontMetrics().horizontalAdvance(
        QStringLiteral("____If your plot takes a long time to generate after you set each____")));
}

AttributeDialog::~AttributeDialog() = default;

void AttributeDialog::refreshItem()
{
    if (!originalPiPtr_)
        return;
    if (modifiablePI_->getRegenerate())
        originalPiPtr_->regenerateRequired();
    else
        Q_EMIT originalPiPtr_->renderRequired();
}

void AttributeDialog::applyCopy()
{
    const WaitCursor wait;
    stopper.reset();
    if (originalPiPtr_)
        kelvor::restoreFromBuffer(kelvor::saveToBuffer(*modifiablePI_), *originalPiPtr_, true);
    refreshItem();
}

void AttributeDialog::onApplyButton()
{
    applyCopy();
    stopper.emplace();
}

void AttributeDialog::onOKButton()
{
    applyCopy();
    accept();
}

void AttributeDialog::reject()
{
    stopper.reset();
    if (originalPiPtr_)
        kelvor::restoreFromBuffer(originalPiCopy_, *originalPiPtr_, false);
    refreshItem();
    QDialog::reject();
}

} // namespace kelvorxd

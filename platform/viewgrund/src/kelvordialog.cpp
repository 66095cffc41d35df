// The frameless dialog base.
#include "viewgrund/src/kelvordialog.h"

#include "viewgrund/src/application.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace kelvor {

KelvorDialog::KelvorDialog(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(title);
    mainLayout_ = new QVBoxLayout(this);
    mainLayout_->setContentsMargins(1, 1, 1, 1);
    mainLayout_->setSpacing(0);

    auto* caption = new QHBoxLayout;
    caption->setContentsMargins(4, 2, 2, 2);
    icon_ = new QLabel(this);
    icon_->setPixmap(windowIcon().pixmap(16, 16));
    // The label takes its first text from the argument, because the title change sent by
    // setWindowTitle above came before the label existed. Later changes arrive through
    // changeEvent.
    title_ = new QLabel(title, this);
    helpButton_ = new QToolButton(this);
    helpButton_->setText(QStringLiteral("Reference"));
    helpButton_->setAutoRaise(true);
    helpButton_->hide();
    options_ = new QToolButton(this);
    options_->setText(QStringLiteral("Settings"));
    options_->setAutoRaise(true);
    options_->hide();
    closeButton_ = new QToolButton(this);
    closeButton_->setText(QStringLiteral("X"));
    closeButton_->setToolTip(QStringLiteral("Close [Escape]"));
    closeButton_->setAutoRaise(true);
    caption->addWidget(icon_);
    // The stretch gives the title the spare width and so pushes the buttons to the right edge.
    caption->addWidget(title_, 1);
    caption->addWidget(helpButton_);
    caption->addWidget(options_);
    caption->addWidget(closeButton_);
    mainLayout_->addLayout(caption);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setMaximumHeight(1);
    rule->setStyleSheet(QStringLiteral("color:silver"));
    mainLayout_->addWidget(rule);

    auto* content = new QWidget(this);
    vlay_ = new QVBoxLayout(content);
    vlay_->setSpacing(2);
    // The content takes the spare height, so rows a derived dialog adds to mainLayout_ afterwards
    // sit below it at their own height.
    mainLayout_->addWidget(content, 1);

    connect(closeButton_, &QToolButton::clicked, this, &QDialog::reject);
    connect(helpButton_, &QToolButton::clicked, this, &KelvorDialog::onHelp);
}

void KelvorDialog::setHelp(const QString& page)
{
    help_ = page;
    // An empty page hides the button again.
    helpButton_->setVisible(!page.isEmpty());
}

QString KelvorDialog::getTitle() const
{
    // This follows setWindowTitle too, since changeEvent copies the window title into the label.
    return title_->text();
}

void KelvorDialog::onHelp()
{
    if (!help_.isEmpty() && Application::global_)
        Application::global_->showContextHelp(help_, QString(), QString());
}

void KelvorDialog::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Escape is handled here; with a modifier such as Shift it goes to QDialog like
    // the other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void KelvorDialog::changeEvent(QEvent* event)
{
    // The caption row does not exist yet while the constructor sets the title.
    if (event->type() == QEvent::WindowTitleChange && title_)
        title_->setText(windowTitle());
    else if (event->type() == QEvent::WindowIconChange && icon_)
        icon_->setPixmap(windowIcon().pixmap(16, 16));
    // The base class gets the event in each case, including the two handled above.
    QDialog::changeEvent(event);
}

} // namespace kelvor

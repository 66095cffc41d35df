/*
 * Builds the column of controls beside a page as nested widgets: a panel stacks entries, and a
 * container entry keeps its sets in a QStackedWidget under a title, so one set is visible at a
 * time. A set reaches its container through addControl, which also records the owner and may bring
 * the set to the front; displaySet switches later, and only among sets already added. The panel
 * and the stacker remember their children through QPointer, so a child deleted elsewhere drops out
 * of their lists. Caption rows copy a set's icon, caption and tool tip when refreshed and do not
 * follow later changes by themselves.
 */
#include "viewgrund/src/controlpanel.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace kelvor {

ControlPanel2* ControlPanel2::global_ = nullptr;

ControlPanel2::ControlPanel2(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    if (!global_)
        global_ = this;
}

ControlPanel2::~ControlPanel2()
{
    // Only the registered panel clears the pointer. Another panel that already exists does not
    // take its place; the next one constructed does.
    if (global_ == this)
        global_ = nullptr;
}

void ControlPanel2::addEntry(ControlPanelEntry* entry)
{
    if (!entry || entries().contains(entry))
        return;
    // The entries shown share the panel's height.
    layout_->addWidget(entry, 1);
    entries_.append(entry);
}

QList<ControlPanelEntry*> ControlPanel2::entries() const
{
    QList<ControlPanelEntry*> out;
    // An entry deleted elsewhere leaves a null QPointer behind, which is skipped here and not
    // removed from entries_.
    for (const auto& e : entries_)
        if (e)
            out.append(e.data());
    return out;
}

ControlPanelEntry::ControlPanelEntry(QWidget* parent, const QString& name)
    : QWidget(parent), name_(name)
{
}

ControlSet::ControlSet(QWidget* parent, ControlPanelEntrySetContainer* owner, bool caption)
    : QWidget(parent), owner_(owner)
{
    build(caption);
}

ControlSet::ControlSet(QWidget* parent, const QString& owner, bool caption)
    : QWidget(parent), ownerName_(owner)
{
    build(caption);
}

QString ControlSet::ownerName() const
{
    // A name given at construction wins even after addControl has set owner_; the container's
    // entry name is used only when no name was given.
    if (!ownerName_.isEmpty() || !owner_)
        return ownerName_;
    return owner_->entryName();
}

void ControlSet::build(bool caption)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    // This runs inside the ControlSet constructor, so the caption's first refresh reaches the base
    // class getters, not a subclass's, and finds no name or icon yet. Call refresh() once the set
    // is fully built and named.
    if (caption)
        outer->addWidget(new ControlSetCaption(this, this));
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(content_, 1);
}

ControlSetCaption::ControlSetCaption(ControlSet* set, QWidget* parent)
    : QWidget(parent), set_(set), icon_(new QLabel(this)), text_(new QLabel(this))
{
    build();
}

ControlSetCaption::ControlSetCaption(const QString& text, QWidget* parent)
    : QWidget(parent), fixed_(text), icon_(new QLabel(this)), text_(new QLabel(this))
{
    build();
}

void ControlSetCaption::build()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    refresh();
}

void ControlSetCaption::refresh()
{
    if (!set_) {
        icon_->setVisible(false);
        // The text is escaped because the label reads it as rich text; a caption such as "a<b"
        // would otherwise be taken as a tag.
        text_->setText(QStringLiteral("<b>%1</b>").arg(fixed_.toHtmlEscaped()));
        return;
    }
    const QIcon icon = set_->getIcon();
    icon_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    icon_->setVisible(!icon.isNull());
    text_->setText(QStringLiteral("<b>%1</b>").arg(set_->getCaption().toHtmlEscaped()));
    setToolTip(set_->getToolTip());
}

QString ControlSetCaption::text() const
{
    return set_ ? set_->getCaption() : fixed_;
}

ControlSetStacker::ControlSetStacker(QWidget* parent, const QString& name)
    : ControlSet(parent, nullptr, false), name_(name)
{
    setObjectName(name);
}

void ControlSetStacker::setName(const QString& name)
{
    name_ = name;
    setObjectName(name);
}

void ControlSetStacker::setIcon(const QString& onFile, const QString& offFile)
{
    // A fresh icon is filled and then assigned, because addFile on icon_ would add to the pictures
    // already in it.
    QIcon icon;
    icon.addFile(onFile, QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(offFile, QSize(), QIcon::Normal, QIcon::Off);
    icon_ = icon;
}

void ControlSetStacker::setIcon(const QString& file)
{
    icon_ = QIcon(file);
}

void ControlSetStacker::addSet(ControlSet* set)
{
    if (!set)
        return;
    // The stretch factor is read once, here, so setStretch has to be called before the set is
    // added.
    contentLayout()->addWidget(set, set->stretch());
    sets_.append(set);
}

QList<ControlSet*> ControlSetStacker::sets() const
{
    QList<ControlSet*> out;
    for (const auto& s : sets_)
        if (s)
            out.append(s.data());
    return out;
}

ControlSetInfo::ControlSetInfo(QWidget* parent, const QString& name)
    : ControlSet(parent, nullptr, false), label_(new QLabel(this))
{
    setObjectName(name);
    label_->setWordWrap(true);
    // Plain text keeps characters such as "<" or "&" in a path or message from being read as
    // markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    contentLayout()->addWidget(label_, 1);
}

void ControlSetInfo::displayInfo(const QStringList& lines)
{
    label_->setText(lines.join(QLatin1Char('\n')));
}

QString ControlSetInfo::text() const
{
    return label_->text();
}

ControlPanelEntrySetContainer::ControlPanelEntrySetContainer(QWidget* parent, const QString& moduleName,
                                                             const QString& pageName,
                                                             const QString& defaultPanel)
    : ControlPanelEntry(parent, moduleName), idText_(pageName), defaultPanel_(defaultPanel),
      title_(new QLabel(this)),
      stack_(new QStackedWidget(this)), info_(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title_);
    layout->addWidget(stack_, 1);
    info_ = new ControlSetInfo(stack_, QStringLiteral("Context Help"));
    // Shown at once, so the container has a current set from the start; the default panel replaces
    // it when it is added.
    addControl(info_, true);
}

void ControlPanelEntrySetContainer::addControl(ControlSet* set, bool display)
{
    if (!set)
        return;
    // An owner given at construction is kept; only a set without one is claimed by this container.
    if (!set->owner_)
        set->owner_ = this;
    // Adding a set a second time does not insert it again, but can still bring it to the front
    // below.
    if (stack_->indexOf(set) < 0)
        stack_->addWidget(set);
    if (display || (!defaultPanel_.isEmpty() && set->getName() == defaultPanel_))
        stack_->setCurrentWidget(set);
}

ControlSet* ControlPanelEntrySetContainer::setFromName(const QString& name) const
{
    // The first match in stack order wins when two sets share a name.
    for (int i = 0; i < stack_->count(); ++i)
        if (auto* set = qobject_cast<ControlSet*>(stack_->widget(i)); set && set->getName() == name)
            return set;
    return nullptr;
}

void ControlPanelEntrySetContainer::displaySet(ControlSet* set)
{
    if (set && stack_->indexOf(set) >= 0)
        stack_->setCurrentWidget(set);
}

ControlSet* ControlPanelEntrySetContainer::displayedSet() const
{
    return qobject_cast<ControlSet*>(stack_->currentWidget());
}

void ControlPanelEntrySetContainer::setName(const QString& text)
{
    title_->setText(text);
}

QString ControlPanelEntrySetContainer::name() const
{
    return title_->text();
}

// The full path serves as the page's identifier and information text, while the title shows the
// file name alone: "/data/run1.py" is titled "run1.py".
ControlPanelEntryTavi::ControlPanelEntryTavi(IPage* page, const QByteArray& utf8Path,
                                             QWidget* parent)
    : ControlPanelEntrySetContainer(parent, QStringLiteral("Tavi"), QString::fromUtf8(utf8Path), QString()),
      page_(page)
{
    setName(QFileInfo(QString::fromUtf8(utf8Path)).fileName());
    if (auto* info = qobject_cast<ControlSetInfo*>(getInformationControlSet()))
        info->displayInfo({QString::fromUtf8(utf8Path)});
    auto* show = new QAction(QStringLiteral("Show Control Panel"), this);
    show->setCheckable(true);
    // Checked before the connection is made, so this does not call setVisible; without a parent,
    // the entry would otherwise open as a window of its own.
    show->setChecked(true);
    connect(show, &QAction::toggled, this, &QWidget::setVisible);
    actions_ << show;
}

} // namespace kelvor

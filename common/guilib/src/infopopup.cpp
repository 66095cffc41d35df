// The inline-help popup, its tree view, the draggable base and the examples popup.
#include "guilib/src/infopopup.h"

#include "guilib/src/editorpage.h"

#include "guilib/src/infowidget.h"
#include "guilib/src/terminalpage.h"

#include "viewgrund/src/application.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QVBoxLayout>

#include <QtCore/QRegularExpression>

namespace kelvorxd {

namespace {

// Builds the frameless popups of the inline help: a tree of entries with a filter, and a second
// popup that lists examples for the selected entry. HelpTreeContainer supplies matches as model
// indexes; search() uses them to unhide rows, and doFind() reads the examples from an entry's
// extra columns. Text leaves through insertSelected() to the editor or terminal page that is the
// popup's parent, and help pages open through showHelp(). The examples popup is a child of the
// help popup, which is disabled while it is open, so both ways of closing it enable the help popup
// again and clear examples_.
const QString containerStyle =
    QStringLiteral("#container{background-color:#f9f9f9;border:1px solid #aaaaaa;}");

// The button belongs to parent. Its fixed size of 15 by 15 holds even where a layout adds it with
// a stretch factor.
QPushButton* iconButton(const char* icon, const char* tip, QWidget* parent)
{
    auto* b = new QPushButton(QString(), parent);
    b->setIcon(QIcon(QPixmap(QString::fromLatin1(icon))));
    b->setToolTip(QString::fromLatin1(tip));
    b->setFixedSize(15, 15);
    b->setContentsMargins(0, 0, 0, 0);
    b->setStyleSheet(QStringLiteral("QPushButton{border: none;border-width: 0px;} "));
    return b;
}

// The effect replaces any graphics effect w had, since a widget holds one at a time, and w takes
// ownership of it.
void addShadow(QWidget* w)
{
    auto* shadow = new QGraphicsDropShadowEffect(w);
    shadow->setBlurRadius(3);
    shadow->setOffset(3, 3);
    shadow->setColor(QColor(QStringLiteral("#aaaaaa")));
    w->setGraphicsEffect(shadow);
}

// The frame both popups share: window flags, and a bordered "container" filling it.
QWidget* framedContainer(QWidget* popup)
{
    // The flags turn the widget into a top-level window although it has a parent, which is what
    // lets MoveWidget place it in screen coordinates. The translucent background leaves the margin
    // around the container see-through, so the shadow shows there.
    popup->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    popup->setAttribute(Qt::WA_TranslucentBackground);
    popup->setContentsMargins(0, 0, 0, 0);
    auto* outer = new QVBoxLayout(popup);
    auto* container = new QWidget(popup);
    // The style sheet selects by this object name; without it the container loses its background
    // and border.
    container->setObjectName(QStringLiteral("container"));
    container->setStyleSheet(containerStyle);
    outer->addWidget(container);
    return container;
}

// `text` with every bracketed part of each pair removed, brackets included.
QString removeBracketed(QString text)
{
    for (const auto& [open, close] : {std::pair{QLatin1Char('['), QLatin1Char(']')},
                                      std::pair{QLatin1Char('('), QLatin1Char(')')},
                                      std::pair{QLatin1Char('<'), QLatin1Char('>')}}) {
        // An opening bracket is paired with the next closing one, and the search starts over after
        // each removal. "plot <a> [b]" first loses 3 characters from index 9, then 3 from index 5,
        // and ends as "plot" with two blanks. An opening bracket without a closing one ends the
        // loop for that pair and stays in the text.
        for (;;) {
            const int a = int(text.indexOf(open));
            if (a < 0)
                break;
            const int b = int(text.indexOf(close, a + 1));
            if (b < 0)
                break;
            text.remove(a, b - a + 1);
        }
    }
    return text;
}

} // namespace

// --- MoveWidget

MoveWidget::MoveWidget(QWidget* parent) : QWidget(parent) {}

MoveWidget::~MoveWidget() = default;

// Keeps the point of the press within the widget, which mouseMoveEvent() needs to hold the popup
// under the pointer.
void MoveWidget::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    clickCoord_ = event->pos();
    QWidget::mousePressEvent(event);
}

void MoveWidget::mouseReleaseEvent(QMouseEvent* event)
{
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
}

void MoveWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The new top left corner is the pointer on the screen less the grip point: a press at (10, 5)
    // dragged to (300, 200) moves the popup to (290, 195). This holds for a window, whose position
    // is in screen coordinates.
    if (pressed_)
        move(event->globalPos() - clickCoord_);
}

// --- InfoTree

InfoTree::InfoTree(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setObjectName(QStringLiteral("container"));
    setStyleSheet(QStringLiteral("#container{background-color:#f9f9f9;}"));
}

// Ctrl+Space hands the keyboard back to the page the popup belongs to. Other keys go to the tree
// view, and those it ignores travel on to InfoTreeWidget::keyPressEvent().
void InfoTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        clearFocus();
        if (ep_)
            ep_->activate();
        if (tp_)
            tp_->activate();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// --- InfoTreeWidget

const QString InfoTreeWidget::inlineHelpPage =
    QStringLiteral("common/docproject/source/manual/program_guide/mechanics/datafiles/editor_pane/"
                   "inline_help.html");

// Builds the header, the hidden search row and the tree, and ties the popup to its page. No model
// is set here, so until one is given to the tree, the methods that use the model find null and do
// nothing with it.
InfoTreeWidget::InfoTreeWidget(const QString& title, QWidget* parent) : MoveWidget(parent)
{
    QWidget* container = framedContainer(this);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(5, 5, 5, 0);

    auto* header = new QHBoxLayout;
    auto* label = new QLabel(title, container);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    label->setContentsMargins(0, 0, 0, 0);
    header->addWidget(label);
    header->addStretch();
    QPushButton* find = iconButton(":/Icons/magnify.svg", "Find Example of Selected", container);
    QPushButton* filter = iconButton(":/Icons/filter.svg", "Filter", container);
    QPushButton* reference = iconButton(":/Icons/help.svg", "Inline help reference", container);
    QPushButton* close = iconButton(":/Icons/close_off.svg", "Close inline help", container);
    for (QPushButton* b : {find, filter, reference, close})
        header->addWidget(b, 1);
    layout->addLayout(header);

    auto* searchRow = new QHBoxLayout;
    searchEdit_ = new QLineEdit(container);
    forwardSearchButton_ = iconButton(":/Icons/moveright_off.svg", "Search forward", container);
    closeSearchButton_ = iconButton(":/Icons/close_off.svg", "Close search", container);
    searchRow->addWidget(searchEdit_);
    searchRow->addWidget(forwardSearchButton_, 0);
    searchRow->addWidget(closeSearchButton_, 1);
    searchRow->addStretch();
    // The explicit hide() matters beyond the first look: enableSearch() flips the hidden flag of
    // each of these widgets, so its first call shows them. The casts give the braced list a single
    // element type.
    for (QWidget* w :
         {static_cast<QWidget*>(searchEdit_), static_cast<QWidget*>(forwardSearchButton_),
          static_cast<QWidget*>(closeSearchButton_)})
        w->hide();
    layout->addLayout(searchRow);

    infoTree_ = new InfoTree(container);
    layout->addWidget(infoTree_);
    layout->addWidget(new QSizeGrip(container), 0, Qt::AlignBottom | Qt::AlignRight);
    addShadow(container);

    // The kind of help is taken from the title, in any letter case, and search() passes it on; a
    // changed title can therefore change what is searched.
    isTavi_ = title.contains(QLatin1String("tavi"), Qt::CaseInsensitive);
    // A cast to the wrong kind of page gives null, so the tree knows the one page that is its
    // parent. With another parent both are null, and insertSelected() just expands the entry.
    infoTree_->setEditorPage(qobject_cast<EditorPage*>(parent));
    infoTree_->setTerminalPage(qobject_cast<TerminalPage*>(parent));

    connect(find, &QPushButton::clicked, this, &InfoTreeWidget::doFind);
    connect(filter, &QPushButton::clicked, this, &InfoTreeWidget::enableSearch);
    connect(reference, &QPushButton::clicked, this, [] { showHelp(inlineHelpPage); });
    connect(close, &QPushButton::clicked, this, [this] { delete this; });
    connect(searchEdit_, &QLineEdit::returnPressed, this, &InfoTreeWidget::search);
    connect(forwardSearchButton_, &QPushButton::clicked, this, &InfoTreeWidget::search);
    connect(closeSearchButton_, &QPushButton::clicked, this, &InfoTreeWidget::enableSearch);
}

InfoTreeWidget::~InfoTreeWidget()
{
    // The tree is also a child of the container. Deleting it here takes it out of its parent's
    // list, so the later clean-up of the children doesn't delete it a second time.
    delete infoTree_;
}

// Returns the help page of an entry, held in column 1. For a HelpTreeModel it is read straight
// from the item behind the index, for another model from the sibling cell. An invalid index gives
// an empty string.
QString InfoTreeWidget::referenceOf(const QModelIndex& index)
{
    if (!index.isValid())
        return {};
    if (qobject_cast<const HelpTreeModel*>(index.model()))
        return static_cast<const HelpTreeItem*>(index.internalPointer())->data(1);
    return index.sibling(index.row(), 1).data().toString();
}

// Does nothing while there is no application object. It is called without a popup instance, so the
// lambdas that use it need not capture this.
void InfoTreeWidget::showHelp(const QString& page, const QString& search)
{
    if (kelvor::Application* app = kelvor::Application::global_)
        app->showContextHelp(page, QString(), search);
}

// Inserts the first word of the selected entry, with its notation removed, and then opens the
// entry to show what may follow. An entry that is nothing but brackets inserts no text but is
// still expanded.
void InfoTreeWidget::insertSelected()
{
    QAbstractItemModel* model = infoTree_->model();
    const QModelIndex current = infoTree_->currentIndex();
    if (!model || !current.isValid())
        return;
    const QString text = current.data().toString();
    const QString reference = referenceOf(current);
    const QString name = model->objectName();
    // Such an entry has no page and stands for no text, so it is neither inserted nor expanded.
    if (name == QLatin1String("TAVI") && reference == QLatin1String("noop"))
        return;
    const QStringList pieces = removeBracketed(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!pieces.isEmpty()) {
        QString word = pieces.first();
        if (name == QLatin1String("Commands")) {
            // The caret marks the abbreviation in the tree; the engine takes no caret.
            word.remove(QLatin1Char('^'));
            // A command gets a blank so that the next word can follow: "bl^ock <x>" becomes "block
            // ", 6 characters, and the editor's caret goes to 6, behind the blank.
            word += QLatin1Char(' ');
        }
        // The caret ends behind the word in the editor.
        if (EditorPage* page = infoTree_->getEditorPage())
            page->insertText(word, int(word.size()), true, false);
        if (TerminalPage* page = infoTree_->getTerminalPage())
            page->insertText(word);
    }
    infoTree_->expand(current);
}

// Works as a toggle for the filter button, F3, Ctrl+F and the close button of the search row.
// Closing goes through disableSearch(), which brings back the rows a search has hidden.
void InfoTreeWidget::enableSearch()
{
    searchEdit_->clear();
    for (QWidget* w :
         {static_cast<QWidget*>(searchEdit_), static_cast<QWidget*>(forwardSearchButton_),
          static_cast<QWidget*>(closeSearchButton_)})
        w->setVisible(w->isHidden());
    if (searchEdit_->isVisible())
        searchEdit_->setFocus();
    else
        disableSearch();
}

// Hides the rows below parent at every depth; an invalid index stands for the root. Without a
// model the loop ends before its first step.
void InfoTreeWidget::hideAllRows(const QModelIndex& parent)
{
    QAbstractItemModel* model = infoTree_->model();
    for (int r = 0; model && r < model->rowCount(parent); ++r) {
        infoTree_->setRowHidden(r, parent, true);
        hideAllRows(model->index(r, 0, parent));
    }
}

void InfoTreeWidget::showAllRows(const QModelIndex& parent)
{
    QAbstractItemModel* model = infoTree_->model();
    for (int r = 0; model && r < model->rowCount(parent); ++r) {
        infoTree_->setRowHidden(r, parent, false);
        showAllRows(model->index(r, 0, parent));
    }
}

void InfoTreeWidget::disableSearch()
{
    for (QWidget* w :
         {static_cast<QWidget*>(searchEdit_), static_cast<QWidget*>(forwardSearchButton_),
          static_cast<QWidget*>(closeSearchButton_)})
        w->hide();
    // The order counts: everything is collapsed and shown first, and then the path to the current
    // entry is opened, so the selection made during a search stays in view in the full tree.
    infoTree_->collapseAll();
    showAllRows(QModelIndex());
    const QModelIndex current = infoTree_->currentIndex();
    for (const QModelIndex& i : unroll(current))
        infoTree_->expand(i);
    if (current.isValid())
        infoTree_->scrollTo(current, QAbstractItemView::PositionAtCenter);
    infoTree_->setFocus();
}

// Lists an entry's ancestors from the top level down, with the entry itself last. An invalid index
// gives an empty list.
QVector<QModelIndex> InfoTreeWidget::unroll(const QModelIndex& index) const
{
    QVector<QModelIndex> chain;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        chain.prepend(i);
    return chain;
}

// Filters the tree to the matches and their ancestors and selects the first match. The matches
// must be indexes of the model the tree shows, because they go straight to the view.
void InfoTreeWidget::search()
{
    // Starts the count of Return keys anew, so the first Return that reaches keyPressEvent() after
    // a search does not insert anything.
    pushReturn_ = 0;
    const HelpTreeContainer* trees = HelpTreeContainer::instance();
    const HelpTreeContainer::Result hits =
        trees ? trees->search(searchEdit_->text(), isTavi_) : HelpTreeContainer::Result{};
    infoTree_->collapseAll();
    // Hiding has to come before the loop that shows the matches. With no match all rows stay
    // hidden until the filter is changed or closed.
    hideAllRows(QModelIndex());
    if (hits.first.isEmpty()) {
        infoTree_->setFocus();
        return;
    }
    for (const QModelIndex& hit : hits.first) {
        // A row is visible only if its ancestors are shown and expanded too, so the whole chain is
        // opened and not just the match.
        for (const QModelIndex& i : unroll(hit)) {
            infoTree_->setRowHidden(i.row(), i.parent(), false);
            infoTree_->expand(i);
        }
    }
    const QModelIndex first = unroll(hits.first.first()).last();
    infoTree_->scrollTo(first, QAbstractItemView::PositionAtCenter);
    infoTree_->setCurrentIndex(first);
    infoTree_->setFocus();
}

// Receives the keys that the tree and the search field leave unhandled. Keys it doesn't use go to
// the base class and return early, past the accept() at the end, so they can travel on.
void InfoTreeWidget::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_F2:
        showHelp(inlineHelpPage);
        break;
    case Qt::Key_F3:
        enableSearch();
        break;
    case Qt::Key_F:
        if (!ctrl) {
            MoveWidget::keyPressEvent(event);
            return;
        }
        enableSearch();
        break;
    case Qt::Key_F4:
        doFind();
        break;
    case Qt::Key_Escape:
        // Deletion waits for the event loop, because the popup is still handling this key and the
        // event is accepted below.
        deleteLater();
        break;
    case Qt::Key_Return:
        // The first Return is spent on raising the counter; from the second on, each one inserts
        // the selected entry.
        if (pushReturn_ == 0)
            pushReturn_ = 1;
        else
            insertSelected();
        break;
    default:
        MoveWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void InfoTreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Insert Selection [Enter]"), this,
                   &InfoTreeWidget::insertSelected);
    menu.addAction(QStringLiteral("Selection Reference [F1]"), this, [this] {
        const QString reference = referenceOf(infoTree_->currentIndex());
        if (!reference.isEmpty() && reference != QLatin1String("noop"))
            showHelp(reference);
    });
    menu.addAction(QStringLiteral("Inline Help Reference [F2]"), this,
                   [] { showHelp(inlineHelpPage); });
    menu.addAction(QStringLiteral("Filter [F3]"), this, &InfoTreeWidget::enableSearch);
    menu.addAction(QStringLiteral("Find Examples of Selected [F4]"), this, &InfoTreeWidget::doFind);
    // exec() blocks until the menu closes, so the menu can live on the stack and the chosen action
    // has run by the time this returns.
    menu.exec(event->globalPos());
}

// Opens the examples popup for the selected entry: it finds the title and the item, fills the list
// from the item's columns and then locks the help popup behind it.
void InfoTreeWidget::doFind()
{
    HelpTreeContainer* trees = HelpTreeContainer::instance();
    if (!trees)
        return;
    // Must come before the columns are read below, since the examples are looked for in the item's
    // columns from 2 on.
    trees->addCommandExamplesToTree(this);

    delete examples_;
    examples_ = new MoveWidget(this);
    QWidget* container = framedContainer(examples_);
    auto* layout = new QVBoxLayout(container);
    auto* header = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Examples featuring:"), container);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    label->setContentsMargins(0, 0, 0, 0);
    header->addWidget(label);
    header->addStretch();
    QPushButton* reference = iconButton(":/Icons/help.svg", "Inline help reference", container);
    QPushButton* close = iconButton(":/Icons/close_off.svg", "Close example", container);
    header->addWidget(reference, 1);
    header->addWidget(close, 1);
    layout->addLayout(header);
    // The lambdas hold their own copy of the pointer, because they clear examples_ before they
    // delete the popup. Clearing it keeps the next doFind() from deleting the same popup twice.
    MoveWidget* popup = examples_;
    connect(reference, &QPushButton::clicked, popup, [] { showHelp(inlineHelpPage); });
    connect(close, &QPushButton::clicked, this, [this, popup] {
        setEnabled(true);
        examples_ = nullptr;
        delete popup;
    });
    // MoveWidget has no key handling of its own, so Escape is bound through an action that belongs
    // to the popup.
    auto* closeAction = new QAction(QStringLiteral("Close [Escape]"), popup);
    closeAction->setShortcut(QKeySequence(Qt::Key_Escape));
    popup->addAction(closeAction);
    connect(closeAction, &QAction::triggered, this, [this, popup] {
        setEnabled(true);
        examples_ = nullptr;
        popup->deleteLater();
    });

    // The title: the entry's text after its ancestors', without notation.
    const QModelIndex current = infoTree_->currentIndex();
    QStringList parts;
    for (const QModelIndex& i : unroll(current))
        parts << i.data().toString();
    QString text = parts.join(QLatin1Char(' '));
    // Removing these marks leaves gaps that simplified() closes below: "block <> fix ..." ends as
    // "block fix".
    for (const char* s : {"keyword", "<>", "..."})
        text.remove(QLatin1String(s));
    text.remove(QStringLiteral("(3d only)"), Qt::CaseInsensitive);
    text.remove(QStringLiteral("(2d only)"), Qt::CaseInsensitive);
    text = text.simplified();
    const HelpTreeItem* item =
        current.isValid() ? static_cast<HelpTreeItem*>(current.internalPointer()) : nullptr;
    // The search starts at index 1, so a title that begins with "range " is left alone. In "fix
    // range group" it finds 4, the title becomes "range group", and the last match for that phrase
    // supplies the examples; without a match the selected entry does.
    const int range = int(text.indexOf(QStringLiteral("range "), 1));
    if (range > 0) {
        text = text.mid(range);
        const HelpTreeContainer::Result m = trees->treeMatch(text, false);
        if (!m.first.isEmpty())
            item = static_cast<HelpTreeItem*>(m.first.last().internalPointer());
    }
    layout->addWidget(new QLabel(text, container));
    auto* list = new QListWidget(container);
    layout->addWidget(list);
    examplesFiles_.clear();
    int widest = 0;
    // Columns 0 and 1 hold the text and the reference, so an item with examples has at least 3
    // columns.
    if (!item || item->columnCount() < 3) {
        list->addItem(QStringLiteral("No results found"));
    } else {
        const QFontMetrics metrics(list->font());
        for (int c = 2; c < item->columnCount(); ++c) {
            // A column reads as label, page and search text with '|' between them:
            // "Slope|a.html|zone" lists "Slope" and stores "a.html|zone". Missing fields count as
            // empty. One entry is stored per row, so a row number is also the index into
            // examplesFiles_.
            const QStringList fields = item->data(c).split(QLatin1Char('|'));
            list->addItem(fields.value(0));
            examplesFiles_.push_back(fields.value(1) + QLatin1Char('|') + fields.value(2));
            widest = std::max(widest, metrics.horizontalAdvance(fields.value(0)));
        }
        connect(list, &QListWidget::itemActivated, this, [this, list](QListWidgetItem* row) {
            const int r = list->row(row);
            if (r < 0 || r >= int(examplesFiles_.size()))
                return;
            const QStringList f =
                examplesFiles_[size_t(r)].split(QLatin1Char('|'), Qt::SkipEmptyParts);
            // Empty parts were dropped by the split, so an example lacking its page or its search
            // text opens nothing.
            if (f.size() == 2)
                showHelp(f.at(0), f.at(1));
        });
    }
    popup->resize(widest + 75, height());
    // Shifted by a quarter of the help popup's size: with one of 400 by 200 at (100, 100), the
    // examples open at (200, 150).
    popup->move(pos() + QPoint(width() / 4, height() / 4));
    addShadow(container);
    popup->show();
    // Disabling the help popup also disables its children, the examples popup among them. That
    // popup is a window, so it can be enabled on its own, but this has to happen after the parent
    // is disabled.
    setEnabled(false);
    popup->setEnabled(true);
    popup->setFocusPolicy(Qt::NoFocus);
}

} // namespace kelvorxd

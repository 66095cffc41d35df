/*
 * Offers the engine's range elements in two lists and keeps the name of the one chosen. The static
 * methods work on lists passed to them, so the same code can build and fill lists outside this
 * dialog. loadData reads the registry under a claim on the engine and, when the claim fails,
 * leaves a note for the lists to paint. Within the dialog a press in one list clears the other,
 * selection changes switch the OK button, and OK or a double click stores the name and then
 * accepts.
 */
#include "guilib/src/modelfilterdialog.h"

#include "guilib/src/plotitembasedlg.h"
#include "guilib/src/selectionlistwidget.h"

#include "guiengine/src/claimprogram.h"
#include "kernel/interface/iprogram.h"
#include "kernel/interface/irangeelementregistry.h"
#include "plugshape/include/irangeelement.h"
#include "viewframe/src/guirangeelement.h"
#include "viewgrund/src/application.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

namespace {

// A range list that writes a note over its empty area (why nothing can be chosen).
class RangeToolList final : public SelectionListWidget {
public:
    using SelectionListWidget::SelectionListWidget;
    void setNote(const QString& note)
    {
        note_ = note;
        // The note is painted on the viewport, so it is the viewport that needs the update.
        viewport()->update();
    }
    const QString& note() const { return note_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        SelectionListWidget::paintEvent(event);
        // The note shows only while the list has no rows, so it needs no clearing just to make
        // room for them.
        if (count() > 0 || note_.isEmpty())
            return;
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        // Leaves 4 pixels free on each side: in a viewport 100 wide the text wraps at 92.
        painter.drawText(viewport()->rect().adjusted(4, 4, -4, -4),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note_);
    }

private:
    QString note_;
};

void setListNote(SelectionListWidget* list, const QString& note)
{
    // A list of another class is passed over silently. The cast is a dynamic_cast because
    // RangeToolList has no Q_OBJECT macro of its own for qobject_cast to use.
    if (auto* own = dynamic_cast<RangeToolList*>(list))
        own->setNote(note);
}

QHeaderView* rangeToolsHeader(QWidget* parent, const QString& text)
{
    auto* view = new QHeaderView(Qt::Horizontal, parent);
    // A header view takes its text from a model, so this one gets a model of one column and no
    // rows. The view is its parent and deletes it.
    auto* model = new QStandardItemModel(0, 1, view);
    model->setHorizontalHeaderLabels({text});
    view->setModel(model);
    PlotItemBaseDlg::setHeaderViewProperties(view);
    view->setSectionResizeMode(QHeaderView::Fixed);
    return view;
}

// Gives the address as a plain number that fits in item data. It does not keep the element alive.
quint64 prototypeAddress(const IRangeElement* p)
{
    return quint64(reinterpret_cast<quintptr>(p));
}

} // namespace

ModelFilterDialog::ModelFilterDialog(QWidget* parent, int height) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Use a Range"));
    // The width is only a low request; the layout's minimum size makes the dialog wide enough for
    // both columns.
    resize(20, height);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both members are set here, so this must come before the connections below that use them.
    addRangeTools(this, layout, &visualListWidget_, &propertyBasedListWidget_);
    for (SelectionListWidget* list : {visualListWidget_, propertyBasedListWidget_})
        connect(list, &QListWidget::itemSelectionChanged, this, &ModelFilterDialog::updateControls);
    connect(visualListWidget_, &QListWidget::itemDoubleClicked, this,
            &ModelFilterDialog::visualElementDoubleClicked);
    connect(propertyBasedListWidget_, &QListWidget::itemDoubleClicked, this,
            &ModelFilterDialog::propertyBasedElementDoubleClicked);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 0, 8, 6);
    buttons->addStretch();
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &ModelFilterDialog::onOKButton);
    buttons->addWidget(okButton_);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    QToolButton* help = makeHelpButton(this);
    connect(help, &QToolButton::clicked, this, &ModelFilterDialog::onHelp);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    // Filling waits until the OK button exists, because the lists are already connected to
    // updateControls, which uses the button.
    loadData(visualListWidget_, propertyBasedListWidget_);
    // Sets the button's first state directly, since filling the lists need not change a selection.
    updateControls();
}

ModelFilterDialog::~ModelFilterDialog() = default;

void ModelFilterDialog::addRangeTools(QWidget* parent, QVBoxLayout* layout,
                                      SelectionListWidget** visualList,
                                      SelectionListWidget** propertyList)
{
    // Measured from a sample text, so the columns grow with the font. Without a parent the default
    // font is used.
    const int minimumWidth =
        QFontMetrics(parent ? parent->font() : QFont()).horizontalAdvance(QStringLiteral("Minimum column width."));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(rangeToolsHeader(parent, QStringLiteral("Visual")), 0, 0);
    grid->addWidget(rangeToolsHeader(parent, QStringLiteral("Property-Based")), 0, 1);
    SelectionListWidget* lists[2] = {new RangeToolList(parent), new RangeToolList(parent)};
    for (int column = 0; column < 2; ++column) {
        SelectionListWidget* list = lists[column];
        list->setFrameShape(QFrame::NoFrame);
        // Rows stand sorted by their text, whatever order loadData adds them in.
        list->setSortingEnabled(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->addWidget(list, 1, column);
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, minimumWidth);
    }
    // Spare height goes to the row of lists, so the headers keep theirs.
    grid->setRowStretch(1, 1);
    // A press of either kind in one list starts a choice there.
    for (int column = 0; column < 2; ++column) {
        // For column 0 this is list 1, and for column 1 it is list 0.
        SelectionListWidget* other = lists[1 - column];
        QObject::connect(lists[column], &SelectionListWidget::singleSelection, other,
                         &QListWidget::clearSelection);
        QObject::connect(lists[column], &SelectionListWidget::newSelection, other,
                         &QListWidget::clearSelection);
    }
    layout->addLayout(grid, 1);
    // Either output may be null. The list is still built and shown, the caller just gets no
    // pointer to it.
    if (visualList)
        *visualList = lists[0];
    if (propertyList)
        *propertyList = lists[1];
}

QString ModelFilterDialog::helpPage()
{
    return QStringLiteral("ui/doc/model_pane/csrange/csrange.html");
}

QToolButton* ModelFilterDialog::makeHelpButton(QWidget* parent)
{
    auto* help = new QToolButton(parent);
    QIcon icon;
    icon.addFile(QStringLiteral(":/Icons/help_get_off.png"), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/Icons/help_get_on.png"), QSize(), QIcon::Active);
    help->setIcon(icon);
    help->setAutoRaise(true);
    help->setToolTip(QStringLiteral("Help"));
    // Keeps the button out of the Tab order and leaves the focus where it was when it is clicked.
    help->setFocusPolicy(Qt::NoFocus);
    return help;
}

void ModelFilterDialog::showHelp()
{
    // The main help with no search text.
    if (auto* application = kelvor::Application::global_)
        application->showContextHelp(helpPage(), QString(), QString());
}

// Gives an empty string for a list that addRangeTools did not make.
QString ModelFilterDialog::listNote(const SelectionListWidget* list)
{
    const auto* own = dynamic_cast<const RangeToolList*>(list);
    return own ? own->note() : QString();
}

void ModelFilterDialog::loadData(SelectionListWidget* visualList, SelectionListWidget* propertyList)
{
    // The claim lasts until the function returns, since the registry and its elements are read
    // through the claimed program all the way down.
    ClaimProgram claim;
    if (!claim) {
        const QString note = QStringLiteral("The engine is busy: no range can be chosen now.");
        // Rows from an earlier fill stay usable, so the note goes only to a list that has none.
        for (SelectionListWidget* list : {visualList, propertyList})
            if (list->count() == 0)
                setListNote(list, note);
        return;
    }
    // Clearing comes before the registry checks, so if a registry is missing the lists end up
    // empty and without a note.
    for (SelectionListWidget* list : {visualList, propertyList}) {
        list->clear();
        setListNote(list, QString());
    }
    if (!GuiRangeElementRegistry::global_)
        return;
    const auto* engine = kelvor::findInterface<IRangeElementRegistry>(claim.program());
    if (!engine)
        return;
    for (int i = 0; i < engine->getSize(); ++i) {
        const IRangeElement* prototype = engine->getByIndex(i);
        // Elements the pane cannot use are dropped here, and the category test below drops those
        // that belong to neither list.
        if (!prototype || prototype->getIsTavi() || !prototype->isModelPaneCompatible())
            continue;
        const bool visual = prototype->getCategory() == IRangeElement::GeometricCategory;
        if (!visual && prototype->getCategory() != IRangeElement::PropertyBasedCategory)
            continue;
        // Made without a list, because giving one would insert the row before its data and flags
        // are set. addItem then hands ownership to the list that matches the category.
        auto* item = new QListWidgetItem(prototype->getName(), nullptr,
                                         visual ? visualItemType_ : propertyBasedItemType_);
        item->setData(Qt::UserRole, prototypeAddress(prototype));
        item->setFlags(item->flags() | Qt::ItemIsSelectable);
        (visual ? visualList : propertyList)->addItem(item);
    }
}

void ModelFilterDialog::updateControls()
{
    // One selected row in either list is enough.
    okButton_->setEnabled(!visualListWidget_->selectedItems().isEmpty() ||
                          !propertyBasedListWidget_->selectedItems().isEmpty());
}

void ModelFilterDialog::visualElementDoubleClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    // The name is stored before accept, because whoever waits for the dialog may read it as soon
    // as it closes.
    filterElementName_ = item->text();
    accept();
}

void ModelFilterDialog::propertyBasedElementDoubleClicked(QListWidgetItem* item)
{
    // Only the row's text matters for the choice, so both lists share one path.
    visualElementDoubleClicked(item);
}

void ModelFilterDialog::onOKButton()
{
    // The visual list is asked first and would win if both had a selection.
    QList<QListWidgetItem*> selected = visualListWidget_->selectedItems();
    if (selected.isEmpty())
        selected = propertyBasedListWidget_->selectedItems();
    // Without a selection the dialog stays open and the stored name is unchanged.
    if (selected.isEmpty())
        return;
    filterElementName_ = selected.first()->text();
    accept();
}

void ModelFilterDialog::onHelp()
{
    showHelp();
}

} // namespace kelvorxd

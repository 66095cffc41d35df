/*
 * Builds a dialog with two side-by-side lists of range names taken from the engine, of which one
 * name can be picked in all. The constructor does nearly all the work: it makes both columns with
 * one local lambda, wires the lists so that choosing in one clears the other, and fills them while
 * it holds a program claim. From then on selection changes drive updateControls, which switches
 * OK. The result stays in the two public list widgets, where the selected item and the list it
 * sits in tell which range was meant.
 */
#include "guilib/src/loadrangedlg.h"

#include "guilib/src/plotitembasedlg.h"
#include "guilib/src/selectionlistwidget.h"
#include "guiengine/src/claimprogram.h"
#include "kernel/interface/iprogram.h"
#include "kernel/interface/irangelist.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>

#include <typeinfo>

namespace kelvorxd {

namespace {

// The names of the engine list registered under name, in list order; none without it.
QStringList rangeNames(const kelvor::IProgram* program, const QString& name)
{
    // The cast is unchecked, so a name passed here has to belong to an object that really is an
    // IRangeList. A null program or an unknown name ends as an empty column, not as an error.
    const auto* list = program ? static_cast<const IRangeList*>(program->findInterface(name)) : nullptr;
    return list ? list->getAllNames(true) : QStringList();
}

} // namespace

LoadRangeDlg::LoadRangeDlg(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Load as Current Range"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    layout->addLayout(columns, 1);
    const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("The minimum width for each column."));
    // Makes one column, a stand-alone header above its list. The widgets start without a parent
    // and are adopted when the box joins the dialog's layout. The model needs the dialog as its
    // parent because a view does not own the model it is given.
    const auto column = [&](const QString& title) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        auto* model = new QStandardItemModel(0, 1, this);
        model->setHorizontalHeaderLabels({title});
        auto* header = new QHeaderView(Qt::Horizontal);
        header->setModel(model);
        setHeaderViewProperties(header);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setMinimumSectionSize(w);
        box->addWidget(header);
        auto* list = new SelectionListWidget(nullptr);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setFrameShape(QFrame::NoFrame);
        list->setMinimumHeight(100);
        box->addWidget(list);
        columns->addLayout(box, 1);
        return list;
    };
    plotRangeList_ = column(QStringLiteral("Plot Named Range"));
    modelRangesList_ = column(QStringLiteral("Model Named Range"));
    // Runs once for each direction. Clearing the other list can emit itemSelectionChanged again,
    // which does no harm because updateControls looks at both lists each time.
    for (auto [from, to] : {std::pair{plotRangeList_, modelRangesList_}, std::pair{modelRangesList_, plotRangeList_}}) {
        connect(from, &SelectionListWidget::singleSelection, to, &QListWidget::clearSelection);
        connect(from, &SelectionListWidget::newSelection, to, &QListWidget::clearSelection);
        connect(from, &QListWidget::itemSelectionChanged, this, &LoadRangeDlg::updateControls);
        connect(from, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    buttons->addStretch();
    okButton_ = new QPushButton(QStringLiteral("OK"));
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(okButton_);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    {
        // The inner block ends the claim's lifetime as soon as the names have been copied into the
        // widgets.
        ClaimProgram claim;
        plotRangeList_->addItems(rangeNames(claim.program(), QStringLiteral("RangeListProject")));
        // The key is the type's implementation-defined name, so the text differs between compilers
        // and should not be replaced by a literal.
        modelRangesList_->addItems(
            rangeNames(claim.program(), QString::fromLatin1(typeid(IRangeList).name())));
    }
    // Nothing is selected in freshly filled lists, so this leaves OK disabled at the start.
    updateControls();
}

void LoadRangeDlg::setHeaderViewProperties(QHeaderView* header)
{
    PlotItemBaseDlg::setHeaderViewProperties(header);
}

void LoadRangeDlg::updateControls()
{
    okButton_->setEnabled(!plotRangeList_->selectedItems().isEmpty() || !modelRangesList_->selectedItems().isEmpty());
}

} // namespace kelvorxd

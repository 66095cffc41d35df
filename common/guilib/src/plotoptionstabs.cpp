/*
 * Builds two pages of the options dialog and writes their edits back on accept. The display tab
 * copies whole property objects, lets the copies build their own panels and copies them back
 * whole. The movie tab has plain widgets instead and remembers what each one showed at first; its
 * accept compares against that and calls only the setters whose value differs. Its plot rows, page
 * pointers and remembered values are tied together by row number alone.
 */
#include "guilib/src/plotoptionstabs.h"

#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"

#include "shared/src/archivebuffer.h"
#include "viewframe/src/attributewidget.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>

namespace kelvorxd {

namespace {

// A scrolling column of the panels.
void addPanels(QWidget* tab, const std::function<QList<AttributeWidget*>(QWidget*)>& make)
{
    // The tab must already have a layout, as the area is added to it at the end; the display tab's
    // constructor creates one before it calls this.
    auto* area = new QScrollArea(tab);
    area->setWidgetResizable(true);
    auto* column = new QWidget(area);
    auto* layout = new QVBoxLayout(column);
    // The panels are made with the column as their parent, so they go when the scroll area does.
    for (AttributeWidget* panel : make(column))
        layout->addWidget(panel);
    // Takes up the spare height, so that a few short panels stay at the top and are not spread
    // out.
    layout->addStretch(1);
    // The column is handed over only once its layout is in place, as QScrollArea requires in order
    // to show and size it.
    area->setWidget(column);
    tab->layout()->addWidget(area);
}

} // namespace

DisplayOptionsTab::DisplayOptionsTab(bool showViewSettings, bool showGlobalSettings,
                                     PlotPage* specificPlot, QWidget* parent)
    : kelvor::OptionsTab(parent), plot_(specificPlot)
{
    new QVBoxLayout(this);
    if (showViewSettings) {
        // Chosen once, when the tab is made. The member is a QPointer, so it turns null if the
        // plot's properties are deleted while the dialog is open.
        target_ = specificPlot ? specificPlot->getProperties() : PlotPageProperties::default_;
        if (target_) {
            // A separate object for the panels to edit; the real properties stay untouched until
            // accept copies this one back.
            view_ = new PlotPageProperties(this, false);
            kelvor::copyObject(*view_, *target_, false);
            // The flag passed to addControls is true only when the default properties are being
            // edited, that is, when no plot was given.
            addPanels(this, [this, specificPlot](QWidget* column) {
                return view_->addControls(column, specificPlot == nullptr);
            });
        }
    }
    // Independent of the part above: when both are asked for, the tab gets two scrolling areas.
    if (showGlobalSettings && GlobalPlotPageProperties::global_) {
        global_ = new GlobalPlotPageProperties(this, true);
        kelvor::copyObject(*global_, *GlobalPlotPageProperties::global_, false);
        addPanels(this, [this](QWidget* column) { return global_->addControls(column, true); });
    }
}

DisplayOptionsTab::~DisplayOptionsTab() = default;

void DisplayOptionsTab::accept(const kelvor::IProgram* program)
{
    Q_UNUSED(program)
    // A plot closed while the dialog was open takes nothing.
    if (view_ && target_)
        kelvor::copyObject(*target_, *view_, false);
    if (global_ && GlobalPlotPageProperties::global_)
        kelvor::copyObject(*GlobalPlotPageProperties::global_, *global_, false);
}

// Fills the widgets from the shared settings, records what they show, and then adds a row for each
// open plot that has properties.
MovieOptionsTab::MovieOptionsTab(QWidget* parent) : kelvor::OptionsTab(parent)
{
    const GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    interval_ = new QSpinBox(this);
    // The range is set before the value, because a spin box clamps to its present range and starts
    // with 0 to 99.
    interval_->setRange(GlobalPlotPageProperties::minMovieInterval_, INT_MAX);
    form->addRow(QStringLiteral("Interval (steps):"), interval_);

    extension_ = new QComboBox(this);
    extension_->addItems(GlobalPlotPageProperties::getAllMovieFileExtensions());
    form->addRow(QStringLiteral("Type:"), extension_);

    auto* size = new QHBoxLayout;
    width_ = new QSpinBox(this);
    height_ = new QSpinBox(this);
    for (QSpinBox* side : {width_, height_}) {
        // With the default range a stored width of 1024 would be cut to 99 when it is set below.
        side->setRange(0, 100000);
        size->addWidget(side);
    }
    form->addRow(QStringLiteral("Size (pixels):"), size);

    prefix_ = new QLineEdit(this);
    form->addRow(QStringLiteral("Prefix:"), prefix_);

    if (global) {
        interval_->setValue(global->getMovieInterval());
        extension_->setCurrentIndex(
            GlobalPlotPageProperties::getIndexFromMovieFileExtension(global->getMovieFileExtension()));
        width_->setValue(global->getMovieImageSize().width());
        height_->setValue(global->getMovieImageSize().height());
        prefix_->setText(global->getMovieFilePrefix());
    }
    // Read back from the widgets and not from the settings, so a value a widget had to clamp does
    // not pass for an edit: a stored width of 200000 shows as 100000, is recorded as 100000, and
    // accept leaves the 200000 alone.
    shown_ = {interval_->value(), extension_->currentIndex(),
              QSize(width_->value(), height_->value()), prefix_->text()};

    plotList_ = new QTreeWidget(this);
    plotList_->setHeaderLabels({QStringLiteral("Plot"), QStringLiteral("Movie"),
                                QStringLiteral("Next Frame")});
    plotList_->setRootIsDecorated(false);
    layout->addWidget(plotList_, 1);
    // The open plots by ID, so the list keeps one order.
    std::map<unsigned, PlotPage*> byID;
    if (const PlotModule* module = PlotModule::instance())
        for (PlotPage* page : module->getIDMap())
            if (page && page->getProperties())
                byID.emplace(page->getID(), page);
    for (const auto& [id, page] : byID) {
        Q_UNUSED(id)
        const PlotPageProperties* properties = page->getProperties();
        auto* row = new QTreeWidgetItem(plotList_, {page->getTabName()});
        row->setCheckState(1, properties->getMovie() ? Qt::Checked : Qt::Unchecked);
        auto* next = new QSpinBox(plotList_);
        next->setRange(0, PlotPageProperties::movieIndexCount_ - 1);
        next->setValue(properties->getNextMovieIndex());
        plotList_->setItemWidget(row, 2, next);
        // Row, page pointer and shown values are appended together, so index i means the same plot
        // in all three. Sorting the tree would break this.
        pages_ << page;
        shownPlots_.push_back({properties->getMovie(), next->value()});
    }
}

MovieOptionsTab::~MovieOptionsTab() = default;

void MovieOptionsTab::accept(const kelvor::IProgram* program)
{
    Q_UNUSED(program)
    // Only what was changed here is applied: the display tab shows the shared movie settings
    // too, and an edit made there must not be undone by this tab's unchanged values.
    if (GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_) {
        if (interval_->value() != shown_.interval)
            global->setMovieInterval(interval_->value());
        if (extension_->currentIndex() != shown_.extension)
            global->setMovieFileExtensionIndex(extension_->currentIndex());
        // Width and height are one setting: changing either of them applies both.
        if (const QSize size(width_->value(), height_->value()); size != shown_.size)
            global->setMovieImageSize(size);
        if (prefix_->text() != shown_.prefix)
            global->setMovieFilePrefix(prefix_->text());
    }
    for (int i = 0; i < pages_.size(); ++i) {
        // Null when the plot was closed while the dialog was open; its row is then passed over.
        PlotPage* page = pages_[i];
        PlotPageProperties* properties = page ? page->getProperties() : nullptr;
        QTreeWidgetItem* row = plotList_->topLevelItem(i);
        if (!properties || !row)
            continue;
        if (const bool on = row->checkState(1) == Qt::Checked; on != shownPlots_[i].first)
            properties->setMovie(on);
        if (auto* next = qobject_cast<QSpinBox*>(plotList_->itemWidget(row, 2));
            next && next->value() != shownPlots_[i].second)
            properties->setNextMovieIndex(next->value());
    }
}

} // namespace kelvorxd

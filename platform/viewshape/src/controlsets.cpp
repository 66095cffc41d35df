/*
 * Button clicks and field edits here act on one view at a time, the one passed to setView and held
 * by a QPointer. In the first control set a step button runs stepView on that view, and only the
 * enabled state flows back. In the second, values flow both ways: an edited field calls the view's
 * setter, and the view's anythingChanged signal runs refresh, which fills the fields while
 * refreshing_ is set so that nothing is written back. Saved views live in the module; the combo
 * box only mirrors their names.
 */
#include "viewshape/src/controlsets.h"

#include "viewshape/src/displaymodule.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/view.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cfloat>

namespace kelvorxd {

ControlSetShift::ControlSetShift(QWidget* parent, const QString& owner) : ControlSet(parent, owner, true)
{
    // A virtual call in a constructor resolves to the class being constructed, so the object name
    // is this class's "Shift" whatever a subclass returns.
    setObjectName(getName());
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    // The pan buttons form a cross around the empty cell (1, 1). Rows 3 to 6 are filled only in
    // 3D, so zoom and reset keep rows 7 and 8 in both builds.
    grid->addWidget(addStep(QStringLiteral("Up"), QStringLiteral("Pans the view up"), ViewStep::PanUp), 0, 1);
    grid->addWidget(addStep(QStringLiteral("Left"), QStringLiteral("Pans the view left"), ViewStep::PanLeft), 1, 0);
    grid->addWidget(addStep(QStringLiteral("Right"), QStringLiteral("Pans the view right"), ViewStep::PanRight), 1, 2);
    grid->addWidget(addStep(QStringLiteral("Down"), QStringLiteral("Pans the view down"), ViewStep::PanDown), 2, 1);
#if KELVOR_DIM == 3
    grid->addWidget(addStep(QStringLiteral("Dip -"), QStringLiteral("Rotates the view up"), ViewStep::RotateUp), 3, 1);
    grid->addWidget(addStep(QStringLiteral("Dip Dir +"), QStringLiteral("Rotates the view left"), ViewStep::RotateLeft),
                    4, 0);
    grid->addWidget(addStep(QStringLiteral("Dip Dir -"), QStringLiteral("Rotates the view right"), ViewStep::RotateRight),
                    4, 2);
    grid->addWidget(addStep(QStringLiteral("Dip +"), QStringLiteral("Rotates the view down"), ViewStep::RotateDown), 5, 1);
    grid->addWidget(addStep(QStringLiteral("Roll +"), QStringLiteral("Rolls the view left"), ViewStep::RollLeft), 6, 0);
    grid->addWidget(addStep(QStringLiteral("Roll -"), QStringLiteral("Rolls the view right"), ViewStep::RollRight), 6, 2);
#endif
    grid->addWidget(addStep(QStringLiteral("Zoom In"), QStringLiteral("Magnifies the view"), ViewStep::ZoomIn), 7, 0);
    grid->addWidget(addStep(QStringLiteral("Zoom Out"), QStringLiteral("Reduces the view"), ViewStep::ZoomOut), 7, 2);
    grid->addWidget(addStep(QStringLiteral("Reset"), QStringLiteral("Fits the view to the model"), ViewStep::Reset), 8, 1);
    contentLayout()->addLayout(grid);

    // This button does not go through addStep because it emits a signal instead of stepping the
    // view. It still joins buttons_, so updateEnabled covers it even while it is hidden.
    toSelection_ = new QPushButton(QStringLiteral("Reset to Selection"), this);
    toSelection_->setToolTip(QStringLiteral("Fits the view to the selected items"));
    toSelection_->setVisible(false);
    connect(toSelection_, &QPushButton::clicked, this, &ControlSetShift::resetViewToSelection);
    buttons_ << toSelection_;
    contentLayout()->addWidget(toSelection_);
    contentLayout()->addStretch(1);
    updateEnabled();
}

QPushButton* ControlSetShift::addStep(const QString& text, const QString& toolTip, ViewStep step)
{
    auto* b = new QPushButton(text, this);
    b->setToolTip(toolTip);
    // The lambda reads view_ at the time of the click, so a later setView needs no reconnecting of
    // the buttons.
    connect(b, &QPushButton::clicked, this, [this, step] {
        if (view_)
            stepView(*view_, step);
    });
    buttons_ << b;
    return b;
}

void ControlSetShift::setView(View* view)
{
    // Without this, the end of an earlier view would still call updateEnabled. On the first call
    // the connection is empty and disconnect just returns false.
    disconnect(viewConnection_);
    view_ = view;
    if (view)
        viewConnection_ = connect(view, &QObject::destroyed, this, &ControlSetShift::updateEnabled);
    updateEnabled();
}

void ControlSetShift::showResetToSelection(bool show)
{
    toSelection_->setVisible(show);
}

// This also runs from the view's destroyed signal. Qt clears QPointers before it emits that
// signal, so view_ is already null here and the buttons go grey.
void ControlSetShift::updateEnabled()
{
    const bool on = !view_.isNull();
    for (QPushButton* b : buttons_)
        b->setEnabled(on);
}

namespace {

QPushButton* button(const QString& text, const QString& toolTip, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(toolTip);
    return b;
}

} // namespace

ControlSetViewStats::ControlSetViewStats(DisplayModule* module, QWidget* parent, const QString& owner)
    : ControlSet(parent, owner, true), module_(module), fields_(new QWidget(this))
{
    setObjectName(getName());
    auto* form = new QFormLayout(fields_);
    form->setContentsMargins(0, 0, 0, 0);
    // Builds one labelled number row and ties it to a View setter given as a member pointer.
    // QPointer has no ->* operator, hence the call through data().
    const auto field = [this, form](const QString& label, DoubleEdit* edit, auto setter) {
        edit->setObjectName(label);
        form->addRow(label, edit);
        connect(edit, &DoubleEdit::doubleChanged, this, [this, setter](const double& value) {
            if (view_ && !refreshing_)
                (view_.data()->*setter)(value);
        });
        return edit;
    };
    centre_ = new DVectEdit(DVect(), -DBL_MAX, DBL_MAX, fields_);
    centre_->setObjectName(QStringLiteral("Center"));
    form->addRow(QStringLiteral("Center"), centre_);
    connect(centre_, &DVectEdit::dvectChanged, this, [this](const DVect& c) {
        if (view_ && !refreshing_)
            view_->setViewCenter(c);
    });
#if KELVOR_DIM == 3
    eye_ = new DVectEdit(DVect(), -DBL_MAX, DBL_MAX, fields_);
    eye_->setObjectName(QStringLiteral("Eye"));
    form->addRow(QStringLiteral("Eye"), eye_);
    // A false return from setEyePosition makes refresh put the view's own eye position back in the
    // field, so the field does not keep showing the refused input.
    connect(eye_, &DVectEdit::dvectChanged, this, [this](const DVect& e) {
        if (view_ && !refreshing_ && !view_->setEyePosition(e))
            refresh();
    });
    dip_ = field(QStringLiteral("Dip"), new DoubleEdit(0.0, 0.0, 180.0, fields_), &View::setDip);
    dipDirection_ = field(QStringLiteral("Dip Direction"), new DoubleEdit(0.0, 0.0, 360.0, fields_), &View::setDipDirection);
    roll_ = field(QStringLiteral("Roll"), new DoubleEdit(0.0, -360.0, 360.0, fields_), &View::setRoll);
    // DBL_MIN is the smallest positive normal double, not the most negative number, so these
    // bounds leave out zero and negative distances. The magnification field uses the same bounds.
    distance_ = field(QStringLiteral("Distance"), new DoubleEdit(1.0, DBL_MIN, DBL_MAX, fields_), &View::setDistance);
#endif
    magnification_ =
        field(QStringLiteral("Magnification"), new DoubleEdit(1.0, DBL_MIN, DBL_MAX, fields_), &View::setMagnification);
#if KELVOR_DIM == 3
    perspective_ = new QCheckBox(QStringLiteral("Perspective"), fields_);
    form->addRow(perspective_);
    connect(perspective_, &QCheckBox::toggled, this, [this](bool on) {
        if (view_ && !refreshing_)
            view_->setPerspective(on);
    });
#endif
    contentLayout()->addWidget(fields_);

    names_ = new QComboBox(this);
    names_->setToolTip(QStringLiteral("The saved views"));
    apply_ = button(QStringLiteral("Apply"), QStringLiteral("Sets the view to the saved view"), this);
    delete_ = button(QStringLiteral("Delete"), QStringLiteral("Deletes the saved view"), this);
    auto* named = new QHBoxLayout;
    named->addWidget(names_, 1);
    named->addWidget(apply_);
    named->addWidget(delete_);
    contentLayout()->addLayout(named);

    newName_ = new QLineEdit(this);
    newName_->setObjectName(QStringLiteral("Name"));
    newName_->setPlaceholderText(QStringLiteral("Name"));
    save_ = button(QStringLiteral("Save"), QStringLiteral("Saves the current view under the name"), this);
    auto* saving = new QHBoxLayout;
    saving->addWidget(newName_, 1);
    saving->addWidget(save_);
    contentLayout()->addLayout(saving);
    contentLayout()->addStretch(1);

    connect(apply_, &QPushButton::clicked, this, &ControlSetViewStats::applyNamed);
    connect(delete_, &QPushButton::clicked, this, &ControlSetViewStats::deleteNamed);
    connect(save_, &QPushButton::clicked, this, &ControlSetViewStats::saveNamed);
    connect(newName_, &QLineEdit::returnPressed, this, &ControlSetViewStats::saveNamed);
    connect(newName_, &QLineEdit::textChanged, this, &ControlSetViewStats::updateSave);
    if (module)
        connect(module, &DisplayModule::viewStatsChanged, this, &ControlSetViewStats::refreshNames);
    // With no view yet, refresh only disables the fields, and refreshNames lists what the module
    // already holds.
    refresh();
    refreshNames();
}

void ControlSetViewStats::setView(View* view)
{
    disconnect(viewConnection_);
    view_ = view;
    if (view)
        viewConnection_ = connect(view, &View::anythingChanged, this, &ControlSetViewStats::refresh);
    refresh();
    // The names do not depend on the view, but the Apply and Save buttons do, and refreshNames
    // updates both.
    refreshNames();
}

void ControlSetViewStats::refresh()
{
    fields_->setEnabled(!view_.isNull());
    if (!view_)
        return;
    // The earlier flag is kept and put back instead of being cleared, so a refresh nested in
    // another one does not let the outer one's remaining fills reach the view's setters.
    const bool was = refreshing_;
    refreshing_ = true;
    centre_->setDVect(view_->getViewCenter());
    magnification_->setDouble(view_->getMagnification());
#if KELVOR_DIM == 3
    eye_->setDVect(view_->getEyePosition());
    dip_->setDouble(view_->getDip());
    dipDirection_->setDouble(view_->getDipDirection());
    roll_->setDouble(view_->getRoll());
    distance_->setDouble(view_->getDistance());
    perspective_->setChecked(view_->getPerspective());
#endif
    refreshing_ = was;
}

// Rebuilds the list and keeps the chosen name if it is still there. With a, b, c listed and b
// chosen, the deletion of b makes indexOf return -1, which max turns into 0, so a is chosen next.
void ControlSetViewStats::refreshNames()
{
    const QString current = names_->currentText();
    const QStringList names = module_ ? module_->getViewStats().keys() : QStringList();
    {
        const QSignalBlocker block(names_);
        names_->clear();
        names_->addItems(names);
        names_->setCurrentIndex(std::max(0, int(names.indexOf(current))));
    }
    // Apply changes the view and so needs one; Delete acts on the module alone and needs only a
    // name.
    apply_->setEnabled(view_ && !names.isEmpty());
    delete_->setEnabled(!names.isEmpty());
    updateSave();
}

void ControlSetViewStats::updateSave()
{
    // A name of blanks only counts as empty, the same test that saveNamed makes.
    save_->setEnabled(view_ && module_ && !newName_->text().trimmed().isEmpty());
}

void ControlSetViewStats::saveNamed()
{
    const QString name = newName_->text().trimmed();
    // The Return key in the name field also leads here, even while the Save button is disabled, so
    // its conditions are tested again.
    if (!view_ || !module_ || name.isEmpty())
        return;
    module_->addViewStat(name, *view_);
    // This relies on refreshNames having run from the module's viewStatsChanged signal, so that
    // the new name is already listed. For a name not in the list findText gives -1, which clears
    // the choice.
    names_->setCurrentIndex(names_->findText(name));
    newName_->clear();
}

void ControlSetViewStats::applyNamed()
{
    const QString name = names_->currentText();
    if (!view_ || !module_)
        return;
    const View* saved = module_->getViewStats().value(name);
    // A name the module does not know, such as the empty text of an empty list, yields a null
    // pointer and leaves the view as it was.
    if (!saved)
        return;
    // The window and the model extent stay the view's own.
    const QSize window = view_->getWindowSize();
    // Both values must be read before the assignment below, which copies the saved view over this
    // one.
    const DExtent extent = view_->getModelExtent();
    *view_ = *saved;
    view_->setWindowSize(window);
    view_->setModelExtent(extent);
    Q_EMIT namedSetSelected(name);
}

void ControlSetViewStats::deleteNamed()
{
    if (module_)
        module_->removeViewStat(names_->currentText());
}

} // namespace kelvorxd

// The view's control sets. ControlSetShift: buttons that move the view in steps (pan, rotate
// and roll in 3D, zoom), reset it and, when shown, reset it to the selection (the owner does
// that on resetViewToSelection). ControlSetViewStats: the view's values as fields that follow
// the view, and the module's saved views (save the current view under a name, apply one,
// delete one). Both work on the view given last; without one their controls are disabled.
#pragma once

#include "viewshape/src/displaymodule.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include "viewframe/src/view.h"

#include "viewgrund/src/controlpanel.h"

#include <QtCore/QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvorxd {

class DoubleEdit;
class DVectEdit;

class ControlSetShift : public kelvor::ControlSet {
    Q_OBJECT
public:
    ControlSetShift(QWidget* parent, const QString& owner);

    QString getName() const override { return QStringLiteral("Shift"); }
    void setView(View* view);
    View* getView() const { return view_; }
    void showResetToSelection(bool show);

Q_SIGNALS:
    void resetViewToSelection();

private:
    QPushButton* addStep(const QString& text, const QString& toolTip, ViewStep step);
    void updateEnabled();

    QPointer<View> view_;
    QMetaObject::Connection viewConnection_;
    QList<QPushButton*> buttons_;
    QPushButton* toSelection_;
};

class ControlSetViewStats : public kelvor::ControlSet {
    Q_OBJECT
public:
    ControlSetViewStats(DisplayModule* module, QWidget* parent, const QString& owner);

    QString getName() const override { return QStringLiteral("View"); }
    void setView(View* view);
    View* getView() const { return view_; }

Q_SIGNALS:
    // A saved view was applied to the view.
    void namedSetSelected(const QString& name);

private:
    // Shows the view's values.
    void refresh();
    // Shows the module's saved views.
    void refreshNames();
    void updateSave();
    void saveNamed();
    void applyNamed();
    void deleteNamed();

    QPointer<DisplayModule> module_;
    QPointer<View> view_;
    QMetaObject::Connection viewConnection_;
    DVectEdit* centre_;
    DoubleEdit* magnification_;
#if KELVOR_DIM == 3
    DVectEdit* eye_;
    DoubleEdit* dip_;
    DoubleEdit* dipDirection_;
    DoubleEdit* roll_;
    DoubleEdit* distance_;
    QCheckBox* perspective_;
#endif
    QWidget* fields_;
    QComboBox* names_;
    QLineEdit* newName_;
    QPushButton* save_;
    QPushButton* apply_;
    QPushButton* delete_;
    bool refreshing_ = false;
};

} // namespace kelvorxd

// ProjectOptions: the "Object Tree" tab of the options dialog. Three switches of the project
// pane (pause the refresh while cycling, double clicks on entries, copy the plot view on a
// drag to a split), shown from the pane when the tab is made and written back on accept only.
#pragma once

#include "viewgrund/src/optionsdialog.h"

class QCheckBox;

namespace kelvorxd {

class ProjectOptions : public kelvor::OptionsTab {
    Q_OBJECT
public:
    explicit ProjectOptions(QWidget* parent = nullptr);

    void accept(const kelvor::IProgram* program) override;
    QString getName() const override { return QStringLiteral("Object Tree"); }
    QString getToolTip() const override { return QStringLiteral("Object tree options"); }
    QString getIconActiveFilename() const override { return QStringLiteral(":/Icons/objects.svg"); }
    QString getIconNormalFilename() const override { return QStringLiteral(":/Icons/objects.svg"); }

    QCheckBox* cyclePauseBox() const { return cyclePause_; }
    QCheckBox* doubleClickBox() const { return doubleClick_; }
    QCheckBox* copyViewBox() const { return copyView_; }

private:
    bool cyclePauseBool_ = true;
    bool doubleClickBool_ = false;
    bool copyViewBool_ = true;
    QCheckBox* cyclePause_ = nullptr;
    QCheckBox* doubleClick_ = nullptr;
    QCheckBox* copyView_ = nullptr;
};

} // namespace kelvorxd

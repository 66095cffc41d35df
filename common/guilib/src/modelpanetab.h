// ModelPaneTab: the "Model Pane" page of the options dialog. Its settings (group
// "ModelPaneOptions", every key on by default) say whether the Disambiguate and Hide by Color
// tools and each optional tool of a data type (a key per action text) are on the Model pane's
// tool bar, and whether modifier keys change the pane's cursor. On accept the current Model
// page shows or hides its tools accordingly.
#pragma once

#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QList>
#include <QtCore/QPair>

class QAction;
class QCheckBox;

namespace kelvorxd {

class ModelPaneTab : public kelvor::OptionsTab {
    Q_OBJECT
public:
    explicit ModelPaneTab(QWidget* parent = nullptr);

    void accept(const kelvor::IProgram* program) override;
    QString getName() const override { return QStringLiteral("Model Pane"); }
    QString getToolTip() const override { return QStringLiteral("Model pane options"); }

    static bool canShowDisambiguatorTool();
    static bool canShowHideTool();
    // The option named by the action's text; on for a null action.
    static bool canShowTool(const QAction* action);
    static bool modifyMouseCursor();

    static constexpr const char* group_ = "ModelPaneOptions";

private:
    // (settings key, its box) in the order shown.
    QList<QPair<QString, QCheckBox*>> boxes_;
};

} // namespace kelvorxd

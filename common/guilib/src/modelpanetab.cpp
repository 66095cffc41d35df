/*
 * Keeps the Model pane's tool options in QSettings and edits them through check boxes. The
 * constructor fills each box from its stored value, and accept writes the boxes back before the
 * current page updates its tools. The static queries read the settings anew on each call, so they
 * work without a tab object.
 */
#include "guilib/src/modelpanetab.h"

#include "guilib/src/modelpage.h"

#include <QtCore/QSettings>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

namespace {
bool modelPaneOption(const QString& key)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(ModelPaneTab::group_));
    return settings.value(key, true).toBool();
}

// These strings are the stored keys: changing one abandons the user's saved choice, and the option
// reads as on again.
const QString modelPaneDisambiguateKey = QStringLiteral("ShowDisambiguateTool");
const QString modelPaneHideKey = QStringLiteral("ShowHideTool");
const QString modelPaneCursorKey = QStringLiteral("ModifyMouseCursor");
} // namespace

ModelPaneTab::ModelPaneTab(QWidget* parent) : OptionsTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    const auto add = [&](const QString& key, const QString& text) {
        auto* box = new QCheckBox(text, this);
        box->setChecked(modelPaneOption(key));
        layout->addWidget(box);
        boxes_.append({key, box});
    };
    add(modelPaneDisambiguateKey, QStringLiteral("Show the Disambiguate tool"));
    add(modelPaneHideKey, QStringLiteral("Show the Hide by Color tool"));
    // The optional tools the data types of the current page offer.
    if (ModelPage* page = ModelPage::current_)
        for (const QAction* action : page->optionalTools())
            add(action->text(), QStringLiteral("Show the %1 tool").arg(action->text()));
    add(modelPaneCursorKey, QStringLiteral("Modifier keys change the mouse cursor"));
    layout->addStretch();
}

void ModelPaneTab::accept(const kelvor::IProgram* program)
{
    Q_UNUSED(program)
    {
        QSettings settings;
        settings.beginGroup(QLatin1String(group_));
        for (const auto& [key, box] : boxes_)
            settings.setValue(key, box->isChecked());
    }
    if (ModelPage* page = ModelPage::current_)
        page->showOrHideTools(true, true);
}

bool ModelPaneTab::canShowDisambiguatorTool()
{
    return modelPaneOption(modelPaneDisambiguateKey);
}

bool ModelPaneTab::canShowHideTool()
{
    return modelPaneOption(modelPaneHideKey);
}

bool ModelPaneTab::canShowTool(const QAction* action)
{
    // The text is also the key the constructor gives the tool's box, so the two must match. An
    // action with new text starts out shown, as its key has no stored value.
    return !action || modelPaneOption(action->text());
}

bool ModelPaneTab::modifyMouseCursor()
{
    return modelPaneOption(modelPaneCursorKey);
}

} // namespace kelvorxd

// The object tree's options tab.
#include "guilib/src/projectoptions.h"

#include "guilib/src/projectpage.h"
#include "guilib/src/projecttreewidget.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

// Edits three settings of the project pane through pending bools: the constructor loads them from
// the current page, or keeps the header defaults without one, and accept looks the page up afresh
// and copies them over.
ProjectOptions::ProjectOptions(QWidget* parent) : kelvor::OptionsTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addSpacing(4);
    ProjectPage* page = ProjectPage::instance();
    if (page) {
        cyclePauseBool_ = page->cyclePause();
        doubleClickBool_ = page->ntv() && page->ntv()->doubleClick();
        copyViewBool_ = page->copyView();
    }
    // Captures the address of a member bool, which must already be loaded because it sets the
    // initial check.
    const auto box = [this, layout](const QString& text, bool* pending) {
        auto* b = new QCheckBox(text, this);
        b->setChecked(*pending);
        // clicked is not emitted by setChecked, so a check set from code leaves the pending bool
        // unchanged.
        connect(b, &QCheckBox::clicked, this, [pending](bool on) { *pending = on; });
        layout->addWidget(b);
        return b;
    };
    cyclePause_ = box(QStringLiteral("Pause object tree update when cycling"), &cyclePauseBool_);
    doubleClick_ = box(QStringLiteral("Double click on objects"), &doubleClickBool_);
    copyView_ = box(QStringLiteral("Copy plot view settings on drag to split"), &copyViewBool_);
    layout->addStretch(1);
}

void ProjectOptions::accept(const kelvor::IProgram* program)
{
    Q_UNUSED(program)
    ProjectPage* page = ProjectPage::instance();
    if (!page)
        return;
    page->cyclePause(cyclePauseBool_);
    // Without a tree the double-click choice is dropped, while the other two still apply.
    if (page->ntv())
        page->ntv()->doubleClick(doubleClickBool_);
    page->copyView(copyViewBool_);
}

} // namespace kelvorxd

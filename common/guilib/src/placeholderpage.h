// PlaceholderPage: the page of an empty workspace tile, with the tile tools and a hint on how to
// fill the space. Its close button shows only while the viewer allows its tile to close; Alt+D
// opens its document selector. ControlPanelEntryPlaceholder is its control-panel entry.
#pragma once

#include "guilib/src/page.h"

#include "viewgrund/src/controlpanel.h"

#include <QtCore/QPointer>

namespace kelvorxd {

class ControlPanelEntryPlaceholder;
class TiledViewer;

class PlaceholderPage : public Page {
    Q_OBJECT
public:
    PlaceholderPage(TiledViewer* viewer, QWidget* parent);

    QString getTypeName() const override { return QStringLiteral("[select content]"); }
    kelvor::ControlPanelEntry* getEntry() override;
    QList<QAction*> getToolbarActionList() override { return {}; }
    // Also names the widget after the title.
    void setPageTitle(const QString& title) override;
    void fillToolbarWithWindowTools() override;
    bool isTilePage() const override { return true; }
    // Only while the viewer allows the tile to close.
    bool destroyCheck(bool interactive) override;

    void setPanel(ControlPanelEntryPlaceholder* panel) { placeholderPanel_ = panel; }
    // The hint shown in the tile.
    static QString hintText(bool objectTree);

public Q_SLOTS:
    void updateCloseButton(QWidget& changed);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshCloseButton();

    QPointer<TiledViewer> viewer_; // the workspace may go first at shutdown
    ControlPanelEntryPlaceholder* placeholderPanel_ = nullptr;
};

class ControlPanelEntryPlaceholder : public kelvor::ControlPanelEntrySetContainer {
    Q_OBJECT
public:
    ControlPanelEntryPlaceholder(Page* page, QWidget* parent);
    kelvor::IPage* getPage() override { return page_; }

private:
    Page* page_ = nullptr;
};

} // namespace kelvorxd

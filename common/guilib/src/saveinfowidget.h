// SaveInfoWidget: a small frameless window that shows what a model save file holds without
// restoring it: its header lines, cycle counts, size and path, and the model-state and
// program-settings entries recorded in it, in an object tree of its own. It is dragged by its
// body and closed (deleted) by its close button.
#pragma once

#include "guilib/src/infopopup.h"

namespace kelvorxd {

class ProjectTreeModel;
class ProjectTreeWidget;
class SaveInfoHeader;

class SaveInfoWidget : public MoveWidget {
    Q_OBJECT
public:
    SaveInfoWidget(const QString& fileName, const SaveInfoHeader& header, QWidget* parent);
    ~SaveInfoWidget() override;

    QSize sizeHint() const override;
    ProjectTreeWidget* tree() const { return infoTree_; }

    // The size text of a byte count: "1000 bytes", "1.001 kB", "2.5 MB" ...
    static QString sizeText(uint64_t bytes);

private:
    ProjectTreeWidget* infoTree_ = nullptr;
    int numEntries_ = 10;
    int maxLength_ = 15;
};

} // namespace kelvorxd

// AttributeDialog: edits every attribute of one plot item on a working copy, so that a slow
// plot regenerates once, when the changes are applied (Apply or OK), instead of after each
// change. Cancel, and every other way of closing, puts back the bytes the item had when the
// dialog opened. While the dialog is open the attributes stop listening to the shared colour
// map.
#pragma once

#include "viewframe/src/attcolormap.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include <optional>

class QPushButton;

namespace kelvorxd {

class PlotItem;

class AttributeDialog : public QDialog {
    Q_OBJECT
public:
    // With okOnly only the OK button shows. Throws when the item gives no working copy.
    AttributeDialog(QWidget* parent, PlotItem* item, bool okOnly);
    ~AttributeDialog() override;

    PlotItem* workingCopy() const { return modifiablePI_; }
    QWidget* attributeFrame() const { return attributeFrame_; }

public Q_SLOTS:
    void onOKButton();
    void onApplyButton();
    void reject() override;

private:
    // The copy into the item, skipped labels reported, then regenerate or redraw.
    void applyCopy();
    // Regenerates the item when the copy needs it, else redraws it.
    void refreshItem();

    QWidget* attributeFrame_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPointer<PlotItem> originalPiPtr_;
    QByteArray originalPiCopy_;
    PlotItem* modifiablePI_ = nullptr;
    // Engaged while the attributes stop listening to the shared colour map.
    std::optional<GlobalColorMap::StopListening> stopper;
};

} // namespace kelvorxd

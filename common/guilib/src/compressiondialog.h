// CompressionDialog: the small modal box shown while the engine compresses or decompresses a
// list of save or results files: which file of how many is worked on and how far it has got.
// It follows the kernel's progress signals directly (a Connector, so the connections end with
// the box) and repaints itself on each, as the engine works in the GUI thread. It has no
// visible button and no close box: the engine's return closes it.
#pragma once

#include "shared/src/signal.h"

#include <QtWidgets/QMessageBox>

class QPushButton;

namespace kelvorxd {

class CompressionDialog : public QMessageBox, public shared::Connector {
    Q_OBJECT
public:
    CompressionDialog(int numFiles, bool compressing, QWidget* parent);

    static const QString compressingMsg_;
    static const QString decompressingMsg_;

    QPushButton* closeButton() const { return closeButton_; }

public Q_SLOTS:
    void onCompressingFileIndex(int index);
    void onCompressingFileProgress(int progress);
    // The direction's message, "File n of m" and the percentage, repainted at once.
    void updateText();

private:
    bool compressing_ = true;
    QPushButton* closeButton_ = nullptr;
    int numFiles_ = 0;
    int fileIndex_ = 0;
    int percentComplete_ = 0;
};

} // namespace kelvorxd

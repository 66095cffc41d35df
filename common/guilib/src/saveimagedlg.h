// SaveImageDlg: the "Save Image As" dialog of the plot panes: a save-file dialog with a "Size"
// group for the pixel size of the image, its aspect (the window's, 4/3 or free) and a
// high-definition variant of each size; in window-only mode (all open plots into one image)
// the offset between the plots instead of the aspect buttons. It also keeps these settings
// (group "PlotModule"/"Bitmap Output"): read when it is made, written when it goes, shown or
// not, so callers that write an image without asking make one only to read the size.
//
// Three pairs of sizes (window, 4/3, custom), each with a normal and a high-definition member;
// the aspect and the definition pick the current one. Only the custom pair is remembered; the
// other two are derived from the window size by every dialog.
#pragma once

#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QSize>
#include <QtCore/QString>

namespace kelvorxd {

extern const char* const pngFilter;
extern const char* const bmpFilter;

class SaveImageDlg : public kelvor::KelvorFileDialog {
    Q_OBJECT
public:
    enum AspectType : unsigned { WindowsAspect = 0, FourThreeAspect = 1, CustomAspect = 2 };

    SaveImageDlg(const QSize& windowSize, QWidget* parent, bool windowOnly);
    ~SaveImageDlg() override;

    // The file to write: the first selected file with the selected filter's extension
    // appended unless it ends with it (case-sensitive); empty when no file is selected.
    QString getFile() const;
    QSize getSize() const;
    QSize sizeFromSettings() const { return getSize(); }
    int getOffset() const { return offset_; }
    bool highDefinition() const { return highDefinition_; }
    AspectType getAspectType() const { return aspectType_; }
    // Points *size at the current size member and returns the ratio that binds it: the
    // window's aspect, 4/3, or 0 for custom. An unknown aspect gives 0 and leaves *size.
    double sizeAndRatio(QSize** size);

public Q_SLOTS:
    void setWidth(int width);
    void setHeight(int height);
    void setAspectType(int aspect);
    void setHighDefinition(bool on);
    void setOffset(int offset);

Q_SIGNALS:
    void widthChanged(int width);
    void heightChanged(int height);
    void aspectTypeChanged(int aspect);
    void highDefinitionChanged(bool on);
    void offsetChanged(int offset);

private:
    void emitSize();

    QSize originalSize_;
    QSize windowSize_;
    QSize hdWindowSize_;
    QSize fourThreeSize_;
    QSize hdFourThreeSize_;
    QSize customSize_;
    QSize hdCustomSize_;
    double windowAspect_ = 0.0;
    int offset_ = 4;
    AspectType aspectType_ = WindowsAspect;
    bool highDefinition_ = true;
    QString selectedFilter_;
};

} // namespace kelvorxd

// The plots' pages of the options dialog. DisplayOptionsTab edits the display settings of one
// plot (of the defaults new plots copy when none is given) and, when asked, the settings all
// plots share; MovieOptionsTab edits the movie frames: the shared interval, image type, size
// and file-name prefix, and for every open plot its movie flag and next frame number. Both
// work on copies: nothing reaches a plot or the shared settings before accept, and accept
// leaves alone what has gone meanwhile. The movie tab applies only the values changed in it,
// so an edit of the shared movie settings in the display tab of the same dialog stays.
#pragma once

#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTreeWidget;

namespace kelvorxd {

class GlobalPlotPageProperties;
class PlotPage;
class PlotPageProperties;

class DisplayOptionsTab : public kelvor::OptionsTab {
    Q_OBJECT
public:
    // showViewSettings: the panels of specificPlot's properties (of the default plot
    // properties without a plot); showGlobalSettings: those of the shared plot settings.
    DisplayOptionsTab(bool showViewSettings, bool showGlobalSettings, PlotPage* specificPlot,
                      QWidget* parent = nullptr);
    ~DisplayOptionsTab() override;

    void accept(const kelvor::IProgram* program) override;
    QString getName() const override { return QStringLiteral("Plot Display"); }
    QString getToolTip() const override { return QStringLiteral("Plot display settings"); }

    // The copies the panels edit; null for a part the tab does not show.
    PlotPageProperties* viewCopy() const { return view_; }
    GlobalPlotPageProperties* globalCopy() const { return global_; }

private:
    QPointer<PlotPage> plot_;
    QPointer<PlotPageProperties> target_;
    PlotPageProperties* view_ = nullptr;
    GlobalPlotPageProperties* global_ = nullptr;
};

class MovieOptionsTab : public kelvor::OptionsTab {
    Q_OBJECT
public:
    explicit MovieOptionsTab(QWidget* parent = nullptr);
    ~MovieOptionsTab() override;

    void accept(const kelvor::IProgram* program) override;
    QString getName() const override { return QStringLiteral("Movies"); }
    QString getToolTip() const override { return QStringLiteral("Movie frames of the plots"); }

    QSpinBox* interval() const { return interval_; }
    QComboBox* extension() const { return extension_; }
    QSpinBox* width() const { return width_; }
    QSpinBox* height() const { return height_; }
    QLineEdit* prefix() const { return prefix_; }
    // One row per open plot: its name, its movie flag (check state) and its next frame number.
    QTreeWidget* plots() const { return plotList_; }

private:
    QSpinBox* interval_ = nullptr;
    QComboBox* extension_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QLineEdit* prefix_ = nullptr;
    QTreeWidget* plotList_ = nullptr;
    QList<QPointer<PlotPage>> pages_;
    // The values the tab showed when it was made.
    struct Shown {
        int interval = 0;
        int extension = -1;
        QSize size;
        QString prefix;
    } shown_;
    std::vector<std::pair<bool, int>> shownPlots_;
};

} // namespace kelvorxd

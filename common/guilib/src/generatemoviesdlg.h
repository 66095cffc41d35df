// GenerateMoviesDlg: the "Generate Movie Frames" dialog of the Tools menu. The user picks the
// results files or save files to replay (the project's, and files added here), the plots to
// capture after each, the image size (typed or from presets), an intermediate data file run
// after each load, the output folder, the file-name template and the first index. "&Generate"
// makes the choices the project's movie defaults and runs: each checked file is loaded into
// the engine in turn ("model results import" or "model restore", awaited), the data file is
// called, and every checked plot writes a PNG frame named from the template. Escape, "Stop"
// and any window that asks for the user (a dialog or message box, another main window) stop
// the run before the next file; a window that appears while a file loads is forgiven when the
// load succeeds and leaves the model unmodified. The run ends with a summary box.
#pragma once

#include "viewgrund/src/kelvordialog.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QButtonGroup>

#include <memory>

class QCheckBox;
class QComboBox;
class QDir;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kelvorxd {

class GenerateMoviesDlg : public kelvor::KelvorDialog {
    Q_OBJECT
public:
    // What the run needs of a plot page: the name its tab shows, and its picture written to a
    // file (true only when rendered and written).
    class FramePage {
    public:
        virtual ~FramePage() = default;
        // False once the page has gone (pending events are processed between the look-up
        // and the capture).
        virtual bool exists() const = 0;
        virtual QString getTabName() const = 0;
        virtual bool saveImageToFile(const QSize& size, const QString& fileName, int dpi) = 0;
    };
    // What the dialog and the run need of the plots: the project's plot names in list order,
    // and the page of a name (case ignored; a hidden plot is shown again; null when none).
    class PlotSource {
    public:
        virtual ~PlotSource() = default;
        virtual QStringList getPlotNames() const = 0;
        virtual std::unique_ptr<FramePage> getByName(const QString& name) = 0;
    };
    // The plots the dialog works with: the program's plot module unless a test sets another.
    static PlotSource* plotSource_;

    // The size presets, in the combo box's order; the last is "Custom" (no size).
    static const char* const res_WS_UHD4K;
    static const char* const res_WS_HD;
    static const char* const res_WS_SD;
    static const char* const res_WS_LD;
    static const char* const res_S_HD;
    static const char* const res_S_SD;
    static const char* const res_S_LD;
    static const char* const res_Custom;

    explicit GenerateMoviesDlg(QWidget* parent);
    ~GenerateMoviesDlg() override;

    // The text with each of \ / : * ? " < > | replaced by an underscore, so that it can be a
    // part of a file name (a path becomes one name).
    static QString acceptableFileName(QString s);

    // The run's flags and count.
    bool userInterrupted() const { return userInterrupted_; }
    bool machineInterrupted() const { return machineInterrupted_; }
    bool causedByDialog() const { return causedByDialog_; }
    bool generationComplete() const { return generationComplete_; }
    int numFramesGenerated() const { return numFramesGenerated_; }

    // The interruption watch, installed on the application object by a run.
    bool eventFilter(QObject* obj, QEvent* event) override;

public Q_SLOTS:
    void accept() override;
    // Also stops a run ("Cancel", "Stop", the close button).
    void reject() override;

    void updateControls();
    void onItemSelectionChanged();
    void onIncludeSelStateChanged(int newState);
    void onIncludeAllStateChanged(int newState);
    void onIncludeSelPlotsStateChanged(int newState);
    void onIncludeAllPlotsStateChanged(int newState);
    void onAddFile();
    void onBrowseDataFile();
    void onBrowse();
    void onGenerate();
    void resolutionComboChanged(const QString& newString);
    void resolutionValueChanged(int value);

private:
    void loadResultFileList();
    void loadSaveFileList();
    void loadPlotList();
    void onAddResultFile();
    void onAddSaveFile();
    void xyToCombo(int x, int y);
    void getNumResultFilesChecked(int* numResultsChecked, int* numResultsUnchecked);
    void getNumSaveFilesChecked(int* numSaveFilesChecked, int* numSaveFilesUnchecked);
    void saveSettings();

    // The run (onGenerate).
    void onResultFileGenerate();
    void onSaveFileGenerate();
    // One replay over a dialog list and the project's list of the same kind; command is the
    // load command with %1 for the quoted path.
    void replay(QListWidget* list, const QStringList& projectFiles, const char* command);
    // Loads one file and writes its frames; false when the load failed (the replay ends).
    bool processFile(QDir& dir, const QString& path, const QString& name, const char* command);
    void generateImages(QDir& dir, QString resultOrSaveFileName);
    bool shouldStop() const { return userInterrupted_ || machineInterrupted_; }
    // Sends the command (the quoted path in place of %1); a path that cannot be quoted or a
    // failed command shows a warning box and sets machineInterrupted_. False then.
    bool sendPathCommand(const char* command, const QString& path);
    void warning(const QString& text);

    QSize savedSize_{-1, -1};
    QPoint savedPos_{0, 0};
    bool userInterrupted_ = false;
    bool machineInterrupted_ = false;
    bool causedByDialog_ = false;
    bool generationComplete_ = false;
    int numFramesGenerated_ = 0;
    // A run is in progress: Generate stays disabled whatever the rows do meanwhile, so a run
    // never starts inside another.
    bool running_ = false;
    QButtonGroup fileGroup_;
    QRadioButton* resultFilesRadio_ = nullptr;
    QRadioButton* saveFilesRadio_ = nullptr;
    QCheckBox* includeSelCheck_ = nullptr;
    QCheckBox* includeAllCheck_ = nullptr;
    QListWidget* resultsList_ = nullptr;
    QListWidget* saveFileList_ = nullptr;
    QPushButton* addFilesButton_ = nullptr;
    QCheckBox* includeSelPlotsCheck_ = nullptr;
    QCheckBox* includeAllPlotsCheck_ = nullptr;
    QListWidget* plotsList_ = nullptr;
    QLineEdit* dataFilePathEdit_ = nullptr;
    QPushButton* browseDataFileButton_ = nullptr;
    QLineEdit* outputDirEdit_ = nullptr;
    QLineEdit* outputNameEdit_ = nullptr;
    QSpinBox* fileNameIndex_ = nullptr;
    QSpinBox* imageResWidth_ = nullptr;
    QSpinBox* imageResHeight_ = nullptr;
    QComboBox* resolutionCombo_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace kelvorxd

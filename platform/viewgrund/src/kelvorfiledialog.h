// KelvorFileDialog: the program's file dialog: Qt's own (non-native) dialog, so that it looks
// the same everywhere, can be extended through its grid layout, and can be answered by tests.
// The statics return the chosen path (or paths), or an empty text (list) when cancelled.
#pragma once

#include <QtWidgets/QFileDialog>

#include <functional>

class QGridLayout;

namespace kelvor {

class KelvorFileDialog : public QFileDialog {
    Q_OBJECT
public:
    KelvorFileDialog(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter);

    // The dialog's grid layout, where a caller adds its own rows.
    QGridLayout* gridLayout() const;

    static QString getOpenFileName(QWidget* parent = nullptr, const QString& caption = {},
                                   const QString& dir = {}, const QString& filter = {},
                                   QString* selectedFilter = nullptr, Options options = {});
    static QStringList getOpenFileNames(QWidget* parent = nullptr, const QString& caption = {},
                                        const QString& dir = {}, const QString& filter = {},
                                        QString* selectedFilter = nullptr,
                                        Options options = {});
    static QString getSaveFileName(QWidget* parent = nullptr, const QString& caption = {},
                                   const QString& dir = {}, const QString& filter = {},
                                   QString* selectedFilter = nullptr, Options options = {});
    static QString getExistingDirectory(QWidget* parent = nullptr, const QString& caption = {},
                                        const QString& dir = {},
                                        Options options = ShowDirsOnly);

    // Test seam: when set, every dialog the statics show is handed to the script once its
    // event loop runs; the script answers it (selectFile and accept, or reject).
    using Script = std::function<void(KelvorFileDialog*)>;
    static void setScript(Script script);

protected:
    // Runs the dialog (answered by the script when one is set); the chosen files, empty when
    // cancelled. The selected filter is selected first, and set to the chosen one on accept.
    static QStringList run(KelvorFileDialog& dialog, QString* selectedFilter);

private:
    static Script script_;
};

} // namespace kelvor

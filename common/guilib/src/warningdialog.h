// The console's small dialogs. WarningDialog: the modeless list of the engine's warnings
// (message, level, source, line), with a check that turns the console's warning list and
// error box off; a double-click on a row asks for the warning's source at its line.
// WaitNoticeDialog: a box that shows the engine's wait notice until the notice ends.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kelvorxd {

class WarningDialog : public QDialog {
    Q_OBJECT
public:
    // The table takes no more rows once it holds more than this many.
    static constexpr int rowLimit = 1000;
    static QString dontShowText()
    {
        return QStringLiteral(
            "Don't show again. This setting can be changed in the Console options.");
    }

    explicit WarningDialog(QWidget* parent);

    // Appends a row (message, level, source, line) unless the table holds more than rowLimit.
    void addWarning(const QString& message, uint level, int line, const QString& source);
    int rowCount() const;

    QTableWidget* table() const { return table_; }
    QCheckBox* dontShowCheck() const { return dontShow_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* closeButton() const { return close_; }

    // Checked: the console page neither lists warnings nor shows the error box any more;
    // unchecked: both again.
    static void dontShowChecked(bool checked);

Q_SIGNALS:
    void warningSelected(int line, const QString& source);

private:
    void onDoubleClicked(int row);

    QTableWidget* table_ = nullptr;
    QCheckBox* dontShow_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* close_ = nullptr;
};

// Deletes itself when it closes.
class WaitNoticeDialog : public QDialog {
    Q_OBJECT
public:
    WaitNoticeDialog(const QString& message, QWidget* parent);

    QString message() const;

public Q_SLOTS:
    // A shown notice replaces the message; the end of the notice closes the box.
    void onWaitNotice(bool show, const QString& message);

private:
    QLabel* label_ = nullptr;
};

} // namespace kelvorxd

// ModelStatePage: the console tab "State Record". It shows the engine's input record (every
// command line behind the current model state, in order) in a read-only ModelStateText, and
// below it the "Input Files" table of the files the record read, each with its order, name,
// role, time and size and an icon telling whether the file is open in the program, changed on
// disk since it was recorded, or missing. A red "Unrepeatable" marker shows while the model
// state is marked as not reproducible by replaying the record; the tab title names the model
// state file last saved or restored. The pane follows the record's signals (through its
// Connector base, which drops them when the pane goes) and the main window's file signals.
#pragma once

#include "guilib/src/consoletabspage.h"
#include "kernel/interface/iinputrecord.h"
#include "shared/src/signal.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtWidgets/QTableWidgetItem>

class QLabel;
class QTableWidget;

namespace kelvor {
class KelvorSplitter;
}

namespace kelvorxd {

class ModelStateText;

// A size as text: below 1024 the integer alone (negative sizes too), else in KB, MB or GB
// (powers of 1024) with `precision` digits after the point.
QString toFileSize(qint64 size, int precision);

// Sortable cells of the Input Files table: each compares by its value, and is never less than
// a cell of another kind.
class QTableWidgetTimeItem : public QTableWidgetItem {
public:
    QTableWidgetTimeItem(const QString& text, const QDateTime& dateTime)
        : QTableWidgetItem(text), dateTime_(dateTime)
    {
    }
    bool operator<(const QTableWidgetItem& other) const override;
    QDateTime dateTime_;
};

class QTableWidgetInt64Item : public QTableWidgetItem {
public:
    QTableWidgetInt64Item(const QString& text, qint64 size) : QTableWidgetItem(text), size_(size) {}
    bool operator<(const QTableWidgetItem& other) const override;
    qint64 size_;
};

class QTableWidgetUInt32Item : public QTableWidgetItem {
public:
    QTableWidgetUInt32Item(const QString& text, quint32 value)
        : QTableWidgetItem(text), value_(value)
    {
    }
    bool operator<(const QTableWidgetItem& other) const override;
    quint32 value_;
};

class ModelStatePage : public ConsoleTabsPage, public shared::Connector {
    Q_OBJECT
public:
    enum FileState : unsigned {
        eOpenNomod = 0,
        eOpenMod = 1,
        eClosedNomod = 2,
        eClosedMod = 3,
        eClosedMissing = 4
    };
    // The Input Files columns.
    enum Column { OrderColumn = 0, NameColumn, RoleColumn, TimeColumn, SizeColumn };

    static ModelStatePage* global_;
    static ModelStatePage* instance() { return global_; }

    explicit ModelStatePage(QWidget* parent);
    ~ModelStatePage() override;

    // Reloads the view (at most maxLines lines) and the table from the engine's record;
    // a negative count, or no engine, leaves both empty.
    void updateRecordDisplay(qint64 maxLines);

    bool eventFilter(QObject* obj, QEvent* event) override;
    QString getTypeName() const override { return QStringLiteral("State Record"); }
    QList<QAction*> getToolbarActionList() override;
    void fillToolbarWithWindowTools() override { ConsoleTabsPage::fillToolbarWithWindowTools(); }
    void setActive(bool active) override;
    QString getTabName() const override { return QStringLiteral("State Record"); }
    QString getContextName() const override { return getTypeName(); }
    QString getViewDocumentName() const override { return getTypeName(); }
    QString getUndoName() const override { return QStringLiteral("---"); }
    bool canDestroy() const override { return true; }
    bool canClose() const override { return true; }
    void addToContextToolBar(QToolBar* bar) override;
    // The largest console dock, else the largest dock of any kind.
    QDockWidget* getStartingTab() const override;
    void copy() override;
    void selectAll() override;
    bool canCopy() const override;
    bool canSelectAll() const override;
    QIcon getActionIcon(PageAction action) const override;
    QIcon getEditMenuIcon(EditMenuEntry entry) const override;
    // Deletes the pane.
    void close() override;

    ModelStateText* textEdit() const { return textEdit_; }
    QTableWidget* tableWidget() const { return tableWidget_; }
    QLabel* unrepeatableLabel() const { return unrepeatableLabel_; }
    QString currentSaveFile() const { return currentSaveFile_; }

Q_SIGNALS:
    // A file to open in the editor (absolute path).
    void openFile(const QString& path);

public Q_SLOTS:
    void onPeriodicUpdate() override;
    void fileOpened(const QString& path);
    void fileModifiedChanged(const QString& path);
    void fileClosed(const QString& path);
    void toolBoxPageChanged();
    void sortTable(int column, Qt::SortOrder order);
    void openFile(int row, int column);
    void onModelReset();
    void onSaveModelState(const QString& path);
    void onRestoreModelState(const QString& path);
    void onColumnResized();
    void checkFileState();
    void onUnrepeatableChanged(bool on);
    void onF1Help();

public:
    // Receivers of the engine's record signals.
    void onLineAdded(const QString& line);
    void onInputLineModified(int64_t index, const QString& line);
    void onInputLineRemoved(int64_t index);
    void onFileAdded(const kelvor::IInputRecord::FileData& file);
    void onDataReset(int64_t lines);

    // The state of a file of the table (row -1: the first row showing the path).
    FileState queryFileStatus(const QString& path, int row);
    // Whether the row's file changed on disk since it was recorded (whole seconds); missing
    // tells whether it is gone.
    bool isFileModified(int row, bool* missing) const;
    // The first row whose file is the path (both made absolute); -1 when none.
    int getRowNumber(const QString& path) const;

private:
    void setFileRow(int row, const QString& name, const QDateTime& time, const qint64& size,
                    const QString& role, quint32 order);
    void setRowTime(int row, const QDateTime& time);
    void setRowSize(int row, const qint64& size);
    void setRowOrder(int row, quint32 order);
    void setFileIcon(const QString& path, FileState state, int row, QTableWidgetItem* item);
    void updateTitle();

    QString currentSaveFile_;
    ModelStateText* textEdit_ = nullptr;
    QTableWidget* tableWidget_ = nullptr;
    QLabel* unrepeatableLabel_ = nullptr;
    QAction* separatorAction_ = nullptr;
    kelvor::KelvorSplitter* splitter_ = nullptr;
};

} // namespace kelvorxd

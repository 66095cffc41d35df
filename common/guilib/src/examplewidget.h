// ExampleWidget: the "Examples" dialog. It lists the example projects of the index
// "out_examples.txt" in the documentation folder, narrows them by program code (a check list),
// by words of their names and by words of their documentation pages and data files, and opens
// one: the example's folder is copied to a folder of the user's choosing and the copied project
// is handed to a program found beside the running one (the running program itself, or a
// sibling program file ending in "<major version>_gui").
//
// MyCheckList is the code check list: its checked() also answers the common and coupling
// codes that belong with the checked program codes.
#pragma once

#include "guilib/src/checklist.h"
#include "viewgrund/src/kelvordialog.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelvorxd {

class MyCheckList : public CheckList {
    Q_OBJECT
public:
    MyCheckList(const QString& title, QWidget* parent) : CheckList(title, parent) {}
    // The checked codes in row order; then "COMMON3D" and "COUPLING" when TOLM, BROM3D or JOX3D
    // is among them, and "COMMON2D" when BROM2D or JOX2D is.
    QStringList checked() const override;
};

// The name and phrase words of a field: double-quoted, then single-quoted phrases in the order
// found, then the loose words.
QStringList getKeywords(QLineEdit* edit);
// True when every word occurs in the file (case ignored); else `words` keeps those not found.
// In an HTML page only the lines starting "<p>" count, without their links.
bool searchInFile(const std::string& file, QStringList& words);
// Copies every entry below `from` that is not hidden into `to`, replacing files there; with
// `copyAndRemove` the source folder is removed afterwards.
void copyAndReplaceFolderContents(const QString& from, const QString& to, bool copyAndRemove);

class ExampleWidget : public kelvor::KelvorDialog {
    Q_OBJECT
public:
    // Builds the dialog over the index; throws Exception when the application folder or the
    // index is missing.
    explicit ExampleWidget(QWidget* parent);
    // Writes the settings (group "examples").
    ~ExampleWidget() override;

    void doSort();
    void doFilter();
    void doSearch();
    void doFilterAndSearch();
    // Copies the example and starts its program; throws Exception("The project does not
    // exist!") when the copy holds no project file.
    void openProject(const QString& name);

    // Test seams: the folder taken as the application folder (empty: the running program's),
    // and what starts a program (QProcess::startDetached unless replaced).
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
    static void setApplicationFolder(const QString& folder);
    static void setStarter(Starter starter);

    // For tests and the look program.
    QListWidget* results() const { return resultsBox_; }
    QLineEdit* filterEdit() const { return filterEdit_; }
    QLineEdit* searchEdit() const { return searchEdit_; }
    QLineEdit* copyPath() const { return copyPath_; }
    QComboBox* sortBox() const { return codeBox_; }
    QComboBox* openWith() const { return codeSelect_; }
    MyCheckList* checkList() const { return checkList_; }
    QPushButton* openButton() const { return openButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* sortButton() const { return sortButton_; }
    const QMap<QString, QString>& programs() const { return programs_; }
    const QMap<QString, QMap<QString, QString>>& codes() const { return codeMap_; }
    bool skipAccept() const { return skipAccept_; }

private:
    void findPrograms();
    void readIndex();
    void onOpen();
    void onActivated();
    void onCancel();
    void selectFolder();
    void closeDialog();
    void showOnly(const QStringList& names);
    QString applicationFolder() const;
    static QString currentProgramWord();

    QComboBox* codeBox_ = nullptr;
    QLineEdit* filterEdit_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QListWidget* resultsBox_ = nullptr;
    QComboBox* codeSelect_ = nullptr;
    QLineEdit* copyPath_ = nullptr;
    MyCheckList* checkList_ = nullptr;
    bool ascending_ = true;
    QMap<QString, QStringList> others_;
    QMap<QString, QString> totalMapName_;
    QMap<QString, QString> totalMapProj_;
    QMap<QString, QString> totalMapDoc_;
    QMap<QString, QString> programs_;
    QMap<QString, QMap<QString, QString>> codeMap_;
    std::vector<QString> currentResults_;
    std::vector<QString> filterResults_;
    bool skipAccept_ = false;

    QPushButton* sortButton_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    int widest_ = 0;

    static QString applicationFolder_;
    static Starter starter_;
};

} // namespace kelvorxd

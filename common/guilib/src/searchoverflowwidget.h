// SearchOverflowWidget: the modal list of every name of an object-tree entry that has more
// entries than the tree lists. The names are filtered by keywords (every keyword a substring,
// letter case ignored) and the chosen ones collected for watching. Return in the keyword field
// searches and keeps the dialog open: the OK click that Return also makes only clears the flag.
//
// getKeywordsHere / getProjectKeywords: the keywords of a field's text: the double-quoted
// phrases, then the single-quoted ones, then the words between blanks.
#pragma once

#include "viewgrund/src/kelvordialog.h"

#include <QtCore/QStringList>

#include <set>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelvor {
class ProjectTreeItem;
}

namespace kelvorxd {

QStringList getKeywordsHere(QLineEdit* edit);
QStringList getProjectKeywords(QLineEdit* edit);

class SearchOverflowWidget : public kelvor::KelvorDialog {
    Q_OBJECT
public:
    // item is not used.
    SearchOverflowWidget(kelvor::ProjectTreeItem* item, const QString& name,
                         const std::vector<QString>& overflow, QWidget* parent);

    // Lists the names that match the keyword field, or "No matching results found.".
    void doSearch();
    const std::set<QString>& out() const { return out_; }
    QListWidget* results() const { return resultsBox_; }
    QLineEdit* searchEdit() const { return searchEdit_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* searchButton() const { return search_; }

private:
    void onOverflowSearch();
    void onOverflowSearchReturn();
    void onOverflowAddToWatch();
    void onOverflowCancel();
    void onOverflowOk();

    std::vector<QString> overflow_;
    QLineEdit* searchEdit_ = nullptr;
    QListWidget* resultsBox_ = nullptr;
    std::set<QString> out_;
    bool skipAccept_ = false;
    QPushButton* search_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace kelvorxd

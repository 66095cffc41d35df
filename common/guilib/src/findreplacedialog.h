// The find and replace window of the editor (FindReplaceDialog) and its histories:
// StringCache, the most recently used texts (newest first, at most 20), and CacheComboBox, an
// editable combo box whose list mirrors one. The histories live as long as their window; they
// are not stored in settings. The window searches nothing itself: its buttons emit signals
// that the active editor page has connected, and the page reads the texts and options from it
// and writes its result into the status line.
#pragma once

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>

#include <string>
#include <unordered_map>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabBar;

namespace kelvorxd {

class StringCache : public std::vector<std::string> {
public:
    // An entry already first changes nothing; otherwise the empty entries and the entry's
    // older copy go, the entry goes first and the oldest beyond the limit is dropped. An
    // empty entry is stored too, until the next entry is added.
    void addEntry(const std::string& entry);

    int maxCacheSize_ = 20;
};

class CacheComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CacheComboBox(QWidget* parent = nullptr);

    // Adds the entry to the history and shows the history; the form without an entry adds
    // the edited text unless it is empty.
    void addEntry(const std::string& entry);
    void addEntry();
    // The edited text, as UTF-8.
    std::string getEntry() const;
    // addEntry(), then getEntry().
    std::string queryEntry();
    const StringCache& cache() const { return cache_; }

private:
    // The list shows the history, newest first; the newest is the current text.
    void reloadCache_();

    StringCache cache_;
};

class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    enum Tab { Find = 0, Replace = 1 };
    enum Mode { Standard = 0, Extended = 1 };

    static const std::unordered_map<Tab, std::string> tabNames_;
    static const std::unordered_map<Mode, std::string> modeNames_;

    // Modeless; the four buttons start enabled only with a search text; then the layout of
    // the tab.
    explicit FindReplaceDialog(Tab tab, QWidget* parent = nullptr);

    // The status line shows the UTF-8 text until it is replaced or cleared.
    void setStatus(const std::string& text);
    void clearStatus();
    QString status() const;

    // What the editor page reads and the module sets.
    CacheComboBox* findComboBox() const { return findComboBox_; }
    CacheComboBox* replaceComboBox() const { return replaceComboBox_; }
    bool matchCase() const;
    bool wholeWords() const;
    bool searchBackward() const;
    bool wrap() const;
    // The checked id of the mode group: Standard or Extended (regular expressions).
    Mode mode() const;
    QTabBar* tabBar() const { return tabBar_; }

    // Shows or hides the replacement label and field and both replace buttons together.
    void setReplaceVisible_(bool visible);
    // Checks the first button of the group with the id.
    static void setButtonGroupChecked_(QButtonGroup* group, int id);

Q_SIGNALS:
    void find();
    void count();
    void replace();
    void replaceAll();

public Q_SLOTS:
    // The four buttons are enabled exactly when the text is not empty.
    void updateSearchControls_(const QString& text);
    // The title and the replacement row follow the tab; the default button and the focus go
    // to the search (Find) or the replacement field (Replace).
    void updateLayout_(int tab);

public:
    QLabel* findLabel_ = nullptr;
    QLabel* replaceLabel_ = nullptr;
    CacheComboBox* findComboBox_ = nullptr;
    CacheComboBox* replaceComboBox_ = nullptr;
    QButtonGroup* modeButtonGroup_ = nullptr;
    QRadioButton* standardModeRadioButton_ = nullptr;
    QRadioButton* extendedModeRadioButton_ = nullptr;
    QCheckBox* matchCaseCheckBox_ = nullptr;
    QCheckBox* wholeWordsCheckBox_ = nullptr;
    QCheckBox* backwardsCheckBox_ = nullptr;
    QCheckBox* wrapCheckBox_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QPushButton* countButton_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    QPushButton* replaceAllButton_ = nullptr;
    QTabBar* tabBar_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
};

} // namespace kelvorxd

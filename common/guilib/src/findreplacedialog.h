// The histories of the find and replace window: StringCache, the most recently used texts
// (newest first, at most 20), and CacheComboBox, an editable combo box whose list mirrors one.
// The histories live as long as their window; they are not stored in settings.
#pragma once

#include <QtWidgets/QComboBox>

#include <string>
#include <vector>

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

} // namespace kelvorxd

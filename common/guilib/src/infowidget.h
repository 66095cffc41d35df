// The inline help's data: the command tree and the scripting tree, built once from the
// documentation texts the engine writes (one entry a line, depth by leading blanks, columns
// split at tabs: display text, reference address or "noop"), the Qt model that shows a tree,
// the matching of a typed line against a tree, the plain text search, and the examples
// database that attaches example entries ("title|page|line|statement") to command-tree items.
#pragma once

#include <QtCore/QAbstractItemModel>
#include <QtCore/QModelIndex>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <memory>
#include <vector>

class QWidget;

namespace kelvor {
class Poll;
}

namespace kelvorxd {

class HelpTreeItem;

// Matched or listed entries: (position among the siblings, item).
using HelpTreeItems = QVector<QPair<int, HelpTreeItem*>>;

// A text with its bracketed parts dealt with. For a pair of quotes (s1 == s2) every quoted
// part goes and the text is cut at an unpaired quote. For brackets the text inside stays as
// words between blanks when `command`; otherwise only when it holds a full stop. The text is
// returned unchanged when it holds neither character.
QString splitBy(const QString& in, const QChar& s1, const QChar& s2, bool command);

// One tree entry; it owns its children.
class HelpTreeItem {
public:
    HelpTreeItem(const QVector<QString>& data, HelpTreeItem* parent);
    ~HelpTreeItem();
    HelpTreeItem(const HelpTreeItem&) = delete;
    HelpTreeItem& operator=(const HelpTreeItem&) = delete;

    void appendChild(HelpTreeItem* item);
    HelpTreeItem* child(int row) const;
    int childCount() const { return int(childItems_.size()); }
    int columnCount() const { return int(itemData_.size()); }
    QString data(int column) const;
    int row() const;
    HelpTreeItem* parentItem() const { return parentItem_; }
    // Attaches an example entry as a further column, unless the last one attached is of the
    // same example (same title) or the item is a grouping entry ("noop").
    void pushItemData(const QString& entry);

    // Matches the children against the words (consumed), appending what matched: in the
    // command tree the first child whose key selects the first word, then its further words,
    // then below it; in the scripting tree the last word's dotted segments, one level each.
    void myMatch(QStringList& words, bool command, HelpTreeItems& found) const;
    // Pre-order: the descendants whose display text holds `text` (case ignored).
    void search(const QString& text, HelpTreeItems& found) const;
    // Pre-order: every descendant.
    void allItems(HelpTreeItems& found) const;

private:
    // Column 0 as the command matcher reads it (angle brackets gone, split at blanks), made on
    // first use: column 0 never changes.
    const QStringList& commandParts() const;
    // The command matcher's key: the first part longer than one character (empty for none).
    const QString& commandKey() const;

    std::vector<HelpTreeItem*> childItems_;
    QVector<QString> itemData_;
    HelpTreeItem* parentItem_;
    mutable QStringList commandParts_;
    mutable QString commandKey_;
    mutable bool commandPartsMade_ = false;
};

// One tree as a Qt model; object name "Commands" or "TAVI".
class HelpTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    HelpTreeModel(const QString& text, bool command, QObject* parent);
    ~HelpTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The chain of entries the typed text walks through, in the order found.
    HelpTreeItems myMatch(const QString& text) const;
    HelpTreeItems search(const QString& text) const;
    HelpTreeItems allItems() const;

    bool isCommand() const { return command_; }
    HelpTreeItem* rootItem() const { return rootItem_; }
    // The index of an item at `row` among its siblings, column 0.
    QModelIndex indexOf(int row, HelpTreeItem* item) const { return createIndex(row, 0, item); }

    // The words of a typed text as each tree matches them.
    static QStringList commandWords(const QString& text);
    static QStringList scriptingWords(const QString& text);

private:
    HelpTreeItem* rootItem_;
    bool command_;
};

// Both trees for the whole program. The models have no Qt parent; the container owns them and
// deletes them with itself (a view still showing one is left without a model).
class HelpTreeContainer {
public:
    using Result = QPair<QVector<QModelIndex>, QAbstractItemModel*>;

    HelpTreeContainer(const QString& commands, const QString& tavi);
    ~HelpTreeContainer();
    HelpTreeContainer(const HelpTreeContainer&) = delete;
    HelpTreeContainer& operator=(const HelpTreeContainer&) = delete;

    static HelpTreeContainer* instance() { return global_; }
    static HelpTreeContainer* global_;

    bool commandExamplesAdded() const { return commandExamplesAdded_; }
    HelpTreeModel* commandModel() const { return commandModel_.get(); }
    HelpTreeModel* taviModel() const { return taviModel_.get(); }

    // The chain for a typed text: a text starting "@" or "[" (or `scripting`) in the
    // scripting tree, else in the command tree.
    Result treeMatch(const QString& text, bool scripting) const;
    Result search(const QString& text, bool scripting) const;
    Result allItems(bool scripting) const;

    // Loads the examples database on first use, with a loading window over `parent`: every
    // data file that "out_examples.txt" in the documentation folder names, each statement
    // matched against the command tree. A data file that does not exist is skipped with the
    // warning "The data file %1 does not exist" on the console.
    void addCommandExamplesToTree(QWidget* parent);
    // The documentation folder: the application folder, "/" and the folder the program's
    // kernel input reports.
    static QString documentationFolder();

private:
    Result toIndexes(const HelpTreeItems& items, HelpTreeModel* model) const;
    void addExampleFile(const QString& path, const QString& key, kelvor::Poll& poll);

    bool commandExamplesAdded_ = false;
    std::unique_ptr<HelpTreeModel> commandModel_;
    std::unique_ptr<HelpTreeModel> taviModel_;
};

} // namespace kelvorxd

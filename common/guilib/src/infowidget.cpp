// The inline help's trees: building them from the engine's documentation texts, the model, the
// matching of typed lines, the text search and the examples database.
#include "guilib/src/infowidget.h"

#include "base/src/baseexception.h"
#include "base/src/istring.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/interface/ikernelinput.h"
#include "kernel/interface/iprogram.h"
#include "module/src/keyword.h"
#include "shared/src/file.h"
#include "shared/src/filestore.h"
#include "utility/src/poll.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <atomic>
#include <filesystem>
#include <memory>

namespace kelvorxd {

namespace {

// The typed word against a documentation word, as the engine's parser compares them.
bool wordMatches(const QString& documented, const QString& typed)
{
    return kelvor::match(documented, typed);
}

// Words that are neither script references nor numbers.
QStringList usableWords(const QString& text)
{
    QStringList words;
    for (const QString& w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Empty parts are skipped above, so at(0) is valid. The first character alone decides:
        // "10" and "3d" are left out, "-5" stays.
        if (w.startsWith(QLatin1Char('@')) || w.at(0).isDigit())
            continue;
        words << w;
    }
    return words;
}

} // namespace

// Equal delimiters, such as quotes, are cut out together with what they enclose. A pair of
// different ones is flattened instead: outside text stays, and enclosed text stays in a command,
// or in scripting when it holds a dot. Text with neither delimiter comes back unchanged.
QString splitBy(const QString& in, const QChar& s1, const QChar& s2, bool command)
{
    if (!in.contains(s1, Qt::CaseInsensitive) && !in.contains(s2, Qt::CaseInsensitive))
        return in;
    QString out = in;
    if (s1 == s2) {
        for (;;) {
            const int a = int(out.indexOf(s1));
            if (a < 0)
                break;
            const int b = int(out.indexOf(s1, a + 1));
            // An unclosed quote, as in a line still being typed, drops everything from the quote
            // on.
            if (b < 0) {
                out.truncate(a);
                break;
            }
            out.remove(a, b - a + 1);
        }
        return out;
    }
    QStringList kept;
    for (const QString& piece : in.split(s1, Qt::SkipEmptyParts)) {
        // Splitting at s1 leaves the closing s2 inside a piece: "a (b c) d" gives "a " and "b c)
        // d", where "b c" is the inside and " d" the outside. In "f(g(x))" the piece "g" holds no
        // s2, so it is kept as outside text although brackets surround it.
        const int close = int(piece.indexOf(s2));
        if (close < 0) {
            kept << piece;
            continue;
        }
        const QString inside = piece.left(close);
        if (command || inside.contains(QLatin1Char('.')))
            kept << inside;
        kept << piece.mid(close + 1);
    }
    out = kept.join(QLatin1Char(' '));
    // Nested brackets leave closers behind, since a piece is cut at its first s2 alone: "x))"
    // yields "x" and ")".
    out.remove(s1);
    out.remove(s2);
    return out;
}

// --- HelpTreeItem

HelpTreeItem::HelpTreeItem(const QVector<QString>& data, HelpTreeItem* parent)
    : itemData_(data), parentItem_(parent)
{
}

// An item owns its children, so deleting the root frees the whole tree; indexes that point into it
// must not be used afterwards.
HelpTreeItem::~HelpTreeItem()
{
    for (HelpTreeItem* c : childItems_)
        delete c;
}

void HelpTreeItem::appendChild(HelpTreeItem* item)
{
    childItems_.push_back(item);
}

HelpTreeItem* HelpTreeItem::child(int row) const
{
    if (row < 0 || row >= childCount())
        return nullptr;
    return childItems_[size_t(row)];
}

// A column the item does not have gives an empty string, so callers can ask for data(1) without
// checking that the entry has a reference.
QString HelpTreeItem::data(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    return itemData_.at(column);
}

// The position is searched for, not stored, so the cost grows with the number of siblings. The
// root, which has no parent, gives 0.
int HelpTreeItem::row() const
{
    if (!parentItem_)
        return 0;
    const auto& siblings = parentItem_->childItems_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] == this)
            return int(i);
    }
    return 0;
}

void HelpTreeItem::pushItemData(const QString& entry)
{
    const QString last = itemData_.isEmpty() ? QString() : itemData_.last();
    // Entries are compared by the text before the first bar, and with the last column alone. With
    // "B|a|..." stored last, "B|c|..." is dropped; once an entry of another group has come
    // between, it would be appended.
    if (last.split(QLatin1Char('|')).first() == entry.split(QLatin1Char('|')).first())
        return;
    if (data(1) == QLatin1String("noop"))
        return;
    itemData_.append(entry);
}

const QStringList& HelpTreeItem::commandParts() const
{
    // Made on first use and then kept, as matching asks the same entries repeatedly. This relies
    // on column 0 staying as it is; pushItemData only appends behind it.
    if (!commandPartsMade_) {
        commandParts_ = splitBy(data(0), QLatin1Char('<'), QLatin1Char('>'), true)
                            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The key is the first part longer than one character, and stays empty without one.
        // "<zone> create" gives the parts "zone" and "create" and the key "zone".
        for (const QString& p : commandParts_) {
            if (p.size() > 1) {
                commandKey_ = p;
                break;
            }
        }
        commandPartsMade_ = true;
    }
    return commandParts_;
}

const QString& HelpTreeItem::commandKey() const
{
    // Called for its effect: it fills commandKey_ on first use.
    commandParts();
    return commandKey_;
}

// Uses up the list of words in place, so that HelpTreeModel::myMatch can go on with what is left.
// Commands are read from the front, and the first child that fits is taken. Scripting takes the
// last word and follows its dotted segments down the tree. Matches are appended to found with a
// parent before its children.
void HelpTreeItem::myMatch(QStringList& words, bool command, HelpTreeItems& found) const
{
    if (words.isEmpty())
        return;
    if (command) {
        const QString first = words.first();
        const int before = int(found.size());
        // The size check ends the scan after the first child that fits, so the order of the
        // documentation text decides between two that would both match.
        for (int row = 0; row < childCount() && int(found.size()) == before; ++row) {
            const HelpTreeItem* c = childItems_[size_t(row)];
            if (!wordMatches(c->commandKey(), first))
                continue;
            const QStringList& parts = c->commandParts();
            found.append({row, childItems_[size_t(row)]});
            words.removeFirst();
            if (words.isEmpty())
                return;
            // A keyword written as several words takes several typed words.
            for (int k = 1; k < parts.size();) {
                if (!wordMatches(parts.at(k), words.first())) {
                    ++k;
                    continue;
                }
                words.removeFirst();
                if (words.isEmpty())
                    return;
                // Starting over lets the parts be typed in another order: for "block zone
                // generate", the typed "generate zone" after "block" matches the third part first
                // and then the second. A restart has always used up a word, so the loop ends.
                k = 1;
            }
            c->myMatch(words, true, found);
        }
        return;
    }

    // For "zone.pos.x" this level looks for "zone" and hands "pos.x" to the children of the match.
    // A word made of dots alone has no segments and matches nothing.
    const QStringList segments = words.takeLast().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return;
    const QString head = segments.first();
    const QStringList rest = segments.mid(1);
    for (int row = 0; row < childCount(); ++row) {
        const HelpTreeItem* c = childItems_[size_t(row)];
        QString text = c->data(0);
        text.remove(QStringLiteral("..."));
        // An entry is known by its last dotted segment, so "zone.pos" answers to "pos". A text
        // without segments asks for value(-1), which is an empty string and not an access out of
        // range.
        const QString name =
            text.split(QLatin1Char('.'), Qt::SkipEmptyParts)
                .value(int(text.split(QLatin1Char('.'), Qt::SkipEmptyParts).size()) - 1);
        if (!wordMatches(name, head))
            continue;
        found.append({row, childItems_[size_t(row)]});
        // The remaining segments replace the whole list, so words typed before this one play no
        // further part. With none left the match is complete; otherwise the scan goes on after the
        // descent, and later siblings of the same name are followed too.
        words = rest.isEmpty() ? QStringList() : QStringList{rest.join(QLatin1Char('.'))};
        if (words.isEmpty())
            return;
        c->myMatch(words, false, found);
    }
}

void HelpTreeItem::search(const QString& text, HelpTreeItems& found) const
{
    for (int row = 0; row < childCount(); ++row) {
        HelpTreeItem* c = childItems_[size_t(row)];
        // A hit does not stop the descent: matching entries below it are listed as well, after it.
        if (c->data(0).contains(text, Qt::CaseInsensitive))
            found.append({row, c});
        c->search(text, found);
    }
}

void HelpTreeItem::allItems(HelpTreeItems& found) const
{
    for (int row = 0; row < childCount(); ++row) {
        HelpTreeItem* c = childItems_[size_t(row)];
        found.append({row, c});
        c->allItems(found);
    }
}

// --- HelpTreeModel

HelpTreeModel::HelpTreeModel(const QString& text, bool command, QObject* parent)
    : QAbstractItemModel(parent), command_(command)
{
    const char* name = command ? "Commands" : "TAVI";
    rootItem_ = new HelpTreeItem({tr(name)}, nullptr);
    setObjectName(QString::fromLatin1(name));

    // Two stacks kept in step: the open parents and the indentation of their children. A deeper
    // line makes the last entry added at the current level the new parent. For indents 0, 2, 4, 2
    // the third line goes under the second, and the fourth joins the second under the first.
    std::vector<HelpTreeItem*> parents{rootItem_};
    std::vector<int> depths{0};
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        int depth = 0;
        while (depth < line.size() && line.at(depth) == QLatin1Char(' '))
            ++depth;
        const QString rest = line.mid(depth).trimmed();
        if (rest.isEmpty())
            continue;
        // Column 0 is the text shown, column 1 the reference. Empty columns are skipped, so a
        // reference set off by two tabs still lands in column 1.
        const QStringList columns = rest.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (depth > depths.back()) {
            HelpTreeItem* top = parents.back();
            // When the very first line is indented, the root has no child to put it under; it
            // becomes a top-level entry and the depth stays 0.
            if (top->childCount() > 0) {
                parents.push_back(top->child(top->childCount() - 1));
                depths.push_back(depth);
            }
        } else {
            // An indent between two known ones falls to the shallower: with 0, 2 and 4 stacked, a
            // line at 3 drops the 4 and joins the entries at 2. The root stays on the stack.
            while (depth < depths.back() && parents.size() > 1) {
                parents.pop_back();
                depths.pop_back();
            }
        }
        HelpTreeItem* parentItem = parents.back();
        parentItem->appendChild(
            new HelpTreeItem(QVector<QString>(columns.begin(), columns.end()), parentItem));
    }
}

HelpTreeModel::~HelpTreeModel()
{
    delete rootItem_;
}

QModelIndex HelpTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks row and column against rowCount and columnCount. The index made below
    // carries the entry's own item as its pointer, which parent(), data() and both counts read
    // back.
    if (!hasIndex(row, column, parent))
        return {};
    const HelpTreeItem* p =
        parent.isValid() ? static_cast<HelpTreeItem*>(parent.internalPointer()) : rootItem_;
    if (HelpTreeItem* c = p->child(row))
        return createIndex(row, column, c);
    return {};
}

QModelIndex HelpTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const auto* item = static_cast<HelpTreeItem*>(index.internalPointer());
    HelpTreeItem* p = item->parentItem();
    // Views know the root as the invalid index, so top-level entries report no parent. Other
    // parents are given at column 0, the one column for which rowCount reports children.
    if (!p || p == rootItem_)
        return {};
    return createIndex(p->row(), 0, p);
}

int HelpTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const HelpTreeItem* p =
        parent.isValid() ? static_cast<HelpTreeItem*>(parent.internalPointer()) : rootItem_;
    return p->childCount();
}

int HelpTreeModel::columnCount(const QModelIndex& parent) const
{
    // The count is that of the parent's own data, not of its children's: 1 below the root, and
    // growing when pushItemData appends examples to the parent. A child with fewer columns shows
    // empty text in the rest.
    const HelpTreeItem* p =
        parent.isValid() ? static_cast<HelpTreeItem*>(parent.internalPointer()) : rootItem_;
    return p->columnCount();
}

QVariant HelpTreeModel::data(const QModelIndex& index, int role) const
{
    const HelpTreeItem* item =
        index.isValid() ? static_cast<HelpTreeItem*>(index.internalPointer()) : nullptr;
    const QString reference = item ? item->data(1) : QString();
    // An entry without a reference counts as a grouping just like one marked "noop": it is set in
    // bold and its tooltip offers no document.
    const bool grouping = reference.isEmpty() || reference == QLatin1String("noop");
    if (role == Qt::ToolTipRole) {
        if (item && !grouping)
            return QStringLiteral("Press F1 for reference document");
        return QStringLiteral("No reference document available on F1");
    }
    if (role == Qt::FontRole) {
        QFont font;
        if (!item || grouping)
            font.setWeight(QFont::Bold);
        return font;
    }
    if (!item)
        return QStringLiteral("noop");
    if (role == Qt::DisplayRole)
        return item->data(index.column());
    return {};
}

QVariant HelpTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return rootItem_->data(section);
    return {};
}

Qt::ItemFlags HelpTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}

QStringList HelpTreeModel::commandWords(const QString& input)
{
    // The words dropped below are looked for with a blank on both sides; the added blank lets one
    // at the end of the line match too.
    QString text = input.simplified() + QLatin1Char(' ');
    // Commas go without a blank in their place, so "(1,2,3)" shrinks to "(123)", a single number
    // that usableWords leaves out.
    text.remove(QLatin1Char(','));
    static const char* const dropped[] = {" true ",          " false ",         " on ",
                                          " off ",           " yes ",           " no ",
                                          " ball-ball ",     " ball-pebble ",   " ball-facet ",
                                          " ball-rblock ",   " pebble-pebble ", " pebble-facet ",
                                          " pebble-rblock ", " rblock-rblock ", " rblock-facet "};
    for (const char* word : dropped)
        text.replace(QLatin1String(word), QStringLiteral(" "));
    // The minus is not replaced here, unlike in scriptingWords, so hyphenated words stay whole.
    for (const QChar c : {QLatin1Char('='), QLatin1Char('*'), QLatin1Char('/'), QLatin1Char('+')})
        text.replace(c, QLatin1Char(' '));
    // Quotes go first, so brackets inside a string cannot upset the bracket steps. Strings vanish
    // with their contents, while the words inside brackets stay and can match.
    text = splitBy(text, QLatin1Char('"'), QLatin1Char('"'), true);
    text = splitBy(text, QLatin1Char('\''), QLatin1Char('\''), true);
    text = splitBy(text, QLatin1Char('('), QLatin1Char(')'), true);
    text = splitBy(text, QLatin1Char('['), QLatin1Char(']'), true);
    return usableWords(text);
}

QStringList HelpTreeModel::scriptingWords(const QString& input)
{
    QString text = input.simplified();
    // The marks have to go before usableWords, which would drop a word such as "@zone.pos"
    // altogether.
    text.remove(QLatin1Char('@'));
    for (const char* s : {"=", "*", "/", "+", "-", "<", ">", ",", "local ", "global "})
        text.replace(QLatin1String(s), QStringLiteral(" "));
    if (text.startsWith(QLatin1Char('['))) {
        text.remove(0, 1);
        // Cuts at the last closing bracket, so brackets inside the expression survive and text
        // behind it is dropped. While the bracket is still unclosed, the rest of the line is used.
        const int close = int(text.lastIndexOf(QLatin1Char(']')));
        if (close >= 0)
            text.truncate(close);
    }
    // Arguments without a dot disappear, dotted ones stay: "zone.pos(zone.find(3))" leaves
    // "zone.pos" and "zone.find". The match starts from the last word, here the inner call.
    text = splitBy(text, QLatin1Char('('), QLatin1Char(')'), false);
    text = splitBy(text, QLatin1Char('"'), QLatin1Char('"'), false);
    text = splitBy(text, QLatin1Char('\''), QLatin1Char('\''), false);
    return usableWords(text);
}

HelpTreeItems HelpTreeModel::myMatch(const QString& text) const
{
    QStringList words = command_ ? commandWords(text) : scriptingWords(text);
    HelpTreeItems found;
    if (words.isEmpty())
        return found;
    // The root is asked once. If it finds nothing, the loop below merely uses up the words and the
    // result is empty.
    rootItem_->myMatch(words, command_, found);
    // The first entry with a reference; the passes go on below it and below what follows.
    auto firstReferenced = [&found]() {
        for (int i = 0; i < int(found.size()); ++i) {
            if (found.at(i).second->data(1) != QLatin1String("noop"))
                return i;
        }
        return 0;
    };
    int k = firstReferenced();
    while (!words.isEmpty()) {
        const int before = int(found.size());
        // Goes by index and reads the size anew, because myMatch appends to found: iterators could
        // become invalid, and added entries get their turn in the same pass.
        for (int i = k; i < int(found.size()) && !words.isEmpty(); ++i)
            found.at(i).second->myMatch(words, command_, found);
        // 0 can also mean that there was no entry with a reference yet, so it is looked for again
        // among the entries just added.
        if (k == 0)
            k = firstReferenced();
        // A pass without a match gives up one word, which also guarantees that the loop ends. In
        // "zone foo create", "foo" fails below "zone" and is dropped, and the next pass can find
        // "create" there.
        if (int(found.size()) == before && !words.isEmpty()) {
            if (command_)
                words.removeFirst();
            else
                words.removeLast();
        }
    }
    return found;
}

HelpTreeItems HelpTreeModel::search(const QString& input) const
{
    // Dots, hyphens and underscores are not in the set, so "[zone.pos]" is searched as "zone.pos".
    static const QRegularExpression removed(
        QStringLiteral("[~!@#$%^&*()+=|:;<>«»,?/{}\\[\\]\\\\`'\"]"));
    QString text = input.simplified();
    text.remove(removed);
    HelpTreeItems found;
    // Every entry contains the empty text, so input made of punctuation alone would otherwise list
    // the whole tree.
    if (text.isEmpty())
        return found;
    rootItem_->search(text, found);
    return found;
}

HelpTreeItems HelpTreeModel::allItems() const
{
    HelpTreeItems found;
    rootItem_->allItems(found);
    return found;
}

// --- HelpTreeContainer

HelpTreeContainer* HelpTreeContainer::global_ = nullptr;

HelpTreeContainer::HelpTreeContainer(const QString& commands, const QString& tavi)
{
    global_ = this;
    commandModel_ = std::make_unique<HelpTreeModel>(commands, true, nullptr);
    taviModel_ = std::make_unique<HelpTreeModel>(tavi, false, nullptr);
}

HelpTreeContainer::~HelpTreeContainer()
{
    // A container built later may have taken over global_; it is then left alone.
    if (global_ == this)
        global_ = nullptr;
}

HelpTreeContainer::Result HelpTreeContainer::toIndexes(const HelpTreeItems& items,
                                                       HelpTreeModel* model) const
{
    Result result{{}, model};
    if (!model)
        return result;
    for (const auto& [row, item] : items)
        result.first.append(model->indexOf(row, item));
    return result;
}

HelpTreeContainer::Result HelpTreeContainer::treeMatch(const QString& text, bool scripting) const
{
    HelpTreeModel* model = taviModel_.get();
    if (!scripting) {
        const QString t = text.simplified();
        // Text that opens with "@" or "[" is scripting even on a command line, so it is matched
        // against the scripting tree.
        if (!t.startsWith(QLatin1Char('@')) && !t.startsWith(QLatin1Char('[')) && commandModel_)
            model = commandModel_.get();
    }
    if (!model)
        return {{}, nullptr};
    return toIndexes(model->myMatch(text), model);
}

HelpTreeContainer::Result HelpTreeContainer::search(const QString& text, bool scripting) const
{
    // Here the flag alone picks the tree; unlike in treeMatch, the text's first character has no
    // say.
    HelpTreeModel* model = !scripting && commandModel_ ? commandModel_.get() : taviModel_.get();
    if (!model)
        return {{}, nullptr};
    return toIndexes(model->search(text), model);
}

HelpTreeContainer::Result HelpTreeContainer::allItems(bool scripting) const
{
    HelpTreeModel* model = !scripting && commandModel_ ? commandModel_.get() : taviModel_.get();
    if (!model)
        return {{}, nullptr};
    return toIndexes(model->allItems(), model);
}

QString HelpTreeContainer::documentationFolder()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    dir += QLatin1Char('/');
    // Without a program or its input the result is the application's folder with a slash at the
    // end.
    if (const GuiProgram* access = ProgramAccess::instance()) {
        if (const kelvor::IProgram* program = access->getProgram()) {
            if (const kelvor::IKernelInput* input = program->getIKernelInput())
                dir += QString::fromStdString(input->getDocDirectory());
        }
    }
    return dir;
}

namespace {

bool entryExists(const QString& path)
{
    std::error_code error;
    const shared::filestore::path p(path.toStdString());
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing. With the error code a failing query does not throw but yields a status that
    // exists() takes as false.
    return std::filesystem::exists(std::filesystem::symlink_status(p, error));
}

QStringList readLines(const QString& path)
{
    shared::FileReadErr file{IString(path)};
    file.open(shared::IFile::Text);
    QStringList lines;
    for (const std::string& line : file.readAllLines())
        lines << QString::fromUtf8(line.data(), int(line.size()));
    return lines;
}

// The loading window over `parent`: a label and a progress bar in a framed box.
QWidget* loadingWindow(QWidget* parent, QProgressBar** bar)
{
    // The caller owns the window and deletes it; the label, the bar and the layouts go with it as
    // its children. The bar is handed back through `bar` for the progress.
    auto* window =
        new QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setContentsMargins(0, 0, 0, 0);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget(window);
    container->setObjectName(QStringLiteral("container"));
    container->setStyleSheet(
        QStringLiteral("#container{background-color:#f9f9f9;border:1px solid #aaaaaa;}"));
    outer->addWidget(container);
    auto* inner = new QVBoxLayout(container);
    auto* label = new QLabel(QObject::tr("Loading Example Database on First Use:"), container);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    label->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(label);
    *bar = new QProgressBar(container);
    inner->addWidget(*bar);
    auto* shadow = new QGraphicsDropShadowEffect(container);
    shadow->setBlurRadius(3);
    shadow->setOffset(3, 3);
    shadow->setColor(QColor(QStringLiteral("#aaaaaa")));
    container->setGraphicsEffect(shadow);
    window->show();
    window->raise();
    if (parent)
        window->move(parent->pos() + QPoint(parent->width() / 4, parent->height() / 4));
    return window;
}

} // namespace

void HelpTreeContainer::addCommandExamplesToTree(QWidget* parent)
{
    if (commandExamplesAdded_)
        return;
    QProgressBar* bar = nullptr;
    // The window goes on every way out, also when an interrupt unwinds the load.
    const std::unique_ptr<QWidget> window(loadingWindow(parent, &bar));
    // Set before the load, so a call made meanwhile returns at once and an interrupted load is not
    // started again.
    commandExamplesAdded_ = true;

    const QString folder = documentationFolder();
    const QString index = folder + QStringLiteral("/out_examples.txt");
    const QStringList lines = entryExists(index) ? readLines(index) : QStringList();
    bar->setRange(0, int(lines.size()));
    // Registered (raised) for the load; removed on every way out.
    kelvor::Poll poll;
    QStringList missing;
    for (int i = 0; i < int(lines.size()); ++i) {
        bar->setValue(i + 1);
        const QStringList fields = lines.at(i).split(QLatin1Char('|'));
        if (fields.first() == QLatin1String("project") || fields.size() < 2)
            continue;
        // Field 1 goes in front because pushItemData compares the text up to the first bar:
        // examples in a row that share this field count as one for an entry.
        const QString key = fields.at(1) + QLatin1Char('|') + fields.at(0);
        for (int f = 2; f < int(fields.size()); ++f) {
            // The fields are paths relative to the folder above the documentation; no slash is put
            // between ".." and the field.
            const QString path = folder + QStringLiteral("/..") + fields.at(f);
            if (!entryExists(path)) {
                if (missing.contains(path))
                    continue;
                // Remembered so that a file named by several lines is reported once per load.
                missing << path;
                if (GuiKernelOutput* out = GuiKernelOutput::global_)
                    out->warning(QStringLiteral("The data file %1 does not exist").arg(path), 5, 0,
                                 QString());
                continue;
            }
            addExampleFile(path, key, poll);
        }
    }
}

void HelpTreeContainer::addExampleFile(const QString& path, const QString& key, kelvor::Poll& poll)
{
    const QStringList lines = readLines(path);
    for (int i = 0; i < int(lines.size()); ++i) {
        poll();
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char(';')))
            continue;
        QString text = line;
        QStringList sources{line};
        QList<int> counts;
        // Joins a line continued with "..." to the next and drops what follows the dots. sources
        // keeps the single lines, and counts the number of words reached at the end of each
        // continued one. "zone create ..." followed by "brick size 10" gives counts 2 and a text
        // of five words.
        while (text.contains(QStringLiteral("..."))) {
            text.truncate(int(text.indexOf(QStringLiteral("..."))));
            counts << int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
            if (i + 1 >= int(lines.size()))
                break;
            ++i;
            const QString next = lines.at(i).trimmed();
            text += QLatin1Char(' ') + next;
            sources << next;
        }
        // Closes the list for the last source line, which has no word count of its own.
        counts << 100000;
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 2)
            continue;
        QString command = words.first();
        // Matches ever longer beginnings of the command, so "zone create brick" puts the example
        // on the entry for "zone create" and then on that for "brick". A word that adds no match
        // leads to the same entry again, where pushItemData drops the repeat.
        for (int k = 1; k < int(words.size()); ++k) {
            // The words after "range" are matched below the entry for "range", so the command read
            // so far is discarded.
            if (words.at(k) == QLatin1String("range"))
                command = QStringLiteral("range");
            else
                command += QLatin1Char(' ') + words.at(k);
            const HelpTreeItems found = commandModel_->myMatch(command);
            if (found.isEmpty())
                continue;
            int j = 0;
            while (j + 1 < int(counts.size()) && k >= counts.at(j))
                ++j;
            // The deepest match takes the example, stored as the key's two fields, the source line
            // holding the word, and the joined command, separated by bars.
            found.last().second->pushItemData(key + QLatin1Char('|') + sources.value(j) +
                                              QLatin1Char('|') + text);
        }
    }
}

} // namespace kelvorxd

// The manual index written from what the engine holds: the command index from the grammar read
// at start-up (grammar mode), the intrinsic index from the scripting runtime's registered
// intrinsics, and one small page per command and per intrinsic group for the addresses they
// name. The program's build writes them into the documentation folder, so that the inline
// help, the help trees and keyword expansion work in manual mode from the same words the line
// checker knows.
#include "kernel/src/docmanager.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"

#include <QtCore/QSet>

namespace kelvorxd {

namespace {

// One keyword of the index while it is built: signature (markup), address, range use, the
// keywords that may follow it.
struct IndexNode {
    QString sig;
    QString url;
    bool range = false;
    QMap<QString, IndexNode> children;
};

QString plainWord(QString key)
{
    return key.remove(QLatin1Char('^'));
}

// The range phrase is listed once, under the top-level entry "range"; commands that take it
// carry "<RANge>" at the end of their signature.
const QString rangePhraseName = QStringLiteral("range-phrase");

class IndexWalk {
public:
    struct Place {
        IndexNode* node;
        QString path;
        QString page;
        int depth;  // 0: the command word itself
        bool fresh; // values read now belong to this node's signature
        QString top;
    };

    void phrase(const DocPhrase* p, Place at)
    {
        if (!p || active_.contains(p) || at.depth > maxDepth)
            return;
        active_.insert(p);
        for (int i = 0; i < p->getTokenCount(); ++i) {
            const DocItem* item = p->getTokenIndex(i);
            if (!item)
                continue;
            if (!this->item(item, at))
                break;
        }
        active_.remove(p);
    }

    const DocDef* rangePhrase() const { return rangePhrase_; }

private:
    static constexpr int maxDepth = 12;

    // Reads one item at the place (a keyword moves the place on); false ends the phrase.
    bool item(const DocItem* item, Place& at)
    {
        if (const auto* k = dynamic_cast<const DocKeyword*>(item)) {
            const QString& key = k->getKey();
            // Hidden words are not documented, nor what follows them.
            if (key.startsWith(QLatin1Char('-')))
                return false;
            IndexNode& child = at.node->children[key];
            const bool fresh = child.sig.isEmpty();
            if (fresh) {
                child.sig =
                    at.depth == 0 && !at.top.isEmpty() ? at.top + QLatin1Char(' ') + key : key;
                child.url = at.page + QStringLiteral("#key-") + at.path + QLatin1Char('.') + key;
            }
            at = Place{&child, at.path + QLatin1Char('.') + key, at.page, at.depth + 1, fresh,
                       at.top};
            return true;
        }
        if (const auto* d = dynamic_cast<const DocData*>(item)) {
            if (at.fresh)
                at.node->sig += QStringLiteral(" &lt;") + valueLabel(*d) + QStringLiteral("&gt;");
            return true;
        }
        if (dynamic_cast<const DocRepeat*>(item)) {
            if (at.fresh)
                at.node->sig += QStringLiteral(" ...");
            return true;
        }
        if (const auto* list = dynamic_cast<const DocList*>(item)) {
            for (const DocPhrase* alternative : list->getList())
                phrase(alternative, at);
            return true;
        }
        if (const auto* ref = dynamic_cast<const DocPhraseRef*>(item)) {
            if (ref->name() == rangePhraseName) {
                at.node->range = true;
                if (!rangePhrase_)
                    rangePhrase_ = ref->getRefPhraseDef();
                return true;
            }
            if (ref->getRefPhrase())
                phrase(ref->getRefPhrase(), at);
            for (const DocDef* d = ref->getRefPhraseDef(); d; d = d->getNextDef())
                phrase(d->getPhrase(), at);
            return true;
        }
        if (const auto* sub = dynamic_cast<const DocPhrase*>(item)) {
            // An optional group: its keywords follow the place, what comes after it does too.
            phrase(sub, at);
            return true;
        }
        return true;
    }

    // "/icycles/" reads "cycles"; a value without a label is named by its kind.
    static QString valueLabel(const DocData& d)
    {
        QString label = d.getData().mid(1);
        if (!label.isEmpty() && label.at(0).isDigit())
            label.remove(0, 1);
        if (!label.isEmpty())
            return label;
        static const char* const kinds[] = {"value", "b", "i", "f", "s", "a", "@"};
        const int type = d.getDataType();
        return QString::fromLatin1(type > 0 && type < 7 ? kinds[type] : kinds[0]);
    }

    QSet<const DocPhrase*> active_;
    const DocDef* rangePhrase_ = nullptr;
};

void writeNode(const QString& path, const IndexNode& node, QString& out)
{
    out += path + QLatin1Char(' ') + node.url + QLatin1Char(' ') + node.sig;
    if (node.range)
        out += QStringLiteral(" &lt;RANge&gt;");
    out += QLatin1Char('\n');
    for (auto it = node.children.cbegin(); it != node.children.cend(); ++it)
        writeNode(path + QLatin1Char('.') + it.key(), it.value(), out);
}

QString htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The signature as a page shows it: markup gone, abbreviations in capitals.
QString pageSignature(QString sig)
{
    sig.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    sig.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    QStringList words = sig.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& w : words) {
        const int caret = int(w.indexOf(QLatin1Char('^')));
        if (caret >= 0)
            w = w.left(caret).toUpper() + w.mid(caret + 1);
    }
    return words.join(QLatin1Char(' '));
}

void pageNode(const QString& path, const IndexNode& node, int level, QString& out)
{
    const int hash = int(node.url.indexOf(QLatin1Char('#')));
    const QString id = hash < 0 ? QString() : node.url.mid(hash + 1);
    out += QStringLiteral("<p style=\"margin-left:%1em\"").arg(2 * level);
    if (!id.isEmpty())
        out += QStringLiteral(" id=\"") + htmlEscaped(id) + QLatin1Char('"');
    out += QStringLiteral("><code>") + htmlEscaped(pageSignature(node.sig)) +
           (node.range ? QStringLiteral(" &lt;range&gt;") : QString()) +
           QStringLiteral("</code></p>\n");
    for (auto it = node.children.cbegin(); it != node.children.cend(); ++it)
        pageNode(path + QLatin1Char('.') + it.key(), it.value(), level + 1, out);
}

QString page(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
           htmlEscaped(title) + QStringLiteral("</title></head>\n<body>\n<h1>") +
           htmlEscaped(title) + QStringLiteral("</h1>\n") + body +
           QStringLiteral("</body></html>\n");
}

} // namespace

DocManager::ManualIndex DocManager::manualIndexFromGrammar(const QString& pagePrefix) const
{
    ManualIndex index;
    QMap<QString, IndexNode> top;
    IndexWalk walk;
    for (const DocDef* head : commandList_) {
        const QString key = head->name();
        if (key.startsWith(QLatin1Char('-')))
            continue;
        IndexNode& node = top[key];
        const QString pageName = pagePrefix + plainWord(key) + QStringLiteral(".html");
        if (node.sig.isEmpty()) {
            node.sig = key;
            node.url = pageName;
        }
        for (const DocDef* d = head; d; d = d->getNextDef())
            walk.phrase(d->getPhrase(), {&node, key, pageName, 0, false, key});
    }
    if (const DocDef* range = walk.rangePhrase()) {
        IndexNode& node = top[QStringLiteral("range")];
        node.sig = QStringLiteral("range");
        node.url = pagePrefix + QStringLiteral("range.html");
        for (const DocDef* d = range; d; d = d->getNextDef())
            walk.phrase(d->getPhrase(), {&node, QStringLiteral("range"), node.url, 1, false, {}});
    }
    for (auto it = top.cbegin(); it != top.cend(); ++it) {
        writeNode(it.key(), it.value(), index.commands);
        QString body;
        pageNode(it.key(), it.value(), 0, body);
        index.pages.insert(it.value().url.mid(pagePrefix.size()), page(plainWord(it.key()), body));
    }

    const tavi::Main* main = tavi::Main::global_;
    if (!main || !main->globalRuntime())
        return index;
    QMap<QString, QString> groups;
    for (const IString& n : main->globalRuntime()->allIntrinsicNames()) {
        const QString name = n;
        const QString group = name.section(QLatin1Char('.'), 0, 0);
        if (group.isEmpty() || !group.at(0).isLetter())
            continue;
        const tavi::LibraryData data = main->getLibraryData(n, true);
        const QString sig = QString(data.desc_).simplified();
        const QString url =
            pagePrefix + QStringLiteral("tavi/") + group + QStringLiteral(".html#") + name;
        index.tavi += name + QLatin1Char(' ') + url + QLatin1Char(' ') + sig + QLatin1Char('\n');
        groups[group] += QStringLiteral("<p id=\"") + htmlEscaped(name) +
                         QStringLiteral("\"><code>") + htmlEscaped(sig) +
                         QStringLiteral("</code></p>\n");
    }
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        index.pages.insert(QStringLiteral("tavi/") + it.key() + QStringLiteral(".html"),
                           page(it.key(), it.value()));
    return index;
}

} // namespace kelvorxd

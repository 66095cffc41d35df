// The manual index: the mode switch, and the two index files of the published manual read
// into the command tree, the intrinsic name map and the intrinsic tree, with the list of
// index lines that name no keyword path and the range level.
#include "kernel/src/docmanager.h"

#include "kernel/interface/ikernelinput.h"
#include "kernel/src/kernelfull.h"

#include <QtCore/QCoreApplication>

namespace kelvorxd {

namespace {

QStringList sphinxWords(const QString& line)
{
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool sphinxHasHtml(const QString& word)
{
    return word.contains(QLatin1String(".html"), Qt::CaseInsensitive);
}

// The parts of a keyword path; the dots of its first brace group belong to the key.
QStringList sphinxPathParts(QString word)
{
    // A dot inside the braces would split the key, so those dots become question marks during the
    // split and are turned back in each part: "a.{b.c}.d" gives "a", "{b.c}" and "d". A group
    // without a closing brace runs to the end of the word.
    const int open = int(word.indexOf(QLatin1Char('{')));
    if (open < 0)
        return word.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const int close = int(word.indexOf(QLatin1Char('}'), open));
    const int end = close < 0 ? int(word.size()) : close + 1;
    QString group = word.mid(open, end - open);
    group.replace(QLatin1Char('.'), QLatin1Char('?'));
    word.replace(open, end - open, group);
    QStringList parts = word.split(QLatin1Char('.'));
    for (QString& part : parts)
        part.replace(QLatin1Char('?'), QLatin1Char('.'));
    return parts;
}

} // namespace

QString DocManager::docDirectoryString()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    // The slash is added even without an application object, so the result then starts with "/".
    // The folder from the input object is appended as it stands.
    dir += QLatin1Char('/');
    if (KernelFull::global_) {
        if (const kelvor::IKernelInput* input = KernelFull::global_->getIKernelInput())
            dir += QString::fromStdString(input->getDocDirectory());
    }
    return dir;
}

// Switching the mode on empties the command index through clearSphinx, even if it was on already.
// Switching it off keeps what was loaded.
void DocManager::setDoSphinx(bool on)
{
    doSphinx_ = on;
    if (on)
        clearSphinx();
}

void DocManager::clearSphinx()
{
    sphinxCommands_.clear();
    sphinxTavi_.clear();
    // Nothing may point into the emptied tree.
    rangeEntry_ = nullptr;
}

void DocManager::addSphinxCommands(const QStringList& lines)
{
    for (const QString& line : lines) {
        // Tested on the raw line, where the closing bracket of a range placeholder is still the
        // escape "&gt;".
        const bool usesRange = line.contains(QLatin1String("RANge&gt"), Qt::CaseInsensitive);
        if (line.contains(QLatin1String("adummycommand"), Qt::CaseInsensitive))
            continue;
        const QStringList words = sphinxWords(line);
        // A line without a path and an address is outside the format.
        if (words.size() < 2)
            continue;
        const QString& path = words.at(0);
        // A one-word path other than "range" is still loaded below; its address is only noted
        // here, once per address.
        if (!path.contains(QLatin1Char('.')) &&
            path.compare(QLatin1String("range"), Qt::CaseInsensitive) != 0 &&
            !docLoadErrors_.contains(words.at(1)))
            docLoadErrors_.append(words.at(1));
        const QString dir = docDirectoryString();
        const QStringList parts = sphinxPathParts(path);
        if (parts.isEmpty())
            continue;
        Entry* entry = &sphinxCommands_[parts.at(0)];
        // Access with [] creates a missing entry empty, so an entry is filled only if an earlier
        // line gave it a signature or children. The key gathers the filled parts and equals the
        // path when the whole path was there before. An entry that exists only as a parent has no
        // signature yet, so its own line may still fill it.
        auto filled = [](const Entry* e) { return !e->children_.isEmpty() || !e->sig_.isEmpty(); };
        QString key = filled(entry) ? parts.at(0) : QString();
        for (int i = 1; i < parts.size(); ++i) {
            entry = &entry->children_[parts.at(i)];
            if (filled(entry))
                key += QLatin1Char('.') + parts.at(i);
        }
        // The first line for a path wins.
        if (key == path && !entry->sig_.isEmpty())
            continue;
        QString address = words.at(1);
        int n = 2;
        // An address may hold blanks: words are joined to it until ".html" turns up, and the rest
        // is the signature. If no word has it, the whole line goes into the address and the
        // signature stays empty.
        while (!sphinxHasHtml(address) && n < words.size()) {
            address += QLatin1Char(' ') + words.at(n);
            ++n;
        }
        entry->url_ = address;
        entry->sig_ = words.mid(n).join(QLatin1Char(' '));
        entry->fileName_ = dir;
        entry->usesRange_ = usesRange;
    }
    // Done after the loop, since the result points into the tree that the loop changes.
    QStringList range{QStringLiteral("range")};
    QString a, b, c, d, e, f;
    QPair<bool, bool> uses(false, false);
    rangeEntry_ = findFirstTerminalCommand(range, a, b, c, d, e, f, uses);
}

QString DocManager::reduceTaviSignature(QString s)
{
    const int bar = int(s.indexOf(QLatin1Char('|')));
    if (bar >= 0)
        s.truncate(bar);
    // The shorter side of an assignment is dropped. In "x = thing.pos(p)" the sign is at 1 of 16
    // characters, so the left side goes; in "thing.pos(p) = v" it is at 12, so the right side
    // goes. Both leave "thing.pos(p)".
    for (const QLatin1String assign : {QLatin1String(" = "), QLatin1String(" := ")}) {
        const int p = int(s.indexOf(assign));
        if (p < 0)
            continue;
        if (2 * p < int(s.size()))
            s.remove(0, p + assign.size());
        else
            s.truncate(p);
    }
    const QLatin1String marker(">= </taviret");
    const int p = int(s.indexOf(marker));
    // The marker has 12 characters; the thirteenth is the bracket that closes the tag, and the
    // size test makes sure it is there.
    if (p >= 0 && s.size() - p >= 13)
        s.remove(0, p + 13);
    return s;
}

void DocManager::addSphinxTavi(const QStringList& lines)
{
    for (const QString& line : lines) {
        const QStringList words = sphinxWords(line);
        if (words.size() < 2)
            continue;
        const QString dir = docDirectoryString();
        const QString& name = words.at(0);
        const QString& address = words.at(1);
        QString sig = words.mid(2).join(QLatin1Char(' '));
        auto it = sphinxTavi_.find(name);
        if (it == sphinxTavi_.end()) {
            sphinxTavi_.insert(name, qMakePair(address + QLatin1Char(' ') + dir, sig));
        } else {
            // A repeated name collects its signatures here, "f(a)" and "f(b)" becoming "f(a) |
            // f(b)". reduceTaviSignature then cuts at the bar, so the tree keeps the first
            // signature, while its address is the one from the latest line.
            it->second += QStringLiteral(" | ") + sig;
            sig = it->second;
        }
        sig = reduceTaviSignature(sig);
        const QStringList parts = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        DocMap* map = &sphinxTaviSeparated_;
        Entry* entry = nullptr;
        for (const QString& part : parts) {
            entry = &(*map)[part];
            map = &entry->children_;
        }
        entry->url_ = address;
        entry->sig_ = sig;
        entry->fileName_ = dir;
    }
}

} // namespace kelvorxd

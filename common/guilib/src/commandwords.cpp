// The command highlighter's command words, from the grammar.
#include "guilib/src/commandwords.h"

#include "kernel/interface/ikernel.h"

#include <QtCore/QPair>

#include <algorithm>

const QStringList& CommandWords::words()
{
    static const QStringList list = {
        QStringLiteral("title"),  QStringLiteral("heading"), QStringLiteral("tavi"),
        QStringLiteral("define"), QStringLiteral("operator"), QStringLiteral("command"),
        QStringLiteral("pause"),  QStringLiteral("stop"),    QStringLiteral("return"),
        QStringLiteral("exit"),   QStringLiteral("quit"),    QStringLiteral("model"),
        QStringLiteral("program"), QStringLiteral("cycle"),  QStringLiteral("solve")};
    return list;
}

// A word without an entry, such as command, comes back unchanged; having no caret, it then matches
// only in full.
QString CommandWords::caretForm(const QString& word)
{
    static const QHash<QString, QString> forms = {
        {QStringLiteral("title"), QStringLiteral("tit^le")},
        {QStringLiteral("heading"), QStringLiteral("heading^")},
        {QStringLiteral("tavi"), QStringLiteral("ta^vi")},
        {QStringLiteral("define"), QStringLiteral("def^ine")},
        {QStringLiteral("operator"), QStringLiteral("op^erator")},
        {QStringLiteral("pause"), QStringLiteral("pau^se")},
        {QStringLiteral("stop"), QStringLiteral("stop^")},
        {QStringLiteral("return"), QStringLiteral("ret^urn")},
        {QStringLiteral("exit"), QStringLiteral("exit^")},
        {QStringLiteral("quit"), QStringLiteral("quit^")},
        {QStringLiteral("model"), QStringLiteral("mo^del")},
        {QStringLiteral("program"), QStringLiteral("pro^gram")},
        {QStringLiteral("cycle"), QStringLiteral("cy^cle")},
        {QStringLiteral("solve"), QStringLiteral("so^lve")}};
    return forms.value(word, word);
}

// The caret's position is the shortest length accepted: tit^le gives 3 and the full word title, so
// tit and titl match, while ti is too short and titles is no prefix. Case counts.
bool CommandWords::matchCaret(const QString& keyword, const QString& word)
{
    const int caret = keyword.indexOf(QLatin1Char('^'));
    if (caret < 0)
        return word == keyword;
    QString full = keyword;
    full.remove(caret, 1);
    return word.size() >= caret && full.startsWith(word);
}

// Asks the kernel about each prefix of every word, from one letter to the whole, and records those
// it expands back to that word. Old results go first, so a null kernel leaves both tables empty
// and isForm relies on the caret forms.
void CommandWords::build(kelvor::IKernel* kernel)
{
    forms_.clear();
    expanded_.clear();
    built_ = true;
    if (!kernel)
        return;
    const QString model = QStringLiteral("model ");
    const QString program = QStringLiteral("program ");
    for (const QString& word : words()) {
        for (int n = 1; n <= word.size(); ++n) {
            const QString part = word.left(n);
            QString folder; // the expansion's second answer, not needed here
            bool named = kernel->expandCommandKeyword(part, folder, -1).first == word;
            // A part that does not give the word alone may do so behind model or program; there
            // the second answer is the one compared.
            named = named || kernel->expandCommandKeyword(model + part, folder, -1).second == word;
            named = named || kernel->expandCommandKeyword(program + part, folder, -1).second == word;
            if (named) {
                forms_.insert(part, word);
                expanded_.insert(word);
            }
        }
    }
}

// Once the kernel has expanded any prefix of a word, its recorded forms alone decide; the caret
// form serves words with none. Token and word are looked up as a pair, since one abbreviation may
// be recorded for several words.
bool CommandWords::isForm(const QString& word, const QString& token) const
{
    if (expanded_.contains(word))
        return forms_.contains(token, word);
    return matchCaret(caretForm(word), token);
}

QStringList CommandWords::grammarForms(const QString& word) const
{
    QStringList forms;
    for (auto it = forms_.cbegin(); it != forms_.cend(); ++it)
        if (it.value() == word)
            forms << it.key();
    // The forms are all prefixes of one word, so their lengths differ and the shortest accepted
    // abbreviation comes first.
    std::sort(forms.begin(), forms.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return forms;
}

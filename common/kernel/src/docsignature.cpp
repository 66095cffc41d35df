// Splitting a command signature of the manual index into signature tokens: one per keyword
// group or value, each with the repeat mark "..." where it may repeat.
#include "kernel/src/docmanager.h"

#include <QtCore/QRegularExpression>

namespace kelvorxd {

namespace {

// A word that holds a capital letter anywhere.
bool signatureCapitalWord(const QString& word)
{
    for (const QChar c : word) {
        if (c.isLetter() && c == c.toUpper())
            return true;
    }
    return false;
}

bool signatureStartsCapital(const QString& word)
{
    return !word.isEmpty() && word.at(0).isLetter() && word.at(0) == word.at(0).toUpper();
}

// Steps 2 to 4 of the first pass on part `i`; the pieces cut off go right after it.
void signatureFirstPass(QStringList& parts, int i)
{
    QString p = parts.at(i).simplified();
    int insert = i + 1;
    if (p.contains(QLatin1String("> "))) {
        const QStringList pieces = p.split(QStringLiteral("> "), Qt::SkipEmptyParts);
        p = pieces.value(0) + QLatin1Char('>');
        for (int k = 1; k < pieces.size(); ++k) {
            const bool last = k == pieces.size() - 1;
            parts.insert(insert++, last ? pieces.at(k) : pieces.at(k) + QLatin1Char('>'));
        }
    }
    const int keyword = int(p.indexOf(QLatin1String(" keyword")));
    if (keyword >= 0) {
        parts.insert(i + 1, p.mid(keyword + 1));
        p.truncate(keyword + 1);
    }
    const QStringList words = p.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int first = -1;
    for (int k = 0; k < words.size(); ++k) {
        if (!signatureCapitalWord(words.at(k)))
            continue;
        if (first < 0) {
            first = k;
            continue;
        }
        p = words.mid(0, k).join(QLatin1Char(' '));
        parts.insert(i + 1, words.mid(k).join(QLatin1Char(' ')));
        break;
    }
    parts[i] = p;
}

} // namespace

QStringList DocManager::splitSignature(const QString& sig) const
{
    // 1. Markup out, escaped brackets back, span ends moved after values and repeat marks.
    QString s = sig;
    s.remove(QStringLiteral("<span class=\""));
    s.remove(QLatin1Char('|'));
    s.remove(QStringLiteral("cmdname"));
    s.replace(QStringLiteral("\">"), QStringLiteral(" "));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("</span>>"), QStringLiteral("> </span>"));
    s.replace(QStringLiteral("</span>..."), QStringLiteral("... </span>"));
    s.replace(QStringLiteral("... "), QStringLiteral("... </span> "));
    static const QRegularExpression oneCharacter(QStringLiteral("\\([^)]\\)"));
    s.remove(oneCharacter);

    // 2. One part per span.
    QStringList parts = s.split(QStringLiteral(" </span>"), Qt::SkipEmptyParts);

    // 3. Values, " keyword" and capital words start parts of their own.
    for (int i = 0; i < parts.size(); ++i)
        signatureFirstPass(parts, i);

    // 4. A repeat mark applies to the parts before it, back to the previous one that repeats.
    for (int i = int(parts.size()) - 1; i >= 1; --i) {
        if (parts.at(i) != QLatin1String("..."))
            continue;
        for (int j = i - 1; j >= 0; --j) {
            if (parts.at(j).contains(QLatin1String("...")))
                break;
            parts[j] += QStringLiteral(" ...");
        }
    }

    // 5. At most one capital word, at its start, per part.
    for (int i = 0; i < parts.size();) {
        const QStringList words = parts.at(i).split(QLatin1Char(' '));
        int cut = -1;
        for (int k = 1; k < words.size(); ++k) {
            if (signatureStartsCapital(words.at(k))) {
                cut = k;
                break;
            }
        }
        if (cut < 0) {
            ++i;
            continue;
        }
        parts[i] = words.mid(0, cut).join(QLatin1Char(' '));
        parts.insert(i + 1, words.mid(cut).join(QLatin1Char(' ')));
    }
    return parts;
}

} // namespace kelvorxd

// Keyword tables and the keyword matcher. Tables are read straight from their text on every
// call (no parsed copy is kept): one pass over a table costs less than looking it up would.
#include "module/src/keyword.h"

#include <algorithm>
#include <atomic>

namespace kelvor {

namespace {

std::atomic<bool> synonymsAllowed{true};

// Unicode: the ASCII comparison met a byte beyond ASCII and cannot decide.
enum class Fit { None, Prefix, Full, Unicode };

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline bool isAscii(std::string_view s)
{
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

inline char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// How the ASCII word fits the synonym `name`, which may hold a "^": in full, as an accepted
// abbreviation (at least the part before the "^", or one character), or not at all; Unicode
// when `name` holds a byte beyond ASCII before that is decided.
Fit fitAscii(std::string_view name, std::string_view word)
{
    size_t j = 0;
    int count = 0;
    int caret = -1;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return Fit::Unicode;
        if (c == '^') {
            if (caret < 0)
                caret = count;
            continue;
        }
        if (j < word.size()) {
            if (lower(c) != lower(word[j]))
                return Fit::None;
            ++j;
        }
        ++count;
    }
    if (j < word.size())
        return Fit::None;
    if (int(word.size()) == count)
        return Fit::Full;
    const int minimum = caret >= 0 ? caret : 1;
    return int(word.size()) >= minimum ? Fit::Prefix : Fit::None;
}

// The same rule for texts beyond ASCII, comparing case-folded UTF-16 units.
Fit fitUnicode(std::string_view nameText, std::string_view wordText)
{
    const QString name = QString::fromUtf8(nameText.data(), int(nameText.size()));
    const QString word = QString::fromUtf8(wordText.data(), int(wordText.size()));
    int j = 0;
    int count = 0;
    int caret = -1;
    for (const QChar c : name) {
        if (c == QLatin1Char('^')) {
            if (caret < 0)
                caret = count;
            continue;
        }
        if (j < word.size()) {
            if (c.toCaseFolded() != word[j].toCaseFolded())
                return Fit::None;
            ++j;
        }
        ++count;
    }
    if (j < word.size())
        return Fit::None;
    if (word.size() == count)
        return Fit::Full;
    const int minimum = caret >= 0 ? caret : 1;
    return word.size() >= minimum ? Fit::Prefix : Fit::None;
}

// `asciiWord`: the word holds ASCII only (the caller knows it once for all synonyms).
inline Fit fit(std::string_view name, std::string_view word, bool asciiWord)
{
    if (asciiWord) {
        const Fit f = fitAscii(name, word);
        if (f != Fit::Unicode)
            return f;
    }
    return fitUnicode(name, word);
}

// A synonym with its leading dashes taken off when it is hidden. A word of dashes only is an
// ordinary word.
struct Synonym {
    std::string_view name;
    bool hidden = false;
};

Synonym readSynonym(std::string_view text)
{
    size_t dashes = 0;
    while (dashes < text.size() && text[dashes] == '-')
        ++dashes;
    if (dashes == 0 || dashes == text.size())
        return {text, false};
    return {text.substr(dashes), true};
}

// A hidden synonym matches only in full, with or without its dash: a short word must never
// reach a legacy or developer entry by accident.
Fit fitSynonym(std::string_view text, std::string_view word, bool asciiWord)
{
    const Synonym s = readSynonym(text);
    const Fit best = fit(s.name, word, asciiWord);
    if (!s.hidden)
        return best;
    if (best == Fit::Full)
        return best;
    if (word.size() > 1 && word[0] == '-' && fit(s.name, word.substr(1), asciiWord) == Fit::Full)
        return Fit::Full;
    return Fit::None;
}

// Calls f(entry, position in entry, synonym text) for every synonym, in order, until f
// answers true.
template <typename F>
void forEachSynonym(std::string_view table, F f)
{
    int entry = 1;
    int position = 0;
    size_t i = 0;
    const size_t n = table.size();
    while (i < n) {
        const char c = table[i];
        if (c == ',') {
            ++entry;
            position = 0;
            ++i;
            continue;
        }
        if (isBlank(c)) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && table[j] != ',' && !isBlank(table[j]))
            ++j;
        if (f(entry, position, table.substr(i, j - i)))
            return;
        ++position;
        i = j;
    }
}

} // namespace

namespace keyword {

int find(std::string_view table, std::string_view word)
{
    if (word.empty())
        return 0;
    const bool synonyms = synonymsAllowed.load(std::memory_order_relaxed);
    const bool asciiWord = isAscii(word);
    // Most synonyms differ from the word in their first letter: a word that starts with an
    // ASCII letter skips those at once (a hidden synonym is compared with the letter after a
    // dash too).
    const char first = lower(word[0]);
    const char afterDash = word.size() > 1 && word[0] == '-' ? lower(word[1]) : 0;
    const bool quick = first >= 'a' && first <= 'z';
    int full = 0;
    int prefix = 0;
    forEachSynonym(table, [&](int entry, int position, std::string_view text) {
        if (!synonyms && position > 0)
            return false;
        if (quick) {
            size_t d = 0;
            while (d < text.size() && text[d] == '-')
                ++d;
            const char c = d < text.size() ? text[d] : 0;
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (letter && lower(c) != first && (d == 0 || lower(c) != afterDash))
                return false;
        }
        const Fit f = fitSynonym(text, word, asciiWord);
        if (f == Fit::Full) {
            full = entry;
            return true;
        }
        if (f == Fit::Prefix && prefix == 0 && synonyms)
            prefix = entry;
        return false;
    });
    return full ? full : prefix;
}

int findFull(std::string_view table, std::string_view word)
{
    if (word.empty())
        return 0;
    const bool synonyms = synonymsAllowed.load(std::memory_order_relaxed);
    const bool asciiWord = isAscii(word);
    int full = 0;
    forEachSynonym(table, [&](int entry, int position, std::string_view text) {
        if (!synonyms && position > 0)
            return false;
        if (fitSynonym(text, word, asciiWord) == Fit::Full) {
            full = entry;
            return true;
        }
        return false;
    });
    return full;
}

std::vector<std::string> visibleWords(std::string_view table)
{
    std::vector<std::string> words;
    int taken = 0;
    forEachSynonym(table, [&](int entry, int, std::string_view text) {
        if (entry == taken)
            return false;
        const Synonym s = readSynonym(text);
        if (s.hidden)
            return false;
        std::string word(s.name);
        std::erase(word, '^');
        if (!word.empty()) {
            words.push_back(std::move(word));
            taken = entry;
        }
        return false;
    });
    return words;
}

std::string entryWord(std::string_view table, int entry)
{
    std::string word;
    forEachSynonym(table, [&](int e, int position, std::string_view text) {
        if (e < entry)
            return false;
        if (e == entry && position == 0) {
            word = std::string(text);
            std::erase(word, '^');
        }
        return true;
    });
    return word;
}

} // namespace keyword

bool match(const QString& keyword, const QString& word)
{
    if (word.isEmpty())
        return false;
    QString name = keyword;
    int minimum = -1;
    const int caret = keyword.indexOf(QLatin1Char('^'));
    if (caret >= 0) {
        name.remove(QLatin1Char('^'));
        minimum = caret;
    } else {
        bool capital = false;
        for (int i = 0; i < keyword.size(); ++i) {
            const QChar c = keyword[i];
            if (c.isUpper()) {
                capital = true;
            } else if (capital && (c.isLower() || c.isDigit() || c == QLatin1Char('_') ||
                                   c == QLatin1Char('-'))) {
                minimum = i;
                break;
            }
        }
        if (minimum < 0)
            minimum = int(keyword.size());
    }
    if (!synonymsAllowed.load(std::memory_order_relaxed))
        minimum = int(name.size());
    if (word.size() > name.size() || word.size() < std::max(minimum, 1))
        return false;
    return QStringView(name).left(word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

bool match(std::string_view keyword, std::string_view word)
{
    return match(QString::fromUtf8(keyword.data(), int(keyword.size())),
                 QString::fromUtf8(word.data(), int(word.size())));
}

void matchSynonymsAllowed(bool allowed)
{
    synonymsAllowed.store(allowed, std::memory_order_relaxed);
}

bool getMatchSynonymsAllowed()
{
    return synonymsAllowed.load(std::memory_order_relaxed);
}

} // namespace kelvor

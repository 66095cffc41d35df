// Keyword tables and the keyword matcher. `find`, which every command object calls for every
// line, keeps each table it meets split into its synonyms, with the synonyms worth comparing
// for each first letter, in a small cache per thread; the other functions read the text.
#include "module/src/keyword.h"

#include "base/src/istring.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>

namespace kelvor {

namespace {

std::atomic<bool> synonymsAllowed{true};

// Unicode: the ASCII comparison met a byte beyond ASCII and cannot decide.
enum class Fit { None, Prefix, Full, Unicode };

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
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

// The characters that end a synonym: the entry separator and blanks.
constexpr std::array<bool, 256> endsSynonym = [] {
    std::array<bool, 256> ends{};
    for (const char c : {',', ' ', '\t', '\r', '\n'})
        ends[static_cast<unsigned char>(c)] = true;
    return ends;
}();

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
        while (j < n && !endsSynonym[static_cast<unsigned char>(table[j])])
            ++j;
        if (f(entry, position, table.substr(i, j - i)))
            return;
        ++position;
        i = j;
    }
}

// Tables shorter than this (one short word) are read, not looked up.
constexpr size_t shortTable = 8;

// A table split into its synonyms, in table order, and for each letter the synonyms that a
// word beginning with it must be compared with: those whose first character after any
// dashes is that letter (either case) or no letter at all. A synonym of ASCII characters is
// kept ready to compare: in small letters, without its dashes when it is hidden and without
// its carets, with its minimum.
struct SplitWord {
    std::string_view text; // into Split::text
    int entry = 0;
    int position = 0;
    bool ascii = false;
    bool hidden = false;
    int minimum = 1;
    std::string key;
};

struct Split {
    std::string text;
    std::vector<SplitWord> words;
    std::array<std::vector<uint32_t>, 26> byLetter;
};

SplitWord prepare(std::string_view text, int entry, int position)
{
    SplitWord w;
    w.text = text;
    w.entry = entry;
    w.position = position;
    w.ascii = isAscii(text);
    const Synonym s = readSynonym(text);
    w.hidden = s.hidden;
    int caret = -1;
    for (const char c : s.name) {
        if (c == '^') {
            if (caret < 0)
                caret = int(w.key.size());
            continue;
        }
        w.key += lower(c);
    }
    w.minimum = caret >= 0 ? caret : 1;
    return w;
}

// fitSynonym for a word in small ASCII letters against a prepared synonym.
inline Fit fitPrepared(const SplitWord& w, std::string_view lowWord, std::string_view word)
{
    if (!w.ascii)
        return fitSynonym(w.text, word, true);
    const std::string_view key(w.key);
    if (w.hidden) {
        if (lowWord == key)
            return Fit::Full;
        if (lowWord.size() > 1 && lowWord[0] == '-' && lowWord.substr(1) == key)
            return Fit::Full;
        return Fit::None;
    }
    if (lowWord.size() > key.size() ||
        std::memcmp(lowWord.data(), key.data(), lowWord.size()) != 0)
        return Fit::None;
    if (lowWord.size() == key.size())
        return Fit::Full;
    return int(lowWord.size()) >= w.minimum ? Fit::Prefix : Fit::None;
}

std::unique_ptr<Split> makeSplit(std::string_view table)
{
    auto split = std::make_unique<Split>();
    split->text.assign(table);
    const std::string_view text(split->text);
    forEachSynonym(text, [&](int entry, int position, std::string_view word) {
        split->words.push_back(prepare(word, entry, position));
        return false;
    });
    for (size_t k = 0; k < split->words.size(); ++k) {
        const std::string_view w = split->words[k].text;
        size_t d = 0;
        while (d < w.size() && w[d] == '-')
            ++d;
        const char c = d < w.size() ? lower(w[d]) : 0;
        if (c >= 'a' && c <= 'z') {
            split->byLetter[size_t(c - 'a')].push_back(uint32_t(k));
        } else {
            for (auto& list : split->byLetter)
                list.push_back(uint32_t(k));
        }
    }
    return split;
}

// `find` by one pass over the text of the table.
int findInText(std::string_view table, std::string_view word, bool asciiWord)
{
    const bool synonyms = synonymsAllowed.load(std::memory_order_relaxed);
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

// The split of `table`, looked up by where its text lies and confirmed by its content (a
// table built at run time may reuse the storage of another); null when the table is to be
// read instead. A table is split when it is met a second time at the same place with the
// same text, so a text converted for one call costs a copy, not a split. Tables are almost
// always constants, so the cache stays small; should texts built on the fly fill it, it
// starts over. A small direct-mapped index in front of the map answers the tables met on
// every line without hashing; a table's split can stand only in the slot of its place and size,
// which is emptied whenever the map lets that split go.
const Split* splitOf(std::string_view table)
{
    struct Key {
        const char* data;
        size_t size;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const
        {
            return std::hash<const void*>()(k.data) ^ (k.size * 0x9E3779B97F4A7C15ull);
        }
    };
    struct Entry {
        std::string text;
        std::unique_ptr<Split> split;
    };
    struct Front {
        const char* data = nullptr;
        size_t size = 0;
        const Split* split = nullptr;
    };
    constexpr size_t limit = 512;
    // The index needs no construction, so reaching it costs one look-up of the thread's
    // storage; the map is reached only when the index misses.
    thread_local std::array<Front, 64> front;
    const auto address = reinterpret_cast<uintptr_t>(table.data());
    Front& slot = front[((address >> 3) ^ (address >> 9) ^ table.size()) & 63];
    if (slot.data == table.data() && slot.size == table.size()) {
        if (std::memcmp(slot.split->text.data(), table.data(), table.size()) == 0)
            return slot.split;
    }
    // The index holds only splits that the map owns: it is emptied with the map.
    struct Map : std::unordered_map<Key, Entry, Hash> {
        ~Map() { front.fill(Front{}); }
    };
    thread_local Map map;
    const Key key{table.data(), table.size()};
    auto it = map.find(key);
    if (it == map.end()) {
        if (map.size() >= limit) {
            front.fill(Front{});
            map.clear();
        }
        map.emplace(key, Entry{std::string(table), nullptr});
        return nullptr;
    }
    Entry& e = it->second;
    if (std::memcmp(e.text.data(), table.data(), table.size()) != 0) {
        // Only this table's own slot can hold its split.
        slot = Front{};
        e.text.assign(table);
        e.split.reset();
        return nullptr;
    }
    if (!e.split)
        e.split = makeSplit(table);
    slot = Front{table.data(), table.size(), e.split.get()};
    return e.split.get();
}

} // namespace

namespace keyword {

bool lowerAscii(std::string_view word, std::string& lowered)
{
    // Eight characters at a time: a byte b below 0x80 is a capital when b + 0x3F reaches 0x80
    // and b + 0x25 does not; its small letter sets bit 0x20. A byte from 0x80 up (which may
    // spoil its neighbours' sums) makes the word not ASCII, and then the text is dropped.
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x80 * ones;
    // Emptied and appended to, which is cheaper than an assignment, unless the word lies in
    // the string's own storage.
    const std::less<const char*> before;
    if (!before(word.data(), lowered.data()) &&
        before(word.data(), lowered.data() + lowered.capacity() + 1)) {
        lowered.assign(word);
    } else {
        lowered.clear();
        lowered.append(word.data(), word.size());
    }
    char* text = lowered.data();
    const size_t n = lowered.size();
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, text + i, 8);
        high |= x;
        const uint64_t capitals = (x + 0x3F * ones) & ~(x + 0x25 * ones) & highs;
        x |= capitals >> 2;
        std::memcpy(text + i, &x, 8);
    }
    for (; i < n; ++i) {
        high |= static_cast<unsigned char>(text[i]);
        text[i] = lower(text[i]);
    }
    if (high & highs) {
        lowered.clear();
        return false;
    }
    return true;
}

int find(std::string_view table, std::string_view word)
{
    if (word.empty())
        return 0;
    std::string lowered;
    lowerAscii(word, lowered);
    return keyword::find(table, word, std::string_view(lowered));
}

int find(std::string_view table, std::string_view word, std::string_view lowWord)
{
    if (word.empty())
        return 0;
    const bool asciiWord = !lowWord.empty();
    // A short table (a single name, often a text converted for the call) is cheaper to read
    // than to look up.
    const Split* split = table.size() < shortTable ? nullptr : splitOf(table);
    if (!split)
        return findInText(table, word, asciiWord);
    const bool synonyms = synonymsAllowed.load(std::memory_order_relaxed);
    // Most synonyms differ from the word in their first letter: a word that starts with an
    // ASCII letter compares only the synonyms that start with it or with no letter (a word
    // that starts with a dash compares all).
    const char first = lower(word[0]);
    const std::vector<uint32_t>* candidates =
        first >= 'a' && first <= 'z' ? &split->byLetter[size_t(first - 'a')] : nullptr;
    const size_t count = candidates ? candidates->size() : split->words.size();
    int full = 0;
    int prefix = 0;
    for (size_t k = 0; k < count; ++k) {
        const SplitWord& w = split->words[candidates ? (*candidates)[k] : k];
        if (!synonyms && w.position > 0)
            continue;
        const Fit f = asciiWord ? fitPrepared(w, lowWord, word) : fitSynonym(w.text, word, false);
        if (f == Fit::Full) {
            full = w.entry;
            break;
        }
        if (f == Fit::Prefix && prefix == 0 && synonyms)
            prefix = w.entry;
    }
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

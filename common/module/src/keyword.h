// Keyword tables and the keyword matcher: which entry of a table a typed word selects, and
// whether a typed word is an accepted form of one documentation keyword.
//
// A table is a text of comma-separated entries; the words of one entry, separated by blanks,
// are synonyms; a leading "-" marks a hidden (legacy or developer) synonym, which matches only
// in full, with or without its dash; a "^" stands after the shortest accepted abbreviation.
// Entries are numbered from 1, empty ones included; stray blanks around words are ignored.
//
// Matching ignores case. A word that spells a synonym in full selects its entry at once,
// wherever that entry stands. Otherwise the first entry, in table order, with a visible
// synonym that begins with the word takes it, provided the word is at least as long as the
// synonym's minimum: the part before its "^", or one character when it has no "^".
#pragma once

#include <QtCore/QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelvor {

bool getMatchSynonymsAllowed(); // the synonym switch, below

namespace keyword {

// The 1-based number of the entry of `table` that `word` selects; 0 when none does.
int find(std::string_view table, std::string_view word);
// The same, for a caller that offers one word to many tables: `lowered` is the word in small
// letters as `lowerAscii` gives it (empty when the word holds a byte beyond ASCII).
int find(std::string_view table, std::string_view word, std::string_view lowered);
// Sets `lowered` to `word` in small letters and answers true when the word is ASCII; else
// empties it and answers false.
bool lowerAscii(std::string_view word, std::string& lowered);

// The entry of `table` of which `word` spells a synonym in full; 0 when none (abbreviations
// do not count).
int findFull(std::string_view table, std::string_view word);

// The first synonym of every entry that is not hidden, without its "^", in table order; empty
// entries give nothing. Help texts list these.
std::vector<std::string> visibleWords(std::string_view table);

// The first synonym of entry `entry` (from 1) as the table spells it, a hidden one with its
// dash, without its "^"; empty for an empty entry or one past the end.
std::string entryWord(std::string_view table, int entry);

// Answers kept per distinct word, for code that asks the same question of every line's word:
// the last word asked stands in front, so a run of lines with the same word costs one
// comparison instead of a hash. The answers are keyword matches, so they are dropped when the
// synonym switch changes; the owner clears the memo when its tables change; it clears itself
// when it holds `maxWords` words.
template <typename V>
class WordMemo {
public:
    static constexpr size_t maxWords = 4096;

    // The answer kept for `word`, and true when it was just added (a default V, to be filled).
    std::pair<V*, bool> find(const std::string& word)
    {
        if (lastWord_ && *lastWord_ == word && getMatchSynonymsAllowed() == synonyms_)
            return {last_, false};
        return lookUp(word);
    }
    void clear()
    {
        words_.clear();
        lastWord_ = nullptr;
        last_ = nullptr;
    }

private:
    std::pair<V*, bool> lookUp(const std::string& word);

    std::unordered_map<std::string, V> words_;
    const std::string* lastWord_ = nullptr; // a key of words_ (its nodes stay in place)
    V* last_ = nullptr;
    bool synonyms_ = true; // the synonym switch the answers hold for
};

} // namespace keyword

// Whether the typed `word` is an accepted form of the documentation keyword `keyword` (the
// keyword comes first). A "^" in the keyword marks the shortest accepted abbreviation; without
// one, its capitals mark the part that must be typed (as far as the first small letter, digit,
// '_' or '-' after a capital); without either, the whole word must be typed. Case is ignored.
bool match(const QString& keyword, const QString& word);
bool match(std::string_view keyword, std::string_view word);

// The process-wide synonym switch, on by default. While it is off, a table entry is selected
// only by its first synonym spelled in full, and `match` accepts only the whole keyword:
// abbreviations and further synonyms are refused (the regression harness runs this way).
void matchSynonymsAllowed(bool allowed);
bool getMatchSynonymsAllowed();

template <typename V>
std::pair<V*, bool> keyword::WordMemo<V>::lookUp(const std::string& word)
{
    if (const bool synonyms = getMatchSynonymsAllowed(); synonyms != synonyms_) {
        clear();
        synonyms_ = synonyms;
    }
    if (lastWord_ && *lastWord_ == word)
        return {last_, false};
    if (words_.size() >= maxWords)
        clear();
    auto [it, added] = words_.try_emplace(word);
    lastWord_ = &it->first;
    last_ = &it->second;
    return {last_, added};
}

} // namespace kelvor

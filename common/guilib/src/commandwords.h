// CommandWords: which typed words the command highlighter takes for the few command words that
// get a look of their own (title, define, model, cycle, ...), read from the engine's grammar.
#pragma once

#include <QtCore/QMultiHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kelvor {
class IKernel;
}

class CommandWords {
public:
    // The words asked about, in small letters: title, heading, tavi, define, operator, command,
    // pause, stop, return, exit, quit, model, program, cycle, solve.
    static const QStringList& words();
    // The built-in form of word, with '^' after the shortest accepted abbreviation ("mo^del");
    // the word itself when it is none of words().
    static QString caretForm(const QString& word);
    // Whether word (in small letters) is an accepted form of the caret form keyword.
    static bool matchCaret(const QString& keyword, const QString& word);

    // Asks the grammar, through the kernel's keyword expansion, for every leading part p of each
    // word: "p", "model p" and "program p". p is a form of W when the command ("p") or the first
    // keyword (the other two) the grammar expands it to is W. Marks the table built.
    void build(kelvor::IKernel* kernel);
    bool isBuilt() const { return built_; }

    // Whether the small-letter token is a form of word: a form the grammar gave, or, for a word
    // the grammar gave no form of, an abbreviation its caret form accepts.
    bool isForm(const QString& word, const QString& token) const;
    // Whether the grammar gave at least one form of word, and the forms it gave (shortest first).
    bool fromGrammar(const QString& word) const { return expanded_.contains(word); }
    QStringList grammarForms(const QString& word) const;

private:
    QMultiHash<QString, QString> forms_; // typed form -> word
    QSet<QString> expanded_;             // words with at least one form from the grammar
    bool built_ = false;
};

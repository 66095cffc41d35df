// IParse: a tokenised command as the engine's commands and the graphical program read it,
// with typed readers. IParse::IMark: a reading position of its own.
//
// Every read works at the parser's current position when its mark is null, else at the mark.
// A read that succeeds moves that position past what it read; a read that fails moves
// nothing. Reading is const: a command handed a `const IParse&` still reads through it.
// Keyword tables follow the rules of module/src/keyword.h.
#pragma once

#include "base/src/istring.h"
#include "base/src/vect.h"
#include "utility/src/inputline.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvor {

class IParse {
public:
    // A reading position: a token index, which reads at the mark advance.
    class IMark {
    public:
        virtual ~IMark() = default;
        virtual int getIndex() const = 0;
        virtual void setIndex(int index) = 0;
    };

    // rcMiss: no token left; rcBad: a token of another kind; rcRange: out of bounds;
    // rcExtra: a word left over.
    enum RetCode { rcOK = 0, rcMiss = 1, rcBad = 2, rcRange = 3, rcExtra = 4 };

    virtual ~IParse() = default;

    // Position.
    virtual bool isToken(IMark* mark = nullptr) const = 0;
    // The token as typed (a quoted text with its quotes); empty when none is left.
    virtual IString getToken(IMark* mark = nullptr) const = 0;
    virtual void increment(IMark* mark = nullptr) const = 0;
    // Steps back one token (not before the first).
    virtual void decrement(IMark* mark = nullptr) const = 0;
    virtual int getTokenIndex(IMark* mark = nullptr) const = 0;
    virtual int getNumberOfTokens() const = 0;
    // A new mark at token `index` (the current position when negative); the caller deletes it.
    virtual IMark* createMark(int index = -1) const = 0;
    // Index, from 0, of the physical line that holds the token (the last line at the end).
    virtual int getLineNumber(IMark* mark = nullptr) const = 0;
    // First and last column of the token in its line, from 0; (0, -1) when none is left.
    virtual IVect2 getTokenExtent(IMark* mark = nullptr) const = 0;
    // The delimiters passed over before the token (after the last token at the end).
    virtual std::string getSkipped(IMark* mark = nullptr) const = 0;

    // Keywords. isKeyword takes a matching word and gives the 1-based entry number.
    virtual RetCode isKeyword(std::string_view table, uint32_t* index = nullptr,
                              IMark* mark = nullptr) const = 0;
    RetCode isKeyword(const char* table, uint32_t* index = nullptr, IMark* mark = nullptr) const
    {
        return isKeyword(std::string_view(table), index, mark);
    }
    RetCode isKeyword(const std::string& table, uint32_t* index = nullptr,
                      IMark* mark = nullptr) const
    {
        return isKeyword(std::string_view(table), index, mark);
    }
    RetCode isKeyword(const QString& table, uint32_t* index = nullptr, IMark* mark = nullptr) const
    {
        const QByteArray bytes = table.toUtf8();
        return isKeyword(std::string_view(bytes.constData(), size_t(bytes.size())), index, mark);
    }
    // The entry number; the parser's error when no word is left or none matches.
    virtual uint32_t toKeyword(std::string_view table, IMark* mark = nullptr) const = 0;
    uint32_t toKeyword(const char* table, IMark* mark = nullptr) const
    {
        return toKeyword(std::string_view(table), mark);
    }
    uint32_t toKeyword(const std::string& table, IMark* mark = nullptr) const
    {
        return toKeyword(std::string_view(table), mark);
    }
    uint32_t toKeyword(const QString& table, IMark* mark = nullptr) const
    {
        const QByteArray bytes = table.toUtf8();
        return toKeyword(std::string_view(bytes.constData(), size_t(bytes.size())), mark);
    }
    // The entry number of a matching word, taken; 0 (nothing taken) when it does not match.
    virtual uint32_t keywordTestEnum(std::string_view table, IMark* mark = nullptr) const = 0;
    // Index of the first token at or after the position that matches the table; -1 if none.
    virtual int findKeyword(std::string_view table, IMark* mark = nullptr) const = 0;

    // Values. Numbers are read in decimal; bounds are inclusive.
    // Booleans: on/off, true/false, yes/no, in full. On failure *value is set to defaultValue.
    virtual RetCode isBool(bool* value, IMark* mark = nullptr, bool defaultValue = false) const = 0;
    // A boolean word is taken; when none stands there, defaultValue (nothing taken).
    virtual bool toBool(IMark* mark = nullptr, bool defaultValue = true) const = 0;
    virtual RetCode isInt(int* value, IMark* mark = nullptr, int min = INT_MIN,
                          int max = INT_MAX) const = 0;
    virtual int toInt(IMark* mark = nullptr, int min = INT_MIN, int max = INT_MAX) const = 0;
    virtual RetCode isUInt(uint32_t* value, IMark* mark = nullptr, uint32_t min = 0,
                           uint32_t max = UINT_MAX) const = 0;
    virtual uint32_t toUInt(IMark* mark = nullptr, uint32_t min = 0,
                            uint32_t max = UINT_MAX) const = 0;
    virtual RetCode isLong(int64_t* value, IMark* mark = nullptr, int64_t min = INT64_MIN,
                           int64_t max = INT64_MAX) const = 0;
    virtual int64_t toLong(IMark* mark = nullptr, int64_t min = INT64_MIN,
                           int64_t max = INT64_MAX) const = 0;
    virtual RetCode isULong(uint64_t* value, IMark* mark = nullptr, uint64_t min = 0,
                            uint64_t max = UINT64_MAX) const = 0;
    virtual uint64_t toULong(IMark* mark = nullptr, uint64_t min = 0,
                             uint64_t max = UINT64_MAX) const = 0;
    virtual RetCode isDouble(double* value, IMark* mark = nullptr, double min = -DBL_MAX,
                             double max = DBL_MAX) const = 0;
    virtual double toDouble(IMark* mark = nullptr, double min = -DBL_MAX,
                            double max = DBL_MAX) const = 0;
    // Whether the token reads as a number; nothing is taken.
    virtual bool isNumber(IMark* mark = nullptr) const = 0;
    // A text: a quoted text without its quotes, or (when allowed) a bare word.
    virtual RetCode isString(QString* value, IMark* mark = nullptr,
                             bool unquotedAllowed = true) const = 0;
    virtual QString toString(IMark* mark = nullptr, bool unquotedAllowed = true) const = 0;
    // A name is a quoted, non-empty text; where a name is required a bare word is one too.
    virtual RetCode isName(QString* value, IMark* mark = nullptr) const = 0;
    virtual QString toName(IMark* mark = nullptr) const = 0;
    // Vectors are written "(x,y)" and "(x,y,z)".
    virtual RetCode isDVect2(DVect2* value, IMark* mark = nullptr) const = 0;
    virtual DVect2 toDVect2(IMark* mark = nullptr) const = 0;
    virtual RetCode isDVect3(DVect3* value, IMark* mark = nullptr) const = 0;
    virtual DVect3 toDVect3(IMark* mark = nullptr) const = 0;
    // A number, a vector, or else a text.
    virtual QVariant toVariant(IMark* mark = nullptr) const = 0;
    // A file name. `extensions` is a blank-separated list; a name without an extension gets
    // the first, or, for a file to be read, the first with which the file exists.
    virtual RetCode isFilename(QString* name, std::string_view extensions, bool forReading = false,
                               IMark* mark = nullptr) const = 0;
    virtual QString toFilename(std::string_view extensions, bool forReading = false,
                               IMark* mark = nullptr) const = 0;

#ifdef KELVOR_DIM
    // The vector of the build's dimension.
    RetCode isDVect(DVect* value, IMark* mark = nullptr) const
    {
#if KELVOR_DIM == 3
        return isDVect3(value, mark);
#else
        return isDVect2(value, mark);
#endif
    }
    DVect toDVect(IMark* mark = nullptr) const
    {
#if KELVOR_DIM == 3
        return toDVect3(mark);
#else
        return toDVect2(mark);
#endif
    }
#endif

    // Errors and help. checkError raises the parser's error for the code at the position (an
    // Exception) and never returns; at the help word it raises the help text instead.
    [[noreturn]] virtual void checkError(RetCode code, IMark* mark = nullptr) const = 0;
    [[noreturn]] virtual void throwError(const QString& message) const = 0;
    // A help word at or after the current position.
    virtual bool hasHelpToken() const = 0;
    // The token at the position is the help word.
    virtual bool isHelp(IMark* mark = nullptr) const = 0;
    // A description of what is expected at the current position, for the help text.
    virtual void addHelp(const QString& text) const = 0;

    // Where the command came from: the line number and source of the token's line (the last
    // line at the end), whether the command was typed, and its lines as given.
    virtual int getLine() const = 0;
    virtual QString getSource() const = 0;
    virtual bool interactiveSource() const = 0;
    virtual const QList<InputLine>& getOriginalInput() const = 0;
};

using IMark = IParse::IMark;

} // namespace kelvor

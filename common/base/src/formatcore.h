// The formatting core behind build, Exception and the field texts: pattern conversion to
// {fmt} form, one-field format strings, clipping, and toQString of numbers and words.
//
// Width rule (every function here and every field text built on them): width 0 means no field;
// |width| is the field size; a negative width left-aligns, a positive one right-aligns.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <string>

// Brings a pattern into {fmt} form. A pattern that holds a numbered placeholder ("%1".."%99")
// is in numbered form: "%N" becomes "{N-1}" (any order), every brace is literal and is
// escaped, and a "%" not followed by 1-9 stays literal. Any other pattern passes unchanged, so
// "{}", "{0}" and "{:.2f}" keep their {fmt} meaning.
std::string convertPercentToBracket(const std::string& pattern);

// A {fmt} format string with one replacement field: |width| wide (0: none), aligned by the
// sign of width, with presentation `notation` ('e', 'f', 'g' or 0), `precision` (-1: none)
// and fill character `fill`. buildFormat(0, 0, -1, ' ') is "{}".
std::string buildFormat(int64_t width, char notation = 0, int precision = -1, char fill = ' ');

// The text fitted into at most n characters (code points): longer texts keep their first n.
std::string clipLen(const std::string& text, size_t n);

// Qt texts of numbers and words; width follows the rule above and nothing is cut.
QString toQString(double value, int width = 0, char notation = 0, int precision = -1,
                  char fill = ' ');
// fill is ' ' or '0'; '0' pads numerically, after any sign.
QString toQString(int value, int width = 0, char fill = ' ');
QString toQString(unsigned value, int width = 0, char fill = ' ');
QString toQString(uint64_t value, int width = 0, char fill = ' ');
// The first comma-separated word of `words` for true, the second for false ("on,off").
QString toQString(bool value, const QString& words, int width = 0, char fill = ' ');
QString toQString(const char* text, int width, char fill = ' ');
QString toQString(const QString& text, int width, char fill = ' ');

// The regression test command's text-file comparison, output clip, value checks and timing
// test, internal to the test command and its tests. compareTextFile compares the file under test
// (name1) line by line with a reference file (name2) whose lines may hold brace codes: {*} a word,
// {*c} up to the character c, {n} n characters, {L} the rest of the line, {T<text>} the rest of the
// line and then both files skipped to their next lines beginning with <text>, any other single
// character one character. Letter case never matters. The first difference throws Exception with
// the message compareError builds; success is silent.
#pragma once

#include <QtCore/QStringList>

#include <cstdint>
#include <string>

namespace kelvorxd::testcompare {

// `startline` is the first line compared in each file (1-based; 0 counts as 1).
void compareTextFile(const std::string& name1, const std::string& name2, uint32_t startline);

// One pair of lines; `line` is the reference line's number for the messages. Answers the
// tag that a "T" code set (empty when none).
std::string compareLine(const std::string& name1, const std::string& name2, uint32_t line,
                        const std::string& line1, const std::string& line2);

// The message of a difference at `column` (0-based in line1) of reference line `line`.
std::string compareError(const std::string& name1, const std::string& name2, uint32_t line,
                         int column, const std::string& line1, const std::string& line2);

// The output clip of "-test clip": every line cut at its carriage returns to its last
// non-blank part, lines of 76 characters or more (line end included) cut to 71 and " ...",
// blank lines at the end dropped; written back through a temporary file, so a failed write
// keeps the file. The file layer's errors are raised as they are.
void clipTextFile(const std::string& name);

} // namespace kelvorxd::testcompare

namespace kelvorxd {

class Parse;

namespace testcommand {

// "-test check" and "-test timing-test", the parser after the sub-keyword.
void checkValue(Parse& parse);
void timeTest(Parse& parse);

// The files of `folder` (and below it, with `recursive`) whose path ends in "/" and the
// candidate, "*" standing for any run of characters but "/", letter case aside; in listing
// order (a folder's files before its sub-folders').
QStringList findTestFiles(const QString& folder, bool recursive, const QString& candidate);

} // namespace testcommand

} // namespace kelvorxd

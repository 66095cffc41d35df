// RecordCommand: the listings of the input record.
#include "kernel/src/recordcommand.h"

#include "module/src/inputrecord.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "utility/src/textstream.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <string>

namespace kelvorxd {

namespace {

using RC = kelvor::IParse::RetCode;

// Lines are fetched from the record in chunks of this many.
constexpr std::uint64_t chunk = 4096;

// Writes the recorded lines in order, one chunk at a time, so that a long record is not held in
// one list. With 5000 lines the first pass takes 4096 and the second the remaining 904; an empty
// record never enters the loop.
void listCommands(const kelvor::InputRecord& record, kelvor::TextStream& out)
{
    const std::uint64_t total = record.getTotalInputLines();
    for (std::uint64_t start = 0; start < total; start += chunk) {
        const QStringList lines = record.getInputLines(start, std::min(chunk, total - start));
        for (const QString& line : lines)
            out << line << "\n";
    }
}

// Goes over the files twice: once to find the widest name and role, then to print rows that line
// up under the headings.
void listFiles(const kelvor::InputRecord& record, kelvor::TextStream& out)
{
    const kelvor::IInputRecord::FileDataSet files = record.getInputFiles();
    // The starting width of 4 is the length of the words "Name" and "Role". It also keeps n - 4 in
    // pad from going negative, which would turn into a huge string length.
    int nameWidth = 4;
    int roleWidth = 4;
    for (const auto& f : files) {
        nameWidth = std::max(nameWidth, int(f.name_.size()));
        roleWidth = std::max(roleWidth, int(f.role_.size()));
    }
    const auto pad = [](int n, char c) { return std::string(std::size_t(n - 4), c); };
    out.setRecordHeader(true);
    out << "Name" << pad(nameWidth, ' ') << " Role" << pad(roleWidth, ' ')
        << "            Last Modified      Size Exists Modified\n";
    out << "----" << pad(nameWidth, '-') << " ----" << pad(roleWidth, '-')
        << " ------------------------ --------- ------ --------\n";
    out.setRecordHeader(false);
    for (const auto& f : files) {
        const QFileInfo now(f.name_);
        const bool exists = now.exists();
        // A file that is gone is never shown as modified; otherwise it counts as modified when its
        // last change on disk is later than the recorded time.
        const bool modified = exists && f.time_ < now.lastModified();
        out << kelvor::fw(f.name_, -nameWidth) << " " << kelvor::fw(f.role_, -roleWidth) << " "
            << kelvor::fw(f.time_.toString(Qt::TextDate), -24) << " "
            << kelvor::fw(qint64(f.size_), 9) << " " << (exists ? "XXXXXX" : "      ") << " "
            << (modified ? "XXXXXXXX" : "        ") << " \n";
    }
}

} // namespace

bool RecordCommand::listCommand(Parse& parse) const
{
    // Without a record, or when the word is not "record", the answer is false and nothing is
    // listed.
    const kelvor::InputRecord* record = kelvor::InputRecord::global_;
    if (!record || parse.isKeyword("record") != RC::rcOK)
        return false;
    // Starts at the summary and is set back to it when no keyword matches, so the switch does not
    // depend on what a failed match leaves in index.
    uint32_t index = 1;
    // A word that is none of these stays for the kernel's end-of-line check.
    if (parse.isKeyword("information,commands,files", &index) != RC::rcOK)
        index = 1;
    kelvor::Pagination page(parse, "record");
    switch (index) {
    case 1:
        listModelInformation(parse);
        break;
    case 2:
        listCommands(*record, parse);
        break;
    default:
        listFiles(*record, parse);
        break;
    }
    return true;
}

IString RecordCommand::listModelInformation(kelvor::TextStream& out) const
{
    const kelvor::InputRecord* record = kelvor::InputRecord::global_;
    if (!record)
        return IString();
    out << "         Record Size : " << std::to_string(record->getTotalInputLines())
        << " Lines and " << std::to_string(record->getInputFiles().size()) << " Files\n";
    return "General";
}

} // namespace kelvorxd

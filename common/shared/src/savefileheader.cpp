// The generic save-file header: its entries, reading and checking it, and its description.
#include "shared/src/savefileheader.h"

#include "shared/src/archivecodec.h"
#include "shared/src/stream.h"

#include <QtCore/QDateTime>

#include <ctime>

namespace shared {

// Shown in the machine's time zone, so the same header reads differently elsewhere: 0 gives
// "1970-01-01 01:00:00" where local time was an hour ahead of UTC.
std::string getTimeAndDateString(uint64_t time)
{
    return QDateTime::fromSecsSinceEpoch(qint64(time)).toString("yyyy-MM-dd hh:mm:ss").toStdString();
}

} // namespace shared

namespace kelvor {


// format_ is left at Original, since a new header has not been read from an archive yet.
GenericSaveFileHeader::GenericSaveFileHeader(const std::string& type, const std::string& engineName,
                                             double version, uint32_t build, bool binary)
    : type_(type), engineName_(engineName), version_(float(version)), build_(build),
      binary_(binary), creationTime_(uint64_t(std::time(nullptr)))
{
}

GenericSaveFileHeader::~GenericSaveFileHeader() = default;

void GenericSaveFileHeader::save(Archive2& a) const
{
    a.save("Type", type_);
    a.save("Engine", engineName_);
    a.save("Version", version_);
    a.save("Build", build_);
    a.save("Binary", binary_);
    // The format comes from the archive being written, not from format_, so a header read from one
    // archive and saved to another names the format of the new one.
    a.save("Format", uint32_t(a.saveFormat()));
    a.save("Created", creationTime_);
}

// Each label's encoded value is a compile-time case constant, so two entries that encoded alike
// would not compile. A false return tells an overriding class that the label is not one of the
// base entries.
bool GenericSaveFileHeader::restore(Archive2& a, uint64_t label)
{
    switch (label) {
    case Label("Type").encode_:
        return a.restore(type_);
    case Label("Engine").encode_:
        return a.restore(engineName_);
    case Label("Version").encode_:
        return a.restore(version_);
    case Label("Build").encode_:
        return a.restore(build_);
    case Label("Binary").encode_:
        return a.restore(binary_);
    case Label("Format").encode_: {
        uint32_t f = 0;
        a.restore(f);
        // Checked before the cast, so format_ never takes a number above BytePack from a file.
        if (f > Archive2::BytePack)
            throw Exception(::build("The header names an unknown binary format {}.", f));
        format_ = Archive2::FileFormat(f);
        return true;
    }
    case Label("Created").encode_:
        return a.restore(creationTime_);
    default:
        return false;
    }
}

void GenericSaveFileHeader::saveHeader(Archive2& a, const GenericSaveFileHeader& header)
{
    a.saveObj("Header", header);
}

void GenericSaveFileHeader::restoreHeader(Archive2& a, const std::string& type,
                                          GenericSaveFileHeader* header)
{
    if (!header)
        throw Exception("No header record to read into.");
    // The label has to be consumed before restoreObj can read the object's content.
    if (a.restoreLabel() != Label("Header").encode_)
        throw Exception("The file does not begin with a header record.");
    // Drops the caller's own type. Without this, a header record lacking a "Type" entry would keep
    // that value and could pass the check below.
    header->type_.clear();
    a.restoreObj(*header);
    if (header->type_ != type)
        throw Exception(::build("The file holds a \"{}\" record where a \"{}\" record was expected.",
                              archive_detail::escaped(header->type_), type));
    // Comes last because format_ is known only once the header is read, and a header of the wrong
    // type throws before reaching it. By then the caller's header already holds the values read.
    a.setRestoreFormat(header->format_);
}

StringList GenericSaveFileHeader::describe() const
{
    return StringList{
        "Type: " + type_,
        "Engine: " + engineName_,
        ::build("Version: {}", version_),
        ::build("Build: {}", build_),
        std::string("Body: ") + (binary_ ? "binary" : "text"),
        "Created: " + shared::getTimeAndDateString(creationTime_),
    };
}

void GenericSaveFileHeader::output(shared::Stream& stream) const
{
    // describe() is virtual, so lines added by a derived header are written too.
    for (const std::string& line : describe())
        stream.writeStringEndl(line);
}

} // namespace kelvor

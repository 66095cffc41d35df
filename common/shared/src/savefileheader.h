// GenericSaveFileHeader: the header record at the start of model save files, results files
// and project files, written as the archive's first object "Header": the record type, the
// engine that wrote it, its version and build, whether the body is binary, the body's binary
// format and the creation time. Derived headers add labels by overriding save and restore.
#pragma once

#include "shared/src/archive.h"

#include "base/src/istring.h"

#include <cstdint>
#include <string>

namespace shared {
class Stream;
// A creation time (seconds since 1970, UTC) as local "yyyy-MM-dd hh:mm:ss".
std::string getTimeAndDateString(uint64_t time);
} // namespace shared

namespace kelvor {

// Labels of the model-save header entries that the engine's writer adds and the program's
// save-file information reads: the super-cycle count and the total cycle count (UInt64) and
// the state-information lines (an array of QString).
namespace headerlabel {
inline constexpr Label superCycles("SuperCycles");
inline constexpr Label totalCycles("TotalCycles");
inline constexpr Label stateInformation("StateInfo");
} // namespace headerlabel

class GenericSaveFileHeader {
public:
    // The version is kept in single precision; the creation time is now.
    GenericSaveFileHeader(const std::string& type, const std::string& engineName, double version,
                          uint32_t build, bool binary);
    GenericSaveFileHeader(const GenericSaveFileHeader&) = default;
    GenericSaveFileHeader& operator=(const GenericSaveFileHeader&) = default;
    virtual ~GenericSaveFileHeader();

    // The entries "Type", "Engine", "Version", "Build", "Binary", "Format" (the archive's save
    // format) and "Created".
    virtual void save(Archive2& a) const;
    // Reads one of those entries; false for any other label.
    virtual bool restore(Archive2& a, uint64_t label);

    // Writes the header as the object "Header".
    static void saveHeader(Archive2& a, const GenericSaveFileHeader& header);
    // Reads the next item as the header object into header and checks that its record type is
    // type; throws Exception with the reason when the archive does not begin with a header of
    // that type. Sets the archive's restore format from the header.
    static void restoreHeader(Archive2& a, const std::string& type, GenericSaveFileHeader* header);

    // "Name: value" lines of the header.
    virtual StringList describe() const;
    // describe(), one line each, into the stream.
    void output(shared::Stream& stream) const;

    const std::string& type() const { return type_; }
    const std::string& engineName() const { return engineName_; }
    float version() const { return version_; }
    void setVersion(float version) { version_ = version; }
    uint32_t build() const { return build_; }
    bool binary() const { return binary_; }
    void setBinary(bool binary) { binary_ = binary; }
    Archive2::FileFormat fileFormat() const { return format_; }
    uint64_t creationTime() const { return creationTime_; }
    void setCreationTime(uint64_t time) { creationTime_ = time; }

protected:
    std::string type_;
    std::string engineName_;
    float version_;
    uint32_t build_;
    bool binary_;
    Archive2::FileFormat format_ = Archive2::Original;
    uint64_t creationTime_;
};

} // namespace kelvor

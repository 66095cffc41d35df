// The engine's save-file header: its extra entries and their description.
#include "module/src/archiveheader.h"

#include "module/src/globals.h"
#include "module/src/ident.h"
#include "module/src/kernelsettings.h"

#include "shared/src/archivetraits.h"

#include "base/src/build.h"

namespace kelvorxd {

namespace {

// The three helpers here feed the base class initialiser of ArchiveHeader. Each falls back to a
// neutral value, an empty name or zero, when no Ident exists, so a header can be built without
// one.
std::string engineNameNow()
{
    const Ident* ident = Ident::instance();
    return ident ? ident->getName().toStdString() : std::string();
}

double versionNow()
{
    const Ident* ident = Ident::instance();
    return ident ? double(ident->getCodeVersion()) : 0.0;
}

uint32_t buildNow()
{
    const Ident* ident = Ident::instance();
    return ident ? ident->getUpdateVersion() : 0;
}

} // namespace

// The title and cycle counts are a snapshot taken at construction, and later changes to the model
// do not reach the header. Without Settings or Globals they keep their defaults, an empty title
// and zero counts. The base takes its last flag the other way round, hence !textMode.
ArchiveHeader::ArchiveHeader(const std::string& kind, bool textMode, bool readOnly)
    : GenericSaveFileHeader(kind, engineNameNow(), versionNow(), buildNow(), !textMode),
      readOnly_(readOnly)
{
    if (const Settings* settings = Settings::instance())
        jobTitle_ = settings->getJobTitle();
    if (const Globals* globals = Globals::instance()) {
        superCycles_ = globals->superCycles();
        totalCycles_ = globals->totalCycles();
    }
}

void ArchiveHeader::save(kelvor::Archive2& a) const
{
    GenericSaveFileHeader::save(a);
    a.save("Layout", layout_);
    a.save("ReadOnly", readOnly_);
    a.save("JobTitle", jobTitle_);
    a.save(kelvor::headerlabel::superCycles, superCycles_);
    a.save(kelvor::headerlabel::totalCycles, totalCycles_);
    a.save("Text", text_);
    // When the entry is left out, restore never meets its label and stateInfo_ keeps what it held
    // before.
    if (!stateInfo_.isEmpty())
        a.save(kelvor::headerlabel::stateInformation, stateInfo_);
}

// Called with one label at a time, so the order of entries does not matter. Each label written by
// save needs its case here, and one not listed goes to the base class.
bool ArchiveHeader::restore(kelvor::Archive2& a, uint64_t label)
{
    switch (label) {
    case kelvor::Label("Layout").encode_:
        // Replaces the currentLayout default, so layout() then reports the version stored in the
        // record.
        return a.restore(layout_);
    case kelvor::Label("ReadOnly").encode_:
        return a.restore(readOnly_);
    case kelvor::Label("JobTitle").encode_:
        return a.restore(jobTitle_);
    case kelvor::headerlabel::superCycles.encode_:
        return a.restore(superCycles_);
    case kelvor::headerlabel::totalCycles.encode_:
        return a.restore(totalCycles_);
    case kelvor::Label("Text").encode_:
        return a.restore(text_);
    case kelvor::headerlabel::stateInformation.encode_:
        return a.restore(stateInfo_);
    default:
        return GenericSaveFileHeader::restore(a, label);
    }
}

StringList ArchiveHeader::describe() const
{
    StringList lines = GenericSaveFileHeader::describe();
    lines.push_back(::build("Layout: {}", layout_));
    lines.push_back(std::string("Read-only: ") + (readOnly_ ? "yes" : "no"));
    lines.push_back("Job title: " + jobTitle_.toStdString());
    // The total comes first: 500 cycles with 20 super-cycles give "Cycles: 500 (20 super-cycles)".
    lines.push_back(::build("Cycles: {} ({} super-cycles)", totalCycles_, superCycles_));
    for (const QString& line : text_)
        lines.push_back(line.toStdString());
    return lines;
}

} // namespace kelvorxd

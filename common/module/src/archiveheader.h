// ArchiveHeader: the header record of the engine's model save files and results files. It is
// the generic save-file header (record type, engine, version, build, body mode, binary format,
// creation time) with what the engine adds: the layout version of the body, the read-only
// flag, the job title, the super-cycle and total cycle counts, and descriptive text. The
// layout is documented in docs/kernel-blocks.md.
#pragma once

#include "shared/src/savefileheader.h"

#include "base/src/istring.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <string>

namespace kelvorxd {

class ArchiveHeader : public kelvor::GenericSaveFileHeader {
public:
    // The layout version of the body that this engine writes; a reader refuses a higher one.
    static constexpr uint32_t currentLayout = 2;

    // `kind` is the record type ("SAVE", "RESULTS"). The engine's name and version come from
    // the identity, the job title and the cycle counts from the model now.
    ArchiveHeader(const std::string& kind, bool textMode, bool readOnly);

    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;
    StringList describe() const override;

    uint32_t layout() const { return layout_; }
    bool readOnly() const { return readOnly_; }
    const QString& jobTitle() const { return jobTitle_; }
    uint64_t superCycles() const { return superCycles_; }
    uint64_t totalCycles() const { return totalCycles_; }
    const QStringList& text() const { return text_; }
    void setText(const QStringList& text) { text_ = text; }
    // The state lines of a save file ("StateInfo"): a title line, "name: value" lines of the
    // model state, the line "Program Settings", then "name: value" lines of the program
    // settings; written only when not empty.
    const QStringList& stateInfo() const { return stateInfo_; }
    void setStateInfo(const QStringList& lines) { stateInfo_ = lines; }

private:
    uint32_t layout_ = currentLayout;
    bool readOnly_ = false;
    QString jobTitle_;
    uint64_t superCycles_ = 0;
    uint64_t totalCycles_ = 0;
    QStringList text_;
    QStringList stateInfo_;
};

} // namespace kelvorxd

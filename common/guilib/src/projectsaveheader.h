// The program's two save-file headers. ProjectSaveHeader heads a project file: the generic
// header with the build's dimension, checked when a project opens. SaveInfoHeader reads a model
// save file's header with the cycle counts and the state-information lines the engine stores
// there, for the save-file information widget.
#pragma once

#include "kernel/interface/stateinfooutput.h"
#include "shared/src/savefileheader.h"

#include <QtCore/QString>

#include <cstdint>

namespace kelvorxd {

class ProjectSaveHeader : public kelvor::GenericSaveFileHeader {
public:
    // "PROJECT", the engine name, the code version / 100, the build, the build's dimension.
    ProjectSaveHeader();

    // The generic entries, then "Dimension".
    void save(kelvor::Archive2& a) const override;
    // "Dimension" must match the build's dimension (else Exception); a "Version" above 100 was
    // the code version itself and is divided by 100.
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    // Reads the "PROJECT" header into header; on any failure shows the reason in a warning box
    // over the centre widget and answers false.
    static bool restoreHeader(kelvor::Archive2& a, ProjectSaveHeader* header);

    uint32_t dimension_ = 0;
};

class SaveInfoHeader : public kelvor::GenericSaveFileHeader {
public:
    SaveInfoHeader();

    // The generic entries, the two cycle counts and the state-information lines.
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    // Reads the "SAVE" header into header; on any failure shows the reason in a warning box
    // and answers false.
    static bool restoreHeader(kelvor::Archive2& a, SaveInfoHeader* header);

    kelvor::StateInfoOutput modelInfo_;
    kelvor::StateInfoOutput programInfo_;
    QString fullPath_;
    uint64_t size_ = 0;
    uint64_t totalCycles_ = 0;
    uint64_t superCycles_ = 0;
    int numEntries_ = 0;
    int maxLength_ = 0;

private:
    void takeInformation(const QStringList& lines);
};

} // namespace kelvorxd

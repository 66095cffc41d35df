/*
 * Writes the project header, and reads it and the model save header back entry by entry. Both
 * classes let the generic header try a label first and add labels of their own: one checks the
 * dimension it was built with, the other collects two cycle counts and an array of text lines.
 * Reading starts at a static restoreHeader, which names the header wanted and turns a standard
 * exception into a warning box and false. One helper sorts the text lines into the two state maps.
 */
#include "guilib/src/projectsaveheader.h"

#include "guilib/src/kelvorapplication.h"

#include "base/src/baseexception.h"
#include "shared/src/archive.h"
#include "viewgrund/src/application.h"

#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <exception>

namespace kelvorxd {

namespace {

constexpr uint32_t buildDimension = KELVOR_DIM;

// The warning box of a header that could not be read.
bool warnOnFailure(const std::exception& e)
{
    QMessageBox::warning(kelvor::Application::getCenterWidget(),
                         KelvorApplication::getApplicationName(), QString::fromUtf8(e.what()),
                         QMessageBox::Ok);
    return false;
}

} // namespace

ProjectSaveHeader::ProjectSaveHeader()
    : GenericSaveFileHeader("PROJECT", KelvorApplication::getEngineName().toStdString(),
                            double(float(KelvorApplication::getCodeVersion()) / 100.0f),
                            KelvorApplication::getUpdateVersion(), false),
      dimension_(buildDimension)
{
}

void ProjectSaveHeader::save(kelvor::Archive2& a) const
{
    GenericSaveFileHeader::save(a);
    // restore compares against this same label text, so the two have to change together.
    a.saveLabel(kelvor::Label("Dimension"));
    a.addDivider();
    kelvor::archive::saveBaseType(a, dimension_);
    a.addCount();
}

bool ProjectSaveHeader::restore(kelvor::Archive2& a, uint64_t label)
{
    // The base runs first and its answer is kept rather than returned, because a Version entry
    // still has to be scaled after the base has read it.
    const bool taken = GenericSaveFileHeader::restore(a, label);
    if (label == kelvor::Label("Dimension").encode_) {
        a.restore(dimension_);
        if (dimension_ == buildDimension)
            return true;
        throw Exception(QStringLiteral("The project dimension is %1 and the code version is %2.")
                            .arg(dimension_)
                            .arg(buildDimension)
                            .toStdString());
    }
    // A stored 2503 becomes 25.03, while 25.03 and 100 itself stay as they are.
    if (label == kelvor::Label("Version").encode_ && version_ > 100.0f)
        version_ /= 100.0f;
    return taken;
}

bool ProjectSaveHeader::restoreHeader(kelvor::Archive2& a, ProjectSaveHeader* header)
{
    try {
        GenericSaveFileHeader::restoreHeader(a, "PROJECT", header);
    } catch (const std::exception& e) {
        return warnOnFailure(e);
    }
    return true;
}

SaveInfoHeader::SaveInfoHeader()
    : GenericSaveFileHeader("SAVE", KelvorApplication::getEngineName().toStdString(),
                            double(float(KelvorApplication::getCodeVersion()) / 100.0f),
                            KelvorApplication::getUpdateVersion(), false)
{
}

bool SaveInfoHeader::restore(kelvor::Archive2& a, uint64_t label)
{
    if (GenericSaveFileHeader::restore(a, label))
        return true;
    switch (label) {
    case kelvor::headerlabel::superCycles.encode_:
        return a.restore(superCycles_);
    case kelvor::headerlabel::totalCycles.encode_:
        return a.restore(totalCycles_);
    case kelvor::headerlabel::stateInformation.encode_: {
        QStringList lines;
        a.startArrayRestore();
        while (a.checkArray()) {
            QString line;
            a.restore(line);
            lines << line;
        }
        takeInformation(lines);
        return true;
    }
    default:
        return false;
    }
}

// Skips the first line and files the rest under the model until "Program Settings" switches the
// section. The lines "x", "Core Power: 5", "Program Settings", "Mode: fast" give modelInfo_ Core
// Power = 5, programInfo_ Mode = fast, numEntries_ 3 + 2 = 5 and maxLength_ 13.
void SaveInfoHeader::takeInformation(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    numEntries_ = 3;
    maxLength_ = 0;
    kelvor::StateInfoOutput* section = &modelInfo_;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line == QLatin1String("Program Settings")) {
            section = &programInfo_;
            continue;
        }
        maxLength_ = std::max(maxLength_, int(line.size()));
        ++numEntries_;
        const QStringList parts = line.split(QStringLiteral(": "), Qt::SkipEmptyParts);
        // A blank line has been counted above but has no key to store.
        if (parts.isEmpty())
            continue;
        (*section)[parts[0]] = QStringList{parts.size() > 1 ? parts[1] : QStringLiteral(" ")};
    }
}

bool SaveInfoHeader::restoreHeader(kelvor::Archive2& a, SaveInfoHeader* header)
{
    try {
        GenericSaveFileHeader::restoreHeader(a, "SAVE", header);
    } catch (const std::exception& e) {
        return warnOnFailure(e);
    }
    return true;
}

} // namespace kelvorxd

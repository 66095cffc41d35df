// The save-file header, the memory-buffer helpers, and the golden archives of format 1 that
// this program must keep reading.
#include "archive_testutil.h"

#include "shared/src/debugconsole.h"
#include "shared/src/savefileheader.h"
#include "shared/src/archivebuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kelvor::test {
namespace {

// A header with one entry of its own, as the program's and the engine's headers extend it.
struct CycleHeader : GenericSaveFileHeader {
    uint64_t totalCycles = 0;
    CycleHeader() : GenericSaveFileHeader("SAVE", "zorv3d", 9.0, 184, true) {}
    void save(Archive2& a) const override
    {
        GenericSaveFileHeader::save(a);
        a.save(headerlabel::totalCycles, totalCycles);
    }
    bool restore(Archive2& a, uint64_t label) override
    {
        if (GenericSaveFileHeader::restore(a, label))
            return true;
        if (label == headerlabel::totalCycles.encode_)
            return a.restore(totalCycles);
        return false;
    }
};

TEST(ArchiveHeader, RoundTripsAndChecksItsType)
{
    CycleHeader written;
    written.totalCycles = 12345;
    written.setCreationTime(1700000000);
    const std::string bytes = saveToBytes({"", Archive2::Text, Archive2::BytePack}, [&](Archive2& a) {
        GenericSaveFileHeader::saveHeader(a, written);
        a.setMode(Archive2::Binary);
        a.save("Body", 1);
    });
    CycleHeader read;
    restoreFromBytes(bytes, [&](Archive2& a) {
        GenericSaveFileHeader::restoreHeader(a, "SAVE", &read);
        EXPECT_EQ(a.restoreFormat(), Archive2::BytePack);
        int body = 0;
        a.restoreLabel();
        a.restore(body);
        EXPECT_EQ(body, 1);
    });
    EXPECT_EQ(read.type(), "SAVE");
    EXPECT_EQ(read.engineName(), "zorv3d");
    EXPECT_EQ(read.version(), 9.0f);
    EXPECT_EQ(read.build(), 184u);
    EXPECT_TRUE(read.binary());
    EXPECT_EQ(read.fileFormat(), Archive2::BytePack);
    EXPECT_EQ(read.totalCycles, 12345u);
    const StringList lines = read.describe();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Type: SAVE");
    EXPECT_EQ(lines[2], "Version: 9");
    EXPECT_EQ(lines[4], "Body: binary");
    EXPECT_EQ(lines[5], "Created: " + shared::getTimeAndDateString(1700000000));

    // Another kind of record, no header at all, or no archive: an Exception with the reason.
    const auto error = [&](const std::string& b, const std::string& type) {
        try {
            GenericSaveFileHeader h("", "", 0, 0, false);
            restoreFromBytes(b, [&](Archive2& a) { GenericSaveFileHeader::restoreHeader(a, type, &h); });
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(error(bytes, "PROJECT"),
              "The file holds a \"SAVE\" record where a \"PROJECT\" record was expected.");
    EXPECT_EQ(error(saveToBytes(layouts[2], [](Archive2& a) { a.save("Body", 1); }), "SAVE"),
              "The file does not begin with a header record.");
    EXPECT_NE(error("plain text", "SAVE").find("holds no archive"), std::string::npos);
}

TEST(ArchiveBuffer, CopySaveAndRestoreThroughMemory)
{
    const auto tree = sampleTree();
    Node copy;
    EXPECT_TRUE(copyObject(copy, *tree, false));
    EXPECT_TRUE(copy == *tree);

    const QByteArray bytes = saveToBuffer(*tree);
    Node again;
    EXPECT_TRUE(restoreFromBuffer(bytes, again, false));
    EXPECT_TRUE(again == *tree);

    // Labels the destination does not take are reported when asked.
    struct Partial {
        int id = 0;
        bool restore(Archive2& a, uint64_t label)
        {
            if (label == Label("Id").encode_)
                return a.restore(id);
            return false;
        }
    } partial;
    std::vector<std::string> lines;
    auto previous =
        shared::setDebugConsoleHandler([&](const std::string& line) { lines.push_back(line); });
    restoreFromBuffer(bytes, partial, true);
    shared::setDebugConsoleHandler(previous);
    EXPECT_EQ(partial.id, tree->id);
    EXPECT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines.front(), "Skipping label flag");
}

// The golden archives: the header and the sample tree in each layout, the Binary ones with a
// Text head as model saves have. Run with KELVOR_REGENERATE=1 to write them anew (only with a
// new format version: the old files must keep reading).
std::string goldenBytes(const Layout& layout)
{
    return saveToBytes({"", Archive2::Text, layout.format}, [&](Archive2& a) {
        GenericSaveFileHeader header("SAVE", "zorv3d", 9.0, 184, layout.mode == Archive2::Binary);
        header.setCreationTime(1700000000);
        GenericSaveFileHeader::saveHeader(a, header);
        a.setMode(layout.mode);
        a.saveObj("Root", *sampleTree());
        a.setMode(Archive2::Text);
        a.save("End", QString("end"));
    });
}

TEST(ArchiveGolden, FormatOneFilesKeepReading)
{
    const char* files[] = {"archive-v1-binary.kva", "archive-v1-bytepack.kva", "archive-v1-text.kva"};
    const bool regenerate = std::getenv("KELVOR_REGENERATE") != nullptr;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(files[i]);
        const std::string path = std::string(ARCHIVE_TEST_DATA) + "/" + files[i];
        if (regenerate) {
            std::ofstream(path, std::ios::binary) << goldenBytes(layouts[i]);
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::stringstream content;
        content << in.rdbuf();
        const std::string bytes = content.str();

        GenericSaveFileHeader header("", "", 0, 0, false);
        Node root;
        QString end;
        restoreFromBytes(bytes, [&](Archive2& a) {
            GenericSaveFileHeader::restoreHeader(a, "SAVE", &header);
            EXPECT_EQ(a.restoreLabel(), Label("Root").encode_);
            a.restoreObj(root);
            EXPECT_EQ(a.restoreLabel(), Label("End").encode_);
            a.restore(end);
        });
        EXPECT_EQ(header.engineName(), "zorv3d");
        EXPECT_EQ(header.creationTime(), 1700000000u);
        EXPECT_EQ(header.binary(), layouts[i].mode == Archive2::Binary);
        EXPECT_TRUE(root == *sampleTree());
        EXPECT_EQ(end, "end");
        // The writer still produces these bytes; a change needs a new format version.
        EXPECT_TRUE(goldenBytes(layouts[i]) == bytes);
    }
}

} // namespace
} // namespace kelvor::test

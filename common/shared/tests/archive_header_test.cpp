// The save-file header, the memory-buffer helpers, and the golden archives of format 1 that
// this program must keep reading.
#include "archive_testutil.h"

#include "shared/src/debugconsole.h"
#include "shared/src/savefileheader.h"
#include "shared/src/archivebuffer.h"
#include "base/tests/errorof.h"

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

// Bytes from the file that an error repeats are escaped, so a damaged or hostile file cannot
// send control sequences to the console; a long text is cut.
TEST(ArchiveHeader, ErrorsShowFileBytesEscaped)
{
    struct Case {
        std::string type;
        const char* shown;
    };
    const Case cases[] = {
        {"\x1b[2J\x1b[31mSAVE\"\\", "\\x1b[2J\\x1b[31mSAVE\\\"\\\\"},
        {std::string("R\0\n\x7f\xc3\xa9", 6), "R\\x00\\x0a\\x7f\\xc3\\xa9"},
        {std::string(100, 'X'), nullptr},
    };
    for (const Case& c : cases) {
        GenericSaveFileHeader written(c.type, "zorv3d", 9.0, 184, false);
        const std::string bytes = saveToBytes(layouts[2], [&](Archive2& a) {
            GenericSaveFileHeader::saveHeader(a, written);
        });
        GenericSaveFileHeader read("", "", 0, 0, false);
        const std::string shown = c.shown ? c.shown : std::string(64, 'X') + "...";
        EXPECT_EQ(errorOf<Exception>([&] {
                      restoreFromBytes(bytes, [&](Archive2& a) {
                          GenericSaveFileHeader::restoreHeader(a, "SAVE", &read);
                      });
                  }),
                  "The file holds a \"" + shown + "\" record where a \"SAVE\" record was expected.");
    }
    // A Text archive's words are escaped alike.
    std::string text = saveToBytes(layouts[2], [](Archive2& a) { a.save("N", 1); });
    text.replace(text.find("1\n"), 1, "1\x07\x1bX");
    const std::string error = errorOf<Exception>([&] {
        restoreFromBytes(text, [](Archive2& a) {
            int n = 0;
            a.restoreLabel();
            a.restore(n);
        });
    });
    EXPECT_NE(error.find("\"1\\x07\\x1bX\" is not an integer"), std::string::npos) << error;
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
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

// What the golden archives hold, read back; throws Exception when the bytes do not restore.
struct GoldenModel {
    GenericSaveFileHeader header{"", "", 0, 0, false};
    Node root;
    QString end;
};
GoldenModel readGolden(const std::string& bytes)
{
    GoldenModel m;
    restoreFromBytes(bytes, [&](Archive2& a) {
        GenericSaveFileHeader::restoreHeader(a, "SAVE", &m.header);
        if (a.restoreLabel() != Label("Root").encode_)
            throw Exception("no Root");
        a.restoreObj(m.root);
        if (a.restoreLabel() != Label("End").encode_)
            throw Exception("no End");
        a.restore(m.end);
    });
    return m;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The text with each run of blanks and line ends made one blank: the Text-mode reader skips
// them, so the layout of a Text save may change where its words do not.
std::string blanksCollapsed(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blank)
            out.push_back(c);
        else if (out.empty() || out.back() != ' ')
            out.push_back(' ');
    }
    return out;
}

// Format 1.0 files (no integrity check) keep reading; the writer produces the 1.1 files exactly,
// and they differ from the 1.0 ones only by the minor version and the check at the end (and,
// in Text mode, by the blanks and line ends between words: the 1.0 text file has each element
// of a long array of numbers on a line of its own, the writer puts them in rows).
TEST(ArchiveGolden, FormatOneFilesKeepReading)
{
    const char* files10[] = {"archive-v1-binary.kva", "archive-v1-bytepack.kva",
                             "archive-v1-text.kva"};
    const char* files11[] = {"archive-v1.1-binary.kva", "archive-v1.1-bytepack.kva",
                             "archive-v1.1-text.kva"};
    const bool regenerate = std::getenv("KELVOR_REGENERATE") != nullptr;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(files11[i]);
        const std::string path11 = std::string(ARCHIVE_TEST_DATA) + "/" + files11[i];
        if (regenerate)
            std::ofstream(path11, std::ios::binary) << goldenBytes(layouts[i]);
        for (const char* file : {files10[i], files11[i]}) {
            SCOPED_TRACE(file);
            const GoldenModel m = readGolden(fileBytes(std::string(ARCHIVE_TEST_DATA) + "/" + file));
            EXPECT_EQ(m.header.engineName(), "zorv3d");
            EXPECT_EQ(m.header.creationTime(), 1700000000u);
            EXPECT_EQ(m.header.binary(), layouts[i].mode == Archive2::Binary);
            EXPECT_TRUE(m.root == *sampleTree());
            EXPECT_EQ(m.end, "end");
        }
        const bool text = layouts[i].mode == Archive2::Text;
        std::string v10 = fileBytes(std::string(ARCHIVE_TEST_DATA) + "/" + files10[i]);
        std::string v11 = fileBytes(path11);
        // The writer still produces these bytes; a change of what they read as needs a new
        // format version.
        EXPECT_TRUE(goldenBytes(layouts[i]) == v11);
        if (text) {
            v10 = blanksCollapsed(v10);
            v11 = blanksCollapsed(v11);
        }
        ASSERT_GT(v11.size(), v10.size());
        std::string head = v11.substr(0, v10.size());
        head[5] = 0;
        EXPECT_TRUE(head == v10);
    }
}

// Every single-bit flip anywhere in a saved model is reported: 56% of them used to restore with
// changed values in Binary saves and 12.5% in Text saves.
TEST(ArchiveGolden, EveryBitFlipInASavedModelIsReported)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes = goldenBytes(layout);
        size_t silent = 0;
        std::string first;
        for (size_t i = 0; i < bytes.size(); ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                std::string damaged = bytes;
                damaged[i] = char(damaged[i] ^ (1 << bit));
                try {
                    readGolden(damaged);
                } catch (const Exception&) {
                    continue;
                }
                if (silent++ == 0)
                    first = "byte " + std::to_string(i) + " bit " + std::to_string(bit);
            }
        }
        EXPECT_EQ(silent, 0u) << "first silent flip: " << first;
    }
}

} // namespace
} // namespace kelvor::test

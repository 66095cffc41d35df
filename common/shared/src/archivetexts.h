// Texts whose heap blocks a restore takes over instead of allocating a block for each text it
// reads. While a SpareTexts is open, the values freed on its thread keep their texts' blocks in
// it (through keep, called by the containers that free them), and the string reads of its
// archive in Binary mode (Archive2::restoreBytes) fill a kept block of a fitting size. The
// bytes read are the same either way: only the block that holds them differs. Whatever is
// left is freed when the SpareTexts closes; the emptied runs that held the texts wait for the
// next one (a few, within a limit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvor {

class Archive2;

class SpareTexts {
public:
    // Collects on the calling thread and lends to archive's reads until it closes. One is open
    // at a time: while another one is open (on any thread) this one does nothing.
    explicit SpareTexts(const Archive2& archive) noexcept;
    ~SpareTexts();
    SpareTexts(const SpareTexts&) = delete;
    SpareTexts& operator=(const SpareTexts&) = delete;

    // The SpareTexts collecting on this thread, or null.
    static SpareTexts* collecting() noexcept;
    // The SpareTexts lent to archive, or null.
    static SpareTexts* lentTo(const Archive2* archive) noexcept;

    // Takes over text's block (leaving text empty) when it is of a size kept and the kept
    // blocks are within their limit; otherwise leaves text as it is.
    void keep(std::string& text) noexcept;
    // Gives text (empty) a kept block that holds size bytes and is less than twice that, when
    // there is one; otherwise leaves text as it is.
    void lend(std::string& text, std::uint64_t size) noexcept;

    // Blocks of a capacity from 2^firstClass to below 2^(firstClass + classes) are kept: a
    // shorter text needs no block, and for a longer one the copy of its bytes outweighs the
    // allocation.
    static constexpr unsigned firstClass = 4;
    static constexpr unsigned classes = 4;
    // The kept blocks' capacity together stays within this.
    static constexpr std::size_t keptBytes = std::size_t(64) << 20;

private:
    static unsigned classOf(std::uint64_t size) noexcept;

    // The texts kept, per size class, in runs of a fixed number (a run is never moved as the
    // texts grow in number; the last run is the one filled and emptied).
    static constexpr std::size_t run = 2048;
    using Runs = std::vector<std::vector<std::string>>;

    bool open_ = false;
    Runs texts_[classes];
    std::size_t bytes_ = 0;
};

} // namespace kelvor

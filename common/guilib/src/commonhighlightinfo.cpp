// Packing and block levels of the highlighter's line state.
#include "guilib/src/commonhighlightinfo.h"

// The fields are separate bit-fields, which cannot be indexed or addressed, so a switch maps the
// level number to its field.
bool CommonHighlightInfo::LineState::levelFlag(unsigned level) const
{
    switch (level) {
    case 2: return blockIsTavi2_;
    case 3: return blockIsTavi3_;
    case 4: return blockIsTavi4_;
    case 5: return blockIsTavi5_;
    case 6: return blockIsTavi6_;
    case 7: return blockIsTavi7_;
    case 8: return blockIsTavi8_;
    case 9: return blockIsTavi9_;
    case 10: return blockIsTavi10_;
    case 11: return blockIsTavi11_;
    default: return false;
    }
}

void CommonHighlightInfo::LineState::setLevelFlag(unsigned level, bool isTavi)
{
    const unsigned v = isTavi ? 1 : 0;
    switch (level) {
    case 2: blockIsTavi2_ = v; break;
    case 3: blockIsTavi3_ = v; break;
    case 4: blockIsTavi4_ = v; break;
    case 5: blockIsTavi5_ = v; break;
    case 6: blockIsTavi6_ = v; break;
    case 7: blockIsTavi7_ = v; break;
    case 8: blockIsTavi8_ = v; break;
    case 9: blockIsTavi9_ = v; break;
    case 10: blockIsTavi10_ = v; break;
    case 11: blockIsTavi11_ = v; break;
    default: break;
    }
}

// Levels 0, 1 and 12 to 15 are decided by the number alone, so a leftover flag cannot affect them.
// The flags decide levels 2 to 11.
bool CommonHighlightInfo::LineState::isInTAVI() const
{
    const unsigned level = nestLevel_;
    if (level == 0)
        return false;
    if (level == 1 || level >= 12)
        return true;
    return levelFlag(level);
}

// Looks one level down: with level 3 tavi and level 2 a command block the result is true, with
// both tavi it is false.
bool CommonHighlightInfo::LineState::isTaviFunctionLevel() const
{
    const unsigned level = nestLevel_;
    if (level == 1)
        return true;
    // The range starts at 3 because the test reads the flag of the level below, and level 1 has
    // none.
    if (level >= 3 && level <= 11)
        return isInTAVI() && !levelFlag(level - 1);
    // Level 12 is tavi without a flag of its own, so the flag of level 11 settles it.
    if (level == 12)
        return !blockIsTavi11_;
    return false; // 0, 2 (level 1 below is always tavi), 13 to 15
}

void CommonHighlightInfo::LineState::openBlock(bool isTaviBlock)
{
    // The level moves first, so the flag belongs to the block being opened. From 15 the sum 16 is
    // masked to 0.
    nestLevel_ = (nestLevel_ + 1) & 15u;
    setLevelFlag(nestLevel_, isTaviBlock);
}

void CommonHighlightInfo::LineState::closeBlock()
{
    // Adding 15 and masking subtracts one without a negative step: 3 gives 18, masked to 2, and 0
    // gives 15. The flag left behind is overwritten when openBlock enters that level again.
    nestLevel_ = (nestLevel_ + 15) & 15u;
}

void CommonHighlightInfo::lineStateToInt(const LineState& ls, int* i)
{
    std::uint32_t v = std::uint32_t(ls.lineNumber_) << 16;
    v |= std::uint32_t(ls.isTitleLine_) << 15;
    v |= std::uint32_t(ls.isContinued_) << 14;
    v |= std::uint32_t(ls.nestLevel_) << 10;
    for (unsigned level = 2; level <= 11; ++level)
        v |= std::uint32_t(ls.levelFlag(level)) << (11 - level);
    *i = static_cast<int>(v);
}

void CommonHighlightInfo::intToLineState(int i, LineState* ls)
{
    // Through the unsigned word, so that a negative value (line 32768 on) gives its stored bits.
    const std::uint32_t v = static_cast<std::uint32_t>(i);
    ls->lineNumber_ = (v >> 16) & 0xFFFFu;
    ls->isTitleLine_ = (v >> 15) & 1u;
    ls->isContinued_ = (v >> 14) & 1u;
    ls->nestLevel_ = (v >> 10) & 15u;
    for (unsigned level = 2; level <= 11; ++level)
        ls->setLevelFlag(level, (v >> (11 - level)) & 1u);
}

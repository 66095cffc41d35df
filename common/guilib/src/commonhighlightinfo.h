// The highlight formats and the per-line state of the command-language highlighter, shared by
// the highlighter and the highlight settings.
#pragma once

#include <cstdint>

class CommonHighlightInfo {
public:
    // The highlight categories; a value is also the Scintilla style number of its characters.
    enum Format {
        CommandWordFormat = 0,
        CommandKeywordFormat,
        SeparatorFormat,
        SingleLineCommentFormat,
        SingleLineDoubleCommentFormat,
        PauseStopReturnQuitFormat,
        CycleSolveFormat,
        ContinueLineFormat,
        DefEndFormat,
        TaviKeywordFormat,
        TaviIntrinsicFormat,
        TaviSymbolFormat,
        OperatorFormat,
        StringFormat,
        IntFormat,
        FloatFormat,
        BooleanFormat,
        SplitOperatorFormat,
        ValidationErrorFormat,
        ConvertoToolWarningFormat,
        DefaultFormat
    };

    // The block structure at a line, kept in one int per line. Level 0 is the command level,
    // level 1 and levels 12 to 15 are always tavi blocks, levels 2 to 11 are tavi blocks when
    // their flag is set and command blocks otherwise.
    //
    // Packed form: bits 31-16 line number, 15 title line, 14 continued, 13-10 nesting level,
    // 9 down to 0 the flags of levels 2 to 11. The packed value is negative from line 32768 on.
    struct LineState {
        unsigned lineNumber_ : 16 = 0;
        unsigned isTitleLine_ : 1 = 0;
        unsigned isContinued_ : 1 = 0;
        unsigned nestLevel_ : 4 = 0;
        unsigned blockIsTavi2_ : 1 = 0;
        unsigned blockIsTavi3_ : 1 = 0;
        unsigned blockIsTavi4_ : 1 = 0;
        unsigned blockIsTavi5_ : 1 = 0;
        unsigned blockIsTavi6_ : 1 = 0;
        unsigned blockIsTavi7_ : 1 = 0;
        unsigned blockIsTavi8_ : 1 = 0;
        unsigned blockIsTavi9_ : 1 = 0;
        unsigned blockIsTavi10_ : 1 = 0;
        unsigned blockIsTavi11_ : 1 = 0;

        operator int() const
        {
            int i = 0;
            lineStateToInt(*this, &i);
            return i;
        }

        // True inside a tavi block.
        bool isInTAVI() const;
        // True at a command level; the exact complement of isInTAVI.
        bool isInCommand() const { return !isInTAVI(); }
        // True in the outermost tavi block of a chain: a tavi level above a command level.
        bool isTaviFunctionLevel() const;
        // One level deeper (modulo 16); a level of 2 to 11 records whether it is a tavi block.
        void openBlock(bool isTaviBlock);
        // One level up (modulo 16); the flags stay.
        void closeBlock();

        // The flag of level 2 to 11; false for other levels.
        bool levelFlag(unsigned level) const;
        void setLevelFlag(unsigned level, bool isTavi);
    };

    static void lineStateToInt(const LineState& ls, int* i);
    // Unpacks every value lineStateToInt writes, negative ones (line 32768 on) included.
    static void intToLineState(int i, LineState* ls);
};

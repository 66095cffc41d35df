// The signature of an intrinsic, parsed from its text:
//
//   signature := [ types assign ] name [ "(" [ argument { "," argument } ] ")" ]
//                [ assign types ]
//   assign    := ":=" | "="
//   name      := word { "." word }
//   argument  := types | "<" types ">"          (angle brackets: optional)
//   types     := type { "/" type }               (alternatives)
//   type      := word [ "+" ]                    ("vec+": a vector or one number per component)
//
// Blanks may stand anywhere between the parts. The type words: bool, int, flt, num, str, vec,
// vec2, vec3, vec+, ten, mat, list, map, arr, mem, struct, index, any, pnt, and "<x>_pnt" (a
// pointer to an object of kind x) and "<x>_list_pnt" (a pointer to the list of such objects),
// where x may hold dots ("data.label_pnt").
#pragma once

#include "base/src/istring.h"

#include <cstdint>
#include <vector>

namespace tavi {

class Parameter;

struct SignatureType {
    enum Kind {
        Unknown,
        Bool,
        Int,
        Float,
        Number,
        String,
        Vector,
        Vector2,
        Vector3,
        VectorPlus,
        Tensor,
        Matrix,
        List,
        Map,
        Array,
        Memory,
        Structure,
        Index,
        Any,
        Pointer,       // pnt
        ObjectPointer, // <x>_pnt
        ListPointer    // <x>_list_pnt
    };

    Kind kind_ = Unknown;
    IString word_; // the word as written

    // The kind of a word (Unknown for a word that names no type).
    static Kind kindOf(const IString& word);
    // True when a value of this type is accepted, dim being the build's vector dimension.
    bool accepts(const Parameter& v, std::uint32_t dim) const;
};

struct SignatureTypes {
    std::vector<SignatureType> alternatives_;

    bool empty() const noexcept { return alternatives_.empty(); }
    bool has(SignatureType::Kind kind) const noexcept;
    bool accepts(const Parameter& v, std::uint32_t dim) const;
    void add(const IString& word);
    // "a/b/c".
    IString text() const;
};

struct SignatureArgument {
    SignatureTypes types_;
    bool optional_ = false;
};

class Signature {
public:
    // Parses text; a malformed text raises Exception "Invalid intrinsic signature "<text>":
    // <reason>.". Type words are read but not checked (see SignatureType::kindOf).
    static Signature parse(const IString& text);

    // The canonical text: "<result> := <name>(<arguments>)[ := <set types>]".
    IString text() const;
    // The fewest and the most arguments a call may give; vec+ counts as one to dim.
    std::uint32_t minArguments() const noexcept;
    std::uint32_t maxArguments(std::uint32_t dim) const noexcept;
    // Checks the n values given to a call against the argument types: one that a type does
    // not accept raises Exception "Argument I of NAME must be TYPES, not TYPE.". A signature
    // with a "vec+" argument (which a variable number of values fill) is not checked.
    void checkArguments(const Parameter* args, int n, std::uint32_t dim) const;

    SignatureTypes result_;
    IString name_;
    std::vector<SignatureArgument> arguments_;
    bool settable_ = false;
    SignatureTypes set_;
};

} // namespace tavi

// The data commands of the user-defined scalars ("UDScalar"), vectors ("UDVector") and tensors
// ("UDTensor"): their names, file extensions, value words and listing columns. The value words
// write the objects' values directly (no value notice).
//   scalar: value <v>
//   vector: value <vector> [magnitude <m>], or any of dip, dip-direction, magnitude (3D), or
//           azimuth, plunge, magnitude: the direction from dip and dip direction (or azimuth
//           and plunge) times the magnitude. The angles and the magnitude are remembered from
//           one command to the next (zero before any was given).
//   tensor: value xx yy zz xy xz yz (2D: xx yy xy [zz]), or principal <p> <a> <b>: principal
//           values p.x, p.y, p.z along the axes b x a, a x (b x a) and a.
// Columns after group, extra and value: vector magnitude and direction; tensor principal.
#pragma once

#include "kernel/src/udtypecommand.h"

namespace kelvorxd {

class UDScalarCommand : public UDTypeCommand<UDScalarList> {
public:
    IString getName() const override { return "UDScalar"; }
    const char* getKeyword() const override { return "scalar"; }
    std::string_view keywordTable() const override { return "sc^alar"; }
    QString getFileExtension() const override { return QStringLiteral(".scalar"); }
    void parseAdditionalPrint(Parse& parse, std::uint32_t column) const override;
    void printHeader(std::uint32_t column, QString* line1, QString* line2) const override;
    void printAdditional(kelvor::TextStream& out, std::uint32_t column,
                         const UDScalar* t) const override;
    bool parseValue(Parse& parse, UDScalar* t) const override;
};

class UDVectorCommand : public UDTypeCommand<UDVectorList> {
public:
    IString getName() const override { return "UDVector"; }
    const char* getKeyword() const override { return "vector"; }
    std::string_view keywordTable() const override { return "vec^tor"; }
    QString getFileExtension() const override { return QStringLiteral(".vector"); }
    QString printKeywords() const override;
    void parseAdditionalPrint(Parse& parse, std::uint32_t column) const override;
    void printHeader(std::uint32_t column, QString* line1, QString* line2) const override;
    void printAdditional(kelvor::TextStream& out, std::uint32_t column,
                         const UDVector* t) const override;
    bool parseValue(Parse& parse, UDVector* t) const override;
};

class UDTensorCommand : public UDTypeCommand<UDTensorList> {
public:
    IString getName() const override { return "UDTensor"; }
    const char* getKeyword() const override { return "tensor"; }
    std::string_view keywordTable() const override { return "ten^sor"; }
    QString getFileExtension() const override { return QStringLiteral(".tensor"); }
    QString printKeywords() const override;
    void parseAdditionalPrint(Parse& parse, std::uint32_t column) const override;
    void printHeader(std::uint32_t column, QString* line1, QString* line2) const override;
    void printAdditional(kelvor::TextStream& out, std::uint32_t column,
                         const UDTensor* t) const override;
    bool parseValue(Parse& parse, UDTensor* t) const override;
};

} // namespace kelvorxd

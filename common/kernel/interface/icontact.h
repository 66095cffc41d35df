// The object interfaces of the physics modules that the fid range elements read: a contact
// (IContact) carries an FID number; a piece (IPiece) has contacts; a body (IBody) is made of
// pieces. The modules implement them; a model object answers them through convertToType.
#pragma once

#include "utility/src/farray.h"

#include <cstdint>

namespace kelvorxd {

class IContact {
public:
    static constexpr std::uint32_t type_ = 1283546186;

    virtual std::uint32_t getFID() const = 0;

protected:
    ~IContact() = default;
};

class IPiece {
public:
    static constexpr std::uint32_t type_ = 1283546187;

    // The piece's contacts of that type code (0: every type), with the partner piece given
    // (null: any partner), appended to list.
    virtual void getContactList(std::uint32_t type, const IPiece* partner,
                                kelvor::FArray<const IContact*, 32>* list) const = 0;

protected:
    ~IPiece() = default;
};

class IBody {
public:
    static constexpr std::uint32_t type_ = 1283546188;

    // The body's pieces: the first, then each one's next (null after the last).
    virtual const IPiece* getFirstPiece() const = 0;
    virtual const IPiece* getNextPiece(const IPiece* piece) const = 0;

protected:
    ~IBody() = default;
};

} // namespace kelvorxd

// Native-byte values on the host's model save stream.
#include "models/src/modelstream.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

namespace models::stream {

void writeBytes(std::ostream& out, const void* data, std::size_t size)
{
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        throw std::runtime_error("Could not write the constitutive model state.");
}

void readBytes(std::istream& in, void* data, std::size_t size)
{
    // Read aside first, so that a short record leaves the target untouched.
    char small[64];
    std::string large;
    char* aside = small;
    if (size > sizeof(small)) {
        large.resize(size);
        aside = large.data();
    }
    in.read(aside, static_cast<std::streamsize>(size));
    if (!in || static_cast<std::size_t>(in.gcount()) != size)
        throw std::runtime_error("The saved constitutive model state is incomplete.");
    std::memcpy(data, aside, size);
}

} // namespace models::stream

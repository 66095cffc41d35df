// Raw records of the model save stream: values written as their native bytes, in the order a
// model's save gives them, and read back in the same order by its restore. The stream belongs
// to the host (any std::ostream / std::istream opened in binary mode).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <type_traits>

namespace models::stream {

// Throws std::runtime_error when the stream fails.
void writeBytes(std::ostream& out, const void* data, std::size_t size);
// Throws std::runtime_error when the stream holds fewer than size bytes or fails; the target
// is then left as it was.
void readBytes(std::istream& in, void* data, std::size_t size);

template <class T>
concept Raw = std::is_arithmetic_v<T>;

// One value as its native bytes: int32, double and one-byte values make up the records.
template <Raw T>
void put(std::ostream& out, const T& value)
{
    writeBytes(out, &value, sizeof(T));
}

template <Raw T>
T get(std::istream& in)
{
    T value{};
    readBytes(in, &value, sizeof(T));
    return value;
}

} // namespace models::stream

// filestore::path: the system's file-system path, the standard library's path with its name
// decomposition (file name, stem, extension) and a few queries, returning filestore::path.
#pragma once

#include <filesystem>
#include <string>

namespace shared::filestore {

using oldpath = std::filesystem::path;

class path : public oldpath {
public:
    path() = default;
    path(const path&) = default;
    path(path&&) noexcept = default;
    path(const std::string& text) : oldpath(text) {}
    path(const char* text) : oldpath(text) {}
    path(const oldpath& p) : oldpath(p) {}
    path(oldpath&& p) noexcept : oldpath(std::move(p)) {}
    path& operator=(const path&) = default;
    path& operator=(path&&) noexcept = default;
    ~path() = default;

    const oldpath& old() const { return *this; }
    std::string string() const { return oldpath::string(); }

    // 'dir/a.txt' -> 'a.txt'; 'dir/' -> empty.
    path filename() const { return oldpath::filename(); }
    // 'archive.tar.gz' -> '.gz'; 'name.' -> '.'; '.bashrc', '.', '..' -> empty.
    path extension() const { return oldpath::extension(); }
    // 'archive.tar.gz' -> 'archive.tar'; '.a.b' -> '.a'; 'dir/' -> empty.
    path stem() const { return oldpath::stem(); }
    path parent_path() const { return oldpath::parent_path(); }
    path root_path() const { return oldpath::root_path(); }
    bool is_absolute() const { return oldpath::is_absolute(); }
    path lexically_normal() const { return oldpath::lexically_normal(); }
    path& make_preferred()
    {
        oldpath::make_preferred();
        return *this;
    }

    path& operator+=(const path& p)
    {
        oldpath::operator+=(p.old());
        return *this;
    }
    path& operator+=(const std::string& s)
    {
        oldpath::operator+=(s);
        return *this;
    }
    path& operator/=(const path& p)
    {
        oldpath::operator/=(p.old());
        return *this;
    }
    path& operator/=(const std::string& s)
    {
        oldpath::operator/=(s);
        return *this;
    }

    // Whether an entry (file, folder or anything else) exists there; false on any error
    // (never throws).
    bool exists() const
    {
        std::error_code ec;
        return std::filesystem::exists(*this, ec);
    }

    static constexpr value_type preferred_separator = oldpath::preferred_separator;
};

inline path operator/(const path& a, const path& b)
{
    path r(a);
    r /= b;
    return r;
}

} // namespace shared::filestore

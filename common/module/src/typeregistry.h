// TypeRegistry: the data types that commands and the program name by keyword (the
// user-defined scalar, vector and tensor types and those the modules add): an identifier, a
// display name and a keyword each, in registration order.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace kelvorxd {

class TypeRegistry {
public:
    struct Type {
        uint32_t id;
        QString display;
        QString keyword;
        bool hidden; // left out of getAllTypeKeywords
    };

    // Becomes global_ while it lives.
    TypeRegistry();
    virtual ~TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    static TypeRegistry* global_;

    // False, changing nothing, when the identifier or the keyword (ignoring case) is taken.
    bool registerType(uint32_t id, const QString& display, const QString& keyword,
                      bool hidden = false);
    // The keywords of the types not hidden, in registration order.
    QStringList getAllTypeKeywords() const;
    // Null when not registered.
    const Type* find(uint32_t id) const;
    const Type* findKeyword(const QString& keyword) const;
    const std::vector<Type>& types() const { return types_; }

private:
    std::vector<Type> types_;
};

} // namespace kelvorxd

// Exception: the error of commands, files and data, carrying a finished message; and
// QuitException, thrown to unwind a running command while the program closes.
#pragma once

#include "base/src/build.h"

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    // The text is kept exactly: no placeholder conversion, no formatting.
    Exception(const IString& message) : message_(message) {}
    Exception(IString&& message) : message_(std::move(message)) {}
    Exception(const char* message) : message_(IString(message)) {}
    // The text that build(pattern, first, rest...) gives; a pattern {fmt} rejects throws
    // fmt::format_error in place of the Exception.
    template <typename T, typename... Args>
    Exception(const IString& pattern, const T& first, Args&&... rest)
        : message_(build(pattern, first, std::forward<Args>(rest)...))
    {
    }
    Exception(const Exception&) = default;
    Exception(Exception&&) noexcept = default;
    Exception& operator=(const Exception&) = default;
    Exception& operator=(Exception&&) noexcept = default;
    ~Exception() override = default;

    const char* what() const noexcept override { return message_.c_str(); }
    void setMessage(const IString& message) { message_ = message; }

private:
    std::string message_;
};

class QuitException : public Exception {
public:
    QuitException() : Exception(IString("quit")) {}
    ~QuitException() override = default;
};

// The class library's general exception, thrown by the foundation classes only for programming errors and
// exhausted memory. It carries the text that names the failing method, which reports show as it stands.
#pragma once
#include <QString>
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    explicit Exception(const char* message) : std::runtime_error(message) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

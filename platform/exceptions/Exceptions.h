#pragma once
// The program's base exception with a message text, and the conversion error
// that the text-to-number and date conversions raise.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string &message);
    ~Exception() override;
};

class EConvertError : public Exception {
public:
    explicit EConvertError(const std::string &message);
    ~EConvertError() override;
};

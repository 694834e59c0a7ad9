/*
 * Carries the message up to std::runtime_error, so what() returns it for both classes.
 */
#include "platform/exceptions/Exceptions.h"

Exception::Exception(const std::string &message) : std::runtime_error(message) {}
Exception::~Exception() = default;

EConvertError::EConvertError(const std::string &message) : Exception(message) {}
EConvertError::~EConvertError() = default;

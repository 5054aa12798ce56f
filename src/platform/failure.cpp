/*
 * Turns a failed file operation into an exception whose message joins the action and the system's
 * text for the error number.
 */
#include "platform/failure.h"

#include <cerrno>
#include <cstring>

namespace kuvane {

FileError::FileError(std::string path, std::string what, int error_number)
    : std::runtime_error(std::move(what)), path_(std::move(path)), error_number_(error_number) {}

void ThrowFileError(const std::string& path, const char* action) {
  // errno is copied before the message is built, since building strings may change it.
  ThrowFileError(path, action, errno);
}

void ThrowFileError(const std::string& path, const char* action, int error_number) {
  throw FileError(path, std::string(action) + ": " + std::strerror(error_number), error_number);
}

}  // namespace kuvane

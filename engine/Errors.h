#pragma once

#include <stdexcept>
#include <string>

// Every failure the user is told about carries the text shown to them.
class TGravonError : public std::runtime_error {
public:
    explicit TGravonError(const std::string& message) : std::runtime_error(message) {}
};

// A division by zero, overflow or invalid operation inside a law.
class TFloatingPointError : public TGravonError {
public:
    using TGravonError::TGravonError;
};

// A text that does not read as a number.
class TConvertError : public TGravonError {
public:
    using TGravonError::TGravonError;
};

// A file that cannot be opened, read or written.
class TFileError : public TGravonError {
public:
    explicit TFileError(const std::string& message, int error = 0)
        : TGravonError(message)
        , Errno(error)
    {
    }
    // The system's error number behind the text, 0 when the system reported none
    // (a file too short). Scripts tell the failures apart by it.
    int Errno;
};

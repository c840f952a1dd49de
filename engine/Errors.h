#pragma once

#include <stdexcept>
#include <string>

// Every failure the user is told about carries the text shown to them.
class TGravonError : public std::runtime_error {
public:
    explicit TGravonError(const std::string& message)
        : std::runtime_error(message)
    {
    }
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

// The system's error number behind a file error's text, 0 when the system
// reported none (a file too short); scripts tell failures apart by it. It
// lives outside the polymorphic part because UBSan checks every access to a
// member of a polymorphic object by reading memory through a pipe, which it
// cannot open while the process has no descriptor left: the very moment of
// a "Too many open files" error.
struct TSystemError {
    int Errno = 0;
};

// A file that cannot be opened, read or written.
class TFileError : public TGravonError, public TSystemError {
public:
    explicit TFileError(const std::string& message, int error = 0)
        : TGravonError(message)
        , TSystemError { error }
    {
    }
};

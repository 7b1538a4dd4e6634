// The platform's base exception, its standard errors, printf-style formatting and the
// debug output channel.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

// Base of every error the program raises: it carries one text message.
class Exception : public std::exception {
public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

// Declares an exception class that only passes its message on.
#define TESSARIN_EXCEPTION(Name, Base)                                   \
  class Name : public Base {                                            \
  public:                                                               \
    using Base::Base;                                                   \
  }

// Declares a platform error whose message is fixed.
#define TESSARIN_FIXED_EXCEPTION(Name, Base, Text)                      \
  class Name : public Base {                                            \
  public:                                                               \
    Name() : Base(Text) {}                                              \
    explicit Name(std::string message) : Base(std::move(message)) {}    \
  }

// The platform texts of its standard errors.
inline constexpr const char* SIntOverflow = "Integer overflow";
inline constexpr const char* SRangeError = "Range check error";
inline constexpr const char* SInvalidCast = "Invalid class typecast";
inline constexpr const char* SAbstractError = "Abstract Error";
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SDuplicateClass = "A class named %s already exists";
inline constexpr const char* SOutOfMemory = "Out of memory";

TESSARIN_EXCEPTION(EIntError, Exception);
TESSARIN_FIXED_EXCEPTION(EIntOverflow, EIntError, SIntOverflow);
TESSARIN_FIXED_EXCEPTION(ERangeError, EIntError, SRangeError);
TESSARIN_FIXED_EXCEPTION(EInvalidCast, Exception, SInvalidCast);
TESSARIN_FIXED_EXCEPTION(EAbstractError, Exception, SAbstractError);
TESSARIN_FIXED_EXCEPTION(EOutOfMemory, Exception, SOutOfMemory);
TESSARIN_EXCEPTION(EAccessViolation, Exception);
TESSARIN_EXCEPTION(EListError, Exception);
TESSARIN_EXCEPTION(EStreamError, Exception);
TESSARIN_EXCEPTION(EFilerError, EStreamError);
TESSARIN_EXCEPTION(EReadError, EFilerError);
TESSARIN_EXCEPTION(EWriteError, EFilerError);
TESSARIN_EXCEPTION(EClassNotFound, EFilerError);

// printf-style formatting of a message text ("%d", "%s", ...).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The operating system's debug output channel: standard error, unless a test listens.
void OutputDebugString(const std::string& text);
using TDebugSink = std::function<void(const std::string&)>;
// Replaces the channel's receiver; an empty sink restores standard error. Returns the old one.
TDebugSink SetDebugSink(TDebugSink sink);

#pragma once

// KUVANE.INI, the private profile: sections of "key=value" lines. Section and key names are
// Shift-JIS bytes compared without regard to ASCII case; values are Shift-JIS text. Every write
// rewrites the whole file atomically (a temporary file in the same directory renamed over it),
// keeping unknown sections, keys, comments and their order as they were.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kuvane {

class PrivateProfile {
 public:
  explicit PrivateProfile(std::filesystem::path file);

  // $XDG_CONFIG_HOME/kuvane/KUVANE.INI, or ~/.config/kuvane/KUVANE.INI when it is unset.
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& path() const { return file_; }

  // A missing file or key gives the default; so does a value that is not a decimal integer
  // (blanks around it, an optional sign, digits) or that does not fit 64 bits.
  std::int64_t GetInt(std::string_view section, std::string_view key,
                      std::int64_t default_value) const;
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view default_value) const;

  struct Value {
    std::string_view section;
    std::string_view key;
    std::string value;
  };
  // Writes the values in order in one rewrite of the file, creating its directory and the file
  // itself when they are missing. Throws FileError when the file cannot be written; the file is
  // then as it was.
  void Write(std::initializer_list<Value> values);
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInt(std::string_view section, std::string_view key, std::int64_t value);

  static std::string FormatInt(std::int64_t value);  // signed decimal

 private:
  std::filesystem::path file_;
};

}  // namespace kuvane

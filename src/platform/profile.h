#pragma once

// KUVANE.INI, the private profile: sections of "key=value" lines. Section and key names are
// Shift-JIS bytes compared without regard to ASCII case; values are Shift-JIS text. Every write
// rewrites the whole file atomically (a temporary file in the same directory renamed over it),
// keeping unknown sections, keys, comments and their order as they were.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kuvane {

class IniDocument;  // the parsed file

class PrivateProfile {
 public:
  // What a file that exists but cannot be read (no permission, a directory) gives.
  enum class Unreadable {
    kGivesDefaults,  // every value its default, as a missing file
    kFails,          // FileError from every read, so that no default stands in for a stored value
  };
  explicit PrivateProfile(std::filesystem::path file,
                          Unreadable unreadable = Unreadable::kGivesDefaults);

  // $XDG_CONFIG_HOME/kuvane/KUVANE.INI, or ~/.config/kuvane/KUVANE.INI when that variable is
  // unset, empty or not an absolute path.
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& path() const { return file_; }

  // Whether the file is there but cannot be read (no permission, not a regular file): its
  // values then read as the defaults, and a caller that must not lose them asks this first.
  bool ExistsUnreadable() const;

  // A missing file or key gives the default; so does a value that is not a decimal integer
  // (blanks around it, an optional sign, digits) or that does not fit 64 bits.
  std::int64_t GetInt(std::string_view section, std::string_view key,
                      std::int64_t default_value) const;
  // The value is every byte after the key's "=", exactly as stored. A file that exists but cannot
  // be read gives the defaults as well, or throws FileError when so constructed.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view default_value) const;

  // The file as it was when read, for a caller that looks up many keys (a long list) with one
  // read of the file instead of one per key. Lookups follow the same rules as GetInt/GetString.
  class Snapshot {
   public:
    std::int64_t GetInt(std::string_view section, std::string_view key,
                        std::int64_t default_value) const;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view default_value) const;

   private:
    friend class PrivateProfile;
    explicit Snapshot(std::shared_ptr<const IniDocument> document)
        : document_(std::move(document)) {}
    std::shared_ptr<const IniDocument> document_;
  };
  Snapshot Read() const;

  struct Value {
    std::string_view section;
    std::string_view key;
    std::string value;
  };
  // Writes the values in order in one rewrite of the file, creating its directory and the file
  // itself when they are missing. A key already present keeps its place (in the first section of
  // that name, at its first occurrence); a new key goes after the last key of its section, a new
  // section at the end of the file. Throws FileError when the file cannot be read or written; the
  // file is then as it was. A name or value the file cannot hold (a line break anywhere, "=" in a
  // key, "]" in a section, blanks around a name) throws std::invalid_argument before anything is
  // written. An empty list touches nothing.
  void Write(std::span<const Value> values);
  void Write(std::initializer_list<Value> values) {
    Write(std::span<const Value>(values.begin(), values.size()));
  }
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInt(std::string_view section, std::string_view key, std::int64_t value);

  static std::string FormatInt(std::int64_t value);  // signed decimal

 private:
  std::filesystem::path file_;
  Unreadable unreadable_;
};

}  // namespace kuvane

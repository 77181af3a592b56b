#pragma once
// A fresh directory under /tmp for one test, removed with everything in it
// when the object goes. Paths given to the members are relative to it.

#include <string>
#include <string_view>
#include <vector>

namespace vornalix {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string PathOf(std::string_view relative) const;

  void MakeDirectory(std::string_view relative) const;
  void WriteFile(std::string_view relative, std::string_view bytes) const;
  // The whole content; empty when the file cannot be read (see Exists).
  std::string ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  // The names in a directory, sorted byte-wise.
  std::vector<std::string> Entries(std::string_view relative = "") const;
  // Sets the modification time to a fixed moment long past, so that any
  // later write to the file shows in IsAged.
  void AgeFile(std::string_view relative) const;
  bool IsAged(std::string_view relative) const;

 private:
  std::string path_;
};

// The whole content of the file at `path`; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace vornalix

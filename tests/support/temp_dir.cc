/*
 * Makes a directory of its own on construction, resolves the names given to the members against it
 * through PathOf, and deletes the tree on destruction. Failures while setting up a test throw,
 * while ReadFile, Exists and IsAged answer with an empty string or false. AgeFile and IsAged
 * depend on the same constant.
 */
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vornalix {

TempDir::TempDir() {
  // Eight-character names keep every path part valid as a DOS name.
  char pattern[] = "/tmp/vxXXXXXX";
  // mkdtemp puts the chosen name into the array itself, so the array must be writable and is
  // copied only afterwards.
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code a failed removal is ignored; an exception leaving the destructor would end
  // the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::PathOf(std::string_view relative) const {
  if (relative.empty()) return path_;
  return path_ + "/" + std::string(relative);
}

void TempDir::MakeDirectory(std::string_view relative) const {
  std::filesystem::create_directories(PathOf(relative));
}

void TempDir::WriteFile(std::string_view relative, std::string_view bytes) const {
  std::ofstream file(PathOf(relative), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in error and the write does nothing, so this one check reports
  // both.
  if (!file) throw std::runtime_error("cannot write " + PathOf(relative));
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string TempDir::ReadFile(std::string_view relative) const {
  return ReadWholeFile(PathOf(relative));
}

bool TempDir::Exists(std::string_view relative) const {
  struct stat info;
  // lstat does not follow links, so a link whose target is gone still exists.
  return lstat(PathOf(relative).c_str(), &info) == 0;
}

std::vector<std::string> TempDir::Entries(std::string_view relative) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(relative))) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator gives names in no set order.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
constexpr time_t kAgedSeconds = 1000000000;  // September 2001
}  // namespace

void TempDir::AgeFile(std::string_view relative) const {
  struct timespec times[2] = {{kAgedSeconds, 0}, {kAgedSeconds, 0}};
  if (utimensat(AT_FDCWD, PathOf(relative).c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the time of " + PathOf(relative));
  }
}

bool TempDir::IsAged(std::string_view relative) const {
  struct stat info {};
  if (stat(PathOf(relative).c_str(), &info) != 0) return false;
  return info.st_mtim.tv_sec == kAgedSeconds && info.st_mtim.tv_nsec == 0;
}

}  // namespace vornalix

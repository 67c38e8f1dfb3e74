/*
 * Claims an empty staging file next to the target, lets a callback fill it by name, and renames it
 * over the target on commit. The destructor deletes the staging file unless the commit succeeded,
 * so the order is construct, write, commit.
 */
#include "StagedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace emulsiahost {
namespace {

std::runtime_error failure(const std::string& what, const std::string& path, int error) {
  return std::runtime_error("cannot " + what + " " + path + ": " + std::strerror(error));
}

// A hidden name beside the final one, which no other writer is using: the same folder keeps the
// rename within one file system.
std::string reserveStagingName(const std::string& path) {
  const std::filesystem::path target(path);
  // For "out.exr" in process 42 the first candidate is ".out.exr.42.0".
  const std::string stem = "." + target.filename().string() + "." + std::to_string(getpid()) + ".";
  for (int attempt = 0;; ++attempt) {
    const std::string candidate = (target.parent_path() / (stem + std::to_string(attempt))).string();
    // O_EXCL makes the existence test and the creation one step, so two writers cannot both claim
    // a name.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    // Only a taken name leads to the next number; another error would repeat forever.
    if (errno != EEXIST) throw failure("write", path, errno);
  }
}

}  // namespace

StagedFile::StagedFile(std::string path) : path_(std::move(path)), staging_(reserveStagingName(path_)) {}

StagedFile::~StagedFile() {
  if (!committed_) std::remove(staging_.c_str());
}

void StagedFile::write(const std::function<void(const std::string&)>& writeTo) const {
  try {
    writeTo(staging_);
  } catch (const std::exception& error) {
    std::string message = error.what();
    // The search resumes behind the inserted path, so replaced text is not scanned again.
    for (size_t at = message.find(staging_); at != std::string::npos;
         at = message.find(staging_, at + path_.size()))
      message.replace(at, staging_.size(), path_);
    throw std::runtime_error(message);
  }
}

void StagedFile::commit() {
  if (std::rename(staging_.c_str(), path_.c_str()) != 0) throw failure("replace", path_, errno);
  committed_ = true;
}

}  // namespace emulsiahost

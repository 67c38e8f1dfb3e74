// An output file written under a temporary name in its own folder and renamed over its final
// name only when everything is complete, so a failed or interrupted write never destroys an
// earlier file of that name.
#pragma once

#include <functional>
#include <string>

namespace emulsiahost {

class StagedFile {
 public:
  // Reserves the temporary name; throws std::runtime_error with the reason when it cannot.
  explicit StagedFile(std::string path);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~StagedFile();

  const std::string& path() const { return path_; }
  // Runs `writeTo` on the temporary name; a failure's message names the final file instead.
  void write(const std::function<void(const std::string& stagingPath)>& writeTo) const;
  // Renames the written file over the final name; throws std::runtime_error with the reason.
  void commit();

 private:
  std::string path_;
  std::string staging_;
  bool committed_ = false;
};

}  // namespace emulsiahost

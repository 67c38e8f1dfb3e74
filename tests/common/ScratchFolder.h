// A test fixture with a folder of its own for each test process, emptied before and removed after.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class ScratchFolder : public testing::Test {
 protected:
  explicit ScratchFolder(const std::string& prefix)
      : folder_(std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))) {}
  void SetUp() override {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  const std::filesystem::path folder_;
};

#pragma once
// Running the programs as another user (nobody) from a test run as root. The build may stand
// in a folder that only its owner may enter (a clone under `mktemp -d`, or /root), so the
// other user runs a copy of the program in a folder of its own that every user may enter.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace merv::testing {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

inline bool runsAsRoot() { return geteuid() == 0; }

// The copies made by this test program, removed when it ends.
class CopiesForOtherUsers {
 public:
  ~CopiesForOtherUsers() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  std::string copyOf(const std::string& program) {
    if (folder_.empty()) {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "merv-programs-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) return program;
      folder_ = pattern;
      std::filesystem::permissions(folder_, std::filesystem::perms(0755));
    }
    auto copy = copies_.find(program);
    if (copy != copies_.end()) return copy->second;
    const std::filesystem::path target = folder_ / std::filesystem::path(program).filename();
    std::filesystem::copy_file(program, target,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms(0755));
    return copies_.emplace(program, target.string()).first->second;
  }

 private:
  std::filesystem::path folder_;
  std::map<std::string, std::string> copies_;
};

// `program` as the user nobody can run it.
inline std::string programForOtherUsers(const std::string& program) {
  static CopiesForOtherUsers copies;
  return copies.copyOf(program);
}

}  // namespace merv::testing

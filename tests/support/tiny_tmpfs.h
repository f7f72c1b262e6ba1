#pragma once
// A tmpfs of a few pages mounted on a folder for the length of a test: a real
// full disk (and a real shortage of inodes) for the program's writes. Only
// root can mount; Mounted() tells whether it worked.
#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace velmora::testing {

class TinyTmpfs {
 public:
  // `options` as for mount -o, e.g. "size=64k" or "size=64k,nr_inodes=4".
  TinyTmpfs(const std::string& folder, const std::string& options) : folder_(folder) {
    if (geteuid() != 0) return;
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~TinyTmpfs() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  TinyTmpfs(const TinyTmpfs&) = delete;
  TinyTmpfs& operator=(const TinyTmpfs&) = delete;

  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace velmora::testing

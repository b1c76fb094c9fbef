// Folders that a test makes for itself under /tmp and removes again: a
// TempFolder only exists while it lives; a ScratchFolder is also the working
// folder meanwhile, so that the game's relative paths (base/...) land in it.
#pragma once

#include <string>

namespace testsupport {

// A fresh, empty folder /tmp/tarnvelo-<name>-XXXXXX, removed with everything
// in it on destruction.
class TempFolder {
public:
    explicit TempFolder(const std::string& name = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's absolute path.
    const std::string& path() const { return path_; }
    // The path of a file or folder inside it.
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Makes an existing folder the working folder while it lives; the previous
// working folder comes back on destruction.
class InFolder {
public:
    explicit InFolder(const std::string& path);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::string previous_;
};

// A TempFolder that is the working folder while it lives.
class ScratchFolder : public TempFolder {
public:
    explicit ScratchFolder(const std::string& name = "test");
    // Makes a folder (and its parents) below the working folder.
    static void MakeDirs(const std::string& relative);

private:
    InFolder in_;
};

}  // namespace testsupport

#pragma once
// The platform class of the file utilities on Linux: bundle resources are
// files below the bundle directory, the writable folder is "Documents/" in
// the app's data directory, property lists are read and written by our own
// reader and writer (engine/os/platform).
#include <memory>

#include "files/FileUtils.h"

namespace cairn {

namespace os {
class Bundle;
}

class FileUtilsLinux : public FileUtils {
public:
    FileUtilsLinux();
    ~FileUtilsLinux() override;

    std::string getWritablePath() const override;
    ValueMap getValueMapFromFile(const std::string& filename) const override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) const override;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) const override;
    ValueVector getValueVectorFromFile(const std::string& filename) const override;
    bool createDirectory(const std::string& dirPath) const override;
    bool removeDirectory(const std::string& dirPath) const override;

protected:
    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;
    void valueMapCompact(ValueMap& valueMap) const override;
    void valueVectorCompact(ValueVector& valueVector) const override;

private:
    // The main bundle as it was when the file utilities were created.
    std::shared_ptr<const os::Bundle> _bundle;
};

}  // namespace cairn

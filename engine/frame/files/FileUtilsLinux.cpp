/*
 * Supplies the Linux half of the resource file layer: existence checks, path lookup, property list
 * reading, NONE removal and folder creation and deletion. Paths starting with "/" are checked
 * directly on disk, while relative ones are looked up through the shared bundle taken in the
 * constructor. Property list readers fetch bytes, parse them into a local Value and hand out its
 * contents only if the root has the expected type; otherwise the caller gets an empty container,
 * with no separate error signal.
 */
#include "files/FileUtilsLinux.h"

#include <errno.h>
#include <ftw.h>
#include <string.h>
#include <sys/stat.h>

#include <cstdio>

#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/PropertyList.h"
#include "platform/Bundle.h"

namespace cairn {

namespace fileutilslinux_cpp {

// Uses stat, so symbolic links are followed: a dangling link counts as missing, and a folder
// counts as existing.
bool pathExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Callback for nftw. A nonzero return stops the walk and becomes nftw's own result, so
// removeDirectory reports failure; entries removed before that point stay removed.
int removeVisited(const char* path, const struct stat*, int, struct FTW*) {
    if (remove(path) != 0) {
        cairn::log("Fail to remove: %s ", path);
        return -1;
    }
    return 0;
}

// mkdir -p: every missing folder along the path; a component that exists as
// something other than a folder fails.
bool makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string prefix;
    size_t pos = 0;
    // For "/a/b" the prefixes are "" (skipped), "/a" and "/a/b". The <= gives the last component
    // its turn; pos then moves past the end and stops the loop.
    while (pos <= path.size()) {
        size_t sep = path.find('/', pos);
        if (sep == std::string::npos) sep = path.size();
        prefix = path.substr(0, sep);
        pos = sep + 1;
        if (prefix.empty() || prefix == "." || prefix == "..") continue;
        if (mkdir(prefix.c_str(), 0777) != 0) {
            // EEXIST is the normal case for the leading folders, and also covers one created by
            // someone else meanwhile. The stat then tells a folder from a file of that name.
            if (errno != EEXIST) return false;
            struct stat st;
            if (stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        }
    }
    return true;
}

}  // namespace fileutilslinux_cpp

FileUtilsLinux::FileUtilsLinux() : _bundle(os::Bundle::mainShared()) {}
FileUtilsLinux::~FileUtilsLinux() = default;

std::string FileUtilsLinux::getWritablePath() const {
    if (!_writablePath.empty()) return _writablePath;
    return os::documentsDirectory();
}

bool FileUtilsLinux::isFileExistInternal(const std::string& filePath) const {
    if (filePath.empty()) return false;
    if (filePath[0] == '/') return fileutilslinux_cpp::pathExists(filePath);
    std::string directory;
    // The bundle takes folder and name apart: "ui/a.png" becomes directory "ui/" and name "a.png".
    std::string name = filePath;
    size_t slash = filePath.find_last_of('/');
    if (slash != std::string::npos) {
        directory = filePath.substr(0, slash + 1);
        name = filePath.substr(slash + 1);
    }
    return !_bundle->pathForResource(name, "", directory).empty();
}

std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
    if (!directory.empty() && directory[0] == '/') {
        // Plain concatenation, so an absolute directory has to bring its trailing "/".
        std::string full = directory + filename;
        if (fileutilslinux_cpp::pathExists(full)) return full;
        return std::string();
    }
    return _bundle->pathForResource(filename, "", directory);
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename) const {
    // Prefers the shared instance so its getDataFromFile does the reading; this object steps in
    // while no shared instance is set.
    const FileUtils* reader = s_sharedFileUtils ? s_sharedFileUtils : this;
    Data data = reader->getDataFromFile(filename);
    if (data.isNull()) return ValueMap();
    return getValueMapFromData(reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()));
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* filedata, int filesize) const {
    if (!filedata || filesize <= 0) return ValueMap();
    Value root;
    if (!os::plist::parse(filedata, static_cast<size_t>(filesize), root)) return ValueMap();
    if (root.getType() != Value::Type::MAP) return ValueMap();
    return std::move(root.asValueMap());
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename) const {
    // Read straight from the resolved path: a list in the packed store or an
    // enciphered list reads as empty.
    std::string path = fullPathForFilename(filename);
    // Also turns away store names, since these begin with kStoreMarker rather than "/".
    if (path.empty() || path[0] != '/') return ValueVector();
    std::string bytes;
    if (!os::readWholeFile(path, "FileUtils", &bytes)) return ValueVector();
    Value root;
    if (!os::plist::parse(bytes.data(), bytes.size(), root)) return ValueVector();
    if (root.getType() != Value::Type::VECTOR) return ValueVector();
    return std::move(root.asValueVector());
}

bool FileUtilsLinux::writeToFile(const ValueMap& dict, const std::string& fullPath) const {
    return writeValueMapToFile(dict, fullPath);
}

// Works in place and recurses together with valueVectorCompact. Containers left empty are kept:
// {a: {b: NONE}} becomes {a: {}}.
void FileUtilsLinux::valueMapCompact(ValueMap& valueMap) const {
    for (auto it = valueMap.begin(); it != valueMap.end();) {
        Value& value = it->second;
        if (value.getType() == Value::Type::NONE) {
            // erase returns the following entry, so the loop must not advance again.
            it = valueMap.erase(it);
            continue;
        }
        if (value.getType() == Value::Type::MAP) valueMapCompact(value.asValueMap());
        if (value.getType() == Value::Type::VECTOR) valueVectorCompact(value.asValueVector());
        ++it;
    }
}

void FileUtilsLinux::valueVectorCompact(ValueVector& valueVector) const {
    for (auto it = valueVector.begin(); it != valueVector.end();) {
        if (it->getType() == Value::Type::NONE) {
            // Later elements move down, so indexes change: [1, NONE, 2] becomes [1, 2].
            it = valueVector.erase(it);
            continue;
        }
        if (it->getType() == Value::Type::MAP) valueMapCompact(it->asValueMap());
        if (it->getType() == Value::Type::VECTOR) valueVectorCompact(it->asValueVector());
        ++it;
    }
}

bool FileUtilsLinux::createDirectory(const std::string& dirPath) const {
    if (isDirectoryExist(dirPath)) return true;
    return fileutilslinux_cpp::makeDirectories(dirPath);
}

bool FileUtilsLinux::removeDirectory(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    // FTW_DEPTH visits contents before their folder, which remove needs because it fails on a
    // non-empty one. FTW_PHYS keeps links from being followed, so a link is deleted but its target
    // is untouched. 64 caps the descriptors nftw holds open.
    return nftw(dirPath.c_str(), fileutilslinux_cpp::removeVisited, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

}  // namespace cairn

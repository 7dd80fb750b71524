#include "platform/Bundle.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "base/Log.h"
#include "base/PropertyList.h"

namespace cairn {
namespace os {

namespace bundle_cpp {

std::string absoluteDirectory(const std::string& directory) {
    std::string path = directory.empty() ? std::string(".") : directory;
    if (path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd))) {
            std::string base = cwd;
            if (path == ".")
                path = base;
            else
                path = base + "/" + path;
        }
    }
    if (path.back() != '/') path += '/';
    return path;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool makeDirectories(const std::string& path) {
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        std::string prefix = path.substr(0, pos);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::string defaultDataDirectory() {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/cairn/";
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/cairn/";
    return absoluteDirectory(".cairn-data");
}

std::mutex s_mutex;
std::shared_ptr<const Bundle> s_mainBundle;
std::string s_dataDirectory;

std::string subdirectory(const char* name) {
    std::string path = appDataDirectory() + name;
    if (!makeDirectories(path)) cairn::log("Bundle: cannot create %s", path.c_str());
    return path;
}

}  // namespace bundle_cpp

Bundle::Bundle(const std::string& path) : _path(bundle_cpp::absoluteDirectory(path)) {}

std::shared_ptr<const Bundle> Bundle::mainShared() {
    std::lock_guard<std::mutex> lock(bundle_cpp::s_mutex);
    if (!bundle_cpp::s_mainBundle) bundle_cpp::s_mainBundle = std::make_shared<const Bundle>(".");
    return bundle_cpp::s_mainBundle;
}

const Bundle& Bundle::main() { return *mainShared(); }

void Bundle::setMainBundlePath(const std::string& directory) {
    auto bundle = std::make_shared<const Bundle>(directory);
    std::lock_guard<std::mutex> lock(bundle_cpp::s_mutex);
    bundle_cpp::s_mainBundle = std::move(bundle);
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& directory) const {
    std::string path = _path;
    if (!directory.empty()) {
        // Bundle-relative: a leading "/" of the directory is not a root.
        size_t skip = directory[0] == '/' ? 1 : 0;
        path.append(directory, skip, std::string::npos);
        if (path.back() != '/') path += '/';
    }
    path += name;
    if (!type.empty()) {
        path += '.';
        path += type;
    }
    if (!bundle_cpp::exists(path)) return std::string();
    return path;
}

const ValueMap& Bundle::infoDictionary() const {
    if (!_infoLoaded) {
        _infoLoaded = true;
        std::string path = _path + "Info.plist";
        FILE* fp = fopen(path.c_str(), "rb");
        if (fp) {
            std::string bytes;
            char chunk[8192];
            size_t got;
            while ((got = fread(chunk, 1, sizeof(chunk), fp)) > 0) bytes.append(chunk, got);
            fclose(fp);
            Value root;
            if (plist::parse(bytes.data(), bytes.size(), root) && root.getType() == Value::Type::MAP)
                _info = std::move(root.asValueMap());
        }
    }
    return _info;
}

const Value& Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    const ValueMap& info = infoDictionary();
    auto it = info.find(key);
    return it == info.end() ? Value::Null : it->second;
}

void setAppDataDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> lock(bundle_cpp::s_mutex);
    bundle_cpp::s_dataDirectory = bundle_cpp::absoluteDirectory(directory);
}

std::string appDataDirectory() {
    std::lock_guard<std::mutex> lock(bundle_cpp::s_mutex);
    if (bundle_cpp::s_dataDirectory.empty()) bundle_cpp::s_dataDirectory = bundle_cpp::defaultDataDirectory();
    return bundle_cpp::s_dataDirectory;
}

std::string documentsDirectory() { return bundle_cpp::subdirectory("Documents/"); }
std::string cachesDirectory() { return bundle_cpp::subdirectory("Library/Caches/"); }

}  // namespace os
}  // namespace cairn

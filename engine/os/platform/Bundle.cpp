/*
 * Finds the application's resources and its writable data. A Bundle wraps one absolute folder,
 * looks up files in it and reads its Info.plist once on demand. The data folder is derived from
 * the main bundle's identifier or folder name under the user's data home, unless one was set, and
 * is remembered after the first request. One mutex guards the main bundle and the data folder.
 */
#include "platform/Bundle.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/PropertyList.h"

namespace cairn {
namespace os {

namespace bundle_cpp {

// Returns a path that ends in a slash, so callers can append names directly. From /home/u, "data"
// becomes "/home/u/data/" and an empty string becomes "/home/u/". If getcwd fails, the path stays
// relative.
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
    // Creates each prefix in turn, starting at 1 to pass over a leading slash: "/a/b/" tries "/a",
    // "/a/b" and "/a/b/". EEXIST is expected for the parts already there.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        std::string prefix = path.substr(0, pos);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// The folder one name may take below the data home: no separator, nothing
// that climbs or hides, no control characters.
bool usableFolderName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name[0] == '.') return false;
    // Read as unsigned, so bytes of 0x80 and above, as in UTF-8 names, are not taken for negative
    // control characters.
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7f) return false;
    return true;
}

// What the earlier shell kept directly in the shared folder, for every bundle.
const char* const kSharedLayoutEntries[] = {"UserDefaults.plist", "Documents", "Library",
                                            "Keychain",           "StoreKit",  "advertising-id"};

// Not recursive: nothing that calls mainShared or appDataDirectory may hold it.
std::mutex s_mutex;
std::shared_ptr<const Bundle> s_mainBundle;
std::string s_dataDirectory;

std::string subdirectory(const char* name) {
    std::string path = appDataDirectory() + name;
    // A failure is only logged; the caller gets the path either way and meets the error when it
    // uses it.
    if (!makeDirectories(path)) cairn::log("Bundle: cannot create %s", path.c_str());
    return path;
}

}  // namespace bundle_cpp

Bundle::Bundle(const std::string& path) : _path(bundle_cpp::absoluteDirectory(path)) {}

// The shared pointer keeps this bundle alive for its holder even after setMainBundlePath installs
// another.
std::shared_ptr<const Bundle> Bundle::mainShared() {
    std::lock_guard<std::mutex> lock(bundle_cpp::s_mutex);
    if (!bundle_cpp::s_mainBundle) bundle_cpp::s_mainBundle = std::make_shared<const Bundle>(".");
    return bundle_cpp::s_mainBundle;
}

// The reference does not own the bundle; code that must outlast a change of the main bundle should
// hold mainShared instead.
const Bundle& Bundle::main() { return *mainShared(); }

void Bundle::setMainBundlePath(const std::string& directory) {
    auto bundle = std::make_shared<const Bundle>(directory);
    std::lock_guard<std::mutex> lock(bundle_cpp::s_mutex);
    bundle_cpp::s_mainBundle = std::move(bundle);
}

// In "/app/", name "theme", type "ogg" and directory "/music" give "/app/music/theme.ogg". The
// result is empty when nothing exists at that path.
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
        // Set before the read, so a missing or malformed file is not tried again and the
        // dictionary stays empty.
        _infoLoaded = true;
        std::string path = _path + "Info.plist";
        std::string bytes;
        if (readWholeFile(path, "Bundle", &bytes)) {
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

std::string userDataHome() {
    // A variable set with a trailing "/" names the same folder.
    auto below = [](const char* root, const char* rest) {
        std::string path = root;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        // "/data//" gives "/data/cairn/"; a bare "/" is emptied first, so the result does not
        // start with two slashes.
        return (path == "/" ? std::string() : path) + rest;
    };
    const char* xdg = getenv("XDG_DATA_HOME");
    // A relative value is ignored and the next choice is tried.
    if (xdg && xdg[0] == '/') return below(xdg, "/cairn/");
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return below(home, "/.local/share/cairn/");
    return bundle_cpp::absoluteDirectory(".cairn-data");
}

std::string bundleDataName(const Bundle& bundle) {
    const Value& id = bundle.objectForInfoDictionaryKey("CFBundleIdentifier");
    if (id.getType() == Value::Type::STRING && bundle_cpp::usableFolderName(id.asString())) return id.asString();
    std::string path = bundle.bundlePath();
    while (!path.empty() && path.back() == '/') path.pop_back();
    // "/opt/games/foo" gives "foo". A bundle at the root leaves an empty path, where rfind's npos
    // plus 1 wraps to 0; the empty name is then refused and "default" is used.
    std::string name = path.substr(path.rfind('/') + 1);
    return bundle_cpp::usableFolderName(name) ? name : std::string("default");
}

std::string defaultAppDataDirectory(const Bundle& bundle) { return userDataHome() + bundleDataName(bundle) + "/"; }

// Answers the shared folder only while this bundle has no data folder of its own. Call it before
// documentsDirectory or cachesDirectory, which create that folder.
std::string sharedDataLeftBehind(const Bundle& bundle) {
    const std::string shared = userDataHome();
    if (bundle_cpp::exists(defaultAppDataDirectory(bundle))) return std::string();
    for (const char* entry : bundle_cpp::kSharedLayoutEntries)
        if (bundle_cpp::exists(shared + entry)) return shared;
    return std::string();
}

std::string appDataDirectory() {
    {
        std::lock_guard<std::mutex> lock(bundle_cpp::s_mutex);
        if (!bundle_cpp::s_dataDirectory.empty()) return bundle_cpp::s_dataDirectory;
    }
    // Bundle::main() takes the lock itself.
    const std::string fallback = defaultAppDataDirectory(Bundle::main());
    std::lock_guard<std::mutex> lock(bundle_cpp::s_mutex);
    // Tested again because setAppDataDirectory may have run while the lock was free; an explicit
    // choice wins. Once stored, the folder no longer follows a change of the main bundle.
    if (bundle_cpp::s_dataDirectory.empty()) bundle_cpp::s_dataDirectory = fallback;
    return bundle_cpp::s_dataDirectory;
}

std::string documentsDirectory() { return bundle_cpp::subdirectory("Documents/"); }
std::string cachesDirectory() { return bundle_cpp::subdirectory("Library/Caches/"); }

}  // namespace os
}  // namespace cairn

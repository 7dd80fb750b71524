#pragma once
// The application bundle and the per-app data directory on Linux. A bundle
// is a directory: "Info.plist", "src/main.lua" and the assets. Both folders
// are settings handed over by the shell at start (tests give temporary
// ones); until then the bundle is the current directory and the data
// directory is that bundle's folder under the user's data home.
#include <memory>
#include <string>

#include "base/Value.h"

namespace cairn {
namespace os {

class Bundle {
public:
    static const Bundle& main();
    // Holders keep the bundle they took alive after the main bundle changed.
    static std::shared_ptr<const Bundle> mainShared();
    // Switches the main bundle to another directory (relative paths are
    // taken from the current directory). Objects that took the old bundle
    // keep it; the file utilities take theirs when they are created.
    static void setMainBundlePath(const std::string& directory);

    // Absolute, ends with "/".
    const std::string& bundlePath() const { return _path; }

    // Full path of a resource (a file or a folder) below the bundle, or the
    // empty string when there is none. `type`, when not empty, is appended
    // after a "."; `directory` is relative to the bundle's top level. An
    // empty name stands for the directory itself.
    std::string pathForResource(const std::string& name, const std::string& type, const std::string& directory) const;

    // Info.plist of the bundle, read on first use; empty when it is missing
    // or unreadable.
    const ValueMap& infoDictionary() const;
    // A key of Info.plist, or Value::Null.
    const Value& objectForInfoDictionaryKey(const std::string& key) const;

    explicit Bundle(const std::string& path);

private:
    std::string _path;
    mutable bool _infoLoaded = false;
    mutable ValueMap _info;
};

// The per-app data directory (absolute, ends with "/"). The writable
// folder, the keychain item and user defaults live below it.
void setAppDataDirectory(const std::string& directory);
std::string appDataDirectory();
// "$XDG_DATA_HOME/cairn/" (else "$HOME/.local/share/cairn/", else
// ".cairn-data/" in the current directory): each bundle has a folder here,
// as each application has its own sandbox on the phone.
std::string userDataHome();
// The bundle's folder name there: its CFBundleIdentifier, else the name of
// the bundle's own folder ("default" when neither makes a folder name).
std::string bundleDataName(const Bundle& bundle);
// The data directory of a bundle run without one given.
std::string defaultAppDataDirectory(const Bundle& bundle);
// Earlier shells kept one data directory, the data home itself, for every
// bundle. When that data is still there and the bundle has no folder of its
// own yet, the data home's path; else "". Nothing moves it: it may have been
// any bundle's.
std::string sharedDataLeftBehind(const Bundle& bundle);
// "Documents/" below the data directory, created on demand: the platform's
// writable folder.
std::string documentsDirectory();
// "Library/Caches/" below the data directory, created on demand.
std::string cachesDirectory();

}  // namespace os
}  // namespace cairn

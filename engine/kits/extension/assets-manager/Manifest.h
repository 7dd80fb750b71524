#pragma once
// One parsed hot-update manifest: the content version and every updatable
// asset with its digest. The same format serves the small version file (the
// version keys only) and the project manifest (version keys, assets, package
// URL, search paths); the update in progress is recorded in it too, each
// asset's download state written back so an interrupted update can resume.
#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/JsonDocument.h"
#include "base/Ref.h"

namespace cairn {

class FileUtils;

namespace extension {

enum AssetDownloadState : int {
    NOT_STARTED = 0,
    DOWNLOADING = 1,
    DOWNLOADED = 2,
    NO_STATE = 3,  // the file records nothing for the asset
};

enum AssetDiffKind : int {
    ASSET_ADDED = 0,
    ASSET_REMOVED = 1,
    ASSET_CHANGED = 2,
};

struct ManifestAsset {
    std::string md5;   // compared as text, byte for byte
    std::string path;  // relative to the package base and to the root path
    bool compressed = false;
    float size = 0;
    int downloadState = NO_STATE;
};

struct ManifestAssetDiff {
    ManifestAsset asset;
    AssetDiffKind kind = ASSET_ADDED;
};

struct AssetDownloadUnit {
    std::string url;
    std::string storagePath;
    std::string assetId;  // the asset's key; also the download's identifier
    float size = 0;
    std::string md5;
};

using AssetDownloadUnits = std::unordered_map<std::string, AssetDownloadUnit>;

// Orders two version texts: >= 0 when the first is greater or equal.
using VersionCompareHandle = std::function<int(const std::string& versionA, const std::string& versionB)>;

// Version order without a handle: up to four dot-separated integers, as
// "%d.%d.%d.%d" would read them (missing ones are 0; empty or blank text is
// 0.0.0.0), but with digits of any length compared exactly instead of
// overflowing; text whose first number does not read is ordered by strcmp.
// True when `a` is greater than or equal to `b`.
bool versionGreaterOrEqual(const std::string& a, const std::string& b);

// True for a relative path that stays below its base: not absolute and no
// ".." component ("/" and "\" both separate components).
bool isSafeRelativePath(const std::string& path);

class Manifest : public Ref {
public:
    // Parses the file as a project manifest when `path` is not empty.
    explicit Manifest(const std::string& path = "");
    ~Manifest() override;

    bool isVersionLoaded() const { return _versionLoaded; }
    bool isLoaded() const { return _loaded; }
    const std::string& getVersion() const { return _version; }
    const std::string& getPackageUrl() const { return _packageUrl; }
    const std::string& getManifestFileUrl() const { return _remoteManifestUrl; }
    const std::string& getVersionFileUrl() const { return _remoteVersionUrl; }
    const std::string& getEngineVersion() const { return _engineVersion; }
    const std::vector<std::string>& getGroups() const { return _groups; }
    const std::unordered_map<std::string, std::string>& getGroupVersions() const { return _groupVersions; }
    const std::string& getRootPath() const { return _rootPath; }

    // The root path, then the manifest's own paths (last to first) below it.
    std::vector<std::string> getSearchPaths() const;
    const std::unordered_map<std::string, ManifestAsset>& getAssetEntries() const { return _assets; }

    void setRootPath(const std::string& path) { _rootPath = path; }

    // Both start by forgetting what the previous load read (the document,
    // package URL and root path survive). A missing or empty file, a parse
    // error or a root that is not an object leaves the manifest unloaded.
    // A project manifest whose asset or search paths are absolute or climb
    // out with ".." is refused whole (logged) and leaves it unloaded too:
    // those paths become file names under the storage folder.
    void parseVersionFile(const std::string& path);
    void parseManifestFile(const std::string& path);

    bool sameVersion(const Manifest* other) const;
    // True when this version is greater than or equal to the other's.
    bool compareVersions(const Manifest* other, const VersionCompareHandle& handle = nullptr) const;
    std::unordered_map<std::string, ManifestAssetDiff> diffAssets(const Manifest* other) const;

    // Adds a unit for every asset not yet downloaded; keys already in
    // `units` are kept.
    void collectResumeUnits(AssetDownloadUnits& units, const std::string& baseUrl) const;
    // Puts the manifest's paths and its root path in front of the file
    // utilities' search paths.
    void applySearchPaths() const;

    // Records the state in the asset list and in the document, so the next
    // `writeToFile` carries it. Unknown keys change nothing.
    void setAssetState(const std::string& key, int state);
    // The document as last parsed (with recorded states), pretty-printed,
    // replacing the file in one step. False (logged) when it cannot be
    // written; the old file is then untouched.
    bool writeToFile(const std::string& path) const;
    // The bytes `writeToFile` writes.
    std::string serialize() const;

private:
    // Resets what the last load read, then parses the file into `fresh`;
    // false when nothing usable was read.
    bool loadDocument(const std::string& path, cairn::JsonDocument& fresh);
    void readVersionKeys();
    void readManifestKeys();
    // Logs and returns false when an asset or search path is unsafe.
    bool pathsAreSafe(const rapidjson::Value& root, const std::string& file) const;
    // A search path of the file as a folder of the root, ending with '/'.
    std::string searchPathUnderRoot(const std::string& path) const;

    bool _versionLoaded = false;
    bool _loaded = false;
    FileUtils* _fileUtils = nullptr;
    std::string _rootPath;
    std::string _packageUrl;
    std::string _remoteManifestUrl;
    std::string _remoteVersionUrl;
    std::string _version;
    std::vector<std::string> _groups;
    std::unordered_map<std::string, std::string> _groupVersions;
    std::string _engineVersion;
    std::unordered_map<std::string, ManifestAsset> _assets;
    std::vector<std::string> _searchPaths;
    cairn::JsonDocument _json;
};

}  // namespace extension
}  // namespace cairn

/*
 * Reads hot-update manifests from JSON, compares them and records download progress back into the
 * same document. Both parse methods go through loadDocument, which drops earlier results and
 * parses into a separate document; that one is swapped into _json before the key readers copy its
 * values into plain fields. Comparing, diffing and collecting work on those fields alone, while
 * serialize and writeToFile work on _json, so setAssetState has to change both. Version texts are
 * ordered digit by digit, without conversion to integers.
 */
#include "extension/assets-manager/Manifest.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/AtomicFile.h"
#include "base/JsonDocument.h"
#include "base/JsonParse.h"
#include "base/Log.h"
#include "files/FileUtils.h"

namespace cairn {
namespace extension {

namespace {

// Takes the length from the value, so a string with an embedded NUL is not cut short. The value
// must be a string.
std::string text(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

// Null when the name is absent; with duplicate names the first one wins. The value must be a JSON
// object, which callers check beforehand, and the pointer is good only while the document stays
// unchanged.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Leaves `out` untouched when the member is missing or not a string, so a default set by the
// caller survives.
bool stringMember(const rapidjson::Value& object, const char* name, std::string& out) {
    const rapidjson::Value* v = member(object, name);
    if (!v || !v->IsString()) return false;
    out = text(*v);
    return true;
}

// One integer of a version text as "%d" reads it: blanks, a sign, digits.
// Kept as sign and digits without leading zeros, so any length compares.
struct VersionNumber {
    bool negative = false;
    std::string digits;  // empty for zero
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Advances `i` and fills `out` only on success. "+007" gives the digits "7"; a lone sign gives
// false.
bool readNumber(const std::string& s, size_t& i, VersionNumber& out) {
    size_t j = i;
    bool negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
    if (j >= s.size() || !isDigit(s[j])) return false;
    while (j < s.size() && s[j] == '0') ++j;
    size_t start = j;
    while (j < s.size() && isDigit(s[j])) ++j;
    out.digits = s.substr(start, j - start);
    // "-0" and "0" become the same value, so compareNumbers can let the sign alone decide when
    // signs differ.
    out.negative = negative && !out.digits.empty();
    i = j;
    return true;
}

// Returns what sscanf would: -1 for empty or blank text, else the count of
// numbers read (0 to 4).
int scanVersion(const std::string& s, VersionNumber (&parts)[4]) {
    size_t i = 0;
    for (int n = 0; n < 4; ++n) {
        if (n > 0) {
            // Anything but a dot ends the scan: "1.2rc.3" yields 2 numbers and the last 3 is never
            // reached. Parts not read keep their default, which is zero.
            if (i >= s.size() || s[i] != '.') return n;
            ++i;
        }
        while (i < s.size() && isBlank(s[i])) ++i;
        // Text that ends after a dot keeps what came before: "1." returns 1. Only blank text as a
        // whole gives -1.
        if (i >= s.size()) return n == 0 ? -1 : n;
        if (!readNumber(s, i, parts[n])) return n;
    }
    return 4;
}

// Without leading zeros, the longer digit string is the larger number, and equal lengths compare
// as text: "10" beats "9" by length. For two negatives the result is flipped, so -12 sorts below
// -3.
int compareNumbers(const VersionNumber& a, const VersionNumber& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int magnitude = 0;
    if (a.digits.size() != b.digits.size())
        magnitude = a.digits.size() < b.digits.size() ? -1 : 1;
    else
        magnitude = a.digits.compare(b.digits) < 0 ? -1 : (a.digits == b.digits ? 0 : 1);
    return a.negative ? -magnitude : magnitude;
}

}  // namespace

bool versionGreaterOrEqual(const std::string& a, const std::string& b) {
    VersionNumber pa[4], pb[4];
    // One unreadable side is enough to compare both whole texts, as with "v1.0" against "1.0".
    // Blank text returns -1 rather than 0, so it goes on to the numeric comparison as four zeros.
    if (scanVersion(a, pa) == 0 || scanVersion(b, pb) == 0) return std::strcmp(a.c_str(), b.c_str()) >= 0;
    for (int i = 0; i < 4; ++i) {
        int c = compareNumbers(pa[i], pb[i]);
        if (c != 0) return c > 0;
    }
    return true;
}

// Tests whole components, so "a/../b" fails while "a..b/c" passes. An empty path passes too; as a
// search path it stands for the root itself.
bool isSafeRelativePath(const std::string& path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// A failed parse is not reported here; isLoaded() tells whether the file was accepted.
Manifest::Manifest(const std::string& path) : _fileUtils(FileUtils::getInstance()) {
    if (!path.empty()) parseManifestFile(path);
}

Manifest::~Manifest() = default;

// An empty search path is the root itself, not a folder named "" below it
// (which read as the root followed by a bare separator).
std::string Manifest::searchPathUnderRoot(const std::string& path) const {
    if (path.empty()) return _rootPath;
    return path.back() == '/' ? _rootPath + path : _rootPath + path + '/';
}

// For the root "/r/" and the listed paths "a" and "b/" the result is "/r/", "/r/b/", "/r/a/".
std::vector<std::string> Manifest::getSearchPaths() const {
    std::vector<std::string> out;
    out.push_back(_rootPath);
    for (auto it = _searchPaths.rbegin(); it != _searchPaths.rend(); ++it) out.push_back(searchPathUnderRoot(*it));
    return out;
}

// Works on `fresh` and leaves _json alone, so the caller decides whether the new document replaces
// the old one.
bool Manifest::loadDocument(const std::string& path, cairn::JsonDocument& fresh) {
    // The reset comes before the file is looked at, so a failed load cannot leave old values
    // behind. It is also what lets the key readers skip absent members: those fields are already
    // empty.
    if (_versionLoaded || _loaded) {
        _groups.clear();
        _groupVersions.clear();
        _version.clear();
        _engineVersion.clear();
        _remoteManifestUrl.clear();
        _remoteVersionUrl.clear();
        _versionLoaded = false;
        // Assets and search paths are filled only by a project manifest, so after a version file
        // there is nothing to clear here.
        if (_loaded) {
            _assets.clear();
            _searchPaths.clear();
            _loaded = false;
        }
    }
    if (!_fileUtils || !_fileUtils->isFileExist(path)) return false;
    const std::string content = _fileUtils->getStringFromFile(_fileUtils->fullPathForFilename(path));
    if (content.empty()) return false;
    const std::string what = "Manifest: " + path;
    if (!cairn::parseJson(fresh, content, what.c_str())) return false;
    // Valid JSON may still be an array or a plain value, and the member lookups that follow need
    // an object.
    if (!fresh.IsObject()) {
        cairn::log("Manifest: the root of %s is not an object", path.c_str());
        return false;
    }
    return true;
}

void Manifest::readVersionKeys() {
    stringMember(_json, "remoteManifestUrl", _remoteManifestUrl);
    stringMember(_json, "remoteVersionUrl", _remoteVersionUrl);
    stringMember(_json, "version", _version);
    const rapidjson::Value* groups = member(_json, "groupVersions");
    if (groups && groups->IsObject()) {
        // _groups keeps the order of the file, which the map cannot, and sameVersion depends on
        // that order. A version that is not a string is stored as "0".
        for (auto it = groups->MemberBegin(); it != groups->MemberEnd(); ++it) {
            const std::string name = text(it->name);
            _groups.push_back(name);
            _groupVersions.emplace(name, it->value.IsString() ? text(it->value) : std::string("0"));
        }
    }
    stringMember(_json, "engineVersion", _engineVersion);
    _versionLoaded = true;
}

// Reads the version keys first, so a loaded manifest also counts as version-loaded.
void Manifest::readManifestKeys() {
    readVersionKeys();
    std::string packageUrl;
    // Without this key the package URL of an earlier load stays. A non-empty one gets a closing
    // slash: "pkg" becomes "pkg/".
    if (stringMember(_json, "packageUrl", packageUrl)) {
        _packageUrl = packageUrl;
        if (!_packageUrl.empty() && _packageUrl.back() != '/') _packageUrl += '/';
    }
    const rapidjson::Value* assets = member(_json, "assets");
    if (assets && assets->IsObject()) {
        for (auto it = assets->MemberBegin(); it != assets->MemberEnd(); ++it) {
            const std::string key = text(it->name);
            ManifestAsset a;
            // The key doubles as the path unless the entry has a "path" string of its own. Members
            // of the wrong type are skipped and keep the defaults of ManifestAsset.
            a.path = key;
            const rapidjson::Value& o = it->value;
            if (o.IsObject()) {
                stringMember(o, "md5", a.md5);
                stringMember(o, "path", a.path);
                const rapidjson::Value* v = member(o, "compressed");
                if (v && v->IsBool()) a.compressed = v->GetBool();
                v = member(o, "size");
                if (v && v->IsInt()) a.size = static_cast<float>(v->GetInt());
                v = member(o, "downloadState");
                if (v && v->IsInt()) a.downloadState = v->GetInt();
            }
            // With a repeated key emplace keeps the first entry, the same one that setAssetState
            // finds in the document.
            _assets.emplace(key, a);
        }
    }
    const rapidjson::Value* paths = member(_json, "searchPaths");
    if (paths && paths->IsArray()) {
        for (const auto& p : paths->GetArray())
            if (p.IsString()) _searchPaths.push_back(text(p));
    }
    _loaded = true;
}

// Must derive paths exactly as readManifestKeys does, with the key as fallback and "path"
// overriding it; otherwise the path checked would not be the path used. Change both together.
bool Manifest::pathsAreSafe(const rapidjson::Value& root, const std::string& file) const {
    const rapidjson::Value* assets = member(root, "assets");
    if (assets && assets->IsObject()) {
        for (auto it = assets->MemberBegin(); it != assets->MemberEnd(); ++it) {
            std::string path = text(it->name);
            if (it->value.IsObject()) stringMember(it->value, "path", path);
            if (!isSafeRelativePath(path)) {
                cairn::log("Manifest: refusing %s: asset path \"%s\" leaves the storage folder", file.c_str(),
                           path.c_str());
                return false;
            }
        }
    }
    const rapidjson::Value* paths = member(root, "searchPaths");
    if (paths && paths->IsArray()) {
        for (const auto& p : paths->GetArray()) {
            if (p.IsString() && !isSafeRelativePath(text(p))) {
                cairn::log("Manifest: refusing %s: search path \"%s\" leaves the storage folder", file.c_str(),
                           text(p).c_str());
                return false;
            }
        }
    }
    return true;
}

// Leaves the root path as it was, unlike parseManifestFile.
void Manifest::parseVersionFile(const std::string& path) {
    cairn::JsonDocument fresh;
    if (!loadDocument(path, fresh)) return;
    _json.Swap(fresh);
    readVersionKeys();
}

void Manifest::parseManifestFile(const std::string& path) {
    // Checked before it replaces the kept document, so a refused manifest
    // never reaches a later write-back.
    cairn::JsonDocument fresh;
    if (!loadDocument(path, fresh) || !pathsAreSafe(fresh, path)) return;
    _json.Swap(fresh);
    size_t slash = path.find_last_of("/\\");
    // "/data/up/project.manifest" sets the root to "/data/up/". The slash is kept because file
    // paths are appended to the root directly; a bare file name leaves the previous root in place.
    if (slash != std::string::npos) _rootPath = path.substr(0, slash + 1);
    readManifestKeys();
}

// Groups must match in order as well as in name and version. A null manifest is never the same.
bool Manifest::sameVersion(const Manifest* other) const {
    if (!other || _version != other->_version || _groups.size() != other->_groups.size()) return false;
    for (size_t i = 0; i < _groups.size(); ++i) {
        const std::string& name = _groups[i];
        if (name != other->_groups[i]) return false;
        auto mine = _groupVersions.find(name);
        auto theirs = other->_groupVersions.find(name);
        if (mine == _groupVersions.end() || theirs == other->_groupVersions.end() || mine->second != theirs->second)
            return false;
    }
    return true;
}

bool Manifest::compareVersions(const Manifest* other, const VersionCompareHandle& handle) const {
    const std::string otherVersion = other ? other->_version : std::string();
    if (handle) return handle(_version, otherVersion) >= 0;
    return versionGreaterOrEqual(_version, otherVersion);
}

// Describes the way from this manifest to the other: added and changed entries carry the other's
// asset, removed ones carry this one's. Only the digest decides a change, so a differing path or
// size alone is not reported. A null manifest gives an empty result.
std::unordered_map<std::string, ManifestAssetDiff> Manifest::diffAssets(const Manifest* other) const {
    std::unordered_map<std::string, ManifestAssetDiff> diff;
    if (!other) return diff;
    for (const auto& [key, asset] : _assets) {
        auto it = other->_assets.find(key);
        if (it == other->_assets.end())
            diff.emplace(key, ManifestAssetDiff{asset, ASSET_REMOVED});
        else if (asset.md5 != it->second.md5)
            diff.emplace(key, ManifestAssetDiff{it->second, ASSET_CHANGED});
    }
    for (const auto& [key, asset] : other->_assets)
        if (_assets.find(key) == _assets.end()) diff.emplace(key, ManifestAssetDiff{asset, ASSET_ADDED});
    return diff;
}

void Manifest::collectResumeUnits(AssetDownloadUnits& units, const std::string& baseUrl) const {
    for (const auto& [key, asset] : _assets) {
        // An asset marked DOWNLOADING is collected again, as is one with no recorded state.
        if (asset.downloadState == DOWNLOADED) continue;
        AssetDownloadUnit u;
        u.url = baseUrl + "/" + asset.path;
        // No separator is inserted, so a root given through setRootPath has to end with one.
        u.storagePath = _rootPath + asset.path;
        u.assetId = key;
        u.size = asset.size;
        u.md5 = asset.md5;
        units.emplace(key, u);
    }
}

void Manifest::applySearchPaths() const {
    if (!_fileUtils) return;
    std::vector<std::string> paths = _fileUtils->getSearchPaths();
    bool changed = false;
    if (std::find(paths.begin(), paths.end(), _rootPath) == paths.end()) {
        paths.insert(paths.begin(), _rootPath);
        changed = true;
    }
    // Each path goes to the very front, so walking backwards leaves the first listed one foremost:
    // "a" and "b" end up as a, b, then the root if it was just added. A root already present keeps
    // its position.
    for (auto it = _searchPaths.rbegin(); it != _searchPaths.rend(); ++it) {
        paths.insert(paths.begin(), searchPathUnderRoot(*it));
        changed = true;
    }
    if (changed) _fileUtils->setSearchPaths(paths);
}

void Manifest::setAssetState(const std::string& key, int state) {
    auto found = _assets.find(key);
    if (found == _assets.end()) return;
    found->second.downloadState = state;
    // The document is null until a first load succeeds, and FindMember needs an object.
    if (!_json.IsObject()) return;
    auto assets = _json.FindMember("assets");
    if (assets == _json.MemberEnd() || !assets->value.IsObject()) return;
    // Refers to the characters of `key` without copying them, which suffices for a lookup that
    // ends before `key` does.
    rapidjson::Value name(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    auto entry = assets->value.FindMember(name);
    if (entry == assets->value.MemberEnd() || !entry->value.IsObject()) return;
    // A "downloadState" of another type is overwritten rather than joined by
    // a second member: readers take the first, and the state would be lost.
    auto current = entry->value.FindMember("downloadState");
    if (current != entry->value.MemberEnd())
        current->value.SetInt(state);
    else
        entry->value.AddMember("downloadState", rapidjson::Value(state), _json.GetAllocator());
}

std::string Manifest::serialize() const {
    cairn::JsonStringBuffer buffer;
    cairn::JsonPrettyWriter<cairn::JsonStringBuffer> writer(buffer);
    _json.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool Manifest::writeToFile(const std::string& path) const {
    const std::string bytes = serialize();
    if (!os::writeFileAtomically(path, bytes.data(), bytes.size(), 0644)) {
        cairn::log("Manifest: writing %s failed (%s)", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace extension
}  // namespace cairn

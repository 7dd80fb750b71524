#include "files/FileUtils.h"

#include <dirent.h>
#include <errno.h>
#include <ftw.h>
#include <minizip/unzip.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/PropertyList.h"
#include "base/ZipUtils.h"
#include "files/Decrypt.h"
#include "files/FileUtilsLinux.h"

namespace cairn {

namespace fileutils_cpp {

// Longest path the listings build; longer ones end the listing.
constexpr size_t kMaxPath = 4096;
constexpr size_t kMaxEntryName = 256;

bool endsWithSlash(const std::string& s) { return !s.empty() && s.back() == '/'; }

std::string withSlash(const std::string& s) {
    if (s.empty() || s.back() == '/') return s;
    return s + '/';
}

// A search path or resolution folder longer than any path the system
// opens can name no file; kept, it would only make every lookup build
// paths of its length.
bool usablePart(const std::string& part, const char* what) {
    if (part.size() < kMaxPath) return true;
    log("FileUtils: a %s of %zu bytes names no file; not added", what, part.size());
    return false;
}

// Writes all of `size` bytes and closes the file; false when any of it did
// not reach the file.
bool writeAllAndClose(FILE* fp, const void* bytes, size_t size) {
    bool ok = true;
    if (size > 0) ok = fwrite(bytes, size, 1, fp) == 1;
    if (fclose(fp) != 0) ok = false;
    return ok;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    int rv = remove(path);
    if (rv != 0) cairn::log("Fail to remove: %s (%s)", path, strerror(errno));
    return rv;
}

}  // namespace fileutils_cpp

const char* const FileUtils::kStoreMarker = "kwoDecrypt-";
FileUtils* FileUtils::s_sharedFileUtils = nullptr;

void ResizableBufferAdapter<Data>::resize(size_t size) {
    if (static_cast<size_t>(_buffer->getSize()) == size) return;
    if (size == 0) {
        _buffer->clear();
        return;
    }
    int64_t oldSize = 0;
    unsigned char* old = _buffer->takeBuffer(&oldSize);
    void* grown = realloc(old, size);
    if (!grown) {
        _buffer->fastSet(old, oldSize);
        return;
    }
    _buffer->fastSet(static_cast<unsigned char*>(grown), static_cast<int64_t>(size));
}

FileUtils* FileUtils::getInstance() {
    if (!s_sharedFileUtils) {
        FileUtils* created = new (std::nothrow) FileUtilsLinux();
        if (!created) return nullptr;
        if (!created->init()) {
            delete created;
            return nullptr;
        }
        s_sharedFileUtils = created;
    }
    return s_sharedFileUtils;
}

void FileUtils::destroyInstance() {
    if (!s_sharedFileUtils) return;
    s_sharedFileUtils->closeAsyncGate();
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

void FileUtils::closeAsyncGate() const {
    std::unique_lock<std::mutex> lock(_asyncGate->mutex);
    _asyncGate->open = false;
    _asyncGate->idle.wait(lock, [this] { return _asyncGate->running == 0; });
}

bool FileUtils::isContainedRelativePath(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

FileUtils::FileUtils() = default;
// An instance deleted without destroyInstance still must not leave its
// queued operations running on freed memory.
FileUtils::~FileUtils() { closeAsyncGate(); }

bool FileUtils::init() {
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(_resolutionMutex);
    _fullPathCache.clear();
}

// ---------------------------------------------------------------- readers

namespace fileutils_cpp {

// The shared tail of the two whole-file readers: the status must be OK (a
// short read is a failure, not content), then the cipher step.
template <typename T>
T readWhole(const FileUtils* self, const std::string& filename, T empty) {
    T raw;
    ResizableBufferAdapter<T> adapter(&raw);
    if (self->getContents(filename, &adapter) != FileUtils::Status::OK) return empty;
    return raw;
}

}  // namespace fileutils_cpp

// A relative name is resolved first, so that a name only the packed store
// holds is read from the store rather than failing to open.
std::string FileUtils::readablePath(const std::string& filename) const {
    if (filename.empty() || isAbsolutePath(filename) || isStoreName(filename)) return filename;
    const FileUtils* resolver = s_sharedFileUtils ? s_sharedFileUtils : this;
    return resolver->fullPathForFilename(filename);
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    const std::string filename = readablePath(name);
    if (isStoreName(filename)) {
        Data stored = Decrypt::getInstance()->getFileData(filename, false);
        if (stored.isNull()) return std::string();
        return std::string(reinterpret_cast<const char*>(stored.getBytes()), static_cast<size_t>(stored.getSize()));
    }
    std::string raw = fileutils_cpp::readWhole(this, filename, std::string());
    Data plain;
    if (Decrypt::decipherIfSigned(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), &plain)) {
        if (plain.isNull()) return std::string();
        return std::string(reinterpret_cast<const char*>(plain.getBytes()), static_cast<size_t>(plain.getSize()));
    }
    return raw;
}

Data FileUtils::getDataFromFile(const std::string& name) const {
    const std::string filename = readablePath(name);
    if (isStoreName(filename)) return Decrypt::getInstance()->getFileData(filename, false);
    Data raw = fileutils_cpp::readWhole(this, filename, Data());
    Data plain;
    if (Decrypt::decipherIfSigned(raw.getBytes(), static_cast<size_t>(raw.getSize()), &plain)) return plain;
    return raw;
}

unsigned char* FileUtils::getOffsetData(const std::string&, int, int) const { return nullptr; }

FileUtils::Status FileUtils::getContents(const std::string& filename, ResizableBuffer* buffer) const {
    if (filename.empty()) return Status::NotExists;
    const FileUtils* resolver = s_sharedFileUtils ? s_sharedFileUtils : this;
    std::string fullPath = resolver->fullPathForFilename(filename);
    if (fullPath.empty()) return Status::NotExists;

    // The main thread reads whole files: what would keep it waiting (a
    // FIFO, a device) is refused.
    FILE* fp = os::fopenForReading(getSuitableFOpen(fullPath), "FileUtils");
    if (!fp) return Status::OpenFailed;

    const int64_t known = os::wholeFileSize(fileno(fp), fullPath, "FileUtils");
    if (known < 0) {
        const bool tooLarge = errno == EFBIG;
        fclose(fp);
        return tooLarge ? Status::TooLarge : Status::ReadFailed;
    }
    size_t size = static_cast<size_t>(known);
    try {
        buffer->resize(size);
    } catch (const std::exception&) {
        fclose(fp);
        return Status::TooLarge;
    }
    if (buffer->size() != size) {
        fclose(fp);
        return Status::TooLarge;
    }
    size_t got = size > 0 ? fread(buffer->buffer(), 1, size, fp) : 0;
    fclose(fp);
    if (got < size) {
        buffer->resize(got);
        return Status::ReadFailed;
    }
    return Status::OK;
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char*, int64_t* size) const {
    if (size) *size = 0;
    Data data;
    ResizableBufferAdapter<Data> adapter(&data);
    if (getContents(filename, &adapter) != Status::OK) return nullptr;
    return data.takeBuffer(size);
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             int64_t* size) const {
    if (size) *size = 0;
    if (zipFilePath.empty()) return nullptr;
    unzFile zip = openZipArchive(getSuitableFOpen(zipFilePath), "FileUtils");
    if (!zip) return nullptr;

    unsigned char* buffer = nullptr;
    do {
        // 1: case-sensitive match of the entry name.
        if (unzLocateFile(zip, filename.c_str(), 1) != UNZ_OK) break;
        char entryName[260];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, entryName, sizeof(entryName), nullptr, 0, nullptr, 0) != UNZ_OK) break;
        if (unzOpenCurrentFile(zip) != UNZ_OK) break;
        buffer = static_cast<unsigned char*>(malloc(info.uncompressed_size > 0 ? info.uncompressed_size : 1));
        bool complete = false;
        if (buffer) {
            // A damaged entry inflates to fewer bytes than its header says
            // (or fails its checksum at the end): that is no content.
            int got = info.uncompressed_size > 0
                          ? unzReadCurrentFile(zip, buffer, static_cast<unsigned>(info.uncompressed_size))
                          : 0;
            complete = got >= 0 && static_cast<uLong>(got) == info.uncompressed_size;
        }
        if (unzCloseCurrentFile(zip) != UNZ_OK) complete = false;
        if (!complete) {
            cairn::log("FileUtils: zip entry %s of %s could not be read completely", filename.c_str(),
                       zipFilePath.c_str());
            free(buffer);
            buffer = nullptr;
            break;
        }
        if (size) *size = static_cast<int64_t>(info.uncompressed_size);
    } while (false);
    unzClose(zip);
    return buffer;
}

// ------------------------------------------------------------- resolution

std::string FileUtils::newFilenameLocked(const std::string& filename) const {
    auto it = _filenameLookupDict.find(filename);
    if (it == _filenameLookupDict.end()) return filename;
    return it->second.asString();
}

std::string FileUtils::getNewFilename(const std::string& filename) const {
    std::lock_guard<std::mutex> lock(_resolutionMutex);
    return newFilenameLocked(filename);
}

std::string FileUtils::resolveLocked(const std::string& filename) const {
    if (filename.empty() || filename.size() >= fileutils_cpp::kMaxPath) return std::string();
    if (isAbsolutePath(filename)) return filename;
    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) return cached->second;

    const std::string newName = newFilenameLocked(filename);
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string full = getPathForFilename(newName, resolution, searchPath);
            if (!full.empty()) {
                _fullPathCache.emplace(filename, full);
                return full;
            }
        }
    }
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    if (isAbsolutePath(filename)) return filename;
    {
        std::lock_guard<std::mutex> lock(_resolutionMutex);
        std::string found = resolveLocked(filename);
        if (!found.empty()) return found;
    }
    // Asked without the lock: the store's first use loads its index, which
    // resolves names through here again.
    std::string stored = Decrypt::getInstance()->getFileFullPath(filename);
    if (!stored.empty()) {
        std::lock_guard<std::mutex> lock(_resolutionMutex);
        _fullPathCache.emplace(filename, stored);
        return stored;
    }
    (void)isPopupNotify();
    return std::string();
}

std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const {
    std::string file = filename;
    std::string filePath;
    size_t slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        filePath = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    std::string directory = searchPath;
    directory += filePath;
    directory += resolutionDirectory;
    return getFullPathForDirectoryAndFilename(directory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const {
    std::string path = directory;
    if (!directory.empty() && directory.back() != '/') path += '/';
    path += filename;
    if (!isFileExistInternal(path)) return std::string();
    return path;
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) const {
    size_t slash = relativeFile.find_last_of('/');
    std::string base = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return base + getNewFilename(filename);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    std::lock_guard<std::mutex> lock(_resolutionMutex);
    if (searchResolutionsOrder == _searchResolutionsOrderArray) return;
    const std::vector<std::string> given = searchResolutionsOrder;  // may alias the stored list
    _fullPathCache.clear();
    _searchResolutionsOrderArray.clear();
    bool hasEmpty = false;
    for (const auto& order : given) {
        if (!fileutils_cpp::usablePart(order, "resolution folder")) continue;
        if (order.empty()) hasEmpty = true;
        _searchResolutionsOrderArray.push_back(fileutils_cpp::withSlash(order));
    }
    if (!hasEmpty) _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    if (!fileutils_cpp::usablePart(order, "resolution folder")) return;
    std::lock_guard<std::mutex> lock(_resolutionMutex);
    std::string entry = fileutils_cpp::withSlash(order);
    if (front)
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), entry);
    else
        _searchResolutionsOrderArray.push_back(entry);
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const { return _searchResolutionsOrderArray; }

void FileUtils::setSearchPathsLocked(const std::vector<std::string>& searchPaths) {
    if (&searchPaths != &_originalSearchPaths) _originalSearchPaths = searchPaths;
    _fullPathCache.clear();
    _searchPathArray.clear();
    bool rootPresent = false;
    for (const auto& path : _originalSearchPaths) {
        if (!fileutils_cpp::usablePart(path, "search path")) continue;
        std::string prefix;
        if (!isAbsolutePath(path)) prefix = _defaultResRootPath;
        std::string entry = prefix + path;
        if (!path.empty() && !fileutils_cpp::endsWithSlash(path)) entry += '/';
        if (path == _defaultResRootPath) rootPresent = true;
        _searchPathArray.push_back(entry);
    }
    if (!rootPresent) _searchPathArray.push_back(_defaultResRootPath);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    std::lock_guard<std::mutex> lock(_resolutionMutex);
    setSearchPathsLocked(searchPaths);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (!fileutils_cpp::usablePart(path, "search path")) return;
    std::lock_guard<std::mutex> lock(_resolutionMutex);
    std::string prefix;
    if (!isAbsolutePath(path)) prefix = _defaultResRootPath;
    std::string entry = fileutils_cpp::withSlash(prefix + path);
    if (front) {
        _originalSearchPaths.insert(_originalSearchPaths.begin(), path);
        _searchPathArray.insert(_searchPathArray.begin(), entry);
    } else {
        _originalSearchPaths.push_back(path);
        _searchPathArray.push_back(entry);
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return _searchPathArray; }
const std::vector<std::string>& FileUtils::getOriginalSearchPaths() const { return _originalSearchPaths; }

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_resolutionMutex);
    std::string stored = fileutils_cpp::withSlash(path);
    if (path == _defaultResRootPath || stored == _defaultResRootPath) return;
    _fullPathCache.clear();
    _defaultResRootPath = stored;
    setSearchPathsLocked(_originalSearchPaths);
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    std::lock_guard<std::mutex> lock(_resolutionMutex);
    _fullPathCache.clear();
    if (&filenameLookupDict != &_filenameLookupDict) _filenameLookupDict = filenameLookupDict;
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    const FileUtils* reader = s_sharedFileUtils ? s_sharedFileUtils : this;
    ValueMap dict = reader->getValueMapFromFile(fullPath);
    if (dict.empty()) return;
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) return;
    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) return;
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setWritablePath(const std::string& writablePath) { _writablePath = writablePath; }

namespace fileutils_cpp {
bool s_popupNotify = true;
}

void FileUtils::setPopupNotify(bool notify) { fileutils_cpp::s_popupNotify = notify; }
bool FileUtils::isPopupNotify() const { return fileutils_cpp::s_popupNotify; }

// ----------------------------------------------------------- plist hooks

ValueMap FileUtils::getValueMapFromFile(const std::string&) const { return ValueMap(); }
ValueMap FileUtils::getValueMapFromData(const char*, int) const { return ValueMap(); }
bool FileUtils::writeToFile(const ValueMap&, const std::string&) const { return false; }
ValueVector FileUtils::getValueVectorFromFile(const std::string&) const { return ValueVector(); }
// The caller's dictionary stays as it is (it may be a shared constant); the
// NONE entries are dropped from the copy that is written.
bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const {
    ValueMap compacted = dict;
    valueMapCompact(compacted);
    return os::plist::writeXmlFile(Value(std::move(compacted)), fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) const {
    return os::plist::writeXmlFile(Value(vecData), fullPath);
}

void FileUtils::valueMapCompact(ValueMap&) const {}
void FileUtils::valueVectorCompact(ValueVector&) const {}

// ----------------------------------------------------------------- writers

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath) const {
    FILE* fp = os::fopenForWriting(getSuitableFOpen(fullPath), "FileUtils");
    if (!fp) return false;
    if (!fileutils_cpp::writeAllAndClose(fp, dataStr.data(), dataStr.size())) {
        cairn::log("FileUtils: writing %s failed (%s)", fullPath.c_str(), strerror(errno));
        return false;
    }
    return true;
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const {
    FILE* fp = os::fopenForWriting(getSuitableFOpen(fullPath), "FileUtils");
    if (!fp) return false;
    size_t size = data.getSize() > 0 ? static_cast<size_t>(data.getSize()) : 0;
    if (!fileutils_cpp::writeAllAndClose(fp, data.getBytes(), size)) {
        cairn::log("FileUtils: writing %s failed (%s)", fullPath.c_str(), strerror(errno));
        return false;
    }
    return true;
}

std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const { return filenameUtf8; }

// ------------------------------------------------------------ file system

bool FileUtils::isFileExist(const std::string& filename) const {
    if (isAbsolutePath(filename)) return isFileExistInternal(filename);
    return !fullPathForFilename(filename).empty();
}

std::string FileUtils::getFileExtension(const std::string& filePath) const {
    size_t dot = filePath.find_last_of('.');
    if (dot == std::string::npos) return std::string();
    std::string ext = filePath.substr(dot);
    for (auto& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const {
    struct stat st;
    return stat(dirPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (isAbsolutePath(dirPath)) return isDirectoryExistInternal(dirPath);
    std::lock_guard<std::mutex> lock(_resolutionMutex);
    auto cached = _fullPathCache.find(dirPath);
    if (cached != _fullPathCache.end()) return isDirectoryExistInternal(cached->second);
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string candidate = searchPath + dirPath;
            // A resolution directory is a folder of its own below the
            // named one, even when the name lacks the trailing "/".
            if (!resolution.empty()) candidate = fileutils_cpp::withSlash(candidate) + resolution;
            std::string full = resolveLocked(candidate);
            if (!full.empty() && isDirectoryExistInternal(full)) {
                _fullPathCache.emplace(dirPath, full);
                return true;
            }
        }
    }
    return false;
}

bool FileUtils::createDirectoryPortable(const std::string& dirPath) const {
    if (isDirectoryExist(dirPath)) return true;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < dirPath.size()) {
        size_t sep = dirPath.find_first_of("/\\", start);
        if (sep == std::string::npos) {
            parts.push_back(dirPath.substr(start));
            break;
        }
        parts.push_back(dirPath.substr(start, sep + 1 - start));
        start = sep + 1;
    }
    std::string prefix;
    for (const auto& part : parts) {
        prefix += part;
        DIR* dir = opendir(prefix.c_str());
        if (dir) {
            closedir(dir);
            continue;
        }
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool FileUtils::createDirectory(const std::string& dirPath) const { return createDirectoryPortable(dirPath); }

bool FileUtils::removeDirectory(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    return nftw(dirPath.c_str(), fileutils_cpp::removeEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& filepath) const { return remove(filepath.c_str()) == 0; }

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name) const {
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) const {
    return rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

int64_t FileUtils::getFileSize(const std::string& filepath) const {
    std::string path = filepath;
    if (!isAbsolutePath(path)) {
        path = fullPathForFilename(path);
        if (path.empty()) return 0;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

void FileUtils::listFilesInto(const std::string& dirPath, std::vector<std::string>* files, bool recursive) const {
    std::string path = dirPath;
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    if (path.size() >= fileutils_cpp::kMaxPath) return;
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    while (struct dirent* entry = readdir(dir)) {
        size_t nameLength = strlen(entry->d_name);
        if (recursive && (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)) continue;
        if (nameLength >= fileutils_cpp::kMaxEntryName) break;
        if (path.size() + 1 + nameLength >= fileutils_cpp::kMaxPath) break;
        std::string full = path + "/" + entry->d_name;
        struct stat st;
        if (stat(full.c_str(), &st) != 0) break;
        if (S_ISDIR(st.st_mode)) {
            full += '/';
            files->push_back(full);
            if (recursive) listFilesInto(full, files, true);
        } else {
            files->push_back(full);
        }
    }
    closedir(dir);
}

std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) const {
    std::vector<std::string> files;
    std::string full = fullPathForFilename(dirPath);
    if (full.empty() || !isDirectoryExist(full)) return files;
    listFilesInto(full, &files, false);
    return files;
}

void FileUtils::listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const {
    if (!files) return;
    std::string full = fullPathForFilename(dirPath);
    if (full.empty() || !isDirectoryExist(full)) return;
    listFilesInto(full, files, true);
}

}  // namespace cairn

#pragma once
// The one gateway from a resource name to a file: search paths and
// resolution directories, the lookup dictionary and the full-path cache,
// whole-file readers (with the packed store and the resource cipher),
// writers, folder operations and their asynchronous forms.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/Data.h"
#include "base/Value.h"

namespace cairn {

// Destination of a whole-file read.
class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    virtual void resize(size_t size) = 0;
    virtual void* buffer() const = 0;
    // What the buffer holds after the last resize; lets the reader notice a
    // resize that could not be honoured before it writes into the buffer.
    virtual size_t size() const = 0;
};

template <typename T, typename Enable = void>
class ResizableBufferAdapter {};

template <typename CharT, typename Traits, typename Allocator>
class ResizableBufferAdapter<std::basic_string<CharT, Traits, Allocator>> : public ResizableBuffer {
    using BufferType = std::basic_string<CharT, Traits, Allocator>;
    BufferType* _buffer;

public:
    explicit ResizableBufferAdapter(BufferType* buffer) : _buffer(buffer) {}
    void resize(size_t size) override { _buffer->resize((size + sizeof(CharT) - 1) / sizeof(CharT)); }
    void* buffer() const override {
        // A zero-length string still has a valid first byte; hand out null
        // so readers treat it like an empty Data.
        if (_buffer->empty()) return nullptr;
        return &_buffer->front();
    }
    size_t size() const override { return _buffer->size() * sizeof(CharT); }
};

template <typename T, typename Allocator>
class ResizableBufferAdapter<std::vector<T, Allocator>> : public ResizableBuffer {
    using BufferType = std::vector<T, Allocator>;
    BufferType* _buffer;

public:
    explicit ResizableBufferAdapter(BufferType* buffer) : _buffer(buffer) {}
    void resize(size_t size) override { _buffer->resize((size + sizeof(T) - 1) / sizeof(T)); }
    void* buffer() const override {
        if (_buffer->empty()) return nullptr;
        return &_buffer->front();
    }
    size_t size() const override { return _buffer->size() * sizeof(T); }
};

template <>
class ResizableBufferAdapter<Data> : public ResizableBuffer {
    Data* _buffer;

public:
    explicit ResizableBufferAdapter(Data* buffer) : _buffer(buffer) {}
    void resize(size_t size) override;
    void* buffer() const override { return _buffer->getBytes(); }
    size_t size() const override { return static_cast<size_t>(_buffer->getSize()); }
};

class FileUtils {
public:
    // Result of getContents.
    enum class Status {
        OK = 0,
        NotExists = 1,   // empty name, or it resolves to nothing
        OpenFailed = 2,  // could not be opened, or a FIFO, device or socket (store names land here too)
        ReadFailed = 3,  // size unknown, or fewer bytes than its size arrived
        TooLarge = 4,    // past os::kWholeFileReadLimit (logged), or the destination could not grow to it
    };

    // Marker in front of the entry name of a packed resource; what
    // fullPathForFilename answers for a name only the packed store holds.
    static const char* const kStoreMarker;  // "kwoDecrypt-"
    static constexpr size_t kStoreMarkerLength = 11;
    static bool isStoreName(const std::string& name) { return name.compare(0, kStoreMarkerLength, kStoreMarker) == 0; }

    // The singleton; the platform class on first use. Null when its init
    // fails (a later call tries again).
    static FileUtils* getInstance();
    static void destroyInstance();

    // True when `name` is relative and none of its components is "..":
    // joined below a folder, it stays inside that folder. Names taken from
    // archives and pack indexes are checked with this before anything is
    // written under them.
    static bool isContainedRelativePath(const std::string& name);

    virtual ~FileUtils();

    virtual void purgeCachedEntries();
    // Requested name to full path, as resolved so far (the debug console
    // prints it). Main thread only.
    const std::unordered_map<std::string, std::string>& getFullPathCache() const { return _fullPathCache; }

    // Readers. Names are resolved along the search paths; store names are
    // read from the packed store; signed content is deciphered. A name that
    // resolves to a FIFO, a device or a socket opens nothing (logged): its
    // reads could keep the main thread waiting; nor is a file larger than
    // os::kWholeFileReadLimit read (`base/FileOpen.h`).
    virtual std::string getStringFromFile(const std::string& filename) const;
    virtual void getStringFromFile(const std::string& path, std::function<void(std::string)> callback) const;
    virtual Data getDataFromFile(const std::string& filename) const;
    virtual void getDataFromFile(const std::string& filename, std::function<void(Data)> callback) const;
    // Kept for callers of the older interface; always null.
    virtual unsigned char* getOffsetData(const std::string& filename, int offset, int size) const;
    virtual Status getContents(const std::string& filename, ResizableBuffer* buffer) const;
    // Raw bytes (no store, no cipher), released by the caller with free().
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, int64_t* size) const;
    // One entry of a zip archive (the archive path is used as given),
    // released by the caller with free().
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              int64_t* size) const;

    // Resolution. An absolute name comes back as given. A relative one is
    // looked up in the full-path cache, then (renamed through the lookup
    // dictionary) under every search path × every resolution directory,
    // search paths outermost, then in the packed store. Hits are cached;
    // misses never are, so a file that appears later is found. Empty when
    // nothing matches.
    virtual std::string fullPathForFilename(const std::string& filename) const;
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) const;
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    void addSearchPath(const std::string& path, bool front = false);
    virtual const std::vector<std::string>& getSearchPaths() const;
    virtual const std::vector<std::string>& getOriginalSearchPaths() const;
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return _defaultResRootPath; }

    // The writable folder: the override when set, else the platform's.
    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // Property lists (the platform class reads and writes them).
    virtual ValueMap getValueMapFromFile(const std::string& filename) const;
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize) const;
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath) const;

    // Writers take full paths. They answer true only when every byte
    // reached the file. A path that names anything but a regular file is
    // not written (logged): a FIFO's open or writes could keep the caller
    // waiting.
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath) const;
    virtual void writeStringToFile(std::string dataStr, const std::string& fullPath,
                                   std::function<void(bool)> callback) const;
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath) const;
    virtual void writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback) const;
    // Removes the NONE entries of `dict` (recursively) before writing.
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const;
    virtual void writeValueMapToFile(ValueMap dict, const std::string& fullPath,
                                     std::function<void(bool)> callback) const;
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) const;
    virtual void writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                        std::function<void(bool)> callback) const;

    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename) const;

    virtual bool isFileExist(const std::string& filename) const;
    virtual void isFileExist(const std::string& filename, std::function<void(bool)> callback) const;
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    virtual void isDirectoryExist(const std::string& dirPath, std::function<void(bool)> callback) const;
    virtual bool createDirectory(const std::string& dirPath) const;
    virtual void createDirectory(const std::string& dirPath, std::function<void(bool)> callback) const;
    virtual bool removeDirectory(const std::string& dirPath) const;
    virtual void removeDirectory(const std::string& dirPath, std::function<void(bool)> callback) const;
    virtual bool removeFile(const std::string& filepath) const;
    virtual void removeFile(const std::string& filepath, std::function<void(bool)> callback) const;
    // No separator is inserted: `path` ends with "/".
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name) const;
    virtual void renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                            std::function<void(bool)> callback) const;
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath) const;
    virtual void renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                            std::function<void(bool)> callback) const;
    // The size; 0 when a relative name resolves to nothing; -1 when the path
    // cannot be examined.
    virtual int64_t getFileSize(const std::string& filepath) const;
    virtual void getFileSize(const std::string& filepath, std::function<void(int64_t)> callback) const;
    virtual std::vector<std::string> listFiles(const std::string& dirPath) const;
    virtual void listFilesAsync(const std::string& dirPath,
                                std::function<void(std::vector<std::string>)> callback) const;
    virtual void listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const;
    virtual void listFilesRecursivelyAsync(const std::string& dirPath,
                                           std::function<void(std::vector<std::string>)> callback) const;

    virtual std::string getNewFilename(const std::string& filename) const;

protected:
    FileUtils();
    virtual bool init();

    virtual bool isFileExistInternal(const std::string& filePath) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;
    virtual void valueMapCompact(ValueMap& valueMap) const;
    virtual void valueVectorCompact(ValueVector& valueVector) const;

    // Runs `action` on the I/O queue of the task pool and hands its result to
    // `callback` on the main thread.
    template <typename Action, typename Callback>
    void performOperationOffthread(Action&& action, Callback&& callback) const;
    static void enqueueIOTask(std::function<void()> task);
    static void performInMainThread(std::function<void()> fn);

    // Queued operations run on the worker with `this`; the instance may be
    // destroyed while some are still queued. Closing the gate waits for the
    // ones already running, and those that start later are cancelled: their
    // callbacks receive the empty (failed) result.
    struct AsyncGate {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
        bool open = true;
    };
    void closeAsyncGate() const;
    std::shared_ptr<AsyncGate> _asyncGate = std::make_shared<AsyncGate>();

    // Resolution state. Used from the main thread, but the folder
    // operations that run on the I/O worker consult it as well, so it is
    // guarded; callers of the list getters stay on the main thread.
    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::vector<std::string> _originalSearchPaths;
    std::string _defaultResRootPath;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;
    mutable std::mutex _resolutionMutex;

    static FileUtils* s_sharedFileUtils;

private:
    std::string readablePath(const std::string& filename) const;
    std::string newFilenameLocked(const std::string& filename) const;
    // Cache, then every search path × resolution directory; no store.
    std::string resolveLocked(const std::string& filename) const;
    void setSearchPathsLocked(const std::vector<std::string>& searchPaths);
    bool createDirectoryPortable(const std::string& dirPath) const;
    void listFilesInto(const std::string& dirPath, std::vector<std::string>* files, bool recursive) const;
};

template <typename Action, typename Callback>
void FileUtils::performOperationOffthread(Action&& action, Callback&& callback) const {
    using Result = std::decay_t<decltype(action())>;
    enqueueIOTask([gate = _asyncGate, action = std::forward<Action>(action),
                   callback = std::forward<Callback>(callback)]() mutable {
        bool cancelled = false;
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            if (gate->open)
                ++gate->running;
            else
                cancelled = true;
        }
        Result result{};
        if (!cancelled) {
            result = action();
            std::lock_guard<std::mutex> lock(gate->mutex);
            --gate->running;
            gate->idle.notify_all();
        }
        performInMainThread([callback = std::move(callback), result = std::move(result)]() mutable {
            if (callback) callback(std::move(result));
        });
    });
}

}  // namespace cairn

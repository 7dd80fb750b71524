// The asynchronous forms of the file operations. Names that need the search
// paths are resolved here, on the calling thread; the I/O worker receives
// full paths (or store names) and never resolves anything itself.
#include "base/Log.h"
#include "core/AsyncTaskPool.h"
#include "core/FrameHost.h"
#include "core/Scheduler.h"
#include "files/Decrypt.h"
#include "files/FileUtils.h"

namespace cairn {

namespace fileutilsasync_cpp {

// The calling thread's resolution. A store name may come from the cache
// after the store was destroyed: the store is brought back here, so the
// worker only ever reads it.
std::string resolveForWorker(const FileUtils* fu, const std::string& name) {
    // An empty result is not rejected here: the lambdas below turn it into their own failure
    // value, so the callback path stays the same.
    std::string full = fu->fullPathForFilename(name);
    if (FileUtils::isStoreName(full)) Decrypt::getInstance();
    return full;
}

}  // namespace fileutilsasync_cpp

// Queues a task under the pool's I/O type. It is moved because its captures may hold a whole
// file's contents.
void FileUtils::enqueueIOTask(std::function<void()> task) {
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, std::move(task));
}

// Hands fn to the frame's scheduler. With no host or no scheduler it is dropped, not run in place,
// so nothing may depend on fn running in a program without a frame.
void FileUtils::performInMainThread(std::function<void()> fn) {
    FrameHost* host = FrameHost::get();
    if (Scheduler* scheduler = host ? host->getScheduler() : nullptr)
        scheduler->performFunctionInMainThread(std::move(fn));
}

// Resolves first, then reads on the worker. The one-argument call inside the lambda picks the
// synchronous overload; this callback form takes two.
void FileUtils::getStringFromFile(const std::string& path, std::function<void(std::string)> callback) const {
    std::string fullPath = fileutilsasync_cpp::resolveForWorker(this, path);
    // The lambda owns a copy of the path, since the reference parameter may be gone when the
    // worker runs. It holds this as a bare pointer, so the FileUtils object must outlive the
    // queued task.
    performOperationOffthread(
        [this, fullPath]() { return fullPath.empty() ? std::string() : getStringFromFile(fullPath); },
        std::move(callback));
}

// An unresolved name gives a default Data without a read being tried.
void FileUtils::getDataFromFile(const std::string& filename, std::function<void(Data)> callback) const {
    std::string fullPath = fileutilsasync_cpp::resolveForWorker(this, filename);
    performOperationOffthread([this, fullPath]() { return fullPath.empty() ? Data() : getDataFromFile(fullPath); },
                              std::move(callback));
}

// Writes skip the resolution step: the target may not exist yet, so the caller must supply the
// full path. The text is taken by value, so the caller may change its own string while the task
// waits.
void FileUtils::writeStringToFile(std::string dataStr, const std::string& fullPath,
                                  std::function<void(bool)> callback) const {
    performOperationOffthread(
        [this, dataStr = std::move(dataStr), fullPath]() { return writeStringToFile(dataStr, fullPath); },
        std::move(callback));
}

void FileUtils::writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback) const {
    performOperationOffthread([this, data = std::move(data), fullPath]() { return writeDataToFile(data, fullPath); },
                              std::move(callback));
}

// The closure owns its map, so the caller's later changes to its own do not reach the file.
void FileUtils::writeValueMapToFile(ValueMap dict, const std::string& fullPath,
                                    std::function<void(bool)> callback) const {
    performOperationOffthread(
        [this, dict = std::move(dict), fullPath]() { return writeValueMapToFile(dict, fullPath); },
        std::move(callback));
}

void FileUtils::writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                       std::function<void(bool)> callback) const {
    performOperationOffthread(
        [this, vecData = std::move(vecData), fullPath]() { return writeValueVectorToFile(vecData, fullPath); },
        std::move(callback));
}

void FileUtils::isFileExist(const std::string& filename, std::function<void(bool)> callback) const {
    std::string fullPath = fileutilsasync_cpp::resolveForWorker(this, filename);
    performOperationOffthread(
        [this, fullPath]() {
            if (fullPath.empty()) return false;
            // Only the store answers for its names; its maps are read-only
            // once loaded.
            if (isStoreName(fullPath)) return Decrypt::getInstance()->isFileExist(fullPath);
            // A relative result is answered false here instead of being looked up, since the
            // worker must not search.
            return isAbsolutePath(fullPath) && isFileExistInternal(fullPath);
        },
        std::move(callback));
}

void FileUtils::isDirectoryExist(const std::string& dirPath, std::function<void(bool)> callback) const {
    performOperationOffthread([this, dirPath]() { return isDirectoryExist(dirPath); }, std::move(callback));
}

// A directory still to be made has no existing path to find, so the name goes to the worker as
// given.
void FileUtils::createDirectory(const std::string& dirPath, std::function<void(bool)> callback) const {
    performOperationOffthread([this, dirPath]() { return createDirectory(dirPath); }, std::move(callback));
}

void FileUtils::removeDirectory(const std::string& dirPath, std::function<void(bool)> callback) const {
    performOperationOffthread([this, dirPath]() { return removeDirectory(dirPath); }, std::move(callback));
}

void FileUtils::removeFile(const std::string& filepath, std::function<void(bool)> callback) const {
    std::string fullPath = fileutilsasync_cpp::resolveForWorker(this, filepath);
    // The empty test comes first, so removeFile is not called for an unresolved name and the
    // callback gets false.
    performOperationOffthread([this, fullPath]() { return !fullPath.empty() && removeFile(fullPath); },
                              std::move(callback));
}

void FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                           std::function<void(bool)> callback) const {
    performOperationOffthread([this, path, oldname, name]() { return renameFile(path, oldname, name); },
                              std::move(callback));
}

void FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                           std::function<void(bool)> callback) const {
    performOperationOffthread([this, oldfullpath, newfullpath]() { return renameFile(oldfullpath, newfullpath); },
                              std::move(callback));
}

void FileUtils::getFileSize(const std::string& filepath, std::function<void(int64_t)> callback) const {
    std::string fullPath = fileutilsasync_cpp::resolveForWorker(this, filepath);
    // The explicit return type turns the int literals 0 and -1 into the callback's int64_t.
    performOperationOffthread(
        [this, fullPath]() -> int64_t {
            // 0 stands for a name that did not resolve, -1 for one that resolved to something
            // other than an absolute path; testing for empty first keeps the two apart.
            if (fullPath.empty()) return 0;
            // A store name cannot be examined, as in the synchronous form.
            if (!isAbsolutePath(fullPath)) return -1;
            return getFileSize(fullPath);
        },
        std::move(callback));
}

void FileUtils::listFilesAsync(const std::string& dirPath,
                               std::function<void(std::vector<std::string>)> callback) const {
    std::string fullPath = fileutilsasync_cpp::resolveForWorker(this, dirPath);
    performOperationOffthread(
        [this, fullPath]() {
            // A result that is not an absolute path gives an empty list, and listFiles is not
            // called.
            if (!isAbsolutePath(fullPath)) return std::vector<std::string>();
            return listFiles(fullPath);
        },
        std::move(callback));
}

void FileUtils::listFilesRecursivelyAsync(const std::string& dirPath,
                                          std::function<void(std::vector<std::string>)> callback) const {
    std::string fullPath = fileutilsasync_cpp::resolveForWorker(this, dirPath);
    performOperationOffthread(
        [this, fullPath]() {
            // listFilesRecursively fills a list through a pointer, so the closure makes one and
            // returns it; skipping the call leaves it empty.
            std::vector<std::string> files;
            if (isAbsolutePath(fullPath)) listFilesRecursively(fullPath, &files);
            return files;
        },
        std::move(callback));
}

}  // namespace cairn

/*
 * Runs downloads on a URL session and turns the session's delegate calls into progress and finish
 * reports. A create call registers a wrapper under the session task's address, then starts the
 * task or parks it; each delegate call finds the wrapper by that address. Data bodies gather in
 * the wrapper and are delivered in didComplete, while a downloaded file is moved and reported in
 * didFinishDownloadingTo. didComplete comes last for a task: it reports what is still unreported,
 * drops the wrapper and starts a parked task. Clearing `_outer` in doDestroy silences later
 * delegate calls.
 */
#include "network/DownloaderApple.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "base/AtomicFile.h"
#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "core/Scheduler.h"
#include "director/Director.h"
#include "network/HttpAsynConnection.h"
#include "platform/Bundle.h"

namespace cairn {
namespace network {
namespace downloader_apple {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folders down to `dir`; false when one cannot be made or a
// file stands in the way.
bool makeDirectories(const std::string& dir) {
    if (dir.empty() || isDirectory(dir)) return true;
    // The search starts before a trailing slash, so "/a/b/" recurses into "/a" and not into
    // "/a/b". The recursion ends at the root, at a name without a slash, or at a folder that
    // exists.
    const size_t slash = dir.find_last_of('/', dir.size() > 1 ? dir.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !makeDirectories(dir.substr(0, slash))) return false;
    // EEXIST is fine if something else made the folder since the check above, but not if the
    // existing entry is a file.
    return ::mkdir(dir.c_str(), 0755) == 0 || (errno == EEXIST && isDirectory(dir));
}

// "/a/b" gives "/a"; "b" and "/b" give an empty string, which callers take as no folder to create.
std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Puts `from` at `to` by a rename within one file system, so that `to`
// holds either its old content or the whole new file. Across file systems
// the copy goes to a sibling of `to` first.
bool placeFile(const std::string& from, const std::string& to, int& err) {
    // The folder of `to` must exist already, since nothing here creates it; without it rename
    // fails and the errno goes to the caller.
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) {
        err = errno;
        return false;
    }
    std::string bytes;
    if (!os::readWholeFile(from, "Downloader", &bytes)) {
        err = errno ? errno : EIO;
        return false;
    }
    // After this copy `from` is still in its place, unlike after a rename.
    if (!os::writeFileAtomically(to, bytes.data(), bytes.size(), 0644)) {
        err = errno;
        return false;
    }
    return true;
}

}  // namespace downloader_apple

using namespace downloader_apple;

// ---- DownloaderApple ----

DownloaderApple::DownloaderApple(const DownloaderHints& hints) {
    // The session needs a shared pointer to its delegate, which a constructor cannot give for its
    // own object; hence the separate init call. If init fails the object remains usable, and each
    // create call reports the missing session.
    _impl = std::make_shared<DownloaderAppleImpl>(this, hints);
    if (!_impl->init(_impl)) log("Downloader: the URL session could not be made; tasks will fail");
}

// The teardown is explicit because the implementation is shared, and dropping this pointer alone
// need not destroy it.
DownloaderApple::~DownloaderApple() { _impl->doDestroy(); }

IDownloadTask* DownloaderApple::createCoTask(std::shared_ptr<const DownloadTask>& task) {
    auto* coTask = new DownloadTaskApple();
    if (task->storagePath.empty())
        coTask->dataTask = _impl->createDataTask(task);
    else
        coTask->downloadTask = _impl->createFileTask(task);
    // Neither pointer is set when the task was refused, and the create function has then reported
    // the reason, so the caller must not report it again.
    if (!coTask->dataTask && !coTask->downloadTask) {
        delete coTask;
        return nullptr;
    }
    return coTask;
}

// ---- DownloadTaskWrapper ----

void DownloadTaskWrapper::addData(const std::vector<char>& chunk) {
    _dataArray.push_back(chunk);
    // _bytesReceived counts the bytes still held in chunks and falls when transferDataToBuffer
    // takes them; _totalBytesReceived only grows.
    _bytesReceived += static_cast<int64_t>(chunk.size());
    _totalBytesReceived += static_cast<int64_t>(chunk.size());
}

// Chunks are not split. With chunks of 4, 6 and 5 bytes and a length of 12, the first two are
// copied, 10 is returned, and the last chunk stays with _bytesReceived at 5.
int64_t DownloadTaskWrapper::transferDataToBuffer(unsigned char* buffer, int64_t length) {
    int64_t copied = 0;
    size_t used = 0;
    for (; used < _dataArray.size(); ++used) {
        const auto& chunk = _dataArray[used];
        const auto n = static_cast<int64_t>(chunk.size());
        if (copied + n > length) break;
        // An empty chunk may have a null data pointer, which memcpy must not be given.
        if (n) std::memcpy(buffer + copied, chunk.data(), chunk.size());
        copied += n;
    }
    _dataArray.erase(_dataArray.begin(), _dataArray.begin() + static_cast<std::ptrdiff_t>(used));
    _bytesReceived -= copied;
    return copied;
}

// ---- DownloaderAppleImpl ----

DownloaderAppleImpl::DownloaderAppleImpl(DownloaderApple* outer, const DownloaderHints& hints)
    : _outer(outer), _hints(hints) {}

DownloaderAppleImpl::~DownloaderAppleImpl() {
    if (_scheduler) _scheduler->release();
}

bool DownloaderAppleImpl::init(const std::shared_ptr<DownloaderAppleImpl>& self) {
    _scheduler = Director::getInstance()->getScheduler();
    if (!_scheduler) return false;
    // The lambda below holds the scheduler as a raw pointer, so this reference, released in the
    // destructor, keeps it valid. It does not capture `this`.
    _scheduler->retain();
    Scheduler* scheduler = _scheduler;
    _downloadSession = os::URLSession::create(
        self, [scheduler](std::function<void()> f) { scheduler->performFunctionInMainThread(std::move(f)); });
    return _downloadSession != nullptr;
}

std::string DownloaderAppleImpl::destinationFor(const std::string& storagePath) {
    std::string path = storagePath;
    if (path.compare(0, 7, "file://") == 0) path = path.substr(7);
    if (!path.empty() && path[0] == '/') return path;
    if (storagePath.compare(0, 7, "file://") == 0) return "";
    // A relative path may not climb out of Documents.
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return "";
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty()) return "";
    std::string out = os::documentsDirectory();
    // No slash is put before the first part, so the result relies on documentsDirectory ending in
    // one.
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out;
}

os::URLRequest DownloaderAppleImpl::requestFor(const DownloadTask& task) const {
    os::URLRequest r;
    r.url = task.requestURL;
    r.timeoutInterval = _hints.timeoutInSeconds;
    return r;
}

std::shared_ptr<os::URLSessionTask> DownloaderAppleImpl::createDataTask(
    const std::shared_ptr<const DownloadTask>& task) {
    if (!_downloadSession) {
        std::vector<unsigned char> none;
        reportFinish(*task, DownloadTask::ERROR_IMPL_INTERNAL, 0, "Downloader: no URL session", none);
        return nullptr;
    }
    auto sessionTask = _downloadSession->dataTask(requestFor(*task));
    // Registered before the start, because delegate calls for a task without an entry are ignored.
    // The raw key stays valid through the wrapper: it holds the DownloadTask, whose coTask holds
    // the session task.
    _taskDict[sessionTask.get()] = std::make_unique<DownloadTaskWrapper>(task);
    startOrPark(sessionTask);
    return sessionTask;
}

std::shared_ptr<os::URLSessionTask> DownloaderAppleImpl::createFileTask(
    const std::shared_ptr<const DownloadTask>& task) {
    std::vector<unsigned char> none;
    const std::string destination = destinationFor(task->storagePath);
    // Tested before the session, so a bad path is reported as a parameter error even when there is
    // no session.
    if (destination.empty()) {
        log("Downloader: storage path %s is outside Documents", task->storagePath.c_str());
        reportFinish(
            *task, DownloadTask::ERROR_INVALID_PARAMS, 0,
            StringUtils::format("Downloader: storage path %s is outside Documents.", task->storagePath.c_str()), none);
        return nullptr;
    }
    if (!_downloadSession) {
        reportFinish(*task, DownloadTask::ERROR_IMPL_INTERNAL, 0, "Downloader: no URL session", none);
        return nullptr;
    }
    // Without a suffix the resume data would be the destination itself.
    const std::string resumePath = _hints.tempFileNameSuffix.empty() ? "" : destination + _hints.tempFileNameSuffix;
    std::shared_ptr<os::URLSessionTask> sessionTask;
    std::string blob;
    // Saved data is used only if it parses and its URL equals the requested one. Unreadable data
    // stays on disk until a finished download removes it or a later save replaces it.
    if (!resumePath.empty() && os::readWholeFile(resumePath, "Downloader", &blob)) {
        os::URLResumeData saved;
        if (!os::URLResumeData::parse(blob, saved)) {
            log("Downloader: unreadable resume data at %s ignored", resumePath.c_str());
        } else if (saved.url != task->requestURL) {
            // Another URL's bytes would make a corrupt file.
            log("Downloader: resume data at %s is for another URL; starting over", resumePath.c_str());
            os::URLSession::discardResumeData(blob);
            ::unlink(resumePath.c_str());
        } else {
            sessionTask = _downloadSession->downloadTaskWithResumeData(blob, _hints.timeoutInSeconds);
        }
    }
    // Reached with null when there is no usable resume data or the session made no task from it;
    // the download then starts from the first byte.
    if (!sessionTask) sessionTask = _downloadSession->downloadTask(requestFor(*task));
    auto wrapper = std::make_unique<DownloadTaskWrapper>(task);
    wrapper->destination = destination;
    wrapper->resumeDataPath = resumePath;
    _taskDict[sessionTask.get()] = std::move(wrapper);
    startOrPark(sessionTask);
    return sessionTask;
}

void DownloaderAppleImpl::startOrPark(const std::shared_ptr<os::URLSessionTask>& sessionTask) {
    // With a limit of 2, tasks A, B, C and D leave the queue as empty, empty, C, D: A and B run, C
    // and D wait.
    if (_taskQueue.size() < _hints.countOfMaxProcessingTasks) {
        sessionTask->resume();
        _taskQueue.push_back(nullptr);
    } else {
        _taskQueue.push_back(sessionTask);
    }
}

// Pops entries up to and including the first parked task, and starts that one. From empty, empty,
// C, D the first completion drops both empty entries and starts C, leaving D; the next completion
// starts D. A started task leaves no entry behind, so new tasks may start at once.
void DownloaderAppleImpl::advanceQueue() {
    while (!_taskQueue.empty()) {
        std::shared_ptr<os::URLSessionTask> front = std::move(_taskQueue.front());
        _taskQueue.pop_front();
        if (front) {
            front->resume();
            return;
        }
    }
}

void DownloaderAppleImpl::reportFinish(const DownloadTask& task, int code, int internal, const std::string& text,
                                       std::vector<unsigned char>& data) {
    if (_outer && _outer->onTaskFinish) _outer->onTaskFinish(task, code, internal, text, data);
}

// File tasks are cancelled one by one first, because the session-wide cancel at the end offers no
// way to receive their resume data. Data tasks, and file tasks without a resume path, are simply
// cancelled.
void DownloaderAppleImpl::doDestroy() {
    for (auto& entry : _taskDict) {
        os::URLSessionTask* sessionTask = entry.first;
        const std::string resumePath = entry.second->resumeDataPath;
        if (entry.second->get()->storagePath.empty() || resumePath.empty()) {
            sessionTask->cancel();
            continue;
        }
        // The handler captures only a copy of the path, so it does not depend on this object still
        // existing when it runs. An empty blob writes nothing and leaves earlier resume data as it
        // was.
        sessionTask->cancelByProducingResumeData([resumePath](const std::string& blob) {
            if (blob.empty()) return;
            const std::string parent = parentOf(resumePath);
            if (!parent.empty() && !makeDirectories(parent)) {
                log("Downloader: no folder for resume data %s", resumePath.c_str());
                return;
            }
            if (!os::writeFileAtomically(resumePath, blob.data(), blob.size(), 0644))
                log("Downloader: resume data %s could not be written (%s)", resumePath.c_str(), std::strerror(errno));
        });
    }
    _outer = nullptr;
    // didComplete may still arrive for cancelled tasks and calls advanceQueue; with the queue
    // empty it cannot start a parked one.
    _taskQueue.clear();
    if (_downloadSession) {
        _downloadSession->invalidateAndCancel();
        _downloadSession.reset();
    }
}

void DownloaderAppleImpl::didReceiveData(os::URLSessionTask& task, const std::vector<char>& chunk) {
    if (!_outer) return;
    auto it = _taskDict.find(&task);
    if (it == _taskDict.end()) return;
    DownloadTaskWrapper& w = *it->second;
    // Chunks that still arrive after the cancel are dropped, so the body stops growing.
    if (w.tooLarge) return;
    // Data tasks hold their body in memory: bounded as the HTTP client's.
    if (static_cast<uint64_t>(w.totalBytesReceived()) + chunk.size() > HttpAsynConnection::kMaxResponseBodyBytes) {
        log("Downloader: the answer of a data task is larger than %zu bytes; the task fails",
            HttpAsynConnection::kMaxResponseBodyBytes);
        // Set before cancelling, so that didComplete can tell this cancel from other errors and
        // give the size as the reason.
        w.tooLarge = true;
        task.cancel();
        return;
    }
    w.addData(chunk);
    if (_outer->onTaskProgress)
        _outer->onTaskProgress(*w.get(), w.bytesReceived(), w.totalBytesReceived(),
                               task.countOfBytesExpectedToReceive());
}

// File tasks pass on the session's own counts; the wrapper's counters are used by data tasks only.
void DownloaderAppleImpl::didWriteData(os::URLSessionTask& task, int64_t bytesWritten, int64_t totalBytesWritten,
                                       int64_t totalBytesExpectedToWrite) {
    if (!_outer) return;
    auto it = _taskDict.find(&task);
    if (it == _taskDict.end()) return;
    if (_outer->onTaskProgress)
        _outer->onTaskProgress(*it->second->get(), bytesWritten, totalBytesWritten, totalBytesExpectedToWrite);
}

void DownloaderAppleImpl::didFinishDownloadingTo(os::URLSessionTask& task, const std::string& location) {
    // A file that came with an error status is not put in place; didComplete reports that failure.
    if (!_outer || task.statusCode() >= 400) return;
    auto it = _taskDict.find(&task);
    if (it == _taskDict.end()) return;
    // Copies, because the report below may run a callback that destroys the downloader.
    const std::shared_ptr<const DownloadTask> t = it->second->get();
    const std::string destination = it->second->destination;
    const std::string resumePath = it->second->resumeDataPath;
    std::vector<unsigned char> none;
    int err = 0;
    if (!placeFile(location, destination, err)) {
        log("Downloader: %s could not be put at %s (%s)", t->requestURL.c_str(), destination.c_str(),
            std::strerror(err));
        // The errno goes out as the internal code. If the session then completes without an error,
        // didComplete adds no second report, because the task has a storage path. The resume data
        // is kept, as the unlink comes only after a successful move.
        reportFinish(*t, DownloadTask::ERROR_FILE_OP_FAILED, err, std::strerror(err), none);
        return;
    }
    if (!resumePath.empty()) ::unlink(resumePath.c_str());
    reportFinish(*t, DownloadTask::ERROR_NO_ERROR, 0, "", none);
}

void DownloaderAppleImpl::didResumeAtOffset(os::URLSessionTask& task, int64_t fileOffset, int64_t) {
    log("[TODO]DownloaderAppleImpl downloadTask: \"%s\" didResumeAtOffset: %lld", task.originalRequest().url.c_str(),
        static_cast<long long>(fileOffset));
}

void DownloaderAppleImpl::didComplete(os::URLSessionTask& task, const os::URLError* error) {
    auto it = _taskDict.find(&task);
    if (it == _taskDict.end()) return;
    if (_outer) {
        DownloadTaskWrapper& w = *it->second;
        const std::shared_ptr<const DownloadTask> t = w.get();
        std::vector<unsigned char> data;
        // The order of the tests matters: an oversized body was cancelled here and may also carry
        // an error, so its flag is looked at first. A transfer error comes before the status code.
        // A file task that passes all three gets no report here, having had its own in
        // didFinishDownloadingTo.
        if (w.tooLarge) {
            reportFinish(*t, DownloadTask::ERROR_IMPL_INTERNAL, 0, "Downloader: the answer is larger than 64 MiB",
                         data);
        } else if (error) {
            reportFinish(*t, DownloadTask::ERROR_IMPL_INTERNAL, error->code, error->description, data);
        } else if (task.statusCode() >= 400) {
            // Data tasks too: an error page is no download.
            reportFinish(*t, DownloadTask::ERROR_IMPL_INTERNAL, 0,
                         StringUtils::format("Downloader: Failed to download %s with status code (%d)",
                                             task.originalRequest().url.c_str(), static_cast<int>(task.statusCode())),
                         data);
        } else if (t->storagePath.empty()) {
            // The buffer is exactly the sum of the chunks, so one call copies them all.
            data.resize(static_cast<size_t>(w.totalBytesReceived()));
            w.transferDataToBuffer(data.data(), static_cast<int64_t>(data.size()));
            reportFinish(*t, DownloadTask::ERROR_NO_ERROR, 0, "", data);
        }
    }
    // A callback may have destroyed the downloader: look the entry up again.
    _taskDict.erase(&task);
    // Runs after failures as well as successes, since either way a parked task may be waiting for
    // its turn.
    advanceQueue();
}

}  // namespace network
}  // namespace cairn

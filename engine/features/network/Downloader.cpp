/*
 * Checks the parameters of a download, wraps them in a shared DownloadTask and hands that to the
 * implementation. Reports come back through two lambdas set in the constructor, which pass them on
 * to the public callbacks. Whether a success goes to the file or the data callback depends only on
 * the task's storage path being empty.
 */
#include "network/Downloader.h"

#include "network/DownloaderApple.h"

namespace cairn {
namespace network {

Downloader::Downloader() : Downloader(DownloaderHints()) {}

Downloader::Downloader(const DownloaderHints& hints) {
    _impl.reset(new DownloaderApple(hints));
    // The lambdas look up the public callbacks at each report, so these can be set or replaced
    // after construction. They capture `this`, which holds because a Downloader cannot be copied.
    _impl->onTaskProgress = [this](const DownloadTask& task, int64_t received, int64_t total, int64_t expected) {
        if (onTaskProgress) onTaskProgress(task, received, total, expected);
    };
    _impl->onTaskFinish = [this](const DownloadTask& task, int errorCode, int errorCodeInternal,
                                 const std::string& errorStr, std::vector<unsigned char>& data) {
        if (errorCode != DownloadTask::ERROR_NO_ERROR) {
            if (onTaskError) onTaskError(task, errorCode, errorCodeInternal, errorStr);
        } else if (!task.storagePath.empty()) {
            if (onFileTaskSuccess) onFileTaskSuccess(task);
        } else if (onDataTaskSuccess) {
            onDataTaskSuccess(task, data);
        }
    };
}

// Destroying the implementation here, while the callback members still exist, makes it drop its
// way back to this object.
Downloader::~Downloader() { _impl.reset(); }

std::shared_ptr<const DownloadTask> Downloader::createTask(const std::string& srcUrl, const std::string& storagePath,
                                                           const std::string& identifier, bool fileTask) {
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = srcUrl;
    task->storagePath = storagePath;
    task->identifier = identifier;
    if (srcUrl.empty() || (fileTask && storagePath.empty())) {
        if (onTaskError)
            onTaskError(*task, DownloadTask::ERROR_INVALID_PARAMS, 0,
                        fileTask ? "URL or storage path is empty." : "URL or is empty.");
        return nullptr;
    }
    // The implementation sees the task as const; the mutable pointer stays here so that coTask can
    // be filled in afterwards. A failure reported during createCoTask therefore shows a task whose
    // coTask is still null.
    std::shared_ptr<const DownloadTask> shared = task;
    IDownloadTask* coTask = _impl->createCoTask(shared);
    if (!coTask) return nullptr;
    task->coTask.reset(coTask);
    return shared;
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadDataTask(const std::string& srcUrl,
                                                                       const std::string& identifier) {
    return createTask(srcUrl, "", identifier, false);
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& srcUrl,
                                                                       const std::string& storagePath,
                                                                       const std::string& identifier) {
    return createTask(srcUrl, storagePath, identifier, true);
}

}  // namespace network
}  // namespace cairn

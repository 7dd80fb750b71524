#pragma once
// Downloads into memory (data tasks) or into files (file tasks), for the
// hot-update managers. The front checks parameters and routes the
// implementation's reports to four callbacks; the transfers are the
// implementation's (DownloaderApple on our URL session stand-in).
//
// Engine thread only: create tasks and receive every callback there. A task
// that passed the parameter check gets exactly one final report (success or
// error) unless the Downloader is destroyed first, and then none; progress
// comes only before it. Parameter errors are reported from inside the
// create call with ERROR_INVALID_PARAMS, and the call returns an empty
// pointer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cairn {
namespace network {

class IDownloadTask {
public:
    virtual ~IDownloadTask() = default;
};

class DownloadTask {
public:
    static constexpr int ERROR_NO_ERROR = 0;
    static constexpr int ERROR_INVALID_PARAMS = -1;
    static constexpr int ERROR_FILE_OP_FAILED = -2;
    static constexpr int ERROR_IMPL_INTERNAL = -3;

    std::string identifier;
    std::string requestURL;
    // Empty for a data task: that is what makes it one everywhere.
    std::string storagePath;
    // The implementation's object; null when the parameters were refused.
    std::unique_ptr<IDownloadTask> coTask;

    DownloadTask() = default;
    virtual ~DownloadTask() = default;
};

struct DownloaderHints {
    // Start limit of the implementation's queue.
    uint32_t countOfMaxProcessingTasks = 6;
    // Idle limit of each request; 0 takes the session's default.
    uint32_t timeoutInSeconds = 45;
    // Appended to a file task's destination to name its resume data.
    std::string tempFileNameSuffix = ".tmp";
};

class IDownloaderImpl {
public:
    virtual ~IDownloaderImpl() = default;

    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr,
                       std::vector<unsigned char>& data)>
        onTaskFinish;

    // Null when the implementation refused the task; it has then reported
    // the failure through onTaskFinish already.
    virtual IDownloadTask* createCoTask(std::shared_ptr<const DownloadTask>& task) = 0;
};

class Downloader {
public:
    Downloader();
    explicit Downloader(const DownloaderHints& hints);
    // Cancels every task; no callback comes after it.
    virtual ~Downloader();

    std::function<void(const DownloadTask& task, std::vector<unsigned char>& data)> onDataTaskSuccess;
    std::function<void(const DownloadTask& task)> onFileTaskSuccess;
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr)>
        onTaskError;

    std::shared_ptr<const DownloadTask> createDownloadDataTask(const std::string& srcUrl,
                                                               const std::string& identifier = "");
    // A relative storage path is taken from the Documents folder and must
    // stay inside it.
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& srcUrl,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "");

    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

private:
    std::shared_ptr<const DownloadTask> createTask(const std::string& srcUrl, const std::string& storagePath,
                                                   const std::string& identifier, bool fileTask);
    std::unique_ptr<IDownloaderImpl> _impl;
};

}  // namespace network
}  // namespace cairn

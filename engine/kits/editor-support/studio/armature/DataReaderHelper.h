#pragma once
// Reads armature data files (XML, JSON, the compact binary tree) into
// records and hands them to the data manager, at once or in the background:
// files are read on the caller's thread, parsed on one loader thread and
// finished on the main thread one file per frame.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"
#include "core/Scheduler.h"
#include "editor-support/studio/armature/ArmatureDatas.h"

namespace studio {

class DataReaderHelper : public cairn::Ref {
public:
    enum class FileKind { Xml = 0, Json = 1, Binary = 2 };

    struct AsyncLoadRequest {
        std::string filename;
        std::string fileContent;
        FileKind fileKind = FileKind::Xml;
        std::string baseFilePath;
        cairn::Ref* target = nullptr;  // retained while queued
        cairn::SEL_SCHEDULE selector = nullptr;
        bool autoLoadSpriteFile = false;
        std::string imagePath, plistPath;
    };

    // The state of reading one document. Records stay here (one reference
    // each) until the main thread hands them to the manager, so the loader
    // thread never touches the manager's maps.
    struct DataReadContext {
        DataReadContext() = default;
        ~DataReadContext();
        DataReadContext(const DataReadContext&) = delete;
        DataReadContext& operator=(const DataReadContext&) = delete;

        AsyncLoadRequest* request = nullptr;
        // Sprite-sheet paths without extension named by the document.
        std::deque<std::string> pendingAtlasPaths;
        float contentScale = 1.0f;
        std::string filename;
        std::string baseFilePath;
        float xmlVersion = 0;
        float currentDataVersion = 0;

        std::vector<ArmatureData*> armatures;
        std::vector<AnimationData*> animations;
        std::vector<TextureData*> textures;

        // The armature of this name among the records read so far.
        ArmatureData* findArmature(const std::string& name) const;
        void clearRecords();
    };

    static DataReaderHelper* getInstance();
    static void destroyInstance();

    void addDataFromFile(const std::string& filePath);
    void addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath, const std::string& filePath,
                              cairn::Ref* target, cairn::SEL_SCHEDULE selector);
    static void removeLoadedFile(const std::string& filePath);
    static const std::vector<std::string>& loadedFiles();
    // Empty when the file cannot be read.
    static std::string loadFileContent(const std::string& fullPath, bool binary);

    void completeAsyncLoad(float dt);

    // One document each. Bad input leaves the context without records and
    // logs why (JSON nested past kJsonMaxDepth of base/JsonParse.h is bad
    // input); a document that reads gives its records in document order.
    static void readXmlData(const std::string& content, DataReadContext* context);
    static void readJsonData(const std::string& content, DataReadContext* context);
    static void readBinaryData(const std::string& content, DataReadContext* context);

    ~DataReaderHelper() override;

private:
    DataReaderHelper() = default;
    void loadDataThread();
    static void readContent(FileKind kind, const std::string& content, DataReadContext* context);
    // Gives the context's records to the manager under the context's file.
    static void handOverRecords(DataReadContext* context);

    std::condition_variable _wakeCondition;
    std::thread _loadingThread;
    // Guards the request queue and the quit flag; the loader waits on it.
    std::mutex _requestQueueMutex;
    std::mutex _loadedQueueMutex;
    std::mutex _fileReadMutex;
    unsigned int _pendingCount = 0;
    unsigned int _totalCount = 0;
    bool _quitRequested = false;
    bool _threadStarted = false;
    std::deque<AsyncLoadRequest*> _requestQueue;
    std::deque<DataReadContext*> _loadedQueue;
};

}  // namespace studio

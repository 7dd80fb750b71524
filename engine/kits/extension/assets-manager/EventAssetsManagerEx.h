#pragma once
// One report of a hot-update asset manager, dispatched under the manager's
// own event name so that listeners of other managers never see it. Built on
// the stack and gone when dispatch returns: listeners copy what they need.
#include <string>

#include "core/EventCustom.h"

namespace cairn {
namespace extension {

class AssetsManagerEx;

class EventAssetsManagerEx : public EventCustom {
public:
    enum EventCode : int {
        LOCAL_MANIFEST_MISSING = 0,
        MANIFEST_DOWNLOAD_FAILED = 1,
        MANIFEST_PARSE_FAILED = 2,
        NEWER_VERSION = 3,
        VERSION_CURRENT = 4,
        PROGRESS = 5,
        FILE_DONE = 6,
        FILE_FAILED = 7,
        FINISHED = 8,
        FAILED_WITH_ERRORS = 9,
        UNPACK_FAILED = 10,  // never sent: a failed unpack is a FILE_FAILED
    };

    EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code, float percent = 0,
                         float percentByFile = 0, int totalCount = 0, float totalSize = 0,
                         const std::string& assetId = "", const std::string& message = "", int curleCode = 0,
                         int curlmCode = 0);
    ~EventAssetsManagerEx() override;

    int getEventCode() const { return _code; }
    AssetsManagerEx* getAssetsManagerEx() const { return _manager; }
    const std::string& getAssetId() const { return _assetId; }
    const std::string& getMessage() const { return _message; }
    int getCURLECode() const { return _curleCode; }
    int getCURLMCode() const { return _curlmCode; }
    float getPercent() const { return _percent; }
    float getPercentByFile() const { return _percentByFile; }
    int getTotalCount() const { return _totalCount; }
    // Whole bytes, truncated toward zero; held within the int range (a
    // batch of large files can sum past it) and 0 when not a number.
    int getTotalSize() const;

private:
    EventCode _code;
    AssetsManagerEx* _manager;  // retained
    std::string _message;
    std::string _assetId;
    int _curleCode;
    int _curlmCode;
    float _percent;
    float _percentByFile;
    int _totalCount;
    float _totalSize;
};

// The name a manager sends its events under, and the id of the listeners
// bound to it.
std::string assetsManagerEventName(const AssetsManagerEx* manager);

}  // namespace extension
}  // namespace cairn

#pragma once
// Small persistent settings under text keys: booleans, integers, floats,
// doubles, texts and byte blobs. They live in one file in the app's data
// directory, rewritten whole by `flush` through a temporary file and a
// rename, so a crash in the middle of a write leaves the previous file.
//
// Settings of an older generation, kept in "UserDefault.xml" in the caches
// folder, move into the store one key at a time, the first time a key is
// read or written.
#include <string>

#include "base/Data.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace cairn {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Writes out pending changes and forgets the instance.
    static void destroyInstance();
    // Writes out the instance's pending changes, if there is one. Safe from
    // any thread, beside the main thread's calls (the shell's watchdog ends
    // the process so while a script still runs): making and destroying the
    // instance wait for it.
    static bool flushInstance();

    virtual bool getBoolForKey(const char* key, bool defaultValue);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    virtual float getFloatForKey(const char* key, float defaultValue);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    virtual Data getDataForKey(const char* key, const Data& defaultValue);

    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);

    // Writes the store out now. False (with a log line) when the file could
    // not be written completely; the file on disk then still holds the
    // previous state and the changes stay pending for the next flush.
    virtual bool flush();
    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    bool getBoolForKey(const char* key) { return getBoolForKey(key, false); }
    int getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }
    float getFloatForKey(const char* key) { return getFloatForKey(key, 0.0f); }
    double getDoubleForKey(const char* key) { return getDoubleForKey(key, 0.0); }
    std::string getStringForKey(const char* key) { return getStringForKey(key, std::string()); }
    Data getDataForKey(const char* key) { return getDataForKey(key, Data::Null); }

    // The legacy file.
    static const std::string& getXMLFilePath();
    static bool isXMLFileExist();
    // The store's own file.
    static std::string getStoreFilePath();

private:
    UserDefault();
    struct Store;
    Store* _store;

    static UserDefault* s_userDefault;
};

namespace detail {
// Called after the temporary file is written and before it is renamed over
// the store: lets tests stop the process exactly there.
extern void (*g_userDefaultBeforeRename)(const std::string& temporaryPath);
}  // namespace detail

}  // namespace cairn

#pragma once
// Loads the UI files of the older editor format (JSON, or its compact
// binary tree) and keeps the state their readers share: the files' design
// sizes, the parsers of custom widget classes, and (in
// readers/ReaderContext.h, where the readers take it) the directory of the
// file being read. Main thread only.
#include <rapidjson/document.h>

#include <map>
#include <string>
#include <unordered_map>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "base/Value.h"

namespace cairn {
namespace ui {
class Widget;
}
}  // namespace cairn

namespace studio {

class ReaderContext;

class GUIReader : public cairn::Ref {
public:
    // A member of the parser object: (class name, widget, custom JSON).
    using ParseCallback = void (cairn::Ref::*)(const std::string&, cairn::Ref*, const rapidjson::Value&);

    static GUIReader* getInstance();
    static void destroyInstance();

    // "a.b.c.d" as 1000a + 100b + 10c + d; 0 for a text under 7 characters.
    int getVersionInteger(const char* text) const;

    // Null, with a log line, for a file that cannot be read or parsed, or
    // whose tree yields no widget. The widget is autoreleased.
    cairn::ui::Widget* widgetFromJsonFile(const char* fileName);
    cairn::ui::Widget* widgetFromBinaryFile(const char* fileName);

    // The directory of the file being read.
    void setFilePath(const std::string& path);
    const std::string& getFilePath() const;

    void storeFileDesignSize(const char* fileName, const cairn::Size& size);
    const std::unordered_map<std::string, cairn::Value>& getFileDesignSizes() const { return _fileDesignSizes; }

    // The parser object is retained until it is replaced or the reader ends.
    void registerCustomParser(const std::string& className, cairn::Ref* object, ParseCallback callback);
    // Calls the parser of `className`, when both its object and callback are
    // registered; false when there is none.
    bool callCustomParser(const std::string& className, cairn::ui::Widget* widget, const rapidjson::Value& custom);

private:
    GUIReader();
    ~GUIReader() override;
    static void registerBuiltInReaders();

    ReaderContext* _context = nullptr;
    std::unordered_map<std::string, cairn::Value> _fileDesignSizes;
    std::map<std::string, ParseCallback> _customParseCallbacks;
    std::map<std::string, cairn::Ref*> _customParseObjects;
};

}  // namespace studio

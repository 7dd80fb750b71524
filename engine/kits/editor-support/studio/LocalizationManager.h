#pragma once
// Localised texts for the readers: a text marked as localised in a scene
// file is shown as the text the current manager stores under it as a key.
#include <string>
#include <unordered_map>

namespace studio {

class ILocalizationManager {
public:
    virtual ~ILocalizationManager() = default;
    virtual bool loadLanguageFile(const std::string& file) = 0;
    // The key itself when no text is stored under it.
    virtual std::string getLocalizedText(const std::string& key) = 0;
};

// Over a binary language file (a FlatBuffers buffer whose root is a
// CSBLanguageDataTable). The buffer is verified before it is read.
class BinLocalizationManager : public ILocalizationManager {
public:
    static BinLocalizationManager* getInstance();

    // Always starts from an empty table; false (and a log line naming the
    // file) when the file is missing, damaged or holds no entries.
    bool loadLanguageFile(const std::string& file) override;
    std::string getLocalizedText(const std::string& key) override;

private:
    BinLocalizationManager();
    ~BinLocalizationManager() override = default;

    std::unordered_map<std::string, std::string> _languageData;
};

// The manager the readers use: the binary one, made on first use.
ILocalizationManager* currentLocalizationManager();

}  // namespace studio

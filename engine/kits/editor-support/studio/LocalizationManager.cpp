#include "editor-support/studio/LocalizationManager.h"

#include <flatbuffers/flatbuffers.h>

#include <new>

#include "base/Data.h"
#include "base/Log.h"
#include "editor-support/studio/csb_generated.h"
#include "files/FileUtils.h"

namespace studio {

namespace localizationmanager {
BinLocalizationManager* s_instance = nullptr;
ILocalizationManager* s_current = nullptr;
}  // namespace localizationmanager

BinLocalizationManager* BinLocalizationManager::getInstance() {
    if (!localizationmanager::s_instance) localizationmanager::s_instance = new (std::nothrow) BinLocalizationManager();
    return localizationmanager::s_instance;
}

BinLocalizationManager::BinLocalizationManager() { _languageData.max_load_factor(1.0f); }

bool BinLocalizationManager::loadLanguageFile(const std::string& file) {
    _languageData.clear();
    const cairn::Data data = cairn::FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull()) {
        cairn::log("BinLocalizationManager: %s cannot be read", file.c_str());
        return false;
    }
    flatbuffers::Verifier verifier(data.getBytes(), static_cast<size_t>(data.getSize()));
    if (!verifier.VerifyBuffer<cairn::CSBLanguageDataTable>(nullptr)) {
        cairn::log("BinLocalizationManager: %s is not a language file", file.c_str());
        return false;
    }
    const auto* root = flatbuffers::GetRoot<cairn::CSBLanguageDataTable>(data.getBytes());
    const auto* items = root->languageItems();
    if (!items || items->size() == 0) {
        cairn::log("BinLocalizationManager: %s holds no texts", file.c_str());
        return false;
    }
    for (const cairn::CSBLanguageItemTable* item : *items) {
        if (!item || !item->key() || item->key()->size() == 0) continue;
        _languageData[item->key()->str()] = item->value() ? item->value()->str() : std::string();
    }
    return true;
}

std::string BinLocalizationManager::getLocalizedText(const std::string& key) {
    auto it = _languageData.find(key);
    return it == _languageData.end() ? key : it->second;
}

ILocalizationManager* currentLocalizationManager() {
    if (!localizationmanager::s_current) localizationmanager::s_current = BinLocalizationManager::getInstance();
    return localizationmanager::s_current;
}

}  // namespace studio

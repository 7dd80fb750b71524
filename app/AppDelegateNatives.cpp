#include "AppDelegateNatives.h"

#include <dirent.h>
#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include "KeychainItemWrapper.h"
#include "Reachability.h"
#include "base/FileOpen.h"
#include "base/PropertyList.h"
#include "base/Value.h"
#include "view/Application.h"
#include "platform/AppLifecycle.h"
#include "platform/Bundle.h"
#include "platform/DeviceServices.h"

namespace appdelegatenatives_cpp {

struct ModelRow {
    const char* name;
    std::vector<const char*> machines;
};

const std::vector<ModelRow>& modelTable() {
    static const std::vector<ModelRow> table = {
        {"iPhone 2G", {"iPhone1,1"}},
        {"iPhone 3G", {"iPhone1,2"}},
        {"iPhone 3GS", {"iPhone2,1"}},
        {"iPhone 4", {"iPhone3,1", "iPhone3,2", "iPhone3,3"}},
        {"iPhone 4S", {"iPhone4,1"}},
        {"iPhone 5", {"iPhone5,1", "iPhone5,2"}},
        {"iPhone 5c", {"iPhone5,3", "iPhone5,4"}},
        {"iPhone 5s", {"iPhone6,1", "iPhone6,2"}},
        {"iPhone 6 Plus", {"iPhone7,1"}},
        {"iPhone 6", {"iPhone7,2"}},
        {"iPhone 6s", {"iPhone8,1"}},
        {"iPhone 6s Plus", {"iPhone8,2"}},
        {"iPhone SE", {"iPhone8,4"}},
        {"iPhone 7", {"iPhone9,1"}},
        {"iPhone 7 Plus", {"iPhone9,2"}},
        {"iPhone 8", {"iPhone10,1", "iPhone10,4"}},
        {"iPhone 8 Plus", {"iPhone10,2", "iPhone10,5"}},
        {"iPhone X", {"iPhone10,3", "iPhone10,6"}},
        {"iPhone XR", {"iPhone11,8"}},
        {"iPhone XS", {"iPhone11,2"}},
        {"iPhone XS Max", {"iPhone11,4", "iPhone11,6"}},
        {"iPod Touch 1G", {"iPod1,1"}},
        {"iPod Touch 2G", {"iPod2,1"}},
        {"iPod Touch 3G", {"iPod3,1"}},
        {"iPod Touch 4G", {"iPod4,1"}},
        {"iPod Touch 5G", {"iPod5,1"}},
        {"iPad 1G", {"iPad1,1"}},
        {"iPad 2", {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}},
        {"iPad Mini 1G", {"iPad2,5", "iPad2,6", "iPad2,7"}},
        {"iPad 3", {"iPad3,1", "iPad3,2", "iPad3,3"}},
        {"iPad 4", {"iPad3,4", "iPad3,5", "iPad3,6"}},
        {"iPad Air", {"iPad4,1", "iPad4,2", "iPad4,3"}},
        {"iPad Mini 2G", {"iPad4,4", "iPad4,5", "iPad4,6"}},
        {"iPhone Simulator", {"i386", "x86_64"}},
    };
    return table;
}

std::string g_powerSupplyDir = "/sys/class/power_supply/";

}  // namespace appdelegatenatives_cpp

std::string AppDelegateNatives::phoneNameForMachine(const std::string& machine) {
    for (const auto& row : appdelegatenatives_cpp::modelTable())
        for (const char* m : row.machines)
            if (machine == m) return row.name;
    return "unknown";
}

void AppDelegateNatives::setPowerSupplyDirectory(const std::string& dir) {
    appdelegatenatives_cpp::g_powerSupplyDir = dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

std::string AppDelegateNatives::newUUID() {
    unsigned char bytes[16];
    std::random_device device;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(device() & 0xff);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::string AppDelegateNatives::infoString(const std::string& key) {
    const std::string path = cairn::os::Bundle::main().pathForResource("Info", "plist", "");
    if (path.empty()) return "";
    std::string data;
    if (!cairn::os::readWholeFile(path, "AppDelegateNatives", &data)) return "";
    cairn::Value root;
    if (!cairn::os::plist::parse(data.data(), data.size(), root) || root.getType() != cairn::Value::Type::MAP)
        return "";
    const cairn::ValueMap& map = root.asValueMap();
    auto it = map.find(key);
    if (it == map.end() || it->second.getType() != cairn::Value::Type::STRING) return "";
    return it->second.asString();
}

void AppDelegateNatives::openDownloadUrl(const std::string& url) { cairn::os::AppLifecycle::shared().openURL(url); }

std::string AppDelegateNatives::getMachineCode() {
    KeychainItemWrapper::initWithIdentifier(getBundleID());
    std::string id = KeychainItemWrapper::objectForKey("UUID");
    if (id.empty()) {
        id = newUUID();
        KeychainItemWrapper::setObject(id, "UUID");
    }
    return id;
}

int AppDelegateNatives::getBatteryLevel() {
    // The first battery of the power-supply class; none means unknown.
    DIR* dir = opendir(appdelegatenatives_cpp::g_powerSupplyDir.c_str());
    if (!dir) return -100;
    int level = -100;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, 3, "BAT") != 0) continue;
        std::ifstream in(appdelegatenatives_cpp::g_powerSupplyDir + name + "/capacity");
        int percent = -1;
        if (in >> percent && percent >= 0 && percent <= 100) {
            level = percent;
            break;
        }
    }
    closedir(dir);
    return level;
}

int AppDelegateNatives::isNetworkAvailable() { return cairn::Reachability::isExistNetwork(); }

void AppDelegateNatives::vibrate() { cairn::os::playSystemSound(4095); }

std::string AppDelegateNatives::getPhoneName() {
    utsname name;
    if (uname(&name) != 0) return "unknown";
    return phoneNameForMachine(name.machine);
}

std::string AppDelegateNatives::getCurrentLanguage() {
    std::string language, region;
    cairn::Application::preferredLocale(language, region);
    if (language.empty() || region.empty()) return "en_CN";
    return language + "_" + region;
}

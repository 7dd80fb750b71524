#pragma once
// Where the keychain stand-in keeps an item, for tests that check the file
// itself (its mode, a damaged archive).
#include <string>

namespace cairn {
namespace os {
namespace keychain {

std::string itemPath(const std::string& account, const std::string& service);

}  // namespace keychain
}  // namespace os
}  // namespace cairn

#pragma once
// The keychain stand-in: generic-password items by account and service,
// one file each under "<data dir>/Keychain/" (folder 0700, files 0600),
// written through a temporary file and a rename. Values are opaque bytes
// (the caller's archive); nothing here logs them.
#include <string>

namespace cairn {
namespace os {
namespace keychain {

// False when the item cannot be written.
bool add(const std::string& account, const std::string& service, const std::string& data);
// False when there is no item (or it cannot be read).
bool find(const std::string& account, const std::string& service, std::string& data);
bool update(const std::string& account, const std::string& service, const std::string& data);
// True when no item remains.
bool remove(const std::string& account, const std::string& service);

}  // namespace keychain
}  // namespace os
}  // namespace cairn

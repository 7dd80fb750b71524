#pragma once
// The one archive unpacker of both hot updaters. An update package comes
// from the network, so no entry may land outside the folder it is unpacked
// into: names that are absolute, climb with "..", hold a backslash or an
// embedded NUL are refused, as are link entries, paths that would pass
// through a link already on disk, and entries whose compressed data
// overlaps another's (one small body named many times would unpack to
// many times the package). Every entry's CRC is checked. The
// archive is unpacked into a staging folder beside it and moved into place
// only when all of it read cleanly, so a failure leaves the destination as
// it was. Safe on any thread: it touches only the file system.
#include <string>

namespace cairn {
namespace extension {

// Unpacks `zipPath` into the directory `root` (created when missing; a
// final "/" is optional). False, logged, when any entry is unsafe or does
// not read; the destination then holds nothing of the archive.
bool unpackZipSafely(const std::string& zipPath, const std::string& root);

// True for an entry name that may be written below the unpack root.
bool isSafeZipEntryName(const std::string& name);

}  // namespace extension
}  // namespace cairn

#pragma once
// The one archive unpacker of both hot updaters. An update package comes
// from the network, so no entry may land outside the folder it is unpacked
// into: names that are absolute, climb with "..", hold a backslash or an
// embedded NUL are refused, as are link entries, paths that would pass
// through a link already on disk, and entries whose compressed data
// overlaps another's (one small body named many times would unpack to
// many times the package). Every entry's CRC is checked. What an archive
// may unpack to is bounded by its own size (unpackBudget below): separate
// entries of zeros each deflate at about 1,032 to 1, so without the bound a
// package of a few megabytes fills gigabytes of disk. The
// archive is unpacked into a staging folder beside it and moved into place
// only when all of it read cleanly, so a failure leaves the destination as
// it was. Safe on any thread: it touches only the file system.
#include <cstdint>
#include <string>

namespace cairn {
namespace extension {

// A game's assets compress at most about 10 to 1 (scripts and text; images
// are compressed already), so 100 to 1 leaves ten times that room while
// refusing a package made to unpack near deflate's own ceiling.
constexpr uint64_t kMaxUnpackRatio = 100;
// Lets a small package hold a few blank files whatever its ratio.
constexpr uint64_t kUnpackAllowance = uint64_t(4) << 20;
// The most one package writes, whatever its size.
constexpr uint64_t kMaxUnpackedBytes = uint64_t(1) << 30;

// The bytes an archive of `archiveBytes` may unpack to:
// min(kMaxUnpackRatio x archiveBytes + kUnpackAllowance, kMaxUnpackedBytes).
// The sizes its entries declare are summed against it before anything is
// written, and the bytes actually written are counted against it as well.
uint64_t unpackBudget(uint64_t archiveBytes);

// Unpacks `zipPath` into the directory `root` (created when missing; a
// final "/" is optional). False, logged, when any entry is unsafe or does
// not read, or when it would unpack past unpackBudget; the destination then
// holds nothing of the archive.
bool unpackZipSafely(const std::string& zipPath, const std::string& root);

// True for an entry name that may be written below the unpack root.
bool isSafeZipEntryName(const std::string& name);

}  // namespace extension
}  // namespace cairn

#pragma once
// Libraries opened on the first call into them rather than at process
// start: libcurl, libwebsockets and libcrypto, with the dozens of libraries
// they bring, take longer to load and relocate than the rest of the start-up
// before the first frame, which seldom needs them; libtiff, libsndfile and
// OpenAL, with their codecs and sound servers, cost a few milliseconds more
// before main() that a first frame without TIFF images or sound never uses.
// Their functions that the engine calls are defined here with the libraries'
// own declarations and forward to the library once it is open.
//
// Contract: opening is thread-safe and happens at most once per library;
// a library that cannot be opened is logged once, and each of its functions
// then answers its failure value (null, CURLE_FAILED_INIT,
// CURLM_INTERNAL_ERROR, SF_ERR_SYSTEM, AL_INVALID_OPERATION, false, -1, 0)
// or does nothing.
namespace cairn {
namespace os {

// The address of `symbol` in the library of soname `library`, opening the
// library on first use; null when either is missing. `library` must be one
// of the names this file knows ("libcurl.so.4", "libwebsockets.so.17",
// "libcrypto.so.3", "libtiff.so.6", "libsndfile.so.1", "libopenal.so.1").
void* onDemandSymbol(const char* library, const char* symbol);

}  // namespace os
}  // namespace cairn

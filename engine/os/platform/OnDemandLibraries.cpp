#include "platform/OnDemandLibraries.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstring>
#include <mutex>

// The definitions below are the library functions themselves, so the
// type-checking macros that would wrap their names stay out.
#define CURL_DISABLE_TYPECHECK 1
#include <AL/al.h>
#include <AL/alc.h>
#include <curl/curl.h>
#include <libwebsockets.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sndfile.h>
#include <tiffio.h>

#include "base/Log.h"

// In a unity build an earlier file may have brought in libcurl's
// type-checking macros of these two names already.
#undef curl_easy_setopt
#undef curl_easy_getinfo

namespace cairn {
namespace os {
namespace ondemandlibraries_cpp {

const char* const kCurl = "libcurl.so.4";
const char* const kWebsockets = "libwebsockets.so.17";
const char* const kCrypto = "libcrypto.so.3";
const char* const kTiff = "libtiff.so.6";
const char* const kSndfile = "libsndfile.so.1";
const char* const kOpenal = "libopenal.so.1";

void* open(const char* soname) {
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        log("%s could not be opened (%s); its functions fail", soname, reason ? reason : "no reason given");
    }
    return handle;
}

// Each library is opened once, by the first thread that asks, while the
// others wait.
struct Library {
    const char* soname;
    std::once_flag opened;
    void* handle = nullptr;
};
Library s_libraries[] = {{kCurl, {}, nullptr}, {kWebsockets, {}, nullptr}, {kCrypto, {}, nullptr},
                         {kTiff, {}, nullptr}, {kSndfile, {}, nullptr},    {kOpenal, {}, nullptr}};

template <typename Fn>
Fn resolve(const char* library, const char* name) {
    return reinterpret_cast<Fn>(onDemandSymbol(library, name));
}

}  // namespace ondemandlibraries_cpp

void* onDemandSymbol(const char* library, const char* symbol) {
    using namespace ondemandlibraries_cpp;
    if (!library || !symbol) return nullptr;
    void* handle = nullptr;
    bool known = false;
    for (Library& entry : s_libraries) {
        if (std::strcmp(library, entry.soname) != 0) continue;
        std::call_once(entry.opened, [&entry] { entry.handle = open(entry.soname); });
        handle = entry.handle;
        known = true;
        break;
    }
    if (!known) log("%s is not a library opened on demand", library);
    if (!handle) return nullptr;
    void* address = dlsym(handle, symbol);
    if (!address) log("%s has no %s; calls to it fail", library, symbol);
    return address;
}

}  // namespace os
}  // namespace cairn

// Each forwarder resolves its function once; a missing one answers `fail`.
#define CAIRN_ON_DEMAND(library, ret, name, params, args, fail)                             \
    ret name params {                                                                       \
        using Fn = ret(*) params;                                                           \
        static const Fn fn = cairn::os::ondemandlibraries_cpp::resolve<Fn>(library, #name); \
        return fn ? fn args : fail;                                                         \
    }
#define CAIRN_ON_DEMAND_VOID(library, name, params, args)                                   \
    void name params {                                                                      \
        using Fn = void(*) params;                                                          \
        static const Fn fn = cairn::os::ondemandlibraries_cpp::resolve<Fn>(library, #name); \
        if (fn) fn args;                                                                    \
    }

#define CURL_LIB cairn::os::ondemandlibraries_cpp::kCurl
#define LWS_LIB cairn::os::ondemandlibraries_cpp::kWebsockets
#define CRYPTO_LIB cairn::os::ondemandlibraries_cpp::kCrypto
#define TIFF_LIB cairn::os::ondemandlibraries_cpp::kTiff
#define SNDFILE_LIB cairn::os::ondemandlibraries_cpp::kSndfile
#define OPENAL_LIB cairn::os::ondemandlibraries_cpp::kOpenal

extern "C" {

// --- libcurl

CAIRN_ON_DEMAND(CURL_LIB, CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
CAIRN_ON_DEMAND(CURL_LIB, CURL*, curl_easy_init, (void), (), nullptr)
CAIRN_ON_DEMAND_VOID(CURL_LIB, curl_easy_cleanup, (CURL * curl), (curl))
CAIRN_ON_DEMAND(CURL_LIB, CURLcode, curl_easy_perform, (CURL * curl), (curl), CURLE_FAILED_INIT)
CAIRN_ON_DEMAND(CURL_LIB, CURLcode, curl_easy_pause, (CURL * curl, int bitmask), (curl, bitmask), CURLE_FAILED_INIT)
CAIRN_ON_DEMAND(CURL_LIB, char*, curl_easy_escape, (CURL * handle, const char* string, int length),
                (handle, string, length), nullptr)
CAIRN_ON_DEMAND(CURL_LIB, const char*, curl_easy_strerror, (CURLcode code), (code), "libcurl is not available")
CAIRN_ON_DEMAND_VOID(CURL_LIB, curl_free, (void* p), (p))
CAIRN_ON_DEMAND(CURL_LIB, struct curl_slist*, curl_slist_append, (struct curl_slist * list, const char* data),
                (list, data), nullptr)
CAIRN_ON_DEMAND_VOID(CURL_LIB, curl_slist_free_all, (struct curl_slist * list), (list))
CAIRN_ON_DEMAND(CURL_LIB, curl_mime*, curl_mime_init, (CURL * easy), (easy), nullptr)
CAIRN_ON_DEMAND_VOID(CURL_LIB, curl_mime_free, (curl_mime * mime), (mime))
CAIRN_ON_DEMAND(CURL_LIB, curl_mimepart*, curl_mime_addpart, (curl_mime * mime), (mime), nullptr)
CAIRN_ON_DEMAND(CURL_LIB, CURLcode, curl_mime_data, (curl_mimepart * part, const char* data, size_t datasize),
                (part, data, datasize), CURLE_FAILED_INIT)
CAIRN_ON_DEMAND(CURL_LIB, CURLcode, curl_mime_filedata, (curl_mimepart * part, const char* filename), (part, filename),
                CURLE_FAILED_INIT)
CAIRN_ON_DEMAND(CURL_LIB, CURLcode, curl_mime_name, (curl_mimepart * part, const char* name), (part, name),
                CURLE_FAILED_INIT)
CAIRN_ON_DEMAND(CURL_LIB, CURLcode, curl_mime_type, (curl_mimepart * part, const char* mimetype), (part, mimetype),
                CURLE_FAILED_INIT)
CAIRN_ON_DEMAND(CURL_LIB, CURLM*, curl_multi_init, (void), (), nullptr)
CAIRN_ON_DEMAND(CURL_LIB, CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi), CURLM_INTERNAL_ERROR)
CAIRN_ON_DEMAND(CURL_LIB, CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy), (multi, easy),
                CURLM_INTERNAL_ERROR)
CAIRN_ON_DEMAND(CURL_LIB, CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy), (multi, easy),
                CURLM_INTERNAL_ERROR)
CAIRN_ON_DEMAND(CURL_LIB, CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running),
                CURLM_INTERNAL_ERROR)
CAIRN_ON_DEMAND(CURL_LIB, CURLMsg*, curl_multi_info_read, (CURLM * multi, int* queued), (multi, queued), nullptr)
CAIRN_ON_DEMAND(CURL_LIB, CURLMcode, curl_multi_poll,
                (CURLM * multi, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int* ret),
                (multi, extra_fds, extra_nfds, timeout_ms, ret), CURLM_INTERNAL_ERROR)
CAIRN_ON_DEMAND(CURL_LIB, CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi), CURLM_INTERNAL_ERROR)

// libcurl declares these two with an enum before the "...", which clang
// warns of for va_start; both enums are int-sized and passed as ints.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// The option's number says the type of its one argument, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    using Fn = CURLcode (*)(CURL*, CURLoption, ...);
    static const Fn fn = cairn::os::ondemandlibraries_cpp::resolve<Fn>(CURL_LIB, "curl_easy_setopt");
    if (!fn) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        code = fn(curl, option, va_arg(ap, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        code = fn(curl, option, va_arg(ap, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        code = fn(curl, option, va_arg(ap, void (*)(void)));
    else if (option < CURLOPTTYPE_BLOB)
        code = fn(curl, option, va_arg(ap, curl_off_t));
    else
        code = fn(curl, option, va_arg(ap, void*));
    va_end(ap);
    return code;
}

// Every kind of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    using Fn = CURLcode (*)(CURL*, CURLINFO, ...);
    static const Fn fn = cairn::os::ondemandlibraries_cpp::resolve<Fn>(CURL_LIB, "curl_easy_getinfo");
    if (!fn) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    void* out = va_arg(ap, void*);
    va_end(ap);
    return fn(curl, info, out);
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// --- libwebsockets

CAIRN_ON_DEMAND_VOID(LWS_LIB, lws_set_log_level, (int level, void (*emit)(int level, const char* line)), (level, emit))
CAIRN_ON_DEMAND(LWS_LIB, struct lws_context*, lws_create_context, (const struct lws_context_creation_info* info),
                (info), nullptr)
CAIRN_ON_DEMAND_VOID(LWS_LIB, lws_context_destroy, (struct lws_context * context), (context))
CAIRN_ON_DEMAND(LWS_LIB, struct lws_vhost*, lws_create_vhost,
                (struct lws_context * context, const struct lws_context_creation_info* info), (context, info), nullptr)
CAIRN_ON_DEMAND(LWS_LIB, void*, lws_context_user, (struct lws_context * context), (context), nullptr)
CAIRN_ON_DEMAND(LWS_LIB, struct lws*, lws_client_connect_via_info, (const struct lws_client_connect_info* info), (info),
                nullptr)
CAIRN_ON_DEMAND(LWS_LIB, int, lws_service, (struct lws_context * context, int timeout_ms), (context, timeout_ms), -1)
CAIRN_ON_DEMAND_VOID(LWS_LIB, lws_cancel_service, (struct lws_context * context), (context))
CAIRN_ON_DEMAND(LWS_LIB, int, lws_callback_on_writable, (struct lws * wsi), (wsi), -1)
CAIRN_ON_DEMAND(LWS_LIB, int, lws_write,
                (struct lws * wsi, unsigned char* buf, size_t len, enum lws_write_protocol protocol),
                (wsi, buf, len, protocol), -1)
CAIRN_ON_DEMAND_VOID(LWS_LIB, lws_close_reason,
                     (struct lws * wsi, enum lws_close_status status, unsigned char* buf, size_t len),
                     (wsi, status, buf, len))
CAIRN_ON_DEMAND(LWS_LIB, int, lws_rx_flow_control, (struct lws * wsi, int enable), (wsi, enable), -1)
CAIRN_ON_DEMAND_VOID(LWS_LIB, lws_set_timeout, (struct lws * wsi, enum pending_timeout reason, int secs),
                     (wsi, reason, secs))
CAIRN_ON_DEMAND(LWS_LIB, struct lws_context*, lws_get_context, (const struct lws* wsi), (wsi), nullptr)
CAIRN_ON_DEMAND(LWS_LIB, void*, lws_wsi_user, (struct lws * wsi), (wsi), nullptr)
CAIRN_ON_DEMAND(LWS_LIB, int, lws_frame_is_binary, (struct lws * wsi), (wsi), 0)
CAIRN_ON_DEMAND(LWS_LIB, int, lws_is_final_fragment, (struct lws * wsi), (wsi), 0)
CAIRN_ON_DEMAND(LWS_LIB, size_t, lws_remaining_packet_payload, (struct lws * wsi), (wsi), 0)
CAIRN_ON_DEMAND(LWS_LIB, int, lws_hdr_total_length, (struct lws * wsi, enum lws_token_indexes h), (wsi, h), -1)
CAIRN_ON_DEMAND(LWS_LIB, int, lws_hdr_copy, (struct lws * wsi, char* dest, int len, enum lws_token_indexes h),
                (wsi, dest, len, h), -1)
CAIRN_ON_DEMAND(LWS_LIB, int, lws_extension_callback_pm_deflate,
                (struct lws_context * context, const struct lws_extension* ext, struct lws* wsi,
                 enum lws_extension_callback_reasons reason, void* user, void* in, size_t len),
                (context, ext, wsi, reason, user, in, len), -1)

// --- libcrypto

CAIRN_ON_DEMAND(CRYPTO_LIB, EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, (void), (), nullptr)
CAIRN_ON_DEMAND_VOID(CRYPTO_LIB, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX * ctx), (ctx))
CAIRN_ON_DEMAND(CRYPTO_LIB, const EVP_CIPHER*, EVP_aes_256_ecb, (void), (), nullptr)
CAIRN_ON_DEMAND(CRYPTO_LIB, int, EVP_CipherInit_ex,
                (EVP_CIPHER_CTX * ctx, const EVP_CIPHER* cipher, ENGINE* impl, const unsigned char* key,
                 const unsigned char* iv, int enc),
                (ctx, cipher, impl, key, iv, enc), 0)
CAIRN_ON_DEMAND(CRYPTO_LIB, int, EVP_CipherUpdate,
                (EVP_CIPHER_CTX * ctx, unsigned char* out, int* outl, const unsigned char* in, int inl),
                (ctx, out, outl, in, inl), 0)
CAIRN_ON_DEMAND(CRYPTO_LIB, int, EVP_CipherFinal_ex, (EVP_CIPHER_CTX * ctx, unsigned char* outm, int* outl),
                (ctx, outm, outl), 0)
CAIRN_ON_DEMAND_VOID(CRYPTO_LIB, OPENSSL_cleanse, (void* ptr, size_t len), (ptr, len))

// --- libtiff

CAIRN_ON_DEMAND(TIFF_LIB, TIFFOpenOptions*, TIFFOpenOptionsAlloc, (void), (), nullptr)
CAIRN_ON_DEMAND_VOID(TIFF_LIB, TIFFOpenOptionsFree, (TIFFOpenOptions * options), (options))
CAIRN_ON_DEMAND_VOID(TIFF_LIB, TIFFOpenOptionsSetErrorHandlerExtR,
                     (TIFFOpenOptions * options, TIFFErrorHandlerExtR handler, void* data), (options, handler, data))
CAIRN_ON_DEMAND_VOID(TIFF_LIB, TIFFOpenOptionsSetWarningHandlerExtR,
                     (TIFFOpenOptions * options, TIFFErrorHandlerExtR handler, void* data), (options, handler, data))
CAIRN_ON_DEMAND(TIFF_LIB, TIFF*, TIFFClientOpenExt,
                (const char* name, const char* mode, thandle_t handle, TIFFReadWriteProc read, TIFFReadWriteProc write,
                 TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size, TIFFMapFileProc map,
                 TIFFUnmapFileProc unmap, TIFFOpenOptions* options),
                (name, mode, handle, read, write, seek, close, size, map, unmap, options), nullptr)
CAIRN_ON_DEMAND_VOID(TIFF_LIB, TIFFClose, (TIFF * tif), (tif))
CAIRN_ON_DEMAND(TIFF_LIB, int, TIFFVGetField, (TIFF * tif, uint32_t tag, va_list ap), (tif, tag, ap), 0)
CAIRN_ON_DEMAND(TIFF_LIB, int, TIFFIsTiled, (TIFF * tif), (tif), 0)
CAIRN_ON_DEMAND(TIFF_LIB, uint64_t, TIFFStripSize64, (TIFF * tif), (tif), 0)
CAIRN_ON_DEMAND(TIFF_LIB, uint64_t, TIFFTileSize64, (TIFF * tif), (tif), 0)
CAIRN_ON_DEMAND(TIFF_LIB, int, TIFFReadRGBAImageOriented,
                (TIFF * tif, uint32_t width, uint32_t height, uint32_t* raster, int orientation, int stop),
                (tif, width, height, raster, orientation, stop), 0)

// The tag says how many pointers follow; libtiff's list form reads them.
int TIFFGetField(TIFF* tif, uint32_t tag, ...) {
    va_list ap;
    va_start(ap, tag);
    const int found = TIFFVGetField(tif, tag, ap);
    va_end(ap);
    return found;
}

// --- libsndfile

CAIRN_ON_DEMAND(SNDFILE_LIB, SNDFILE*, sf_open, (const char* path, int mode, SF_INFO* info), (path, mode, info),
                nullptr)
CAIRN_ON_DEMAND(SNDFILE_LIB, SNDFILE*, sf_open_virtual, (SF_VIRTUAL_IO * io, int mode, SF_INFO* info, void* data),
                (io, mode, info, data), nullptr)
CAIRN_ON_DEMAND(SNDFILE_LIB, int, sf_close, (SNDFILE * file), (file), SF_ERR_SYSTEM)
CAIRN_ON_DEMAND(SNDFILE_LIB, int, sf_error, (SNDFILE * file), (file), SF_ERR_SYSTEM)
CAIRN_ON_DEMAND(SNDFILE_LIB, int, sf_command, (SNDFILE * file, int command, void* data, int size),
                (file, command, data, size), 0)
CAIRN_ON_DEMAND(SNDFILE_LIB, sf_count_t, sf_seek, (SNDFILE * file, sf_count_t frames, int whence),
                (file, frames, whence), -1)
CAIRN_ON_DEMAND(SNDFILE_LIB, sf_count_t, sf_readf_short, (SNDFILE * file, short* out, sf_count_t frames),
                (file, out, frames), 0)
CAIRN_ON_DEMAND(SNDFILE_LIB, sf_count_t, sf_writef_short, (SNDFILE * file, const short* in, sf_count_t frames),
                (file, in, frames), 0)

// --- OpenAL

CAIRN_ON_DEMAND(OPENAL_LIB, ALCdevice*, alcOpenDevice, (const ALCchar* name), (name), nullptr)
CAIRN_ON_DEMAND(OPENAL_LIB, ALCboolean, alcCloseDevice, (ALCdevice * device), (device), ALC_FALSE)
CAIRN_ON_DEMAND(OPENAL_LIB, ALCcontext*, alcCreateContext, (ALCdevice * device, const ALCint* attributes),
                (device, attributes), nullptr)
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alcDestroyContext, (ALCcontext * context), (context))
CAIRN_ON_DEMAND(OPENAL_LIB, ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context), ALC_FALSE)
CAIRN_ON_DEMAND(OPENAL_LIB, ALCcontext*, alcGetCurrentContext, (void), (), nullptr)
CAIRN_ON_DEMAND(OPENAL_LIB, void*, alcGetProcAddress, (ALCdevice * device, const ALCchar* name), (device, name),
                nullptr)
CAIRN_ON_DEMAND(OPENAL_LIB, ALCcontext*, alcGetThreadContext, (void), (), nullptr)
CAIRN_ON_DEMAND(OPENAL_LIB, ALCboolean, alcSetThreadContext, (ALCcontext * context), (context), ALC_FALSE)
CAIRN_ON_DEMAND(OPENAL_LIB, ALenum, alGetError, (void), (), AL_INVALID_OPERATION)
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alGenBuffers, (ALsizei n, ALuint* buffers), (n, buffers))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers))
CAIRN_ON_DEMAND(OPENAL_LIB, ALboolean, alIsBuffer, (ALuint buffer), (buffer), AL_FALSE)
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alBufferData,
                     (ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency),
                     (buffer, format, data, size, frequency))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alGenSources, (ALsizei n, ALuint* sources), (n, sources))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alSource3f, (ALuint source, ALenum param, ALfloat x, ALfloat y, ALfloat z),
                     (source, param, x, y, z))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alGetSourcef, (ALuint source, ALenum param, ALfloat* value), (source, param, value))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alGetSourcefv, (ALuint source, ALenum param, ALfloat* values), (source, param, values))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alGetSourcei, (ALuint source, ALenum param, ALint* value), (source, param, value))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alSourcePlay, (ALuint source), (source))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alSourcePause, (ALuint source), (source))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alSourceStop, (ALuint source), (source))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alSourceRewind, (ALuint source), (source))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alSourceQueueBuffers, (ALuint source, ALsizei n, const ALuint* buffers),
                     (source, n, buffers))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alSourceUnqueueBuffers, (ALuint source, ALsizei n, ALuint* buffers),
                     (source, n, buffers))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alListenerf, (ALenum param, ALfloat value), (param, value))
CAIRN_ON_DEMAND_VOID(OPENAL_LIB, alGetListenerf, (ALenum param, ALfloat* value), (param, value))

}  // extern "C"

// The unity build's next file starts clean.
#undef CAIRN_ON_DEMAND
#undef CAIRN_ON_DEMAND_VOID
#undef CURL_LIB
#undef LWS_LIB
#undef TIFF_LIB
#undef SNDFILE_LIB
#undef OPENAL_LIB
#undef CRYPTO_LIB
#undef CURL_DISABLE_TYPECHECK

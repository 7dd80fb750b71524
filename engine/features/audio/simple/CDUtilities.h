#pragma once
// From a path to PCM that OpenAL takes: the bundle lookup of relative
// paths and the three readers of whole effect files. A reader answers a
// block allocated with `malloc` (zero-filled, then read into) that the
// caller frees, or null; the out values are written only on success.
// Formats: mono 8-bit 0x1100, mono 16-bit 0x1101, stereo 8-bit 0x1102,
// stereo 16-bit 0x1103; at most two channels.
#include <AL/al.h>

#include <string>

namespace cairn {

class CDUtilities {
public:
    // An absolute path as it is; otherwise the main bundle's full path of
    // the resource when it has one, else the path unchanged.
    static std::string fullPathFromRelativePath(const std::string& relPath);  // fullPathFromRelativePath:
};

// Files without extension and ".wav" (any case) go to the WAV reader,
// others to the converting one.
void* CDReadAudioFilePcm(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat, ALsizei* outSampleRate);
// 8- or 16-bit little-endian linear PCM WAV, the data chunk's bytes as
// they are.
void* CDReadWavePcm(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat, ALsizei* outSampleRate);
// Anything the converting reader opens, as native-endian 16-bit PCM.
void* CDReadConvertedPcm(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat, ALsizei* outSampleRate);

}  // namespace cairn

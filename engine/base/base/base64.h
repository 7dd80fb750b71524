#pragma once

namespace cairn {

// Decodes standard base64. Bytes outside the alphabet (line breaks, blanks)
// are skipped and the first '=' ends the text. Returns the decoded length
// and a malloc'ed buffer in *out that the caller frees (also for length 0);
// on malformed text 0 with *out null and a log line.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

}  // namespace cairn

// The record of facts about a burst that the client can ask for.
#pragma once

#include "image/frame.h"
#include "tarnik/tarnik.h"

namespace arx {

inline constexpr char kLibraryVersion[] = "V3_32b_20161212_v2";
inline constexpr char kCommitId[] = "a6d5050c";

// A record with what is known before the first frame.
VexaDebugInfo makeDebugRecord(int board, int frameCount, int hdrMode);

void recordFaces(const arx_face_data_t& faces, VexaDebugInfo& record);

// Writes the record into a client's buffer of any alignment, but for the bytes that are left as they were.
void copyDebugRecord(const VexaDebugInfo& record, void* buffer);

// Logs the fields at debug level.
void printDebug(const VexaDebugInfo& record);

}  // namespace arx

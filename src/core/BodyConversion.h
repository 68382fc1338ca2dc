// Body conversion ("bodyconv.def"): up to three replacement bodies per body 0..16383, one for each
// alternate animation set (-1 = none). The world draws a converted body from its set; the
// definition tables (core/DefTables.h) leave alone a body that an enabled set provides. A missing
// file leaves every body without a replacement. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t kBodyConversionBodies = 16384;
// Reads "bodyconv.def"; false when it is missing.
bool LoadBodyConversion();
[[nodiscard]] bool LoadBodyConversionFromFile(const std::string& path);
// Lines "body set1 [set2 [set3]]"; comment lines (#), short lines and bodies outside the table are
// skipped.
void LoadBodyConversionFromText(std::string_view text);
void FreeBodyConversion();
// Replacement body `which` (0..2) of a body, or -1 when none (also for bad arguments).
int32_t GetBodyConversion(int32_t body, int32_t which);
// The three replacement bodies of a body (GetBodyConversion of 0, 1 and 2) at once; null when no
// body has one (no file read) or the body lies outside the table.
const int32_t* GetBodyConversions(int32_t body);

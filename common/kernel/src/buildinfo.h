// The engine's build identity: its code name, versions, dimension and key, chosen by the
// build's dimension. The key is the build constant KELVOR_ENGINE_KEY (cmake/Kelvor.cmake), which
// also names the engine library file (lib + key + ".so"); it is the identity's registry string
// and the settings application.
#pragma once

#ifndef KELVOR_DIM
#error "buildinfo.h is compiled per dimension"
#endif

#include <cstdint>

namespace kelvorxd::buildinfo {

inline constexpr uint32_t majorVersion = 900;
inline constexpr uint32_t minorVersion = 184;
inline constexpr uint8_t dimension = KELVOR_DIM;

inline constexpr char engineKey[] = KELVOR_ENGINE_KEY;

#if KELVOR_DIM == 3
inline constexpr char engineName[] = "zorv3d";
inline constexpr char enginePrompt[] = "zorv3d>";
#elif KELVOR_DIM == 2
inline constexpr char engineName[] = "zorv2d";
inline constexpr char enginePrompt[] = "zorv2d>";
#else
#error "KELVOR_DIM must be 3 or 2"
#endif

} // namespace kelvorxd::buildinfo

#pragma once
// Marks the signed-in user off line. Until the sign-in module is part of the build,
// sign-out and exit go on without it.
#if __has_include("core/ControlUser.h")
#include "core/ControlUser.h"
#else
namespace OstrevanBas {
inline void SetUserOffline() {}
}
#endif

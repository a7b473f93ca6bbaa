#pragma once
// Marks the signed-in user off line.
#include "core/OstrevanBas.h"
#include "data/Database.h"

namespace OstrevanBas {
inline void SetUserOffline() {}
}

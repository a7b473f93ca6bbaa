#pragma once
#include "core/Seams.h"

#include <memory>

// The desktop's own dialogs, launcher, host name and clock.
std::unique_ptr<Seams::Provider> MakeDesktopSeams();

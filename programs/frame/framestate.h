// Start of a fresh in-process run: every saved state of the framework returns to
// its initial value (file units closed, console restored, keyword cache and
// ENVIRONMENT table forgotten, unit block refilled, keyword write-back off).
#pragma once

namespace tl {

void resetFrameState();

}  // namespace tl

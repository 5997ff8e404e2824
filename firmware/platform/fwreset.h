// Every firmware module back to its state at program entry, so that each test starts on a
// fresh unit (the host itself is reset with host_reset). A module with state registers its
// reset beside its definition with FW_RESET, so a new module cannot be forgotten here.
#pragma once

using FwResetFn = void (*)();

// Lower layers are reset first (the platform before the engine before the GUI and the
// screens), so a reset may rely on the modules beneath it being fresh already.
enum FwResetLayer {
    FWRESET_PLATFORM = 0,
    FWRESET_GENERAL,
    FWRESET_GRAPHICS,
    FWRESET_MAPDATA,
    FWRESET_GUIDANCE,
    FWRESET_GUICORE,
    FWRESET_APPS,
};

// Returns 0 when a registration was lost to a full table (the unit is then not fresh).
int fwreset_all();
// Registers fn; returns 1, or 0 when the table is full.
int fwreset_register(FwResetFn fn, FwResetLayer layer);

#define FW_RESET_CONCAT2(a, b) a##b
#define FW_RESET_CONCAT(a, b) FW_RESET_CONCAT2(a, b)
#define FW_RESET(fn, layer)                                                                        \
    [[maybe_unused]] static const int FW_RESET_CONCAT(fwresetRegistered_, __LINE__) =              \
        fwreset_register((fn), (layer))

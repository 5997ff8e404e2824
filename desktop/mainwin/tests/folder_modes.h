// Folder modes that hold for root too, for tests of folders that cannot be written.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root writes into any folder whatever its modes; while this lives, this thread's writes are
// checked against them as any user's are.
class TFolderModesHeld {
  public:
    TFolderModesHeld()
    {
        if (syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct held[2] = {saved[0], saved[1]};
        held[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        changed = syscall(SYS_capset, &header, held) == 0;
    }
    ~TFolderModesHeld()
    {
        if (changed) syscall(SYS_capset, &header, saved);
    }

  private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool changed = false;
};
